// The code-aware buffer's parse: the tree of a whole buffer, the parse of several
// buffers on their own workers, and parse failures told through a message box that
// the waiting user-interface thread answers.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "diff/ObjectPair.h"
#include "parse/CodeTreeTestSupport.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/TestFiles.h"
#include "platform/base/CodePage.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Responder.h"
#include "platform/base/Thread.h"
#include "text/code/BackgroundParse.h"
#include "text/code/BaseTextBufferEx.h"
#include "text/TextBufferServices.h"

namespace {

// Exercises a code-aware text buffer in two areas: building a section tree from its lines, and
// mapping screen rows to text lines when some rows are gaps. Lines go straight into the buffer, a
// direct or background parse builds the tree, and the results are compared as printed trees or
// against freshly computed line hashes. Buffers that throw from inside the parse provoke the
// failure path, and a responder records the message boxes raised on the way. The screen-line
// fixture replaces a real compare with a small row-to-line table, registered globally for the
// fixture's lifetime, and with a pair pointer that serves only as an identity.
class TestBuffer : public CBaseTextBufferEx {
public:
    TestBuffer() : CBaseTextBufferEx(nullptr) {}
    // Writes the line table directly, without the buffer's own insert calls, so neither the tree
    // nor the screen rows follow. A caller that wants a tree matching the new text has to parse
    // afterwards.
    void SetLines(const std::vector<std::wstring>& texts)
    {
        m_lines.clear();
        // The resize after the clear gives default-constructed lines, so no flags or other state
        // of an earlier text survive into the new one.
        m_lines.resize(texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            m_lines[i].SetText(texts[i].c_str(), static_cast<int>(texts[i].size()));
    }
};

// Throws from inside the parse, on whichever thread runs it.
class ThrowingBuffer : public TestBuffer {
public:
    // Each value selects one type of exception. A thrown CString carries its own message, while
    // the int and std::bad_alloc have none that the parse could show and end in the general error
    // text.
    enum class What { Number, Text, BadAlloc };
    explicit ThrowingBuffer(What what) : m_what(what) {}
    bool ParseLineRange(int, int, TCodeObjectVector& objects, const TLanguageRecord*) override
    {
        // Recorded before the throw, since nothing after the switch is reached for the three
        // listed values. The tests use it to tell a worker from the calling thread.
        m_threadId = GetCurrentThreadId();
        // An object is handed over before the throw, so the failure happens with a partly filled
        // vector and not with an empty one. The tests then expect no root at all, rather than a
        // tree made of what had been collected.
        objects.push_back(new CCodeObject(COK_NAMED_SECTION, CPoint(0, 0), CPoint(0, 0), 1));
        switch (m_what) {
        case What::Number:
            throw 42;
        case What::Text:
            throw CString(L"The section table is full.");
        case What::BadAlloc:
            throw std::bad_alloc();
        }
        return true;
    }
    // Atomic because a worker may write it while the buffer belongs to the test's thread. Zero
    // means that the parse has not run yet.
    std::atomic<DWORD> m_threadId{0};

private:
    What m_what;
};

// Builds four head lines, nine lines for each function and one closing line. Two functions give 4
// + 18 + 1 = 23 lines and 300 give 2705, which puts the two sizes on either side of the worker
// threshold. The number in each function makes its name and body differ from its neighbours'.
std::vector<std::wstring> CppSource(int functions)
{
    std::vector<std::wstring> lines{L"#include <vector>", L"", L"namespace app {", L""};
    for (int i = 0; i < functions; ++i) {
        lines.push_back(L"// Adds " + std::to_wstring(i) + L".");
        lines.push_back(L"int Add" + std::to_wstring(i) + L"(int a)");
        lines.push_back(L"{");
        lines.push_back(L"    if (a > " + std::to_wstring(i) + L") {");
        lines.push_back(L"        return a;");
        lines.push_back(L"    }");
        lines.push_back(L"    return a + " + std::to_wstring(i) + L";");
        lines.push_back(L"}");
        lines.push_back(L"");
    }
    lines.push_back(L"} // namespace app");
    return lines;
}

// Every object of the tree with its kind, absolute range, name, depth, per-line
// hashes and content hash, one a line.
std::string Describe(const CCodeObject* root)
{
    if (!root)
        return "(no root)";
    std::ostringstream out;
    // An explicit stack walks the tree parent first. Children are pushed from last to first so
    // that they are popped in document order, which makes the text of two equal trees equal line
    // for line.
    std::vector<const CCodeObject*> pending{root};
    while (!pending.empty()) {
        const CCodeObject* object = pending.back();
        pending.pop_back();
        const CPoint start = object->GetOuterStart(true);
        const CPoint end = object->GetOuterEnd(true);
        out << std::string(static_cast<std::size_t>(object->GetDepth()) * 2, ' ') << object->GetKind() << " "
            << start.y << "-" << end.y << " " << dyvex::WideToUtf8(object->GetName().StdString()) << " #"
            << object->GetContentHash();
        // Objects without line hashes print only their content hash, so a tree that lost its line
        // hashes differs in the text from one that has them.
        if (object->HasLineHashes())
            for (int line = 0; line < object->GetLineCount(); ++line)
                out << " " << object->GetLineHash(line, true);
        out << "\n";
        const auto& children = object->GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
    return out.str();
}

// Loads the language settings and finds the C++ record that the parses need. The constructor uses
// EXPECT because the fatal ASSERT macros return from the function they stand in, which a
// constructor does not allow. Parses run while the responder member is alive, so a message box
// becomes a recorded request that a test can count.
class BaseTextBufferExTest : public ::testing::Test {
protected:
    BaseTextBufferExTest()
    {
        EXPECT_TRUE(m_lookup.Load(SourceDataPath("data/language/setting.txt")));
        m_cpp = m_lookup.FindFileType(LANG_CPP);
        EXPECT_NE(m_cpp, nullptr);
    }

    CTestLineHasher m_hasher;
    dyvex::StrictResponder m_responder;
    CFakeLanguageLookup m_lookup;
    const TLanguageRecord* m_cpp = nullptr;
};

} // namespace

TEST_F(BaseTextBufferExTest, EmptyBufferParsesToNoRoot)
{
    TestBuffer buffer;
    buffer.SetLanguageRecord(m_cpp);
    // An empty buffer is a successful parse with a null root, not a failure. Callers therefore
    // have to check the root separately from the result.
    EXPECT_TRUE(buffer.ParseCodeStructure());
    EXPECT_EQ(buffer.GetRootObject(), nullptr);
    EXPECT_TRUE(m_responder.Empty()) << dyvex::WideToUtf8(m_responder.Describe().StdString());
}

TEST_F(BaseTextBufferExTest, RootCoversTheWholeBufferWithTheSectionsBelowIt)
{
    TestBuffer buffer;
    buffer.SetLanguageRecord(m_cpp);
    const auto lines = CppSource(2);
    buffer.SetLines(lines);
    ASSERT_TRUE(buffer.ParseCodeStructure());
    const CCodeObject* root = buffer.GetRootObject();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetKind(), COK_LINE_RANGE);
    EXPECT_EQ(root->GetName(), CString(CODE_ROOT_NAME));
    EXPECT_EQ(root->GetOuterStart(true), CPoint(0, 0));
    EXPECT_EQ(root->GetOuterEnd(true), CPoint(static_cast<int>(lines.back().size()), static_cast<int>(lines.size()) - 1));
    ASSERT_FALSE(root->GetChildren().empty());
    for (const CCodeObject* child : root->GetChildren()) {
        EXPECT_EQ(child->GetParent(), root);
        EXPECT_EQ(child->GetDepth(), 1);
    }
    // The root's line hashes are those of the buffer's own lines.
    CCodeObject fresh(COK_LINE_RANGE, CPoint(0, 0), root->GetOuterEnd(true), 0);
    // Hashing the same range into a separate object gives expected values that do not depend on
    // the tree the parse built.
    fresh.ComputeHashes(buffer.GetLineSource());
    for (int line = 0; line < root->GetLineCount(); ++line)
        EXPECT_EQ(root->GetLineHash(line, true), fresh.GetLineHash(line, true)) << line;

    // A new parse replaces the tree.
    buffer.SetLines({L"int x;"});
    ASSERT_TRUE(buffer.ParseCodeStructure());
    // The root is fetched again because the pointer taken earlier belonged to the tree that this
    // parse replaced.
    EXPECT_EQ(buffer.GetRootObject()->GetLineCount(), 1);
}

// Buffers large enough for workers of their own, and buffers so small that the calling
// thread parses them itself, end with the trees of a serial parse, line hashes included.
TEST_F(BaseTextBufferExTest, BuffersParsedOnTheirWorkersGiveTheTreesOfASerialParse)
{
    struct Case {
        int leftFunctions;
        int rightFunctions;
    };
    for (const Case c : {Case{300, 250}, Case{3, 2}}) {
        SCOPED_TRACE(c.leftFunctions);
        TestBuffer left, right, leftAlone, rightAlone;
        const auto leftLines = CppSource(c.leftFunctions);
        auto rightLines = CppSource(c.rightFunctions);
        // Index 10 lies inside the body of the first function, just before its last return: four
        // head lines, then the function's comment, head, brace and the three lines of its if. The
        // right tree thus differs from the left one in content as well as in size.
        rightLines.insert(rightLines.begin() + 10, L"struct Extra { int a; };");
        for (auto [buffer, lines] : {std::pair{&left, &leftLines}, {&leftAlone, &leftLines}, {&right, &rightLines},
                                     {&rightAlone, &rightLines}}) {
            buffer->SetLines(*lines);
            buffer->SetLanguageRecord(m_cpp);
        }
        // Ties the sizes chosen here to the threshold: 2705 lines must reach it and 32 must not.
        // If the constant moved outside that span, one of the two rounds would silently test the
        // wrong path.
        ASSERT_EQ(left.GetTextLineCount() >= kLeastLinesForAParseWorker, c.leftFunctions > 100);
        ASSERT_TRUE(leftAlone.ParseCodeStructure());
        ASSERT_TRUE(rightAlone.ParseCodeStructure());

        // The call returns after both parses have ended, so the trees can be read right away
        // without further waiting.
        ParseBuffersInBackground({&left, &right});

        ASSERT_NE(left.GetRootObject(), nullptr);
        ASSERT_NE(right.GetRootObject(), nullptr);
        EXPECT_EQ(Describe(left.GetRootObject()), Describe(leftAlone.GetRootObject()));
        EXPECT_EQ(Describe(right.GetRootObject()), Describe(rightAlone.GetRootObject()));
        // Guards the two comparisons above. If the description were the same for any tree, or the
        // two buffers had got each other's result, equality alone could not show it.
        EXPECT_NE(Describe(left.GetRootObject()), Describe(right.GetRootObject()));
        EXPECT_EQ(left.GetRootObject()->GetChildren().size(), 1u); // the namespace
        EXPECT_TRUE(m_responder.Empty());
    }
}

// The root's own line hashes do not depend on where they were made: a small buffer,
// hashed on the calling thread, gives its first lines the hashes a large one, hashed
// on a worker beside its parse, gives the same lines.
TEST_F(BaseTextBufferExTest, RootLineHashesOfASmallBufferAreThoseOfALargeOne)
{
    // The two sources share their head lines, so their first two lines, the include and the blank
    // one, have identical text in buffers of 23 and 2705 lines.
    TestBuffer small, large;
    small.SetLines(CppSource(2));
    large.SetLines(CppSource(300));
    ASSERT_LT(small.GetTextLineCount(), kLeastLinesForAParseWorker);
    ASSERT_GE(large.GetTextLineCount(), kLeastLinesForAParseWorker);
    for (TestBuffer* buffer : {&small, &large}) {
        buffer->SetLanguageRecord(m_cpp);
        ASSERT_TRUE(buffer->ParseCodeStructure());
        ASSERT_NE(buffer->GetRootObject(), nullptr);
        ASSERT_TRUE(buffer->GetRootObject()->HasLineHashes());
    }
    // The lines before the namespace's section belong to the root alone.
    for (int line = 0; line < 2; ++line)
        EXPECT_EQ(small.GetRootObject()->GetLineHash(line, true), large.GetRootObject()->GetLineHash(line, true))
            << line;
    // Shows that the hash depends on the text. Without this, a hasher that gave one constant value
    // would pass the comparisons above.
    EXPECT_NE(small.GetRootObject()->GetLineHash(0, true), small.GetRootObject()->GetLineHash(1, true));

    // Plain text of any size is hashed where it is parsed, to the hashes a source's root
    // gives the same lines.
    TestBuffer plain;
    // No language record is set on this buffer, which is what makes it plain text. Its 2705 lines
    // would otherwise be enough for a worker.
    plain.SetLines(CppSource(300));
    ASSERT_TRUE(plain.ParseCodeStructure());
    const CCodeObject* root = plain.GetRootObject();
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(root->HasLineHashes());
    EXPECT_EQ(root->GetLineCount(), plain.GetTextLineCount());
    for (int line = 0; line < 2; ++line)
        EXPECT_EQ(root->GetLineHash(line, true), large.GetRootObject()->GetLineHash(line, true)) << line;
}

TEST_F(BaseTextBufferExTest, AFailingWorkerIsReportedOnTheUiThreadAndTheOthersStillParse)
{
    struct Case {
        ThrowingBuffer::What what;
        const wchar_t* message;
    };
    // Large buffers fail on their workers; small ones on the calling thread, which tells
    // the same message.
    for (const Case& c : {Case{ThrowingBuffer::What::Number, L"Unknown Error while parsing file content!"},
                          Case{ThrowingBuffer::What::BadAlloc, L"Unknown Error while parsing file content!"},
                          Case{ThrowingBuffer::What::Text, L"The section table is full."}}) {
        for (const int functions : {300, 3}) {
            SCOPED_TRACE(functions);
            // One responder serves all six rounds, three kinds of exception in two sizes each.
            // Without the clear, the count of one request would hold for the first round only.
            m_responder.Clear();
            ThrowingBuffer failing(c.what);
            TestBuffer fine;
            failing.SetLines(CppSource(functions));
            fine.SetLines(CppSource(functions));
            fine.SetLanguageRecord(m_cpp);

            // Both buffers go in together so that the failure of one can be seen not to stop or
            // spoil the parse of the other.
            ParseBuffersInBackground({&failing, &fine});

            // The object pushed before the throw must not surface as a tree, so a failed parse
            // leaves the root null.
            EXPECT_EQ(failing.GetRootObject(), nullptr);
            // Where it failed: on a worker, or on the calling thread for a small buffer.
            EXPECT_EQ(failing.m_threadId.load() == dyvex::GetUiThreadId(), functions < 100);
            ASSERT_NE(fine.GetRootObject(), nullptr);
            EXPECT_FALSE(fine.GetRootObject()->GetChildren().empty());
            const auto requests = m_responder.Requests();
            ASSERT_EQ(requests.size(), 1u) << dyvex::WideToUtf8(m_responder.Describe().StdString());
            EXPECT_EQ(requests[0].text, CString(c.message));
            // The mask keeps the button part of the type and drops the icon bits, so the check
            // holds whatever icon the box shows.
            EXPECT_EQ(requests[0].type & MB_TYPEMASK, MB_OK);
            // The box was answered by the user-interface thread while it waited.
            EXPECT_EQ(requests[0].threadId, dyvex::GetUiThreadId());
        }
    }
}

// Three failing workers each need an answer to a message box before they can finish, while the
// calling thread waits for those same workers. The wait therefore has to keep serving requests: if
// it simply blocked, no box would be answered and neither side could go on.
TEST_F(BaseTextBufferExTest, EveryWorkerFailingAtOnceDoesNotDeadlockTheWaitingThread)
{
    ThrowingBuffer a(ThrowingBuffer::What::Number), b(ThrowingBuffer::What::Text),
        c(ThrowingBuffer::What::Number);
    // Large enough for a worker each.
    std::vector<std::wstring> lines(kLeastLinesForAParseWorker, L"int f() { return 0; }");
    for (TestBuffer* buffer : {static_cast<TestBuffer*>(&a), static_cast<TestBuffer*>(&b), static_cast<TestBuffer*>(&c)})
        buffer->SetLines(lines);

    ParseBuffersInBackground({&a, &b, &c});

    EXPECT_EQ(a.GetRootObject(), nullptr);
    EXPECT_EQ(b.GetRootObject(), nullptr);
    EXPECT_EQ(c.GetRootObject(), nullptr);
    const auto requests = m_responder.Requests();
    ASSERT_EQ(requests.size(), 3u);
    int unknown = 0;
    for (const auto& request : requests) {
        EXPECT_EQ(request.threadId, dyvex::GetUiThreadId());
        // The comparison adds 1 or 0. Two buffers throw a number and one throws its own text, so
        // two of the three requests carry the general message, in whatever order the workers
        // reached their boxes.
        unknown += request.text == CString(PARSE_UNKNOWN_ERROR_TEXT);
    }
    EXPECT_EQ(unknown, 2);
}

TEST_F(BaseTextBufferExTest, TheWorkerEntryAlwaysAnswersZero)
{
    ThrowingBuffer failing(ThrowingBuffer::What::Number);
    failing.SetLines({L"x"});
    // Called directly on the test's thread, without a worker. The thrown number is caught inside
    // the entry, as an exception leaving a thread procedure would end the process.
    EXPECT_EQ(ParseBufferThreadProc(&failing), 0u);
    // A null buffer is accepted and stays silent: the single request counted afterwards is that of
    // the failing buffer.
    EXPECT_EQ(ParseBufferThreadProc(nullptr), 0u);
    EXPECT_EQ(m_responder.Requests().size(), 1u);
}

namespace {

// One pair owning every row; its row-to-line table says which rows are gaps (-1).
class FakeRowMapper : public IPairRowMapper {
public:
    explicit FakeRowMapper(std::vector<int> rowToLine) : m_rowToLine(std::move(rowToLine)) { SetPairRowMapper(this); }
    ~FakeRowMapper() override { SetPairRowMapper(nullptr); }
    int RowToLine(CObjectPair*, int, int row) override
    {
        // Rows outside the table read like gaps, so a row past the end gives -1 and does not index
        // the vector.
        return row >= 0 && row < static_cast<int>(m_rowToLine.size()) ? m_rowToLine[row] : -1;
    }
    int LineToRow(CObjectPair*, int, int line) override
    {
        for (std::size_t row = 0; row < m_rowToLine.size(); ++row)
            if (m_rowToLine[row] == line)
                return static_cast<int>(row);
        return -1;
    }
    std::vector<int> m_rowToLine;
};

// Gives a non-null pointer to no real pair. It may be stored, compared and passed on to the
// mapper, but must not be dereferenced. Repeated calls return the same address, so rows given this
// owner share one owner.
CObjectPair* FakePair()
{
    static char storage;
    return reinterpret_cast<CObjectPair*>(&storage);
}

// Text lines "a", "b", "c" on screen rows 0, 2, 3; row 1 is a gap, row 4 a gap at the end.
class ScreenLineTest : public ::testing::Test {
protected:
    // The rows get one owner, gaps included, so only the mapper's -1 tells a gap from a row with
    // text. The texts have the lengths 1, 2 and 3, which makes a mix-up of rows visible in the
    // length alone.
    ScreenLineTest() : m_mapper({0, -1, 1, 2, -1})
    {
        m_buffer.SetLines({L"a", L"bb", L"ccc"});
        for (int row = 0; row < 5; ++row)
            m_buffer.InsertScreenLine(FakePair(), 0, -1);
        for (int line = 0; line < 3; ++line)
            m_buffer.SetScreenLineOwner(line, FakePair());
    }
    // Declared before the buffer and so destroyed after it, which keeps the mapper registered for
    // as long as the buffer exists.
    FakeRowMapper m_mapper;
    TestBuffer m_buffer;
};

} // namespace

// Rows inserted at once stand where as many inserted one by one would: at a position
// inside the table, at its end, past it and with -1 (both append).
TEST(ScreenLines, RowsInsertedAtOnceStandWhereOneByOneWouldPlaceThem)
{
    // Two distinct addresses serve as owners and their contents are not used. Old and added rows
    // can thus have different owners without building real pairs.
    static char owners[2];
    CObjectPair* const old = reinterpret_cast<CObjectPair*>(&owners[0]);
    CObjectPair* const added = reinterpret_cast<CObjectPair*>(&owners[1]);
    auto rowsOf = [](const TestBuffer& buffer) {
        std::string rows;
        for (int row = 0; row < buffer.GetScreenLineCount(); ++row) {
            const auto& info = buffer.GetScreenLineInfo(row);
            // One letter for each row: a dash for no owner, n for an added row, which carries a
            // flag, and o for an old one with no flags. Four rows put at position 1 among three
            // old ones read onnnnoo.
            rows += info.m_pOwner == nullptr ? '-' : info.m_dwFlags != 0 ? 'n' : 'o';
        }
        return rows;
    };
    for (const int existing : {0, 1, 3}) {
        for (const int position : {-1, 0, 1, existing, existing + 2}) {
            for (const int count : {1, 4}) {
                TestBuffer one, all;
                for (TestBuffer* buffer : {&one, &all})
                    for (int row = 0; row < existing; ++row)
                        buffer->InsertScreenLine(old, 0, -1);
                // Each further row goes one below the previous one to keep the block in order.
                // Below zero the position must stay -1: adding the index would turn the second
                // append into an insertion at row 0.
                for (int i = 0; i < count; ++i)
                    one.InsertScreenLine(added, kScreenLineChanged, position < 0 ? -1 : position + i);
                all.InsertScreenLines(added, kScreenLineChanged, position, count);
                EXPECT_EQ(rowsOf(all), rowsOf(one)) << existing << " " << position << " " << count;
                EXPECT_EQ(all.GetScreenLineCount(), existing + count);
            }
        }
    }
    TestBuffer none;
    // Counts of zero and below insert nothing, whether the position is valid or asks for
    // appending.
    none.InsertScreenLines(added, 0, 0, 0);
    none.InsertScreenLines(added, 0, -1, -3);
    EXPECT_EQ(none.GetScreenLineCount(), 0);
}

TEST_F(ScreenLineTest, GapsReadAsEmptyAndMapToNoTextLine)
{
    // The table covers the five rows of the fixture and row 9, which lies past the end. That row
    // must read like a gap: length 0, an empty string and not null, and no text line.
    const struct {
        int row;
        int length;
        const wchar_t* chars;
        int textLine;
    } rows[] = {{0, 1, L"a", 0}, {1, 0, L"", -1}, {2, 2, L"bb", 1}, {3, 3, L"ccc", 2}, {4, 0, L"", -1}, {9, 0, L"", -1}};
    for (const auto& r : rows) {
        EXPECT_EQ(m_buffer.GetScreenLineLength(r.row), r.length) << r.row;
        EXPECT_STREQ(m_buffer.GetLineChars(r.row), r.chars) << r.row;
        EXPECT_EQ(m_buffer.ConvertLineIndex(r.row, true, true), r.textLine) << r.row;
    }
    EXPECT_EQ(m_buffer.ConvertLineIndex(1, false, false), 2);
    int first = 0, last = 0;
    // The three text lines cover rows 0 to 3, one more than their number, because the gap on row 1
    // lies between them.
    m_buffer.TextRangeToScreenRange(0, 2, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 3);
}

TEST_F(ScreenLineTest, APointInAGapMovesToTheTextLineBelowWhenAsked)
{
    CPoint text;
    m_buffer.ScreenPointToTextPoint(CPoint(0, 1), text, false);
    EXPECT_EQ(text, CPoint(0, -1));
    m_buffer.ScreenPointToTextPoint(CPoint(0, 1), text, true);
    EXPECT_EQ(text, CPoint(0, 1));
    m_buffer.ScreenPointToTextPoint(CPoint(2, 4), text, true); // nothing below: the line count
    EXPECT_EQ(text, CPoint(2, 3));
    m_buffer.ScreenPointToTextPoint(CPoint(1, 3), text, true);
    EXPECT_EQ(text, CPoint(1, 2));
}

TEST_F(ScreenLineTest, RemovingTheLastScreenLineLeavesOneWithoutOwner)
{
    // Five removals from the end would empty the five-row table. The last one leaves a row with a
    // null owner in its place, so the table keeps at least one row.
    for (int i = 0; i < 5; ++i)
        m_buffer.RemoveScreenLine(-1, false);
    ASSERT_EQ(m_buffer.GetScreenLineCount(), 1);
    EXPECT_EQ(m_buffer.GetScreenLineInfo(0).m_pOwner, nullptr);
    EXPECT_EQ(m_buffer.GetTextLineCount(), 3); // the text was not touched
}

TEST_F(ScreenLineTest, RemovingAScreenLineWithItsTextLine)
{
    // After row 0 goes, index 0 maps (through the pair) to text line 0, which goes too.
    m_buffer.RemoveScreenLine(0, true);
    EXPECT_EQ(m_buffer.GetScreenLineCount(), 4);
    ASSERT_EQ(m_buffer.GetTextLineCount(), 2);
    EXPECT_STREQ(m_buffer.GetLineText(0), L"bb");
}

TEST_F(BaseTextBufferExTest, PathOfALineInTheTree)
{
    TestBuffer buffer;
    std::vector<int> path;
    // The first entry of a path is the root's own index and the next is that of the child below
    // it. Asking before any parse creates an empty root, which is why a tree exists afterwards
    // without a parse.
    buffer.FindPathAtLine(5, path); // no tree yet: an empty root is made
    EXPECT_EQ(path, (std::vector<int>{0, 0}));
    ASSERT_NE(buffer.GetRootObject(), nullptr);
    EXPECT_EQ(buffer.GetRootObject()->GetLineCount(), 0);

    buffer.SetLanguageRecord(m_cpp);
    buffer.SetLines({L"int f()", L"{", L"    return 1;", L"}", L"int g()", L"{", L"    return 2;", L"}"});
    ASSERT_TRUE(buffer.ParseCodeStructure());
    ASSERT_EQ(buffer.GetRootObject()->GetChildren().size(), 2u);
    buffer.FindPathAtLine(6, path);
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path[0], 0);
    EXPECT_EQ(path[1], 1);

    std::vector<LPCWSTR> texts;
    buffer.CollectLineTexts(1, 3, texts);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_STREQ(texts[0], L"}");
    EXPECT_STREQ(texts[2], L"{");
}

TEST_F(BaseTextBufferExTest, CopiedLinesTakeTheirHashesFromTheirOwnSections)
{
    TestBuffer buffer;
    buffer.SetLanguageRecord(m_cpp);
    buffer.SetLines({L"int f()", L"{", L"    return 1;", L"}", L"int g()", L"{", L"    return  2;", L"}"});
    ASSERT_TRUE(buffer.ParseCodeStructure());
    const auto& sections = buffer.GetRootObject()->GetChildren();
    ASSERT_EQ(sections.size(), 2u);
    TCompareOptions options;
    CObjectPair first(LANG_CPP, false, nullptr, 0, true, true, options);
    CObjectPair second(LANG_CPP, false, nullptr, 0, true, true, options);
    first.SetObjects(sections[0], nullptr);
    second.SetObjects(sections[1], nullptr);
    for (int line = 0; line < 8; ++line)
        buffer.SetScreenLineOwner(line, line < 4 ? &first : &second);

    CStringArray lines;
    std::unique_ptr<CArray<int>> exact, normalised;
    // Both ends are included: 2 to 6 are five lines, and the two hash arrays run parallel to the
    // copied texts.
    ASSERT_TRUE(buffer.CopyLinesForUndo(2, 6, lines, exact, normalised));
    ASSERT_EQ(lines.GetSize(), 5);
    EXPECT_EQ(lines[4], CString(L"    return  2;"));
    ASSERT_TRUE(exact && normalised);
    for (int i = 0; i < 5; ++i) {
        const int line = 2 + i;
        const CCodeObject* section = sections[line < 4 ? 0 : 1];
        CCodeObject fresh(COK_LINE_RANGE, CPoint(0, line), CPoint(0, line), 0);
        fresh.ComputeHashes(buffer.GetLineSource());
        // The arrays hold the hashes as int, so they are cast back to DWORD before comparing. The
        // fresh object covers one line only, hence its index 0.
        EXPECT_EQ(static_cast<DWORD>((*exact)[i]), fresh.GetLineHash(0, true)) << line;
        EXPECT_EQ(static_cast<DWORD>((*exact)[i]), section->GetLineHash(line - section->GetOuterStart(true).y, true));
        EXPECT_EQ(static_cast<DWORD>((*normalised)[i]),
                  section->GetLineHash(line - section->GetOuterStart(true).y, false));
    }

    // Lines nobody owns copy without hashes; ranges outside the lines (a range of gaps
    // maps to -1) copy nothing.
    for (int line = 0; line < 8; ++line)
        buffer.SetScreenLineOwner(line, nullptr);
    lines.RemoveAll();
    // The two pointers still hold the arrays of the previous copy. A copy without hashes has to
    // reset them, or a later undo would pair old hashes with new lines.
    ASSERT_TRUE(buffer.CopyLinesForUndo(0, 1, lines, exact, normalised));
    EXPECT_EQ(lines.GetSize(), 2);
    EXPECT_FALSE(exact);
    EXPECT_FALSE(normalised);
    // The buffer has eight lines, so the last valid index is 7 and a range ending at 8 is refused
    // whole, not shortened to what exists.
    for (auto [a, b] : {std::pair{-1, -1}, {-1, 2}, {3, 2}, {0, 8}}) {
        lines.RemoveAll();
        EXPECT_FALSE(buffer.CopyLinesForUndo(a, b, lines, exact, normalised)) << a << "," << b;
        EXPECT_EQ(lines.GetSize(), 0);
    }
}

TEST_F(ScreenLineTest, TextOfAScreenRangeSkipsItsGaps)
{
    const struct {
        int firstRow, firstChar, lastRow, lastChar;
        bool found;
        const wchar_t* text;
    } cases[] = {
        {0, 0, 0, 1, true, L"a"},
        {0, 1, 0, 1, false, L""},          // empty
        {0, 0, 3, 2, true, L"a|bb|cc"},    // over the gap on row 1
        {1, 0, 2, 1, true, L"b"},          // starts in a gap: from the text line below
        {2, 1, 4, 0, true, L"b|ccc"},      // ends in a gap: to the end of the line above
        {1, 0, 1, 5, false, L""},          // only a gap
        {4, 0, 4, 3, false, L""},
        {3, 0, 2, 0, false, L""},          // backwards
    };
    for (const auto& c : cases) {
        CString text;
        // The last column is exclusive: ending at column 2 of the row with ccc gives cc. The
        // visible separator shows where lines were joined, and that a skipped gap adds none of its
        // own.
        EXPECT_EQ(m_buffer.GetScreenTextRange(c.firstRow, c.firstChar, c.lastRow, c.lastChar, text, L"|"), c.found)
            << c.firstRow << "," << c.lastRow;
        EXPECT_EQ(text, CString(c.text)) << c.firstRow << "," << c.lastRow;
    }
    CString text;
    // This range counts text lines and not rows, so the gap plays no part, and without a separator
    // argument the buffer's own line ending joins the lines.
    ASSERT_TRUE(m_buffer.GetTextRange(0, 0, 1, 2, text));
    EXPECT_EQ(text, CString(L"a") + m_buffer.GetLineEndString() + L"bb");
}

TEST_F(ScreenLineTest, ScreenLineFlagsSplitBetweenTheRowAndItsTextLine)
{
    m_buffer.SetScreenLineFlags(2, DWORD{kScreenLineChanged} | DWORD{kLineBlank}, true);
    EXPECT_EQ(m_buffer.GetScreenLineInfo(2).m_dwFlags, static_cast<DWORD>(kScreenLineChanged));
    EXPECT_EQ(m_buffer.GetTextLineFlags(1) & kLineBlank, static_cast<DWORD>(kLineBlank));
    m_buffer.SetScreenLineFlags(2, DWORD{kScreenLineChanged} | DWORD{kLineBlank}, false);
    EXPECT_EQ(m_buffer.GetScreenLineInfo(2).m_dwFlags, 0u);
    EXPECT_EQ(m_buffer.GetTextLineFlags(1) & kLineBlank, 0u);
    // A gap has no text line to take the low bits.
    m_buffer.SetScreenLineFlags(1, DWORD{kScreenLineChanged} | DWORD{kLineComment}, true);
    EXPECT_EQ(m_buffer.GetScreenLineInfo(1).m_dwFlags, static_cast<DWORD>(kScreenLineChanged));
    for (int line = 0; line < 3; ++line)
        EXPECT_EQ(m_buffer.GetTextLineFlags(line) & kLineComment, 0u) << line;
}
