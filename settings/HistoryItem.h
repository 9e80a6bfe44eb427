// One entry of the comparison history.
#pragma once
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

struct THistoryItem {
    enum Kind { FolderPair = 0, FilePair = 1, ThreeWay = 2 };

    int kind = FilePair;
    CString firstPath;  // two-way: left; three-way: their version
    CString secondPath; // two-way: right; three-way: base
    CString thirdPath;  // two-way: empty; three-way: mine
    CString time;       // local time of the last use, "%Y-%m-%d %H:%M:%S"
    DWORD treeItem = 0; // the start page's tree entry; 0 until listed
};
