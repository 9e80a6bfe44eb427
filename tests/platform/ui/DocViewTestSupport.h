// A document and a view with nothing in them, for the tests that need document
// templates only to open frames.
#pragma once

#include "platform/base/Document.h"
#include "platform/ui/docview/View.h"

namespace dyvex::test {

class NoteDoc : public CDocument {
    DECLARE_DYNCREATE(NoteDoc)
};

class NoteView : public CView {
    DECLARE_DYNCREATE(NoteView)
public:
    void OnDraw(CDC*) override {}
};

}  // namespace dyvex::test
