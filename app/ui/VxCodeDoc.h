// The document of the start page and of the folder compare: those windows keep their
// state in the frame and its views, so the document holds nothing.
#pragma once

#include "platform/base/Document.h"

class CVxCodeDoc : public CDocument {
    DECLARE_DYNCREATE(CVxCodeDoc)
public:
    CVxCodeDoc() = default;
    ~CVxCodeDoc() override = default;
    BOOL OnNewDocument() override;
    void Serialize(CArchive& ar) override;
};
