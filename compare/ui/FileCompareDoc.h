// The document of a file-compare tab: the two-way compare document with the run-time
// class by which the document template creates it.
#pragma once

#include "compare/CodeMergeDoc.h"

class CFileCompareDoc : public CCodeMergeDoc {
    DECLARE_DYNCREATE(CFileCompareDoc)
public:
    CFileCompareDoc() = default;
};
