// A document and a view with nothing in them, for the tests that need document
// templates only to open frames.
#pragma once

#include <gtest/gtest.h>

#include "platform/base/Document.h"
#include "platform/ui/docview/DocTemplates.h"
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

// Opens a new document of the template and gives the frame of its first view; null,
// with the step that failed reported, when there is no such frame.
template <class Frame>
Frame* OpenDocumentFrame(CDocTemplate* tmpl, CDocument** opened = nullptr)
{
    CDocument* doc = tmpl->OpenDocumentFile(nullptr);
    if (opened)
        *opened = doc;
    EXPECT_NE(doc, nullptr);
    if (doc == nullptr)
        return nullptr;
    POSITION pos = doc->GetFirstViewPosition();
    auto* view = dynamic_cast<CView*>(doc->GetNextView(pos));
    EXPECT_NE(view, nullptr);
    return view ? dynamic_cast<Frame*>(view->GetParentFrame()) : nullptr;
}

}  // namespace dyvex::test
