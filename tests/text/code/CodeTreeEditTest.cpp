// The code-object tree following the edits of its buffer: after each script of
// inserts and deletes, every object's lines and per-line hashes agree with the edited
// text, and where the edits leave the sections' shape alone the positions agree with
// a fresh parse of the edited text.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "parse/CodeTreeTestSupport.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/TestFiles.h"
#include "platform/base/CodePage.h"
#include "platform/base/Responder.h"
#include "text/code/BaseTextBufferEx.h"

namespace {

// Adds two things to the production buffer: a test can set its lines directly, and the text can be
// read back. The read-back lets a test parse the edited text afresh in a second buffer and compare
// the two trees.
class TreeBuffer : public CBaseTextBufferEx {
public:
    TreeBuffer() : CBaseTextBufferEx(nullptr) {}
    // Replaces the text and touches nothing but the lines, so a tree parsed earlier keeps its old
    // positions. The section-insert test relies on that: it shifts the text first and then has the
    // tree catch up.
    void SetLines(const std::vector<std::wstring>& texts)
    {
        m_lines.clear();
        m_lines.resize(texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            m_lines[i].SetText(texts[i].c_str(), static_cast<int>(texts[i].size()));
    }
    // Each line is copied by its stated length, not up to a terminator.
    std::vector<std::wstring> Lines() const
    {
        std::vector<std::wstring> out;
        for (int line = 0; line < GetTextLineCount(); ++line)
            out.emplace_back(GetLineText(line), static_cast<std::size_t>(GetLineLength(line)));
        return out;
    }
};

//  0 #include <vector>
//  1
//  2 namespace app {
//  3
//  4 // First.          <- One's header
//  5 int One(int a)
//  6 {
//  7     int b = a;
//  8     return b;
//  9 }
// 10
// 11 // Second.         <- Two's header
// 12 int Two(int a)
// 13 {
// 14     return a + 2;
// 15 }
// 16
// 17 int Three()
// 18 {
// 19     return 3;
// 20 }
// 21 } // namespace app
// 22 int tail;
std::vector<std::wstring> Source()
{
    // Twenty-three lines, numbered 0 to 22. The tests address them by line and character, so
    // adding or lengthening a line here shifts the coordinates in the scripts below.
    return {L"#include <vector>", L"", L"namespace app {", L"", L"// First.", L"int One(int a)", L"{",
            L"    int b = a;", L"    return b;", L"}", L"", L"// Second.", L"int Two(int a)", L"{",
            L"    return a + 2;", L"}", L"", L"int Three()", L"{", L"    return 3;", L"}", L"} // namespace app",
            L"int tail;"};
}

// The text operations work between two character positions and may join or split lines. The line
// operations take whole lines.
enum class Op { InsertText, DeleteText, InsertLines, DeleteLines };

struct Step {
    Op op;
    CPoint start;          // InsertText, DeleteText; the line for the line ops
    // An exclusive position for DeleteText but an inclusive line for DeleteLines: {0, 7} to {0, 7}
    // removes one whole line.
    CPoint end;            // DeleteText; (0, last line) for DeleteLines
    // Null for the two delete operations, which never read it. The inserts need a real string.
    const wchar_t* text;   // InsertText; InsertLines: lines split at '\n'
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    bool sameShape; // the edits leave every section where a fresh parse finds it
};

// The innermost object whose lines hold the absolute line.
CCodeObject* ObjectAtLine(CCodeObject* root, int line)
{
    CCodeObject* at = root;
    for (bool descended = true; descended;) {
        descended = false;
        for (CCodeObject* child : at->GetChildren()) {
            // Both ends are inclusive and absolute, so a section's first line and its closing
            // brace line belong to it. A line between two sections falls to their parent.
            if (child->GetOuterStart(true).y <= line && line <= child->GetOuterEnd(true).y) {
                at = child;
                descended = true;
                break;
            }
        }
    }
    return at;
}

// Plays one step as a pair: the buffer's text changes first, then the object that held the line is
// told. The hook is given the source and positions, not the text, so the edit must already be in
// the buffer. A failed ASSERT leaves this function only, and the calling test goes on.
void Apply(TreeBuffer& buffer, const Step& step)
{
    CCodeObject* root = buffer.GetRootObject();
    ASSERT_NE(root, nullptr);
    ICodeEditSource& source = buffer.GetEditSource();
    switch (step.op) {
    case Op::InsertText: {
        // Looked up before the edit, while the tree's positions still match the text. After a line
        // break has gone in, the same line number could point into another section.
        CCodeObject* target = ObjectAtLine(root, step.start.y);
        CPoint end;
        // The buffer sets end to the position just after the new text. Inserting a line break and
        // eight characters at {4, 19} gives {8, 20}, and the hook needs both positions to know how
        // many lines were added.
        ASSERT_TRUE(buffer.InsertTextAt(step.start, step.text, end, TEditFlag::Edit));
        target->OnTextInserted(source, step.start, end, true, true);
        break;
    }
    case Op::DeleteText: {
        CCodeObject* target = ObjectAtLine(root, step.start.y);
        ASSERT_TRUE(buffer.DeleteTextRange(step.start, step.end, TEditFlag::Edit));
        // Both positions are those from before the deletion; the text between them is already gone
        // when the hook runs.
        target->OnTextDeleted(source, step.start, step.end, true, true);
        break;
    }
    case Op::InsertLines: {
        CCodeObject* target = ObjectAtLine(root, step.start.y);
        CStringArray lines;
        // Splitting with getline means a final '\n' adds no empty line: "int more;\nint most;"
        // gives two lines.
        std::wstringstream in(step.text);
        for (std::wstring line; std::getline(in, line, L'\n');)
            lines.Add(CString(line.c_str()));
        int last = -1;
        ASSERT_TRUE(buffer.InsertLinesAt(step.start.y, lines, last, TEditFlag::Edit, false));
        target->OnLinesInserted(source, step.start.y, step.start.y + lines.GetSize() - 1, nullptr, nullptr, true,
                                true);
        break;
    }
    case Op::DeleteLines: {
        CCodeObject* target = ObjectAtLine(root, step.start.y);
        ASSERT_TRUE(buffer.DeleteTextLines(step.start.y, step.end.y));
        target->OnLinesDeleted(source, step.start.y, step.end.y, true, true);
        break;
    }
    }
}

// Each object one line: depth, kind, absolute outer start and end line, body start,
// name.
std::string Shape(const CCodeObject* root)
{
    // Gives the tree as text so that two trees compare as strings and a mismatch prints readably.
    // Hashes are left out; ExpectHashesAgree covers those.
    std::ostringstream out;
    std::vector<const CCodeObject*> pending{root};
    while (!pending.empty()) {
        const CCodeObject* object = pending.back();
        pending.pop_back();
        out << std::string(static_cast<std::size_t>(object->GetDepth()) * 2, ' ') << object->GetKind() << " "
            << object->GetOuterStart(true).y << "-" << object->GetOuterEnd(true).y << " body "
            << object->GetOuterStart(false).x << "," << object->GetOuterStart(false).y << " "
            << dyvex::WideToUtf8(object->GetName().StdString()) << "\n";
        const auto& children = object->GetChildren();
        // The last object pushed is the first one popped, so pushing the children backwards lists
        // them in source order, each followed by its own descendants.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
    return out.str();
}

// Every object's hashes are those of the buffer's lines now, one per line, and its
// children lie inside it in order.
void ExpectHashesAgree(TreeBuffer& buffer, const std::string& where)
{
    const CCodeObject* root = buffer.GetRootObject();
    // The root must span the whole buffer, so an edit whose line count never reached the root
    // fails here.
    EXPECT_EQ(root->GetOuterStart(true).y, 0) << where;
    EXPECT_EQ(root->GetOuterEnd(true).y, buffer.GetTextLineCount() - 1) << where;
    std::vector<const CCodeObject*> pending{root};
    while (!pending.empty()) {
        const CCodeObject* object = pending.back();
        pending.pop_back();
        const int first = object->GetOuterStart(true).y;
        const int count = object->GetLineCount();
        CCodeObject fresh(COK_LINE_RANGE, CPoint(0, first), CPoint(0, first + count - 1), 0);
        fresh.ComputeHashes(buffer.GetLineSource());
        for (int line = 0; line < count; ++line) {
            EXPECT_EQ(object->GetLineHash(line, true), fresh.GetLineHash(line, true))
                << where << ": " << dyvex::WideToUtf8(object->GetName().StdString()) << " line " << line;
            EXPECT_EQ(object->GetLineHash(line, false), fresh.GetLineHash(line, false))
                << where << ": " << dyvex::WideToUtf8(object->GetName().StdString()) << " line " << line;
        }
        // Nothing is kept past the last line.
        EXPECT_EQ(object->GetLineHash(count, true), 0u) << where;
        // One before the object's first line, so the first child may start on that very line. From
        // then on each child must start strictly below the end of the one before, and two siblings
        // can't share a line.
        int previousEnd = first - 1;
        for (const CCodeObject* child : object->GetChildren()) {
            EXPECT_GT(child->GetOuterStart(true).y, previousEnd) << where;
            // Equality is allowed: a child may end on its parent's last line.
            EXPECT_LE(child->GetOuterEnd(true).y, object->GetOuterEnd(true).y) << where;
            previousEnd = child->GetOuterEnd(true).y;
            pending.push_back(child);
        }
    }
}

// GoogleTest builds a new fixture for each test, so the language settings are loaded anew every
// time and no state passes between tests.
class CodeTreeEditTest : public ::testing::Test {
protected:
    CodeTreeEditTest()
    {
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // doesn't allow.
        EXPECT_TRUE(m_lookup.Load(SourceDataPath("data/language/setting.txt")));
        m_cpp = m_lookup.FindFileType(LANG_CPP);
    }
    // The language and the lines must be in place before the parse, which works from both. A
    // failed parse ends this helper only, not the test that called it.
    void Parse(TreeBuffer& buffer, const std::vector<std::wstring>& lines)
    {
        buffer.SetLanguageRecord(m_cpp);
        buffer.SetLines(lines);
        ASSERT_TRUE(buffer.ParseCodeStructure());
    }

    // Members are built in the order declared and destroyed in reverse, so the hasher and the
    // responder exist before the lookup and outlive it.
    CTestLineHasher m_hasher;
    dyvex::StrictResponder m_responder;
    CFakeLanguageLookup m_lookup;
    const TLanguageRecord* m_cpp = nullptr;
};

} // namespace

TEST_F(CodeTreeEditTest, EditScriptsKeepTheTreeInStepWithTheText)
{
    const std::vector<Case> cases = {
        {"typing inside a body line", {{Op::InsertText, {8, 8}, {}, L" + 0"}}, true},
        {"typing before a section's opening brace", {{Op::InsertText, {13, 2}, {}, L"_x"}}, true},
        {"indenting an opening brace", {{Op::InsertText, {0, 13}, {}, L"  "}}, true},
        {"a line break after an opening brace", {{Op::InsertText, {15, 2}, {}, L"\nint g_first;"}}, true},
        {"a line break inside a declaration", {{Op::InsertText, {7, 12}, {}, L"\n"}}, true},
        {"typing on a header comment line", {{Op::InsertText, {8, 4}, {}, L" one"}}, true},
        {"a line break inside a body", {{Op::InsertText, {14, 7}, {}, L"\n    b += 1;"}}, true},
        {"two line breaks inside a body",
         {{Op::InsertText, {4, 14}, {}, L"\n    int c = 0;\n    int d = 0;\n   "}}, true},
        {"lines at the start of a body", {{Op::InsertLines, {0, 7}, {}, L"    int z = 1;\n    int y = 2;"}}, true},
        {"lines right before a closing brace", {{Op::InsertLines, {0, 15}, {}, L"    ;"}}, true},
        {"a line in the namespace between sections", {{Op::InsertLines, {0, 10}, {}, L"int g_value;"}}, true},
        {"lines before the buffer's last line", {{Op::InsertLines, {0, 22}, {}, L"int more;\nint most;"}}, true},
        {"a body line deleted whole", {{Op::DeleteLines, {0, 7}, {0, 7}, nullptr}}, true},
        {"two body lines deleted as text from character 0",
         {{Op::InsertLines, {0, 14}, {}, L"    int x = 1;\n    int y = 2;"},
          {Op::DeleteText, {0, 14}, {0, 16}, nullptr}}, true},
        {"from the middle of one line to the middle of the next",
         {{Op::DeleteText, {8, 7}, {4, 8}, nullptr}}, true},
        {"a line break joined inside a body", {{Op::DeleteText, {14, 7}, {0, 8}, nullptr}}, true},
        {"typing then deleting it again",
         {{Op::InsertText, {4, 19}, {}, L"\n    ++x;"}, {Op::DeleteText, {4, 19}, {8, 20}, nullptr}}, true},
        {"the namespace lines between sections deleted", {{Op::DeleteLines, {0, 16}, {0, 16}, nullptr}}, true},
        {"the last line's text deleted", {{Op::DeleteText, {3, 22}, {8, 22}, nullptr}}, true},
        // The deletion leaves Two's tail and the blank line in One; what a fresh parse
        // makes of the joined text is not what the edit hooks keep.
        {"across a section boundary", {{Op::DeleteText, {4, 8}, {0, 11}, nullptr}}, false},
        {"a line break typed after a section's closing brace", {{Op::InsertText, {1, 9}, {}, L"\n"}}, false},
        {"a long script in one function",
         {{Op::InsertText, {0, 19}, {}, L"    int a = 1;\n"},
          {Op::InsertText, {11, 20}, {}, L"a + "},
          {Op::InsertLines, {0, 21}, {}, L"    ++a;\n    --a;"},
          {Op::DeleteLines, {0, 22}, {0, 22}, nullptr},
          {Op::DeleteText, {17, 20}, {0, 21}, nullptr}}, true},
    };
    for (const Case& c : cases) {
        // A new buffer for each case, so one script's edits can't affect the next.
        TreeBuffer buffer;
        Parse(buffer, Source());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            Apply(buffer, c.steps[i]);
            // Checked after every step, so a failure names the first step that broke the tree and
            // a later edit can't hide it.
            ExpectHashesAgree(buffer, std::string(c.name) + " step " + std::to_string(i));
        }
        // These cases have already had their hashes and nesting checked; only the comparison with
        // a fresh parse is skipped.
        if (!c.sameShape)
            continue;
        TreeBuffer fresh;
        Parse(fresh, buffer.Lines());
        EXPECT_EQ(Shape(buffer.GetRootObject()), Shape(fresh.GetRootObject())) << c.name;
    }
}

TEST_F(CodeTreeEditTest, ASectionParsedIntoTheTreeMovesTheLaterOnesDown)
{
    TreeBuffer buffer;
    Parse(buffer, Source());
    auto lines = Source();
    lines.insert(lines.begin() + 12, {L"int Extra()", L"{", L"}"});
    buffer.SetLines(lines);
    std::vector<int> path;
    buffer.FindPathAtLine(12, path);
    // The last number is Two's index in the namespace, so inserting there puts the new section
    // between One and Two.
    EXPECT_EQ(path, (std::vector<int>{0, 0, 1}));
    TCodeObjectVector objects;
    ASSERT_TRUE(buffer.ParseLineRange(12, 14, objects, m_cpp));
    ASSERT_EQ(objects.size(), 1u);
    CCodeObject* root = buffer.GetRootObject();
    // The result is the number of lines the section brought in, by which everything after it has
    // to move.
    EXPECT_EQ(root->InsertChildrenAtPath(path, 1, objects, buffer.GetEditSource()), 3);
    const CCodeObject* ns = root->GetChildren()[0];
    ASSERT_EQ(ns->GetChildren().size(), 4u);
    // The same pointer, not an equal object: the tree takes in the parsed object itself.
    EXPECT_EQ(ns->GetChildren()[1], objects[0]);
    // The keys run parallel to the children, so the new section's key must sit at the same index,
    // 1.
    EXPECT_EQ(ns->GetChildKeys().GetCount(), 4);
    EXPECT_EQ(static_cast<DWORD>(ns->GetChildKeys().Get(1)), objects[0]->GetNameKey());
    EXPECT_EQ(ns->GetChildren()[2]->GetOuterStart(true).y, 15); // Two, three lines down
    // The enclosing section grows as well: its end moves from 21 to 24.
    EXPECT_EQ(ns->GetOuterEnd(true).y, 24);
    ExpectHashesAgree(buffer, "inserted section");
}

TEST_F(CodeTreeEditTest, EditBalanceAndEmptyEdits)
{
    TreeBuffer buffer;
    Parse(buffer, Source());
    CCodeObject* two = ObjectAtLine(buffer.GetRootObject(), 14);
    ICodeEditSource& source = buffer.GetEditSource();
    // No lines: nothing counted, nothing moved.
    EXPECT_EQ(two->OnLinesInserted(source, 14, 13, nullptr, nullptr, true, true), 0);
    // Line ranges are inclusive, so a last line one below the first, 14 to 13, stands for no lines
    // at all.
    EXPECT_EQ(two->OnLinesDeleted(source, 14, 13, true, true), 0);
    EXPECT_EQ(two->GetEditBalance(), 0);

    CPoint end;
    ASSERT_TRUE(buffer.InsertTextAt(CPoint(4, 14), L"\n", end, TEditFlag::Edit));
    // The return value counts lines: one line break typed, one line added.
    EXPECT_EQ(two->OnTextInserted(source, CPoint(4, 14), end, true, true), 1);
    EXPECT_EQ(two->GetEditBalance(), 1);
    // Its undo.
    ASSERT_TRUE(buffer.DeleteTextRange(CPoint(4, 14), end, TEditFlag::Undo));
    // With false as the fourth argument the call lowers the balance, where true raised it on the
    // insert. The line count returned is still 1, since the tree has to shrink either way.
    EXPECT_EQ(two->OnTextDeleted(source, CPoint(4, 14), end, false, true), 1);
    EXPECT_EQ(two->GetEditBalance(), 0);
    ExpectHashesAgree(buffer, "undone");
    TreeBuffer fresh;
    Parse(fresh, buffer.Lines());
    EXPECT_EQ(Shape(buffer.GetRootObject()), Shape(fresh.GetRootObject()));

    // A root over one empty line has nothing to parse.
    CCodeObject empty(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 0), 0);
    // The object belongs to no buffer; Reparse reads the text through the edit source it is given.
    TreeBuffer one;
    one.SetLines({L""});
    EXPECT_FALSE(empty.Reparse(one.GetEditSource()));
}

TEST_F(CodeTreeEditTest, TaskRunMeanwhileAParseEndsBeforeTheKeysAreMade)
{
    // The root's lines are hashed on a worker during the parse: the tree and every
    // object's hashes are those of a parse after the hashing; a task that fails leaves
    // no children and its failure reaches the caller.
    TreeBuffer buffer;
    Parse(buffer, Source());
    ExpectHashesAgree(buffer, "parsed with the root hashed meanwhile");

    TreeBuffer other;
    other.SetLanguageRecord(m_cpp);
    other.SetLines(Source());
    CCodeObject root(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, static_cast<int>(Source().size()) - 1), 0);
    // Shape prints names, so this hand-made root needs the buffer root's name for the two strings
    // to match.
    root.SetName(CODE_ROOT_NAME);
    // Hashed up front here, because the task passed below only counts its runs.
    root.ComputeHashes(other.GetLineSource());
    int runs = 0;
    // The task may run on another thread and writes a plain int, so reading runs afterwards is
    // valid only because Reparse doesn't return until the task has ended.
    EXPECT_TRUE(root.Reparse(other.GetEditSource(), [&runs] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Shape(&root), Shape(buffer.GetRootObject()));

    CCodeObject failing(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, static_cast<int>(Source().size()) - 1), 0);
    // The exception must arrive with its own type, CString, even when it was thrown on a worker
    // thread.
    EXPECT_THROW(failing.Reparse(other.GetEditSource(), [] { throw CString(L"no room"); }), CString);
    EXPECT_FALSE(failing.HasChildren());

    // An object with nothing to parse still runs the task, on the caller's thread.
    CCodeObject empty(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 0), 0);
    EXPECT_FALSE(empty.Reparse(other.GetEditSource(), [&runs] { ++runs; }));
    EXPECT_EQ(runs, 2);
}
