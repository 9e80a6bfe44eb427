// What the offscreen tests of the three-way merge window share: a main frame hosting
// merge tabs, three small versions of a file with one conflict, and a fixture that opens
// them in a new tab as the main frame would and reads back the merged text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "compare/3WayMergeDoc.h"
#include "compare/ui/3WayMergeView.h"
#include "compare/ui/3WaysFrame.h"
#include "parse/TestFiles.h"
#include "platform/base/Responder.h"
#include "tests/compare/ui/CompareFixtureBase.h"

namespace dyvex::test::threeway {

inline constexpr UINT IDR_MERGE_MAIN = 7301;
inline constexpr UINT kCmdFileSave = 57603;
inline constexpr UINT kCmdSwitchLayout = 33018;

inline const dyvex::test::TestMainResources kResources(IDR_MERGE_MAIN, L"Merge Test", IDR_THREEWAYMERGE, L"\nMerge\nMerge");

using dyvex::test::KeptAnswers;
using dyvex::test::ReadBytes;

// Every question is answered with the set answer (Yes at first) and kept.
class AnswerResponder : public KeptAnswers {
public:
    AnswerResponder() : KeptAnswers(IDYES) {}
};

inline std::string Narrow(const CString& s) { return std::string(s.GetString(), s.GetString() + s.GetLength()); }

// The merged text as it would be saved with LF line ends.
inline std::string MergedText(const C3WayMergeDoc& doc)
{
    const C3WayTextBuffer* merged = doc.GetMergedBuffer();
    std::string text;
    for (int line = 0; line < merged->GetTextLineCount(); ++line) {
        if (line > 0)
            text += "\n";
        text += Narrow(CString(merged->GetLineText(line), merged->GetLineLength(line)));
    }
    return text;
}

// Base with two places that change: their changes the first alone, both change the
// second differently (one conflict).
inline const char* const kBase = "one\ntwo\nthree\nfour\nfive\n";
inline const char* const kTheir = "one\nTWO\nthree\nfour-their\nfive\n";
inline const char* const kMine = "one\ntwo\nthree\nfour-mine\nfive\n";

class ThreeWayMergeWindowTest : public dyvex::test::CompareFixtureBase {
protected:
    ThreeWayMergeWindowTest() : CompareFixtureBase(IDR_MERGE_MAIN, L"ThreeWayMergeWindowTest", CSize(1000, 700))
    {
        // The panes open at the top unless a test asks for the jump to the first block.
        settings.GeneralJumpToFirstDiff = 0;
    }
    CMultiDocTemplate* MakeTemplate() override { return dyvex::test::MakeMergeTemplate(); }

    void Open(const std::string& their, const std::string& base, const std::string& mine, const CString& merged = L"")
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& ch : name)
            if (ch == '/')
                ch = '_';
        paths[0] = WriteTestFile(name + "_their.txt", their);
        paths[1] = WriteTestFile(name + "_base.txt", base);
        paths[2] = WriteTestFile(name + "_mine.txt", mine);
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<C3WaysFrame*>(main->MDIGetActive());
        ASSERT_NE(frame, nullptr);
        frame->MoveWindow(0, 0, 960, 640);
        ui().Pump();
        ASSERT_TRUE(frame->OpenThreeWay(paths[0], paths[1], paths[2], merged, FALSE));
        ui().Pump();
        doc = frame->GetMergeDoc();
        ASSERT_NE(doc, nullptr);
    }

    // The first row of the first open conflict; -1 when none is left.
    int FirstConflictRow() const
    {
        for (int p = 0; p < doc->GetDiffPairCount(); ++p)
            for (int k = 0; k < doc->GetDiffPair(p)->GetBlockCount(); ++k)
                if (doc->IsConflictBlock(p, k)) {
                    int first = 0, last = 0;
                    doc->GetBlockRowRange(p, k, first, last);
                    return first;
                }
        return -1;
    }

    void PutMergedCaret(int row)
    {
        C3WayMergeView* merged = frame->GetView(3);
        CPoint at(0, row);
        merged->SetCursorPos(at);
        merged->SetSelection(at, at);
    }

    // Any question nobody in the test expects fails the test instead of waiting.
    dyvex::StrictResponder strict;
    C3WaysFrame* frame = nullptr;
    C3WayMergeDoc* doc = nullptr;
    CString paths[3];
};

} // namespace dyvex::test::threeway
