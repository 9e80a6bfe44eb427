/*
 * Steps a line compare through its picks: state holds one bit for each of the four values already
 * taken, and that set of bits decides what the next pick stores and which texts the menu entries
 * show. Pick asks CanPick first, so both must know the same states. The left range is the one
 * begun first, whichever side it stands in: a first pick in side 1 gives leftSide 1, which
 * CancelText shows as Rht.
 */
#include "compare/ui/CompareLinesPick.h"

namespace {

const wchar_t* SideName(int side) { return side == 1 ? L"Rht" : L"Lft"; }

} // namespace

bool TCompareLinesPick::CanPick(int side) const
{
    // With one value still to take, 0x1011 or 0x1110, only the side of the unfinished range may
    // pick; the complete state takes no pick until Reset.
    switch (state) {
    case 0:
    case kLeftStart:
    case kLeftStart | kRightStart:
    case kLeftStart | kLeftEnd:
        return true;
    case kLeftStart | kRightStart | kRightEnd:
        return side == leftSide;
    case kLeftStart | kLeftEnd | kRightStart:
        return side == rightSide;
    default:
        return false;
    }
}

bool TCompareLinesPick::Pick(int side, int line)
{
    // Tested before anything is stored, because a refused pick must leave the state as it was.
    if (line < 0 || !CanPick(side))
        return false;
    switch (state) {
    case 0:
        leftSide = side, leftStart = line, state = kLeftStart;
        break;
    case kLeftStart:
        if (side == leftSide)
            leftEnd = line, state |= kLeftEnd;
        else
            rightSide = side, rightStart = line, state |= kRightStart;
        break;
    case kLeftStart | kRightStart:
        if (side == leftSide)
            leftEnd = line, state |= kLeftEnd;
        else
            rightEnd = line, state |= kRightEnd;
        break;
    case kLeftStart | kRightStart | kRightEnd:
        leftEnd = line, state |= kLeftEnd;
        break;
    // Either side may start the right range here, so both ranges can lie in one file.
    case kLeftStart | kLeftEnd:
        rightSide = side, rightStart = line, state |= kRightStart;
        break;
    case kLeftStart | kLeftEnd | kRightStart:
        rightEnd = line, state |= kRightEnd;
        break;
    default:
        return false;
    }
    return true;
}

CString TCompareLinesPick::PickText(int side) const
{
    const bool leftsSide = side == leftSide;
    switch (state) {
    case kLeftStart:
        return leftsSide ? L"Select as Left End to Compare Lines" : L"Select as Right Start to Compare Lines";
    case kLeftStart | kRightStart:
        return leftsSide ? L"Select as Left End to Compare Lines" : L"Select as Right End to Compare Lines";
    case kLeftStart | kRightStart | kRightEnd:
        return leftsSide ? L"Select as Left End to Compare Lines" : L"Select as Left Start to Compare Lines";
    case kLeftStart | kLeftEnd:
        return L"Select as Right Start to Compare Lines";
    case kLeftStart | kLeftEnd | kRightStart:
        return L"Select as Right End to Compare Lines";
    default:
        return L"Select as Left Start to Compare Lines";
    }
}

CString TCompareLinesPick::CancelText() const
{
    CString text;
    // Stored lines count from 0 and shown ones from 1, and a value not yet picked leaves its place
    // empty: leftStart 9 and leftEnd 11 in side 0 read [Lft(10,12)<->(,)].
    switch (state) {
    case kLeftStart:
        text.Format(L"Cancel to Compare Lines [%s(%d,)<->(,)]", SideName(leftSide), leftStart + 1);
        break;
    case kLeftStart | kRightStart:
        text.Format(L"Cancel to Compare Lines [%s(%d,)<->%s(%d,)]", SideName(leftSide), leftStart + 1,
                    SideName(rightSide), rightStart + 1);
        break;
    case kLeftStart | kRightStart | kRightEnd:
        text.Format(L"Cancel to Compare Lines [%s(%d,)<->%s(%d,%d)]", SideName(leftSide), leftStart + 1,
                    SideName(rightSide), rightStart + 1, rightEnd + 1);
        break;
    case kLeftStart | kLeftEnd:
        text.Format(L"Cancel to Compare Lines [%s(%d,%d)<->(,)]", SideName(leftSide), leftStart + 1, leftEnd + 1);
        break;
    case kLeftStart | kLeftEnd | kRightStart:
        text.Format(L"Cancel to Compare Lines [%s(%d,%d)<->%s(%d,)]", SideName(leftSide), leftStart + 1,
                    leftEnd + 1, SideName(rightSide), rightStart + 1);
        break;
    default:
        text = L"Cancel to Compare Lines";
        break;
    }
    return text;
}
