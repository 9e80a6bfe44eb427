#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "platform/base/FileTestSupport.h"
#include "platform/base/Responder.h"
#include "settings/AppSettings.h"
#include "text/BaseTextBuffer.h"
#include "text/TextBufferServices.h"
#include "text/TextBufferTestSupport.h"

namespace {

using dyvex::test::PlainTextBuffer;
using dyvex::test::TempTree;
using Lines = std::vector<std::wstring>;

std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(DYVEX_TEST_DATA_DIR) + "/text/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Options : public ITextBufferOptionsSource {
public:
    TTextBufferOptions GetTextBufferOptions() const override { return options; }
    TTextBufferOptions options;
};

class Warning : public ILineEndWarning {
public:
    int AskToNormalize(const CString& fileName, int lineNumber, TLineEndStyle detected, TLineEndStyle& chosen) override
    {
        asked.push_back(lineNumber);
        this->detected = detected;
        chosen = choice;
        return answer;
    }
    std::vector<int> asked;
    TLineEndStyle detected = -9;
    TLineEndStyle choice = 1;
    int answer = 2;
};

class LoadSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTextBufferOptionsSource(&options);
        SetLineEndWarning(&warning);
    }
    void TearDown() override
    {
        SetTextBufferOptionsSource(nullptr);
        SetLineEndWarning(nullptr);
    }
    Lines Load(const std::string& bytes, TLineEndStyle style = -1)
    {
        tree.File("in.txt", bytes);
        EXPECT_TRUE(buffer.LoadFromFile(tree.WPath("in.txt"), style));
        return buffer.Lines();
    }
    Options options;
    Warning warning;
    TempTree tree;
    PlainTextBuffer buffer;
};

// Every encoding and line-end style, loaded and saved: the same bytes.
TEST_F(LoadSaveTest, ByteExactRoundTripOfEveryEncodingAndLineEnd)
{
    struct Style {
        const char* name;
        TLineEndStyle style;
    };
    const std::pair<const char*, TEncodingType> encodings[] = {
        {"ansi", 1}, {"utf8bom", 2}, {"utf8", 3}, {"utf16le", 4}, {"utf16be", 5}};
    for (auto [encodingName, encoding] : encodings) {
        for (Style s : {Style{"crlf", 0}, Style{"lf", 1}, Style{"cr", 2}}) {
            const std::string name = std::string(encodingName) + "-" + s.name + ".txt";
            const std::string bytes = ReadFixture(name);
            tree.File(name, bytes);
            PlainTextBuffer file;
            ASSERT_TRUE(file.LoadFromFile(tree.WPath(name), -1)) << name;
            EXPECT_EQ(file.GetEncoding(), encoding) << name;
            EXPECT_EQ(file.GetLineEndStyle(), s.style) << name;
            EXPECT_EQ(file.GetTextLineCount(), 5) << name; // four lines and the empty last
            EXPECT_TRUE(file.AreLineEndsConsistent()) << name;
            ASSERT_TRUE(file.SaveToFile(tree.WPath(name), -1, true)) << name;
            EXPECT_EQ(tree.Read(name), bytes) << name;
        }
    }
    EXPECT_TRUE(warning.asked.empty());
}

TEST_F(LoadSaveTest, LineEndStateMachine)
{
    EXPECT_EQ(Load("a\r\r\nb", 0), (Lines{L"a", L"", L"b"}));
    EXPECT_EQ(Load("x\r\n", 1), (Lines{L"x", L"", L""}));
    EXPECT_EQ(Load("one\r\ntwo\nthree\r\n", -1), (Lines{L"one", L"two", L"three", L""}));
    EXPECT_FALSE(buffer.AreLineEndsConsistent());
    EXPECT_EQ(buffer.GetFirstInconsistentLine(), 1);
    // A lone CR followed by a letter in a DOS file: the letter is kept.
    EXPECT_EQ(Load("ab\rcd\r\n", 0), (Lines{L"ab", L"cd", L""}));
    EXPECT_EQ(Load("no line end", -1), (Lines{L"no line end"}));
}

TEST_F(LoadSaveTest, MixedLineEndsAskOnceAndTheChoiceAppliesOnSave)
{
    warning.answer = 1;
    warning.choice = 1;
    EXPECT_EQ(Load(ReadFixture("mixed-dos.txt")), (Lines{L"one", L"two", L"three", L""}));
    EXPECT_EQ(warning.asked, std::vector<int>{2});
    EXPECT_EQ(warning.detected, 0);
    EXPECT_EQ(buffer.GetLineEndStyle(), 1);
    ASSERT_TRUE(buffer.SaveToFile(tree.WPath("in.txt"), -1, true));
    EXPECT_EQ(tree.Read("in.txt"), "one\ntwo\nthree\n");

    options.options.showLineEndWarning = false;
    Load(ReadFixture("mixed-dos.txt"));
    EXPECT_EQ(warning.asked.size(), 1u);
}

// The style comes from the first line end of the file, however far into it that is,
// so an unedited file saves byte for byte: a first line longer than the loader's 1 MiB
// block, and a CR LF split between two blocks.
TEST_F(LoadSaveTest, LineEndStyleComesFromTheFirstLineEndWherever)
{
    const std::size_t block = 0x100000;
    const std::string longer(block + 100, 'x');
    const std::string upToBlockEnd(block - 1, 'x'); // the CR is the block's last byte
    struct Case {
        const char* name;
        std::string bytes;
        TLineEndStyle style;
    } cases[] = {
        {"lf after a long line", longer + "\nb\nc\n", kLineEndUnix},
        {"cr lf after a long line", longer + "\r\nb\r\n", kLineEndDos},
        {"cr after a long line", longer + "\rb\r", kLineEndMac},
        {"cr lf across blocks", upToBlockEnd + "\r\nb\r\n", kLineEndDos},
        {"cr at the block end", upToBlockEnd + "\rb\r", kLineEndMac},
        {"only a final cr", "abc\r", kLineEndMac},
        {"no line end at all", "abc", kLineEndAuto}, // the default
    };
    // Under every default, so that no case passes by falling back on it.
    for (TLineEndStyle fallback : {kLineEndDos, kLineEndUnix, kLineEndMac}) {
        options.options.defaultLineEndStyle = fallback;
        for (const Case& c : cases) {
            Load(c.bytes);
            EXPECT_EQ(buffer.GetLineEndStyle(), c.style == kLineEndAuto ? fallback : c.style) << c.name;
            EXPECT_TRUE(buffer.AreLineEndsConsistent()) << c.name;
            ASSERT_TRUE(buffer.SaveToFile(tree.WPath("in.txt"), -1, true)) << c.name;
            EXPECT_TRUE(tree.Read("in.txt") == c.bytes) << c.name << " under default " << fallback;
        }
    }
    EXPECT_TRUE(warning.asked.empty());
}

// Short lines end before the line-end search takes its characters four at a time:
// every length up to past a group, in every style, and with the other style's end
// inside a short line, reads as the lines it holds and saves back to its bytes.
TEST_F(LoadSaveTest, ShortLinesOfEveryLengthAndStyle)
{
    for (const char* end : {"\n", "\r\n", "\r"}) {
        std::string bytes;
        Lines expected;
        for (int length = 0; length <= 9; ++length) {
            for (int repeat = 0; repeat < 2; ++repeat) {
                bytes += std::string(static_cast<std::size_t>(length), static_cast<char>('a' + length)) + end;
                expected.emplace_back(static_cast<std::size_t>(length), static_cast<wchar_t>(L'a' + length));
            }
        }
        expected.emplace_back();
        EXPECT_TRUE(Load(bytes) == expected) << static_cast<int>(end[0]) << " " << std::strlen(end);
        EXPECT_TRUE(buffer.AreLineEndsConsistent());
        ASSERT_TRUE(buffer.SaveToFile(tree.WPath("in.txt"), -1, true));
        EXPECT_EQ(tree.Read("in.txt"), bytes);
    }
    // Lines about as long as the cut length, which a line reaches by parts: each is cut
    // into as many parts of that length as it holds, and the rest ends with its line.
    options.options.maxLineLength = 24;
    for (const char* end : {"\n", "\r\n"}) {
        std::string bytes;
        Lines expected;
        for (int length = 0; length <= 60; ++length) {
            const wchar_t letter = static_cast<wchar_t>(L'a' + length % 26);
            bytes += std::string(static_cast<std::size_t>(length), static_cast<char>(letter)) + end;
            for (int part = 0; part < length / 24; ++part)
                expected.emplace_back(24, letter);
            expected.emplace_back(static_cast<std::size_t>(length % 24), letter);
        }
        expected.emplace_back();
        EXPECT_TRUE(Load(bytes) == expected) << std::strlen(end);
        EXPECT_TRUE(buffer.HasCutLines());
        ASSERT_TRUE(buffer.SaveToFile(tree.WPath("in.txt"), -1, true));
        EXPECT_EQ(tree.Read("in.txt"), bytes);
    }
    // In a file of line feeds a CR ends its line, and the LF after it one more.
    EXPECT_EQ(Load("{\n}\r\n\n  {\r}\n"), (Lines{L"{", L"}", L"", L"", L"  {", L"}", L""}));
    EXPECT_FALSE(buffer.AreLineEndsConsistent());
    EXPECT_EQ(buffer.GetFirstInconsistentLine(), 1);
}

TEST_F(LoadSaveTest, LongLinesAreCutAndRestored)
{
    const std::string longLine(1300, 'x');
    Load(longLine);
    ASSERT_EQ(buffer.GetTextLineCount(), 3);
    EXPECT_EQ(buffer.GetLineLength(0), 512);
    EXPECT_EQ(buffer.GetLineLength(1), 512);
    EXPECT_EQ(buffer.GetLineLength(2), 276);
    EXPECT_TRUE(buffer.GetTextLineFlags(0) & kLineNoLineEnd);
    EXPECT_FALSE(buffer.GetTextLineFlags(2) & kLineNoLineEnd);
    EXPECT_EQ(buffer.GetTextLineCount(false), 1);
    EXPECT_EQ(buffer.TextLineToFileLine(3), 1);
    ASSERT_TRUE(buffer.SaveToFile(tree.WPath("in.txt"), 1, true));
    EXPECT_EQ(tree.Read("in.txt"), longLine);

    // A CR LF whose CR falls on the cut stays one line end.
    options.options.maxLineLength = 4;
    const std::string straddling = "abc\r\ndefgh\r\n";
    Load(straddling, 0);
    EXPECT_EQ(buffer.Lines(), (Lines{L"abc", L"defg", L"h", L""}));
    ASSERT_TRUE(buffer.SaveToFile(tree.WPath("in.txt"), -1, true));
    EXPECT_EQ(tree.Read("in.txt"), straddling);

    // Cuts at exactly the length, a line end right after a cut, and a line end of
    // another style between runs of ordinary characters.
    EXPECT_EQ(Load("abcdefgh\nij\rklmnopq", -1), (Lines{L"abcd", L"efgh", L"", L"ij", L"klmn", L"opq"}));
    EXPECT_FALSE(buffer.AreLineEndsConsistent());
    EXPECT_EQ(buffer.GetFirstInconsistentLine(), 3);
}

// The question names the first line of the file whose own ending differs from the
// first line's, counted as the user counts them (1 for the first, a cut line is one).
TEST_F(LoadSaveTest, TheLineEndQuestionNamesTheFirstLineWhoseEndingDiffers)
{
    const struct {
        const char* bytes;
        int maxLineLength;
        int asked;
    } cases[] = {
        {"a\r\nb\nc\r\n", 512, 2},        // a LF in a DOS file
        {"a\nb\nc\r\nd\n", 512, 3},       // a CR LF in a UNIX file: its CR ends line 3
        {"a\r\nb\rc\r\n", 512, 2},        // a lone CR in a DOS file
        {"a\r\nb\r\nc\r\nd\n", 512, 4}, // the last line's ending
        {"abcdefgh\r\nij\nk", 4, 2},      // after a line cut in three
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        options.options.maxLineLength = c.maxLineLength;
        warning.asked.clear();
        Load(c.bytes, -1);
        EXPECT_EQ(warning.asked, std::vector<int>{c.asked});
    }
}

TEST_F(LoadSaveTest, EmptyBinaryAndNulFiles)
{
    buffer.InitNew(0);
    tree.File("empty", "");
    ASSERT_TRUE(buffer.LoadFromFile(tree.WPath("empty"), -1));
    EXPECT_EQ(buffer.GetTextLineCount(), 0); // no stale line of the earlier text

    const std::string binary("\x01\x02\0\x03", 4);
    tree.File("bin", binary);
    ASSERT_TRUE(buffer.LoadFromFile(tree.WPath("bin"), -1));
    EXPECT_EQ(buffer.Lines(),
              (Lines{L"Error: Currently, Dyvex doesn't support the file type, you can filter it in Folder View."}));
    EXPECT_TRUE(buffer.IsReadOnly());
    // The placeholder never replaces the file.
    EXPECT_FALSE(buffer.SaveToFile(tree.WPath("bin"), -1, true));
    EXPECT_EQ(tree.Read("bin"), binary);

    // A NUL character of a UTF-16 file is text: the rest of its block stays.
    const std::string nul("\xFF\xFE" "a\0\n\0b\0\0\0c\0", 12);
    tree.File("nul", nul);
    ASSERT_TRUE(buffer.LoadFromFile(tree.WPath("nul"), -1));
    EXPECT_EQ(buffer.Lines(), (Lines{L"a", std::wstring{L'b', 0, L'c'}}));
    ASSERT_TRUE(buffer.SaveToFile(tree.WPath("nul"), -1, true));
    EXPECT_EQ(tree.Read("nul"), nul);

    // A byte-order mark alone is an empty text in that encoding, saved back as its mark.
    for (const std::string& mark : {std::string("\xEF\xBB\xBF"), std::string("\xFF\xFE"), std::string("\xFE\xFF")}) {
        tree.File("mark", mark);
        ASSERT_TRUE(buffer.LoadFromFile(tree.WPath("mark"), -1));
        EXPECT_EQ(buffer.GetTextLineCount(), 0);
        ASSERT_TRUE(buffer.SaveToFile(tree.WPath("mark"), -1, true));
        EXPECT_EQ(tree.Read("mark"), mark);
    }

    EXPECT_FALSE(buffer.LoadFromFile(tree.WPath("missing"), -1));
    EXPECT_FALSE(buffer.LoadFromFile(tree.WPath(""), -1)); // a folder
}

// The lines of a load show one store until they are edited: edits, their undo and a
// later load into the same buffer change only the lines they touch (the sanitizers
// catch a line left showing freed or foreign characters).
TEST_F(LoadSaveTest, LoadedLinesAreEditedAndUndoneLikeAnyOther)
{
    Load("alpha\r\nbeta\r\ngamma\r\ndelta");
    ASSERT_EQ(buffer.Lines(), (Lines{L"alpha", L"beta", L"gamma", L"delta"}));
    for (int line = 0; line < 4; ++line)
        EXPECT_TRUE(buffer.GetLineInfo(line).IsView()) << line;
    EXPECT_EQ(buffer.GetLineInfo(1).GetCapacity(), 16); // the rule of a text set whole

    buffer.Type(CPoint(2, 1), L"XY\r\nZ"); // splits a line in two
    buffer.Type(CPoint(5, 0), L"!");        // an append to a line
    buffer.Erase(CPoint(1, 3), CPoint(2, 4)); // joins two lines
    buffer.Erase(CPoint(0, 0), CPoint(2, 0)); // within one line
    EXPECT_EQ(buffer.Lines(), (Lines{L"pha!", L"beXY", L"Zta", L"glta"}));
    ASSERT_TRUE(buffer.SaveToFile(tree.WPath("in.txt"), -1, true));
    EXPECT_EQ(tree.Read("in.txt"), "pha!\r\nbeXY\r\nZta\r\nglta");

    CPoint at;
    while (buffer.CanUndo())
        ASSERT_TRUE(buffer.Undo(at));
    EXPECT_EQ(buffer.Lines(), (Lines{L"alpha", L"beta", L"gamma", L"delta"}));
    while (buffer.CanRedo())
        ASSERT_TRUE(buffer.Redo(at));
    EXPECT_EQ(buffer.Lines(), (Lines{L"pha!", L"beXY", L"Zta", L"glta"}));

    // A line cut at the length limit is followed by its own continuation in the file:
    // every line is still terminated, and still a view of one store.
    options.options.maxLineLength = 4;
    EXPECT_EQ(Load("abcdefg\nhi\nabcdefgh"), (Lines{L"abcd", L"efg", L"hi", L"abcd", L"efgh", L""}));
    for (int line = 0; line < buffer.GetTextLineCount(); ++line) {
        EXPECT_TRUE(buffer.GetLineInfo(line).IsView()) << line;
        EXPECT_EQ(buffer.GetLineText(line)[buffer.GetLineLength(line)], 0) << line;
    }
    buffer.Type(CPoint(4, 0), L"+");
    buffer.Erase(CPoint(1, 3), CPoint(1, 4));
    EXPECT_EQ(buffer.Lines(), (Lines{L"abcd+", L"efg", L"hi", L"afgh", L""}));
    ASSERT_TRUE(buffer.SaveToFile(tree.WPath("in.txt"), -1, true));
    EXPECT_EQ(tree.Read("in.txt"), "abcd+efg\nhi\nafgh");
}

// A file of several read blocks: characters of several bytes and lines cut by the
// blocks' ends, cut lines and every line-end style come back whole and save back byte
// for byte.
TEST_F(LoadSaveTest, FilesOfManyBlocksRoundTrip)
{
    options.options.maxLineLength = 700;
    std::mt19937 random(7);
    const char* pieces[] = {"a", "bc", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", " ", "\t", "xyz"};
    for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
        std::string bytes;
        std::vector<std::size_t> lengths; // characters of each line, before its cut
        while (bytes.size() < 0x100000 * 2 + 5000) {
            std::size_t characters = 0;
            const int count = static_cast<int>(random() % 40) == 0 ? 600 : static_cast<int>(random() % 30);
            for (int k = 0; k < count; ++k) {
                const char* piece = pieces[random() % std::size(pieces)];
                bytes += piece;
                characters += std::string_view(piece) == "bc" ? 2 : std::string_view(piece) == "xyz" ? 3 : 1;
            }
            bytes += lineEnd;
            lengths.push_back(characters);
        }
        tree.File("big.txt", bytes);
        PlainTextBuffer file;
        ASSERT_TRUE(file.LoadFromFile(tree.WPath("big.txt"), -1)) << lineEnd;
        EXPECT_TRUE(file.AreLineEndsConsistent()) << lineEnd;
        EXPECT_EQ(file.GetTextLineCount(false), static_cast<int>(lengths.size()) + 1) << lineEnd;
        EXPECT_TRUE(file.HasCutLines());
        int line = 0;
        for (std::size_t length : lengths) {
            std::size_t seen = 0;
            while (file.GetTextLineFlags(line) & kLineNoLineEnd)
                seen += static_cast<std::size_t>(file.GetLineLength(line++));
            seen += static_cast<std::size_t>(file.GetLineLength(line++));
            ASSERT_EQ(seen, length) << lineEnd << " line " << line;
        }
        ASSERT_TRUE(file.SaveToFile(tree.WPath("big.txt"), -1, true)) << lineEnd;
        EXPECT_TRUE(tree.Read("big.txt") == bytes) << lineEnd;
    }
}

TEST_F(LoadSaveTest, SaveMarksLinesAndTheUndoPosition)
{
    Load("a\nb\n");
    buffer.Type(CPoint(1, 0), L"x");
    EXPECT_TRUE(buffer.IsModified());
    EXPECT_TRUE(buffer.GetTextLineFlags(0) & kLineChanged);
    ASSERT_TRUE(buffer.SaveToFile(tree.WPath("in.txt"), -1, true));
    EXPECT_FALSE(buffer.IsModified());
    EXPECT_TRUE(buffer.GetTextLineFlags(0) & kLineChangedSaved);
    EXPECT_EQ(buffer.GetSavedUndoPosition(), buffer.GetUndoPosition());
    CPoint point;
    buffer.Undo(point);
    EXPECT_TRUE(buffer.IsModified());
    buffer.Redo(point);
    EXPECT_FALSE(buffer.IsModified());
}

// Each failure is made in a way that holds for root too: a file where a folder should
// be, a missing folder, and a file size limit in place of a full disk. The message says
// what the system reported.
TEST_F(LoadSaveTest, FailedSavesLeaveTheOriginalAndTheBufferModified)
{
    tree.Folder("folder");
    tree.File("folder/file.txt", "original\n");
    tree.File("plain", "not a folder\n");
    struct Case {
        const char* name;
        const char* target;
        bool sizeLimit;
        const wchar_t* message;
    } cases[] = {
        {"a file used as a folder", "plain/file.txt", false,
         L"Cannot save file to the target folder: the folder does not exist."},
        {"a missing folder", "gone/file.txt", false, L"Cannot save file to the target folder: the folder does not exist."},
        {"no space left", "folder/file.txt", true, L"Cannot save the file: there is not enough space on the disk."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dyvex::StrictResponder boxes;
        PlainTextBuffer file;
        ASSERT_TRUE(file.LoadFromFile(tree.WPath("folder/file.txt"), -1));
        file.Type(CPoint(0, 0), std::wstring(100000, L'x').c_str());
        bool saved = true;
        {
            std::optional<dyvex::test::ScopedFileSizeLimit> limit;
            if (c.sizeLimit)
                limit.emplace(4096);
            saved = file.SaveToFile(tree.WPath(c.target), -1, true);
        }
        EXPECT_FALSE(saved);
        EXPECT_TRUE(file.IsModified());
        EXPECT_EQ(tree.Read("folder/file.txt"), "original\n");
        EXPECT_EQ(tree.Read("plain"), "not a folder\n");
        EXPECT_EQ(tree.List(), (std::vector<std::string>{"folder", "plain"}));
        EXPECT_EQ(tree.List("folder"), std::vector<std::string>{"file.txt"}); // no temporary file left
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].text, c.message);
    }

    // A folder that refuses us: only where permissions bind (root passes them).
    ASSERT_EQ(chmod(tree.Path("folder").c_str(), 0500), 0);
    if (access(tree.Path("folder").c_str(), W_OK) != 0) {
        dyvex::StrictResponder boxes;
        PlainTextBuffer file;
        ASSERT_TRUE(file.LoadFromFile(tree.WPath("folder/file.txt"), -1));
        file.Type(CPoint(0, 0), L"changed ");
        EXPECT_FALSE(file.SaveToFile(tree.WPath("folder/file.txt"), -1, true));
        EXPECT_TRUE(file.IsModified());
        EXPECT_EQ(tree.Read("folder/file.txt"), "original\n");
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].text, L"Cannot save file to the target folder, please check user permission.");
    }
    chmod(tree.Path("folder").c_str(), 0700);
}

// A killed save leaves its temporary file beside the target; the next save of a file
// in that folder removes it, and nothing else: not another name, not a file in use by
// a save still running (it is locked), not one newer than the save, not a link.
TEST_F(LoadSaveTest, AKilledSavesTemporaryFileGoesAtTheNextSave)
{
    tree.File("file.txt", "text\n");
    const std::string stale = ".dvx0123456789abcdef.tmp";
    const std::string stale2 = ".dvxfedcba9876543210.tmp";
    const std::string inUse = ".dvx00000000000000aa.tmp";
    const std::string newer = ".dvx00000000000000bb.tmp";
    const std::string notOurs[] = {".dvx0123456789ABCDEF.tmp", ".dvx0123.tmp", "dvx0123456789abcdef.tmp",
                                   ".dvx0123456789abcdef.tmp~", ".dvx0123456789abcdeg.tmp"};
    for (const std::string& name : {stale, stale2, inUse, newer})
        tree.File(name, "partial");
    for (const std::string& name : notOurs)
        tree.File(name, "someone else's");
    tree.Link("file.txt", ".dvx00000000000000cc.tmp");
    const auto age = [&](const std::string& name, long seconds) {
        struct timespec when[2];
        clock_gettime(CLOCK_REALTIME, &when[0]);
        when[0].tv_sec += seconds;
        when[1] = when[0];
        ASSERT_EQ(utimensat(AT_FDCWD, tree.Path(name).c_str(), when, AT_SYMLINK_NOFOLLOW), 0);
    };
    age(stale, -3600);
    age(stale2, -60);
    age(inUse, -3600);
    age(newer, 3600);
    age(".dvx00000000000000cc.tmp", -3600);
    const int held = open(tree.Path(inUse).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    Load(tree.Read("file.txt"));
    ASSERT_TRUE(buffer.SaveToFile(tree.WPath("file.txt"), -1, true));
    close(held);

    EXPECT_FALSE(tree.Exists(stale));
    EXPECT_FALSE(tree.Exists(stale2));
    EXPECT_TRUE(tree.Exists(inUse));
    EXPECT_TRUE(tree.Exists(newer));
    EXPECT_TRUE(tree.Exists(".dvx00000000000000cc.tmp"));
    for (const std::string& name : notOurs)
        EXPECT_TRUE(tree.Exists(name)) << name;
    EXPECT_EQ(tree.Read("file.txt"), "text\n");
}

TEST_F(LoadSaveTest, ReadOnlyFileAsksAndStaysReadOnly)
{
    // Without any write bit the file is read-only for root too.
    tree.File("ro.txt", "text\n", 0444);
    PlainTextBuffer file;
    ASSERT_TRUE(file.LoadFromFile(tree.WPath("ro.txt"), -1));
    EXPECT_TRUE(file.IsReadOnly());
    {
        dyvex::StrictResponder no; // nobody there: No
        EXPECT_FALSE(file.SaveToFile(tree.WPath("ro.txt"), -1, true));
        ASSERT_EQ(no.Requests().size(), 1u);
        EXPECT_EQ(no.Requests()[0].text, L"The file is read-only, do you want to overwrite it?");
    }
    class Yes : public dyvex::IModalResponder {
        int OnMessageBox(const CString&, const CString&, UINT) override { return IDYES; }
    } yes;
    dyvex::ScopedResponder scope(yes);
    file.Type(CPoint(0, 0), L"new ");
    EXPECT_TRUE(file.SaveToFile(tree.WPath("ro.txt"), -1, true));
    EXPECT_EQ(tree.Read("ro.txt"), "new text\n");
    EXPECT_EQ(tree.Mode("ro.txt"), 0444u);
}

TEST_F(LoadSaveTest, SaveWritesTheMarkOfTheEncoding)
{
    buffer.InitNew(1);
    CPoint end;
    buffer.InsertTextAt(CPoint(0, 0), L"a\nb", end, TEditFlag::Edit);
    buffer.SetEncoding(3);
    ASSERT_TRUE(buffer.SaveToFile(tree.WPath("u8"), -1, true));
    EXPECT_EQ(tree.Read("u8"), "a\nb");
    buffer.SetEncoding(2);
    ASSERT_TRUE(buffer.SaveToFile(tree.WPath("u8bom"), 0, true));
    EXPECT_EQ(tree.Read("u8bom"), "\xEF\xBB\xBF" "a\r\nb");
}

} // namespace

namespace {

// Without a source of its own the buffer reads the application's options.
TEST(TextBufferOptionsTest, ComeFromTheSettingsObject)
{
    SetTextBufferOptionsSource(nullptr);
    EXPECT_EQ(GetTextBufferOptions().maxLineLength, 512);
    CAppSettings settings(nullptr);
    settings.MaxLineLength = 77;
    settings.CompareViewDefaultCRLF = kLineEndUnix;
    settings.GeneralIsShowCRLFWarning = 0;
    SetAppSettings(&settings);
    const TTextBufferOptions options = GetTextBufferOptions();
    SetAppSettings(nullptr);
    EXPECT_EQ(options.maxLineLength, 77);
    EXPECT_EQ(options.defaultLineEndStyle, kLineEndUnix);
    EXPECT_FALSE(options.showLineEndWarning);
}

} // namespace

// A file read on a worker and shown by Finish ends as the same buffer as a load on the
// calling thread: lines, encoding, line ends, read-only state, the answer, and the
// line-end question, asked on the calling thread once Finish shows the file.
TEST_F(LoadSaveTest, AFileReadOnAWorkerEndsAsALoadHere)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool readOnly;
    };
    const Case cases[] = {
        {"mixed", ReadFixture("mixed-dos.txt"), false},
        {"utf16", ReadFixture("utf16be-cr.txt"), false},
        {"empty", "", false},
        {"binary", std::string("\x01\x02\0\x03", 4), false},
        {"mark", "\xEF\xBB\xBF", false},
        {"long", std::string(1500, 'x') + "\r\nshort\r\n", false},
        {"readonly", "a\nb", true},
        // Large enough to be read on a worker; the others are read before Finish.
        {"large", ReadFixture("mixed-dos.txt") + std::string(kLeastBytesForALoadWorker, 'y') + "\r\nend", false},
    };
    options.options.maxLineLength = 512;
    for (const Case& c : cases) {
        tree.File(c.name, c.bytes, c.readOnly ? 0444 : 0644);
        warning.asked.clear();
        PlainTextBuffer here;
        const bool loadedHere = here.LoadFromFile(tree.WPath(c.name), -1);
        const std::vector<int> askedHere = warning.asked;

        warning.asked.clear();
        PlainTextBuffer there;
        dyvex::test::RecordingView view;
        there.SetView(&view);
        CBackgroundFileLoad load(there, tree.WPath(c.name), -1);
        const bool loadedThere = load.Finish();
        EXPECT_EQ(loadedThere, loadedHere) << c.name;
        EXPECT_EQ(warning.asked, askedHere) << c.name;
        EXPECT_EQ(there.Lines(), here.Lines()) << c.name;
        EXPECT_EQ(there.GetEncoding(), here.GetEncoding()) << c.name;
        EXPECT_EQ(there.GetLineEndStyle(), here.GetLineEndStyle()) << c.name;
        EXPECT_EQ(there.AreLineEndsConsistent(), here.AreLineEndsConsistent()) << c.name;
        EXPECT_EQ(there.GetFirstInconsistentLine(), here.GetFirstInconsistentLine()) << c.name;
        EXPECT_EQ(there.HasCutLines(), here.HasCutLines()) << c.name;
        EXPECT_EQ(there.IsReadOnly(), here.IsReadOnly()) << c.name;
        EXPECT_EQ(there.IsBinary(), here.IsBinary()) << c.name;
        EXPECT_EQ(there.IsModified(), here.IsModified()) << c.name;
        there.SetView(nullptr);
    }
    EXPECT_FALSE(CBackgroundFileLoad(buffer, tree.WPath("missing"), -1).Finish());
}

// Only a file of at least the least size is worth a worker of its own; one that cannot
// be measured is read where it is asked for.
TEST_F(LoadSaveTest, OnlyAFileOfTheLeastSizeIsReadOnAWorker)
{
    struct Case {
        const char* name;
        std::size_t size;
        bool worker;
    };
    const Case cases[] = {
        {"empty", 0, false},
        {"below", kLeastBytesForALoadWorker - 1, false},
        {"at", kLeastBytesForALoadWorker, true},
        {"above", 3 * kLeastBytesForALoadWorker, true},
    };
    for (const Case& c : cases) {
        tree.File(c.name, std::string(c.size, 'x'));
        EXPECT_EQ(IsWorthAWorker(tree.WPath(c.name)), c.worker) << c.name;
    }
    EXPECT_FALSE(IsWorthAWorker(tree.WPath("missing")));
    EXPECT_FALSE(IsWorthAWorker(L""));
    EXPECT_FALSE(IsWorthAWorker(nullptr));
}

// Until Finish the buffer is not touched: its views hear nothing, and a load the caller
// gives up (the user stopped at the other side's question) leaves the earlier text.
TEST_F(LoadSaveTest, ALoadNeverFinishedLeavesTheBufferAsItWas)
{
    // A small file, read before Finish on the calling thread, and one read on a worker.
    Lines large{L"new"};
    large.resize(kLeastBytesForALoadWorker / 64 + 1, std::wstring(63, L'z'));
    large.emplace_back();
    for (const Lines& expected : {Lines{L"new", L""}, large}) {
        EXPECT_EQ(Load("old\ntext\n"), (Lines{L"old", L"text", L""}));
        std::string bytes;
        for (std::size_t i = 0; i + 1 < expected.size(); ++i)
            bytes += std::string(expected[i].begin(), expected[i].end()) + "\n";
        tree.File("new.txt", bytes);
        dyvex::test::RecordingView view;
        buffer.SetView(&view);
        {
            CBackgroundFileLoad load(buffer, tree.WPath("new.txt"), -1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_TRUE(view.notices.empty());
            EXPECT_EQ(buffer.Lines(), (Lines{L"old", L"text", L""}));
        }
        EXPECT_TRUE(view.notices.empty());
        EXPECT_EQ(buffer.Lines(), (Lines{L"old", L"text", L""}));

        CBackgroundFileLoad load(buffer, tree.WPath("new.txt"), -1);
        EXPECT_TRUE(load.Finish());
        EXPECT_TRUE(buffer.Lines() == expected);
        EXPECT_EQ(view.notices.size(), 1u);
        buffer.SetView(nullptr);
    }
}

// The first bytes beyond 7 bits may lie past the encoding sample: the loaded text says
// whether the file is UTF-8, and a file that is not, though it starts like one, is read
// again as ANSI. Either way it saves back to its own bytes.
TEST_F(LoadSaveTest, BytesBeyondTheSampleDecideTheEncoding)
{
    std::string plain;
    while (plain.size() <= kEncodingSampleSize)
        plain += std::string(63, 'a') + "\n";
    const std::string far = plain + plain + plain;  // past the loader's first block
    struct Case {
        const char* name;
        std::string bytes;
        TEncodingType expected;
        std::wstring line;  // the line after the 7-bit ones
    };
    const Case cases[] = {
        {"utf8", plain + "wait\xE2\x80\xA6\n" + far, kEncodingUtf8NoBom, L"wait\x2026"},
        {"latin1", plain + "caf\xE9\n" + far, kEncodingAnsi, L"caf\xE9"},
        {"utf8-then-latin1", plain + "wait\xE2\x80\xA6\n" + far + "caf\xE9", kEncodingAnsi, L"wait\xE2\x20AC\xA6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines lines = Load(c.bytes);
        const std::size_t at = plain.size() / 64;
        ASSERT_GT(lines.size(), at);
        EXPECT_TRUE(lines[at] == c.line);
        EXPECT_EQ(buffer.GetEncoding(), c.expected);
        ASSERT_TRUE(buffer.SaveToFile(tree.WPath("in.txt"), -1, true));
        EXPECT_TRUE(tree.Read("in.txt") == c.bytes) << "not saved back byte for byte";
    }
}
