// Copy, undo and redo cycles over whole compares: after every step each screen line and
// each text line of both sides names a pair that is still in the tree and lays out that
// row, and every undo gives back the text as it was opened. The same cycles run on any
// pair of files named by DYVEX_CYCLE_LEFT and DYVEX_CYCLE_RIGHT (DYVEX_CYCLE_MODE picks
// one compare mode, DYVEX_CYCLE_ALL_ONLY leaves out the section and block copies), which
// is how large pairs are driven headless.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include "compare/CompareDocTestSupport.h"

namespace {

std::string FileBytes(const CString& path)
{
    std::ifstream in(dyvex::WideToUtf8(path.StdString()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EditCyclesTest : public CompareDocTest {
protected:
    // Every pair of the tree, the root included.
    std::set<const CObjectPair*> PairsInTree() const
    {
        std::set<const CObjectPair*> pairs;
        std::vector<const CObjectPair*> stack;
        if (const CObjectPair* root = doc.GetRootPair())
            stack.push_back(root);
        while (!stack.empty()) {
            const CObjectPair* pair = stack.back();
            stack.pop_back();
            pairs.insert(pair);
            for (int i = 0; i < pair->GetChildCount(false); ++i)
                stack.push_back(pair->GetChildPair(i, false));
        }
        return pairs;
    }

    // Owners of screen lines lay out their rows; owners of text lines are in the tree.
    void ExpectOwnersInTree(const char* step)
    {
        SCOPED_TRACE(step);
        const std::set<const CObjectPair*> pairs = PairsInTree();
        for (CCodeTextBuffer* buffer : {doc.GetLeftBuffer(), doc.GetRightBuffer()}) {
            int wrong = 0;
            for (int row = 0; row < buffer->GetScreenLineCount() && wrong < 3; ++row) {
                const CObjectPair* owner = buffer->GetScreenLineInfo(row).m_pOwner;
                if (!owner)
                    continue;
                if (!pairs.count(owner)) {
                    ADD_FAILURE() << "screen line " << row << " names a pair out of the tree";
                    ++wrong;
                } else if (owner->GetFirstRow(true) > row || owner->GetLastRow(true) < row) {
                    ADD_FAILURE() << "screen line " << row << " lies outside its pair's rows "
                                  << owner->GetFirstRow(true) << "-" << owner->GetLastRow(true);
                    ++wrong;
                }
            }
            for (int line = 0; line < buffer->GetTextLineCount() && wrong < 3; ++line) {
                const CObjectPair* owner = buffer->GetLineOwner(line);
                if (owner && !pairs.count(owner)) {
                    ADD_FAILURE() << "text line " << line << " names a pair out of the tree";
                    ++wrong;
                }
            }
        }
        EXPECT_EQ(doc.GetLeftBuffer()->GetScreenLineCount(), doc.GetRightBuffer()->GetScreenLineCount());
    }

    void ExpectTextAsOpened(const std::vector<std::string>& leftText, const std::vector<std::string>& rightText,
                            const char* step)
    {
        SCOPED_TRACE(step);
        // Whole texts only when they differ: the large pairs have many lines.
        for (const bool isLeft : {true, false}) {
            const std::vector<std::string> now = TextLines(isLeft ? *doc.GetLeftBuffer() : *doc.GetRightBuffer());
            const std::vector<std::string>& opened = isLeft ? leftText : rightText;
            if (now == opened)
                continue;
            size_t at = 0;
            while (at < now.size() && at < opened.size() && now[at] == opened[at])
                ++at;
            ADD_FAILURE() << (isLeft ? "left" : "right") << " text differs from line " << at << ": "
                          << (at < now.size() ? now[at] : "(end)") << " against "
                          << (at < opened.size() ? opened[at] : "(end)") << ", " << now.size() << " lines against "
                          << opened.size();
        }
    }

    // Copy all to one side, undo, redo, undo, copy all again, undo: the text comes back
    // as opened after each undo, and the compare after the last undo is the first one.
    void CopyAllCycles(bool toRight)
    {
        const std::vector<std::string> leftText = TextLines(*doc.GetLeftBuffer());
        const std::vector<std::string> rightText = TextLines(*doc.GetRightBuffer());
        // Identical sides: nothing to copy, nothing to undo.
        if (!doc.HasDiffPairs())
            return;
        const std::vector<std::string> rowsBefore = ScreenRows(doc);
        CCodeTextBuffer* target = toRight ? doc.GetRightBuffer() : doc.GetLeftBuffer();
        CPoint at;
        doc.CopyAllExceptDiffmarks(toRight, false, false);
        ExpectOwnersInTree("copy all");
        ASSERT_TRUE(target->Undo(at));
        ExpectOwnersInTree("undo");
        ExpectTextAsOpened(leftText, rightText, "undo");
        ASSERT_TRUE(target->Redo(at));
        ExpectOwnersInTree("redo");
        ASSERT_TRUE(target->Undo(at));
        ExpectOwnersInTree("undo of the redo");
        ExpectTextAsOpened(leftText, rightText, "undo of the redo");
        doc.CopyAllExceptDiffmarks(toRight, false, false);
        ExpectOwnersInTree("copy all again");
        ASSERT_TRUE(target->Undo(at));
        ExpectOwnersInTree("last undo");
        ExpectTextAsOpened(leftText, rightText, "last undo");
        // Saved, the side is the file as it was opened, byte for byte.
        const CString saved = WriteTestFile(std::string("saved") + (toRight ? "_right" : "_left"), "");
        ASSERT_TRUE(target->SaveToFile(saved, kLineEndAuto, false));
        EXPECT_TRUE(FileBytes(saved) == FileBytes(toRight ? rightPath : leftPath)) << "the saved side differs";
        const std::vector<std::string> now = ScreenRows(doc);
        if (now != rowsBefore) {
            size_t row = 0;
            while (row < now.size() && row < rowsBefore.size() && now[row] == rowsBefore[row])
                ++row;
            ADD_FAILURE() << "the compare after the undo differs from the first one from row " << row << ": "
                          << (row < now.size() ? now[row] : "(end)") << " against "
                          << (row < rowsBefore.size() ? rowsBefore[row] : "(end)");
        }
    }

    // Copies each section with differences on its own, undoing it at once, then the
    // first blocks of the listed pairs.
    void SectionAndBlockCopies(bool toRight, int most)
    {
        const std::vector<std::string> leftText = TextLines(*doc.GetLeftBuffer());
        const std::vector<std::string> rightText = TextLines(*doc.GetRightBuffer());
        CCodeTextBuffer* target = toRight ? doc.GetRightBuffer() : doc.GetLeftBuffer();
        CPoint at;
        for (int p = 0; p < std::min(doc.GetDiffPairCount(), most); ++p) {
            CObjectPair* pair = doc.GetDiffPair(p);
            const int undoBefore = target->GetUndoPosition();
            doc.CopyPair(toRight, pair, true, false);
            ExpectOwnersInTree("copy section");
            if (target->GetUndoPosition() > undoBefore) {
                ASSERT_TRUE(target->Undo(at));
            }
            ExpectOwnersInTree("undo of the section copy");
            ExpectTextAsOpened(leftText, rightText, "undo of the section copy");
        }
        for (int p = 0; p < std::min(doc.GetDiffPairCount(), most); ++p) {
            int first = -1, last = -1;
            if (!doc.GetBlockRowRange(p, 0, first, last))
                continue;
            (toRight ? left : right).caret = CPoint(0, first);
            if (doc.CopyToOtherSide(toRight, COPY_RANGE_CARET_BLOCK, -1) != 1)
                continue;
            ExpectOwnersInTree("copy block");
            ASSERT_TRUE(target->Undo(at));
            ExpectOwnersInTree("undo of the block copy");
            ExpectTextAsOpened(leftText, rightText, "undo of the block copy");
        }
    }
};

// Sections only on one side, a class with methods, a namespace, moved and changed
// functions: what the removal and its undo must put back in every mode.
const std::vector<std::string> kLeft = {
    "int a(void)", "{", "    return 1;", "}",
    "class K", "{", "    int f() { return 1; }", "    int g() { return 2; }", "};",
    "namespace n", "{", "int h(void)", "{", "    return 8;", "}", "}",
    "int z(void)", "{", "    return 26;", "}"};
const std::vector<std::string> kRight = {
    "int z(void)", "{", "    return 260;", "}",
    "int a(void)", "{", "    return 10;", "}",
    "class L", "{", "    int f() { return 1; }", "};",
    "int b(void)", "{", "    return 2;", "}"};

TEST_F(EditCyclesTest, CopyAllUndoRedoCyclesInEveryMode)
{
    for (const TCompareMode mode : kEveryCompareMode) {
        for (const bool toRight : {true, false}) {
            SCOPED_TRACE(static_cast<int>(mode));
            SCOPED_TRACE(toRight ? "to the right" : "to the left");
            doc.SetCompareMode(mode);
            ASSERT_TRUE(Open(kLeft, kRight, cpp, ".cpp"));
            CopyAllCycles(toRight);
            SectionAndBlockCopies(toRight, 50);
        }
    }
}

// Many functions, each with one statement replaced by an unlike one: the compare shows
// the two statements on rows of their own, not as one changed row. Copy All makes an
// edit per block, more than three hundred here; its undo must give every block its rows
// back, the first as well as the last, and not pair the statements as typing into the
// gap would.
std::vector<std::string> ManyBlocks(bool left, int functions)
{
    std::vector<std::string> lines;
    for (int f = 0; f < functions; ++f) {
        const std::string n = std::to_string(f);
        lines.insert(lines.end(), {"int f" + n + "(void)", "{"});
        lines.push_back(left ? "    total += weights[index" + n + "] * scale;" : "    fputs(\"done\", stderr);");
        lines.insert(lines.end(), {"    return " + n + ";", "}", ""});
    }
    return lines;
}

TEST_F(EditCyclesTest, UndoOfCopyAllOverManyBlocksGivesTheRowsOfTheCompare)
{
    // Code-oriented, the statements stand on rows of their own; text-oriented, the
    // whole file is one stretch of lines and pairs them.
    const struct {
        TCompareMode mode;
        const char* statementRows;
    } cases[] = {
        {COMPARE_MODE_WHOLE_FILE_CODE, "<     total += weights[index0] * scale; | -\n"
                                       "> - |     fputs(\"done\", stderr);\n"},
        {COMPARE_MODE_WHOLE_FILE_TEXT, "<     total += weights[index0] * scale; | -\n"
                                       "> - |     fputs(\"done\", stderr);\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        doc.SetCompareMode(c.mode);
        ASSERT_TRUE(Open(ManyBlocks(true, 320), ManyBlocks(false, 320), cpp, ".cpp"));
        const std::vector<std::string> opened = ScreenRows(doc);
        const int statementRows = 2;
        const std::vector<std::string> firstFunction(opened.begin(), opened.begin() + 5 + statementRows);
        EXPECT_EQ(JoinLines(firstFunction), std::string("= int f0(void) | int f0(void)\n"
                                                        "= { | {\n") +
                                                c.statementRows +
                                                "=     return 0; |     return 0;\n"
                                                "= } | }\n"
                                                "=  | \n");
        CPoint at;
        doc.CopyAllExceptDiffmarks(true, false, false);
        EXPECT_FALSE(doc.HasDiffPairs());
        ASSERT_TRUE(doc.GetRightBuffer()->Undo(at));
        EXPECT_EQ(Rows(), JoinLines(opened));
        ASSERT_TRUE(doc.GetRightBuffer()->Redo(at));
        ASSERT_TRUE(doc.GetRightBuffer()->Undo(at));
        EXPECT_EQ(Rows(), JoinLines(opened));
    }
}

// Each side's code object of a pair is a child of that side's object of the parent
// pair and one level below it: the first pair where it is not, with its rows, or "".
std::string FirstLevelMismatch(const CObjectPair* pair, int depth)
{
    const CObjectPair* parent = pair->GetParentPair();
    for (int side = 0; side < 2; ++side) {
        const CCodeObject* object = pair->GetObject(side);
        if (!object || !parent)
            continue;
        if (object->GetParent() != parent->GetObject(side) || object->GetDepth() != depth)
            return std::string(side == 0 ? "left" : "right") + " object of the pair on rows " +
                   std::to_string(pair->GetFirstRow(true)) + "-" + std::to_string(pair->GetLastRow(true)) +
                   " at depth " + std::to_string(object->GetDepth()) + ", the pair at " + std::to_string(depth);
    }
    for (int i = 0; i < pair->GetChildCount(false); ++i) {
        const std::string found = FirstLevelMismatch(pair->GetChildPair(i, false), depth + 1);
        if (!found.empty())
            return found;
    }
    return "";
}

// A copy that replaces a namespace's closing line takes the line out of the closing
// line's object and puts the other side's in: the new line belongs to the namespace
// still, on the level of its pair, after the copy and after its undo.
TEST_F(EditCyclesTest, CopiedClosingLineOfANamespaceStaysOnItsPairsLevel)
{
    const std::vector<std::string> functionBefore = {"int a(void)", "{", "    return 1;", "}"};
    const std::vector<std::string> functionAfter = {"int z(void)", "{", "    return 26;", "}"};
    const std::vector<std::string> namespaceBody = {"namespace n", "{", "int h(void)", "{", "    return 8;", "}"};
    const std::vector<std::string> classInNamespace = {"namespace n", "{", "class K", "{", "    int f() { return 1; }",
                                                       "};"};
    auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> lines;
        for (const auto& part : parts)
            lines.insert(lines.end(), part.begin(), part.end());
        return lines;
    };
    const struct {
        const char* name;
        std::vector<std::string> left, right;
        const char* block;
    } pairs[] = {
        {"between functions", join({functionBefore, namespaceBody, {"}"}, functionAfter}),
         join({functionBefore, namespaceBody, {"} // namespace n"}, functionAfter}), "10-10"},
        {"at the end of the file", join({functionBefore, namespaceBody, {"}"}}),
         join({functionBefore, namespaceBody, {"} // namespace n"}}), "10-10"},
        {"after a class", join({classInNamespace, {"}"}, functionAfter}),
         join({classInNamespace, {"}  // n"}, functionAfter}), "6-6"},
        // The line after the closing line belongs to the file, not to the namespace.
        {"after the namespace", join({functionBefore, namespaceBody, {"}", "int x;"}, functionAfter}),
         join({functionBefore, namespaceBody, {"}", "long x;"}, functionAfter}), "11-11"},
    };
    for (const auto& pair : pairs) {
        for (const TCompareMode mode : {COMPARE_MODE_WHOLE_FILE_CODE, COMPARE_MODE_SAME_NAME_LEFT}) {
            for (const bool toRight : {true, false}) {
                SCOPED_TRACE(pair.name);
                SCOPED_TRACE(static_cast<int>(mode));
                SCOPED_TRACE(toRight ? "to the right" : "to the left");
                doc.SetCompareMode(mode);
                ASSERT_TRUE(Open(pair.left, pair.right, cpp, ".cpp"));
                ASSERT_EQ(FirstLevelMismatch(doc.GetRootPair(), 0), "");
                const std::string opened = Rows();
                // The only block is the closing line.
                ASSERT_EQ(BlockRows(doc), pair.block);
                int first = 0, last = 0;
                ASSERT_TRUE(doc.GetBlockRowRange(0, 0, first, last));
                (toRight ? left : right).caret = CPoint(0, first);
                ASSERT_EQ(doc.CopyToOtherSide(toRight, COPY_RANGE_CARET_BLOCK, -1), 1);
                EXPECT_FALSE(doc.HasDiffPairs());
                EXPECT_EQ(FirstLevelMismatch(doc.GetRootPair(), 0), "") << "after the copy";
                CPoint at;
                ASSERT_TRUE((toRight ? doc.GetRightBuffer() : doc.GetLeftBuffer())->Undo(at));
                EXPECT_EQ(FirstLevelMismatch(doc.GetRootPair(), 0), "") << "after the undo";
                EXPECT_EQ(Rows(), opened);
                ASSERT_TRUE((toRight ? doc.GetRightBuffer() : doc.GetLeftBuffer())->Redo(at));
                EXPECT_EQ(FirstLevelMismatch(doc.GetRootPair(), 0), "") << "after the redo";
            }
        }
    }
}

std::vector<std::string> ReadLines(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The pair of files named in the environment, in one mode or in all of them.
TEST_F(EditCyclesTest, NamedPairInEveryMode)
{
    const char* leftFile = std::getenv("DYVEX_CYCLE_LEFT");
    const char* rightFile = std::getenv("DYVEX_CYCLE_RIGHT");
    if (!leftFile || !rightFile)
        GTEST_SKIP() << "no pair named";
    const char* onlyMode = std::getenv("DYVEX_CYCLE_MODE");
    const std::vector<std::string> leftText = ReadLines(leftFile), rightText = ReadLines(rightFile);
    for (const TCompareMode mode : kEveryCompareMode) {
        if (onlyMode && std::atoi(onlyMode) != static_cast<int>(mode))
            continue;
        SCOPED_TRACE(static_cast<int>(mode));
        doc.SetCompareMode(mode);
        ASSERT_TRUE(Open(leftText, rightText, cpp, ".cpp"));
        CopyAllCycles(true);
        if (!std::getenv("DYVEX_CYCLE_ALL_ONLY"))
            SectionAndBlockCopies(true, 20);
    }
}

} // namespace
