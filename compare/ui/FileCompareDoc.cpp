/*
 * Defines the run-time class through which the framework creates the document.
 */
#include "compare/ui/FileCompareDoc.h"

IMPLEMENT_DYNCREATE(CFileCompareDoc, CDocument)
