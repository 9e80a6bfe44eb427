// Manual alignment of a left and a right section of one parent pair.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "CodeFileFixture.h"
#include "diff/EngineLineHasher.h"
#include "diff/MergeDocument.h"
#include "diff/ObjectPair.h"
#include "platform/base/CodePage.h"

namespace {

// Counts the screen lines it is asked to insert and remove, and hides chosen pairs.
class CLayoutDocument : public IMergeDocument {
public:
    TCompareMode GetCompareMode() const override { return COMPARE_MODE_WHOLE_FILE_CODE; }
    // Keeps the net number of lines on screen. Removal arrives as a negative count, which is how
    // the total can drop from 18 to 14 in the first test. The result is the row after the inserted
    // lines.
    int InsertScreenLines(int row, int count, CObjectPair*, bool) override
    {
        lines += count;
        return row + count;
    }
    bool IsPairHidden(const CObjectPair* pPair) const override { return hidden.count(pPair) != 0; }
    void InsertDiffPair(CObjectPair* pPair) override { diffPairs.push_back(pPair); }
    void RemoveDiffPairsInRange(int firstRow, int lastRow) override
    {
        // Both ends of the range are inclusive, and a pair goes as soon as its rows overlap it.
        // The rows are read from the pairs themselves, so the stored pointers must still be valid
        // at this call.
        std::erase_if(diffPairs, [&](CObjectPair* p) {
            return p->GetFirstRow(true) <= lastRow && p->GetLastRow(true) >= firstRow;
        });
    }
    bool HasDiffPairs() const override { return !diffPairs.empty(); }

    int lines = 0;
    std::set<const CObjectPair*> hidden;
    std::vector<CObjectPair*> diffPairs;
};

// Functions of three or four lines, one after the other.
struct TFunctions {
    TCodeFile file;
    std::vector<CCodeObject*> sections;

    explicit TFunctions(const std::vector<std::pair<std::wstring, std::wstring>>& functions)
        : file(Lines(functions))
    {
        int line = 0;
        for (const auto& [name, body] : functions) {
            const int count = body.empty() ? 3 : 4;
            sections.push_back(file.AddFunction(line, line + count - 1, line + 1, (L"void " + name + L"()").c_str()));
            line += count;
        }
        file.Finish();
    }
    // Static because it runs in the initialiser of file, before the object is complete.
    static std::vector<std::wstring> Lines(const std::vector<std::pair<std::wstring, std::wstring>>& functions)
    {
        std::vector<std::wstring> lines;
        for (const auto& [name, body] : functions) {
            lines.push_back(L"void " + name + L"()");
            lines.push_back(L"{");
            if (!body.empty())
                lines.push_back(body);
            lines.push_back(L"}");
        }
        return lines;
    }
};

// Writes the child pairs in order as "left right" names, with - for a missing side and | between
// pairs, so that one comparison checks both order and pairing.
std::string Children(const CObjectPair& pair)
{
    std::ostringstream out;
    for (int i = 0; i < pair.GetChildCount(false); ++i) {
        const CObjectPair* child = pair.GetChildPair(i, false);
        out << (i ? " | " : "");
        for (int side = 0; side < 2; ++side) {
            const CCodeObject* object = child->GetObject(side);
            out << (side ? " " : "") << (object ? dyvex::WideToUtf8(object->GetName().StdString()) : "-");
        }
    }
    return out.str();
}

class ManualAlignmentTest : public ::testing::Test {
protected:
    TCompareOptions options;
    CEngineLineHasher hasher{options};
    // Declared after the hasher it points to, so it is destroyed first and never refers to a dead
    // hasher.
    CLineHasherScope hasherScope{&hasher};
};

TEST_F(ManualAlignmentTest, LeftOnlySectionAlignedWithARightOnlyOneFurtherDown)
{
    TFunctions left({{L"a", L""}, {L"f", L"  x();"}, {L"z", L""}});
    TFunctions right({{L"a", L""}, {L"g", L"  y();"}, {L"h", L"  x();"}, {L"z", L""}});
    CObjectPair root(LANG_CPP, false, nullptr, 0, true, true, options);
    root.SetObjectsAndSources(left.file.root.get(), &left.file.source, right.file.root.get(), &right.file.source);
    bool bRun = false;
    int at = 0;
    root.AddChildForObjects(LANG_CPP, left.sections[0], right.sections[0], bRun, at);
    CObjectPair* f = root.AddChildForObjects(LANG_CPP, left.sections[1], nullptr, bRun, at);
    root.AddChildForObjects(LANG_CPP, nullptr, right.sections[1], bRun, at);
    CObjectPair* h = root.AddChildForObjects(LANG_CPP, nullptr, right.sections[2], bRun, at);
    CObjectPair* z = root.AddChildForObjects(LANG_CPP, left.sections[2], right.sections[3], bRun, at);
    root.Run(true);
    CLayoutDocument doc;
    // Gives the children their rows, which the alignment below reports and changes: a has 0 to 2,
    // f 3 to 6, g 7 to 10, h 11 to 14 and z 15 to 17.
    root.LayoutRows(doc, 0, true);
    ASSERT_EQ(doc.lines, 3 + 4 + 4 + 4 + 3);
    EXPECT_EQ(Children(root), "void a() void a() | void f() - | - void g() | - void h() | void z() void z()");

    int firstRow = -1, oldLast = -1, newLast = -1;
    // Nothing happens for one pair chosen twice.
    EXPECT_FALSE(root.AlignChildPairs(doc, f, f, firstRow, oldLast, newLast));
    // f moves down past g to the place of h. The old range runs from row 3, where f began, to row
    // 14, where h ended; the new one ends at row 10.
    ASSERT_TRUE(root.AlignChildPairs(doc, f, h, firstRow, oldLast, newLast));
    EXPECT_EQ(Children(root), "void a() void a() | - void g() | void f() void h() | void z() void z()");
    EXPECT_EQ(firstRow, 3);
    EXPECT_EQ(oldLast, 14);
    // g keeps its four rows, f and h share four rows now.
    EXPECT_EQ(newLast, 3 + 4 + 4 - 1);
    EXPECT_EQ(doc.lines, 3 + 4 + 4 + 3);
    // Four rows fewer above it move z up from row 15 to row 11, so the rows of later siblings have
    // to be shifted too.
    EXPECT_EQ(z->GetFirstRow(true), newLast + 1);
    EXPECT_EQ(root.GetLastRow(true), doc.lines - 1);
    // The joined pair stands at index 2, after a and g. The bodies of f and h are the same but
    // their headings differ, hence the changed status.
    const CObjectPair* aligned = root.GetChildPair(2, false);
    EXPECT_EQ(aligned->GetStatus(), PAIR_STATUS_CHANGED);
    EXPECT_EQ(aligned->GetFirstRow(true), 7);
}

TEST_F(ManualAlignmentTest, NothingHappensWhileAChildIsHidden)
{
    TFunctions left({{L"f", L"  x();"}, {L"z", L""}});
    TFunctions right({{L"h", L"  x();"}, {L"z", L""}});
    CObjectPair root(LANG_CPP, false, nullptr, 0, true, true, options);
    root.SetObjectsAndSources(left.file.root.get(), &left.file.source, right.file.root.get(), &right.file.source);
    bool bRun = false;
    int at = 0;
    CObjectPair* f = root.AddChildForObjects(LANG_CPP, left.sections[0], nullptr, bRun, at);
    CObjectPair* h = root.AddChildForObjects(LANG_CPP, nullptr, right.sections[0], bRun, at);
    CObjectPair* z = root.AddChildForObjects(LANG_CPP, left.sections[1], right.sections[1], bRun, at);
    root.Run(true);
    CLayoutDocument doc;
    // z takes no part in the alignment; one hidden sibling is enough for it to be refused.
    doc.hidden.insert(z);
    root.LayoutRows(doc, 0, true);
    int firstRow = -1, oldLast = -1, newLast = -1;
    EXPECT_FALSE(root.AlignChildPairs(doc, f, h, firstRow, oldLast, newLast));
    EXPECT_EQ(root.GetChildCount(false), 3);
    // Comparing the pointer, not just the names, shows that the old child is still in place.
    EXPECT_EQ(root.GetChildPair(0, false), f);
}

} // namespace
