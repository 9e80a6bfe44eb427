/*
 * Defines the runtime classes that let document templates create NoteDoc and NoteView.
 */
#include "tests/platform/ui/DocViewTestSupport.h"

namespace dyvex::test {

IMPLEMENT_DYNCREATE(NoteDoc, CDocument)
IMPLEMENT_DYNCREATE(NoteView, CView)

}  // namespace dyvex::test
