// The two line ranges of a line compare picked one line at a time from the compare
// panes' context menus: the start and the end of a first ("left") range, and of a
// second ("right") range, each on the side the user picked it in. Once all four lines
// are known the frame compares the two ranges and starts over.
#pragma once

#include "platform/base/String.h"

struct TCompareLinesPick {
    enum : unsigned {
        kLeftStart = 0x1000,
        kLeftEnd = 0x0100,
        kRightStart = 0x0010,
        kRightEnd = 0x0001,
        kComplete = 0x1111,
    };
    unsigned state = 0;
    // Sides 0 (left) and 1 (right); lines 0-based text lines; -1 while unset.
    int leftSide = -1, leftStart = -1, leftEnd = -1;
    int rightSide = -1, rightStart = -1, rightEnd = -1;

    // Whether a pick in a view of the side goes anywhere in this state.
    bool CanPick(int side) const;
    // Takes the line as the next value the state asks for from that side; false (and
    // nothing changed) when the side cannot pick now.
    bool Pick(int side, int line);
    bool IsComplete() const { return state == kComplete; }
    void Reset() { *this = TCompareLinesPick(); }
    // The texts of the pick entry in a view of the side, and of the cancel entry.
    CString PickText(int side) const;
    CString CancelText() const;
};
