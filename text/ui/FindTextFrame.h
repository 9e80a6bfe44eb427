// What the find and replace dialog needs of the compare frame that owns it. The two-way
// frame offers its left and right compare views; the three-way frame only its active
// view. The frames implement this; tests use a fake frame over real views.
#pragma once

class CWnd;
class CVxEditView;
class CDlgFindText;

class IFindTextFrame {
public:
    virtual ~IFindTextFrame() = default;

    // The frame window: the dialog's parent, and what it is placed on.
    virtual CWnd* GetFrameWnd() = 0;
    // True for the two-way compare frame, the one that has a left and a right view.
    virtual bool IsTwoWayFrame() = 0;
    // The two-way frame's compare view of a side (0 left, 1 right); null otherwise.
    virtual CVxEditView* GetCompareView(int side) = 0;
    // The frame's active view when it is an editor view; null when there is none.
    virtual CVxEditView* GetActiveEditView() = 0;
    // The dialog window is gone (the object with it): the frame forgets its pointer.
    virtual void OnFindDialogDestroyed(CDlgFindText* dialog) = 0;
    // A match is selected in the view while the dialog may keep the keyboard: the frame
    // shows that view's caret where it shows a caret.
    virtual void OnTextFound(CVxEditView*) {}
};
