/*
 * Lets the framework create this document by runtime class; serializing it leaves the archive
 * untouched.
 */
#include "app/ui/VxCodeDoc.h"

IMPLEMENT_DYNCREATE(CVxCodeDoc, CDocument)

BOOL CVxCodeDoc::OnNewDocument()
{
    return CDocument::OnNewDocument();
}

void CVxCodeDoc::Serialize(CArchive&)
{
    // Nothing to keep.
}
