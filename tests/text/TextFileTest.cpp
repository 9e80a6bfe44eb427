#include "text/TextFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/FileTestSupport.h"
#include "platform/base/WinError.h"

namespace {

using dyvex::test::TempTree;

std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(DYVEX_TEST_DATA_DIR) + "/text/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

CString FixturePath(const std::string& name)
{
    return dyvex::PathFromNative(std::string(DYVEX_TEST_DATA_DIR) + "/text/" + name);
}

// The whole text of an open file, read in blocks of the given size.
std::wstring ReadAll(CTextFile& file, UINT blockBytes)
{
    std::wstring text;
    const wchar_t* block = nullptr;
    while (int n = file.ReadBlock(&block, blockBytes))
        text.append(block, static_cast<std::size_t>(n));
    return text;
}

struct Fixture {
    const char* encodingName;
    TEncodingType encoding;
};
const Fixture kEncodings[] = {
    {"ansi", 1}, {"utf8bom", 2}, {"utf8", 3}, {"utf16le", 4}, {"utf16be", 5},
};
const char* const kLineEnds[] = {"crlf", "lf", "cr"};

// Every encoding and line-end style: detected, decoded to the same text, and written
// back to the same bytes.
TEST(TextFile, ByteExactRoundTripOfEveryEncodingAndLineEnd)
{
    TempTree tree;
    for (const Fixture& f : kEncodings) {
        for (const char* ends : kLineEnds) {
            const std::string name = std::string(f.encodingName) + "-" + ends + ".txt";
            CTextFile in;
            ASSERT_TRUE(in.Open(FixturePath(name), kTextFileRead)) << name;
            EXPECT_EQ(in.GetEncoding(), f.encoding) << name;
            EXPECT_EQ(in.GetFileSize(), ReadFixture(name).size()) << name;
            const std::wstring text = ReadAll(in, 0x100000);
            EXPECT_NE(text.find(L"caf\u00E9 \u20AC"), std::wstring::npos) << name;
            if (f.encoding != 1) {
                EXPECT_NE(text.find(L"\U0001F600"), std::wstring::npos) << name;
            }
            // The same text comes out of tiny blocks that cut characters apart.
            for (UINT small : {1u, 3u, 5u, 7u}) {
                CTextFile again;
                ASSERT_TRUE(again.Open(FixturePath(name), kTextFileRead));
                EXPECT_EQ(ReadAll(again, small), text) << name << " in blocks of " << small;
            }

            CTextFile out;
            ASSERT_TRUE(out.Open(tree.WPath(name), kTextFileWrite));
            ASSERT_TRUE(out.WriteBom(f.encoding));
            out.SetEncoding(kEncodingUtf16LE);
            ASSERT_TRUE(out.Write(text.data(), static_cast<int>(text.size())));
            ASSERT_TRUE(out.Close());
            EXPECT_EQ(tree.Read(name), ReadFixture(name)) << name;
        }
    }
}

TEST(TextFile, OpenModes)
{
    TempTree tree;
    CTextFile file;
    EXPECT_FALSE(file.Open(L"", kTextFileRead));
    EXPECT_FALSE(file.Open(tree.WPath("missing"), kTextFileRead));
    EXPECT_FALSE(file.Open(tree.WPath("missing"), kTextFileReadRaw));
    EXPECT_FALSE(file.Open(tree.WPath(""), kTextFileRead)); // a folder
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.IsEof());

    ASSERT_TRUE(file.Open(tree.WPath("new.txt"), kTextFileWrite));
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(tree.Exists("new.txt"));

    tree.File("raw", "\xEF\xBB\xBFxy");
    ASSERT_TRUE(file.Open(tree.WPath("raw"), kTextFileReadRaw));
    EXPECT_EQ(file.GetEncoding(), 6);
    EXPECT_EQ(ReadAll(file, 100), (std::wstring{0xEF, 0xBB, 0xBF, L'x', L'y'}));
    ASSERT_TRUE(file.Open(tree.WPath("raw"), 99)); // any other mode reads
    EXPECT_EQ(file.GetEncoding(), 2);
    EXPECT_EQ(ReadAll(file, 100), L"xy");

    tree.File("empty", "");
    ASSERT_TRUE(file.Open(tree.WPath("empty"), kTextFileRead));
    const wchar_t* block = reinterpret_cast<const wchar_t*>(1);
    EXPECT_EQ(file.ReadBlock(&block, 100), 0);
    EXPECT_EQ(block, nullptr);
}

TEST(TextFile, BomAndEncodingOfWrites)
{
    TempTree tree;
    CTextFile file;
    ASSERT_TRUE(file.Open(tree.WPath("be"), kTextFileWrite));
    ASSERT_TRUE(file.WriteBom(5));
    ASSERT_TRUE(file.WriteString(L"abc"));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(tree.Read("be"), std::string("\xFE\xFF\0a\0b\0c", 8));

    ASSERT_TRUE(file.Open(tree.WPath("u8"), kTextFileWrite));
    ASSERT_TRUE(file.WriteBom(3)); // no mark, but UTF-8 from now on
    ASSERT_TRUE(file.WriteString(L"\u00E9"));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(tree.Read("u8"), "\xC3\xA9");

    // Appending writes no mark, in the encoding set before opening.
    file.SetFileEncoding(kEncodingUtf16LE);
    ASSERT_TRUE(file.Open(tree.WPath("u8"), kTextFileAppend));
    EXPECT_FALSE(file.WriteBom(4));
    ASSERT_TRUE(file.WriteString(L"z"));
    EXPECT_FALSE(file.WriteString(L""));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(tree.Read("u8"), std::string("\xC3\xA9z\0", 4));
}

// Long texts mixing plain characters with characters of every width, written whole
// and in pieces: the bytes of each encoding, whatever the length of a write.
TEST(TextFile, WritesOfEveryLengthEncodeEachCharacter)
{
    std::wstring text;
    const wchar_t mix[] = {L'a', 0xE9, 0x20AC, 0x1F600, L'\n', 0xDC80 + 0x41, 0xDC81, 0x3A9, L'z', 0xD800, 0x120000};
    for (int i = 0; i < 5000; ++i)
        text += i % 7 == 0 ? std::wstring(1, mix[static_cast<std::size_t>(i / 7) % std::size(mix)]) : L"xy";
    TempTree tree;
    for (TEncodingType encoding : {kEncodingAnsi, kEncodingUtf8NoBom, kEncodingUtf16LE, kEncodingUtf16BE}) {
        std::string whole;
        for (int pieceLength : {static_cast<int>(text.size()), 1, 3, 4097}) {
            CTextFile file;
            file.SetFileEncoding(encoding);
            tree.File("out", "");
            ASSERT_TRUE(file.Open(tree.WPath("out"), kTextFileAppend));
            for (std::size_t at = 0; at < text.size(); at += static_cast<std::size_t>(pieceLength))
                file.Write(text.c_str() + at, static_cast<int>(std::min(text.size() - at, std::size_t(pieceLength))));
            ASSERT_TRUE(file.Close());
            const std::string bytes = tree.Read("out");
            if (whole.empty())
                whole = bytes;
            EXPECT_TRUE(bytes == whole) << encoding << " in pieces of " << pieceLength;
        }
        std::string expected;
        if (encoding == kEncodingAnsi) {
            expected = dyvex::WideToAnsi(text.c_str(), static_cast<int>(text.size()));
        } else {
            for (wchar_t c : text) {
                std::uint32_t u = static_cast<std::uint32_t>(c);
                if (encoding == kEncodingUtf8NoBom) {
                    if (u >= 0xDC80 && u <= 0xDCFF) {
                        expected += static_cast<char>(u - 0xDC00); // a byte read as it was
                        continue;
                    }
                    if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF)
                        u = 0xFFFD;
                    expected += dyvex::WideToUtf8(reinterpret_cast<const wchar_t*>(&u), 1);
                    continue;
                }
                if (u > 0x10FFFF)
                    u = 0xFFFD;
                std::vector<std::uint32_t> units{u};
                if (u >= 0x10000)
                    units = {0xD800 | ((u - 0x10000) >> 10), 0xDC00 | ((u - 0x10000) & 0x3FF)};
                for (std::uint32_t unit : units) {
                    const char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
                    expected += encoding == kEncodingUtf16BE ? std::string{hi, lo} : std::string{lo, hi};
                }
            }
        }
        EXPECT_TRUE(whole == expected) << encoding;
    }
}

TEST(TextFile, ReadLineSplitsAtDelimiterAndBufferSize)
{
    TempTree tree;
    tree.File("lines", "ab\nc");
    CTextFile file;
    wchar_t buffer[16];
    ASSERT_TRUE(file.Open(tree.WPath("lines"), kTextFileRead));
    ASSERT_TRUE(file.ReadLine(buffer, 16, L'\n'));
    EXPECT_STREQ(buffer, L"ab");
    ASSERT_TRUE(file.ReadLine(buffer, 16, L'\n'));
    EXPECT_STREQ(buffer, L"c");
    EXPECT_FALSE(file.ReadLine(buffer, 16, L'\n'));
    EXPECT_TRUE(file.IsPastHalfBlock());

    tree.File("long", "abcd");
    ASSERT_TRUE(file.Open(tree.WPath("long"), kTextFileRead));
    ASSERT_TRUE(file.ReadLine(buffer, 3, L'\n'));
    EXPECT_STREQ(buffer, L"ab");
    ASSERT_TRUE(file.ReadLine(buffer, 3, L'\n'));
    EXPECT_STREQ(buffer, L"cd");
    EXPECT_FALSE(file.ReadLine(buffer, 3, L'\n'));
}

// A small UTF-16 file gives its lines and nothing more: the unused rest of a block is no
// text (it used to read as tens of thousands of empty lines).
TEST(TextFile, SmallUtf16FileHasOnlyItsOwnLines)
{
    CTextFile file;
    ASSERT_TRUE(file.Open(FixturePath("utf16le-lf.txt"), kTextFileRead));
    std::vector<std::wstring> lines;
    wchar_t buffer[256];
    while (file.ReadLine(buffer, 256, L'\n'))
        lines.push_back(buffer);
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"First line: caf\u00E9 \u20AC", L"",
                                                 L"\u4E2D\u6587 and \U0001F600 emoji", L"\tindented last"}));
}

// Characters cut by the 102400-byte blocks of ReadLine come back whole.
TEST(TextFile, CharactersAcrossLineBlockBoundaries)
{
    TempTree tree;
    // UTF-8: a run of 3-byte characters so that some one straddles every boundary.
    std::string utf8 = "\xE2\x82\xAC"; // a first multi-byte character for detection
    std::wstring expected = L"\u20AC";
    while (utf8.size() < 3 * kTextFileLineBlockBytes) {
        utf8 += "a\xE2\x82\xAC";
        expected += L"a\u20AC";
    }
    tree.File("u8", utf8);
    // UTF-16LE: a pair of surrogates straddles the first boundary.
    std::string utf16 = "\xFF\xFE";
    std::wstring expected16;
    // The first block runs from byte 2 (after the mark) to byte 102402.
    while (utf16.size() < kTextFileLineBlockBytes) {
        utf16 += std::string("x\0", 2);
        expected16 += L'x';
    }
    utf16 += std::string("\x3D\xD8\x00\xDE", 4); // U+1F600
    expected16 += L"\U0001F600";
    utf16 += std::string("y\0", 2);
    expected16 += L'y';
    tree.File("u16", utf16);

    for (auto [name, want] : {std::pair{"u8", expected}, std::pair{"u16", expected16}}) {
        CTextFile file;
        ASSERT_TRUE(file.Open(tree.WPath(name), kTextFileRead));
        std::vector<wchar_t> buffer(want.size() + 16);
        ASSERT_TRUE(file.ReadLine(buffer.data(), static_cast<int>(buffer.size()), L'\n'));
        const std::wstring got(buffer.data());
        EXPECT_EQ(got.size(), want.size()) << name;
        EXPECT_TRUE(got == want) << name << " first difference at " << std::distance(got.begin(), std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first);
        EXPECT_FALSE(file.ReadLine(buffer.data(), static_cast<int>(buffer.size()), L'\n'));
    }
}

// Invalid UTF-8 past the detection sample is carried as stand-in characters and written
// back as the same bytes.
// Plain runs of every length before and after a character of several bytes, or a
// byte that is no UTF-8: the decoder takes plain bytes many at a time and must hand
// over to the byte-wise path exactly where the run ends, in any block size.
TEST(TextFile, PlainRunsOfEveryLengthAroundOtherBytes)
{
    TempTree tree;
    std::string bytes = "\xEF\xBB\xBF";
    std::wstring expected;
    for (int run = 0; run < 40; ++run) {
        for (int k = 0; k < run; ++k) {
            bytes += static_cast<char>('a' + k % 26);
            expected += static_cast<wchar_t>(L'a' + k % 26);
        }
        if (run % 3 == 0) {
            bytes += "\xE2\x82\xAC"; // a euro sign
            expected += L'\u20AC';
        } else {
            bytes += '\xFF';
            expected += static_cast<wchar_t>(0xDCFF);
        }
    }
    tree.File("runs", bytes);
    for (UINT block : {UINT(5), UINT(16), UINT(17), UINT(100), UINT(0x100000)}) {
        CTextFile in;
        ASSERT_TRUE(in.Open(tree.WPath("runs"), kTextFileRead));
        ASSERT_EQ(in.GetEncoding(), kEncodingUtf8);
        EXPECT_TRUE(ReadAll(in, block) == expected) << block;
    }
}

// Runs of plain characters of every length up to past two blocks of sixteen, and runs
// long enough to cross the writer's chunks, each followed by a character that is not
// plain (or by the end of the write): written byte for byte in UTF-8 and the code page.
TEST(TextFile, WrittenPlainRunsOfEveryLengthAroundOtherCharacters)
{
    std::vector<int> runs;
    for (int run = 0; run <= 40; ++run)
        runs.push_back(run);
    for (int run : {4031, 4032, 4033, 4090, 4091, 4092, 4093, 4096, 4097, 9000})
        runs.push_back(run);
    // Not plain: above 0x7F, a raw byte read from a file, past the last code point, and
    // a value that only looks plain in its low byte.
    const wchar_t others[] = {0xE9, 0xDCFF, 0x1F600, 0x120000, static_cast<wchar_t>(0x100 + L'a')};
    TempTree tree;
    for (TEncodingType encoding : {kEncodingAnsi, kEncodingUtf8NoBom}) {
        for (std::size_t o = 0; o < std::size(others); ++o) {
            std::wstring text;
            for (int run : runs) {
                for (int k = 0; k < run; ++k)
                    text += static_cast<wchar_t>(k % 95 == 94 ? L'\n' : L' ' + k % 95);
                text += others[o];
            }
            // The bytes of each character on its own.
            auto bytesOf = [&](wchar_t c) -> std::string {
                if (encoding == kEncodingAnsi)
                    return dyvex::WideToAnsi(&c, 1);
                std::uint32_t u = static_cast<std::uint32_t>(c);
                if (u >= 0xDC80 && u <= 0xDCFF)
                    return std::string(1, static_cast<char>(u - 0xDC00));
                if (u > 0x10FFFF)
                    u = 0xFFFD;
                return dyvex::WideToUtf8(reinterpret_cast<const wchar_t*>(&u), 1);
            };
            std::string expected;
            for (wchar_t c : text)
                expected += bytesOf(c);
            // Whole, and without the last character, so that a run also ends a write.
            for (bool last : {true, false}) {
                const std::size_t length = last ? text.size() : text.size() - 1;
                const std::string wanted = last ? expected : expected.substr(0, expected.size() - bytesOf(others[o]).size());
                CTextFile file;
                file.SetFileEncoding(encoding);
                tree.File("out", "");
                ASSERT_TRUE(file.Open(tree.WPath("out"), kTextFileAppend));
                file.Write(text.c_str(), static_cast<int>(length));
                ASSERT_TRUE(file.Close());
                EXPECT_TRUE(tree.Read("out") == wanted) << encoding << " other " << o << " last " << last;
            }
        }
    }
}

TEST(TextFile, InvalidUtf8IsKeptByteForByte)
{
    TempTree tree;
    std::string bytes = "caf\xC3\xA9\n";
    bytes += std::string(kEncodingSampleSize, 'a');
    bytes += "\xC0\xAF|\xFF|\xED\xA0\x80|\xE2\x82";
    tree.File("late-invalid", bytes);
    CTextFile in;
    ASSERT_TRUE(in.Open(tree.WPath("late-invalid"), kTextFileRead));
    ASSERT_EQ(in.GetEncoding(), 3);
    const std::wstring text = ReadAll(in, 0x100000);
    CTextFile out;
    ASSERT_TRUE(out.Open(tree.WPath("copy"), kTextFileWrite));
    ASSERT_TRUE(out.WriteBom(3));
    ASSERT_TRUE(out.Write(text.data(), static_cast<int>(text.size())));
    ASSERT_TRUE(out.Close());
    EXPECT_TRUE(tree.Read("copy") == bytes);
}

TEST(TextFile, ZeroCharactersStayInTheBlock)
{
    TempTree tree;
    tree.File("nul", std::string("\xFF\xFE" "a\0\0\0b\0", 8));
    CTextFile file;
    ASSERT_TRUE(file.Open(tree.WPath("nul"), kTextFileRead));
    const wchar_t* block = nullptr;
    ASSERT_EQ(file.ReadBlock(&block, 100), 3);
    EXPECT_EQ(std::wstring(block, 3), (std::wstring{L'a', 0, L'b'}));
}

// An odd last byte of a UTF-16 file is no character: it is carried as a value past the
// last code point and written back as that byte when nothing follows it, so the file
// saves unchanged; followed by more text it becomes U+FFFD, which shifts nothing.
TEST(TextFile, AnOddLastByteOfUtf16ComesBackOnlyAtTheEnd)
{
    TempTree tree;
    const std::string odd("\xFF\xFE" "a\0b", 5);
    tree.File("odd", odd);
    CTextFile file;
    ASSERT_TRUE(file.Open(tree.WPath("odd"), kTextFileRead));
    const std::wstring text = ReadAll(file, 100);
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[0], L'a');
    EXPECT_GT(static_cast<std::uint32_t>(text[1]), 0x10FFFFu);
    file.Close();

    struct Case {
        const char* name;
        std::vector<std::wstring> writes;
        std::string bytes;
    } cases[] = {
        {"at the end", {text}, odd},
        {"in pieces, last", {L"a", text.substr(1)}, odd},
        {"followed by text", {text, L"c"}, std::string("\xFF\xFE" "a\0\xFD\xFF" "c\0", 8)},
        {"in the middle of one write", {text + L"c"}, std::string("\xFF\xFE" "a\0\xFD\xFF" "c\0", 8)},
    };
    for (const Case& c : cases) {
        CTextFile out;
        ASSERT_TRUE(out.Open(tree.WPath("out"), kTextFileWrite)) << c.name;
        out.WriteBom(kEncodingUtf16LE);
        for (const std::wstring& piece : c.writes)
            out.Write(piece.data(), static_cast<int>(piece.size()));
        ASSERT_TRUE(out.Close()) << c.name;
        EXPECT_EQ(tree.Read("out"), c.bytes) << c.name;
    }
}

TEST(TextFile, PositionAndSeek)
{
    CTextFile file;
    EXPECT_EQ(file.GetPosition(), 0u);
    ASSERT_TRUE(file.Open(FixturePath("utf8bom-lf.txt"), kTextFileRead));
    EXPECT_EQ(file.GetPosition(), 3u); // past the mark
    const std::wstring all = ReadAll(file, 1000);
    EXPECT_EQ(file.GetPosition(), file.GetFileSize());
    file.SeekToBegin();
    EXPECT_EQ(file.GetPosition(), 0u);
    EXPECT_EQ(file.Seek(3, SEEK_SET), 3u);
    EXPECT_EQ(ReadAll(file, 1000), all);
    EXPECT_EQ(file.Seek(-2, SEEK_END), file.GetFileSize() - 2);
    EXPECT_EQ(ReadAll(file, 1000), L"t\n");
}

// A write that fails is a failure, and the file it was to replace stays as it was.
TEST(TextFile, WriteErrorsAreReportedAndTheTargetSurvives)
{
    TempTree tree;
    tree.File("target", "original");
    bool closed = true;
    DWORD error = 0;
    {
        dyvex::test::ScopedFileSizeLimit limit(4096);
        CTextFile file;
        if (file.Open(tree.WPath("target"), kTextFileWrite)) {
            const std::wstring big(200000, L'x');
            file.WriteBom(4);
            file.Write(big.data(), static_cast<int>(big.size()));
            closed = file.Close();
            error = file.GetError();
        }
    }
    EXPECT_FALSE(closed);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DISK_FULL)); // the system's reason, for the message
    EXPECT_EQ(tree.Read("target"), "original");
    EXPECT_EQ(tree.List(), std::vector<std::string>{"target"});

    CTextFile full;
    ASSERT_TRUE(full.Open(L"/dev/full", kTextFileAppend));
    full.WriteString(L"text");
    EXPECT_FALSE(full.Close());
}

TEST(TextFile, Helpers)
{
    EXPECT_EQ(GetBomLength(2), 3);
    EXPECT_EQ(GetBomLength(4), 2);
    EXPECT_EQ(GetBomLength(5), 2);
    for (int none : {0, 1, 3, 6, 7})
        EXPECT_EQ(GetBomLength(none), 0);
    BYTE units[] = {1, 2, 3, 4};
    EXPECT_EQ(SwapBytePairs(units, 2), 2);
    EXPECT_EQ(units[0], 2);
    EXPECT_EQ(units[3], 3);
    EXPECT_EQ(GetFileLength(FixturePath("utf8-lf.txt")), ReadFixture("utf8-lf.txt").size());
    EXPECT_EQ(GetFileLength(L"/no/such/file"), 0u);
}

} // namespace

// The reader takes the encoding from the stream it opened, as GetFileEncodingType takes
// it from the path: the same sample, however the file's size lies against it, and the
// text read afterwards starts at the first byte after the mark.
TEST(TextFile, TheEncodingOfAnOpenStreamIsThatOfItsPath)
{
    TempTree tree;
    const std::string accented = "caf\xC3\xA9\n";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::size_t sample = kEncodingSampleSize;
    const Case cases[] = {
        {"ascii", "plain\n"},
        {"utf8-at-the-end", std::string(sample - 2, 'a') + accented},
        {"utf8-past-the-sample", std::string(sample, 'a') + accented},
        {"cut-character-at-the-sample", std::string(sample - 1, 'a') + accented},
        {"mark-utf8", "\xEF\xBB\xBF" "x\n"},
        {"mark-utf16le", std::string("\xFF\xFE" "x\0\n\0", 6)},
        {"nul-bytes", std::string("a\0b\0c", 5)},
        {"latin1", "caf\xE9\n"},
    };
    for (const Case& c : cases) {
        tree.File(c.name, c.bytes);
        CTextFile file;
        ASSERT_TRUE(file.Open(tree.WPath(c.name), kTextFileRead)) << c.name;
        EXPECT_EQ(file.GetEncoding(), GetFileEncodingType(tree.WPath(c.name))) << c.name;
        const wchar_t* block = nullptr;
        ASSERT_GT(file.ReadBlock(&block, 16), 0) << c.name;
        EXPECT_NE(block[0], 0xFEFF) << c.name;
        EXPECT_TRUE(block[0] == L'p' || block[0] == L'a' || block[0] == L'x' || block[0] == L'c') << c.name;
    }
}

// A sample of 7-bit bytes leaves the encoding to the rest of the file: UTF-8 when every
// byte beyond 7 bits forms UTF-8, else ANSI. What the sample decides stays.
TEST(TextFile, TheTextBeyondA7BitSampleDecidesTheEncoding)
{
    TempTree tree;
    const std::size_t sample = kEncodingSampleSize;
    const std::string plain(sample + 100, 'a');
    const std::string ellipsis = "\xE2\x80\xA6";  // U+2026 in UTF-8
    const std::string far(3 * sample, 'b');        // moves a byte several blocks on
    struct Case {
        const char* name;
        std::string bytes;
        TEncodingType expected;
        bool readAgain;  // text handed out as UTF-8 before a byte that is not
    };
    const Case cases[] = {
        {"utf8-beyond-the-sample", plain + ellipsis + "\n" + far + ellipsis, kEncodingUtf8NoBom, false},
        {"utf8-cut-across-blocks", plain + far.substr(0, 3995) + ellipsis + "z", kEncodingUtf8NoBom, false},
        {"latin1-beyond-the-sample", plain + "caf\xE9\n" + far, kEncodingAnsi, false},
        {"utf8-then-latin1", plain + ellipsis + far + "caf\xE9", kEncodingAnsi, true},
        {"utf8-then-cut-at-the-end", plain + ellipsis + far + "\xE2\x80", kEncodingAnsi, true},
        {"cut-at-the-end-only", plain + "\xE2\x80", kEncodingAnsi, false},
        {"plain-throughout", plain + far, kEncodingAnsi, false},
        {"latin1-in-the-sample-utf8-beyond", "caf\xE9\n" + plain + ellipsis, kEncodingAnsi, false},
        {"utf8-in-the-sample-latin1-beyond", ellipsis + plain + "caf\xE9", kEncodingUtf8NoBom, false},
        {"utf8-mark-latin1-beyond", "\xEF\xBB\xBF" + plain + "caf\xE9", kEncodingUtf8, false},
        {"utf16le-mark", std::string("\xFF\xFE", 2) + std::string(sample, '\0'), kEncodingUtf16LE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree.File(c.name, c.bytes);
        CTextFile file;
        ASSERT_TRUE(file.Open(tree.WPath(c.name), kTextFileRead));
        std::wstring text = ReadAll(file, 4096);
        EXPECT_EQ(file.NeedsReadAgain(), c.readAgain);
        EXPECT_EQ(file.GetEncoding(), c.expected);
        if (file.NeedsReadAgain()) {
            file.ReadAgain();
            EXPECT_FALSE(file.NeedsReadAgain());
            text = ReadAll(file, 4096);
            EXPECT_EQ(file.GetEncoding(), c.expected);
        }
        // The text is that of the whole file in the encoding found.
        const int skip = GetBomLength(c.expected);
        const std::string body = c.bytes.substr(static_cast<std::size_t>(skip));
        if (c.expected == kEncodingUtf16LE) {
            EXPECT_EQ(text.size(), body.size() / 2);
            continue;
        }
        if (c.expected == kEncodingAnsi) {
            EXPECT_TRUE(text == dyvex::AnsiToWide(body.data(), static_cast<int>(body.size()))) << "not the ANSI text";
        } else if (c.bytes.find(ellipsis) != std::string::npos) {
            EXPECT_NE(text.find(L'\x2026'), std::wstring::npos);
        }
        // And written back in that encoding it gives the same bytes.
        CTextFile writer;
        ASSERT_TRUE(writer.Open(tree.WPath("back"), kTextFileWrite));
        writer.WriteBom(c.expected);
        writer.SetEncoding(kEncodingUtf16LE);
        writer.Write(text.data(), static_cast<int>(text.size()));
        ASSERT_TRUE(writer.Close());
        EXPECT_TRUE(tree.Read("back") == c.bytes) << "not written back byte for byte";
    }
}

// The bytes are read into room sized by the file: whatever its size against that room
// and the sample, the whole text comes back, and the encoding is that of its path.
TEST(TextFile, EveryFileSizeIsReadWhole)
{
    TempTree tree;
    const std::size_t sample = kEncodingSampleSize;
    const std::string accented = "caf\xC3\xA9\n";
    const std::size_t sizes[] = {7, 255, 256, 257, 4096, sample - 257, sample - 1, sample, sample + 1,
                                 2 * sample - 257, 2 * sample, 2 * sample + 300};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string bytes = std::string(size - accented.size(), 'a') + accented;
        tree.File("sized", bytes);
        CTextFile file;
        ASSERT_TRUE(file.Open(tree.WPath("sized"), kTextFileRead));
        EXPECT_EQ(file.GetEncoding(), GetFileEncodingType(tree.WPath("sized")));
        const std::wstring text = ReadAll(file, static_cast<UINT>(size));
        ASSERT_EQ(text.size(), size - 1);
        EXPECT_EQ(text.substr(text.size() - 5), L"caf\xE9\n");
    }
}

// A file whose size the system does not know ahead (it reads as 0 bytes) is still read
// to its end: the room its bytes were given grows.
TEST(TextFile, AFileLargerThanItsMeasuredSizeIsReadToItsEnd)
{
    const char* path = "/proc/self/maps";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good());
    CTextFile file;
    ASSERT_TRUE(file.Open(dyvex::PathFromNative(path), kTextFileRead));
    ASSERT_EQ(file.GetFileSize(), 0u);
    const std::wstring text = ReadAll(file, 4096);
    // Each of its lines names a mapping: far more than the few bytes of room a file of
    // no size gets.
    EXPECT_GT(text.size(), 1000u);
    EXPECT_EQ(text.back(), L'\n');
    EXPECT_EQ(text.find(L'\0'), std::wstring::npos);
}
