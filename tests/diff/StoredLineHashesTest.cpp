// The engine's hasher stores each line's hashes in one pass and works content hashes out
// from them; every shortcut must give what hashing the characters again gives.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FakeMatchEngine.h"
#include "diff/EngineLineHasher.h"
#include "diff/LineHash.h"
#include "parse/CodeObject.h"

namespace {

const std::vector<std::wstring> kLines = {
    L"int f(int a, int b)", L"{", L"", L"   ", L"\t}", L"  return A  +  b;", L"x", L"{}", L"\u00e9 \u00c9", L"",
};

const TIgnoreFlags kFlagSets[] = {0, IGNORE_WHITE_SPACE, IGNORE_CASE, IGNORE_CURLY_BRACES,
                                  IGNORE_WHITE_SPACE | IGNORE_CASE | IGNORE_CURLY_BRACES};

// The engine's hasher installed under the ignore flags for the life of the object.
struct THashingUnder {
    explicit THashingUnder(TIgnoreFlags flags) { options.GIO = flags; }
    TCompareOptions options;
    CEngineLineHasher engine{options};
    CLineHasherScope scope{&engine};
};

TEST(StoredLineHashesTest, TheStepOverALineBreakIsHashingTheBreak)
{
    // Accumulators with the top bit of the mask set, and 0, catch a step that forgets to
    // mask or starts from the wrong value.
    const DWORD kAccumulators[] = {0, 1, 77, 0x7fffffff, 0x40000000, 123456789};
    for (const TIgnoreFlags flags : kFlagSets) {
        TCompareOptions options;
        options.GIO = flags;
        const CEngineLineHasher engine{options};
        for (const DWORD start : kAccumulators) {
            for (const bool markEmpty : {false, true}) {
                DWORD norm = 0, exact = 0, expected = start, stepped = start;
                engine.ComputeLineHashes(L"\n", norm, exact, expected, markEmpty);
                engine.StepOverLineBreak(stepped, markEmpty);
                EXPECT_EQ(stepped, expected) << flags << " " << start << " " << markEmpty;
            }
        }
    }
}

TEST(StoredLineHashesTest, OnePassGivesTheUnmarkedHashesAndTheMarkedAccumulator)
{
    for (const TIgnoreFlags flags : kFlagSets) {
        TCompareOptions options;
        options.GIO = flags;
        const CEngineLineHasher engine{options};
        DWORD accumulator = 77, expectedAccumulator = 77;
        for (const std::wstring& line : kLines) {
            const LPCWSTR text = line.empty() ? L"\n" : line.c_str();
            // The way hashing went before: unmarked for the stored hashes, marked for the
            // accumulator, each a pass of its own.
            DWORD norm = 0, exact = 0, scratch = expectedAccumulator;
            engine.ComputeLineHashes(text, norm, exact, scratch, false);
            DWORD markedNorm = 0, markedExact = 0;
            engine.ComputeLineHashes(text, markedNorm, markedExact, expectedAccumulator, true);

            DWORD oneNorm = 0, oneExact = 0;
            engine.ComputeStoredLineHashes(text, oneNorm, oneExact, accumulator);
            EXPECT_EQ(oneNorm, norm) << flags << " '" << std::string(line.begin(), line.end()) << "'";
            EXPECT_EQ(oneExact, exact) << flags;
            EXPECT_EQ(accumulator, expectedAccumulator) << flags;
        }
        // A text that is truly empty (a caller that does not turn it into a line break).
        DWORD norm = 0, exact = 0, scratch = 5, marked = 5;
        engine.ComputeLineHashes(L"", norm, exact, scratch, false);
        DWORD markedNorm = 0, markedExact = 0;
        engine.ComputeLineHashes(L"", markedNorm, markedExact, marked, true);
        DWORD oneNorm = 0, oneExact = 0, one = 5;
        engine.ComputeStoredLineHashes(L"", oneNorm, oneExact, one);
        EXPECT_EQ(oneNorm, norm);
        EXPECT_EQ(one, marked);
    }
}

TEST(StoredLineHashesTest, ContentHashFromStoredLinesMatchesTheCharacters)
{
    CVectorLineSource source(kLines);
    for (int repeat = 0; repeat < 40; ++repeat) { // long lines take the power past 2^31
        const wchar_t letter = static_cast<wchar_t>(L'a' + repeat % 26);
        source.lines.push_back(std::wstring(static_cast<size_t>(repeat * 7 + 1), letter));
    }
    const int last = static_cast<int>(source.lines.size()) - 1;
    for (const TIgnoreFlags flags : kFlagSets) {
        THashingUnder hashing(flags);
        TCompareOptions& options = hashing.options;
        CCodeObject fresh(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, last), 0);
        fresh.ComputeContentHash(source); // no stored hashes: from the characters
        CCodeObject stored(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, last), 0);
        stored.ComputeHashes(source);
        EXPECT_EQ(stored.GetContentHash(), fresh.GetContentHash()) << flags;
        stored.ComputeContentHash(source);
        EXPECT_EQ(stored.GetContentHash(), fresh.GetContentHash()) << flags;

        // Options changed since the lines were stored: the stored hashes are not the
        // hasher's any more, so the characters are hashed again.
        {
            CIgnoreFlagsOverride other(options, flags ^ IGNORE_WHITE_SPACE);
            CCodeObject again(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, last), 0);
            again.ComputeContentHash(source);
            stored.ComputeContentHash(source);
            EXPECT_EQ(stored.GetContentHash(), again.GetContentHash()) << flags;
        }
        // Another hasher with the same options gives the same hashes but is not known to.
        CEngineLineHasher second{options};
        CLineHasherScope secondScope{&second};
        stored.ComputeContentHash(source);
        EXPECT_EQ(stored.GetContentHash(), fresh.GetContentHash()) << flags;
    }
}

TEST(StoredLineHashesTest, SectionsTakeTheirOwnersHashesAsIfHashedThemselves)
{
    CVectorLineSource source(kLines);
    const int last = static_cast<int>(source.lines.size()) - 1;
    for (const TIgnoreFlags flags : kFlagSets) {
        THashingUnder hashing(flags);
        const CEngineLineHasher& engine = hashing.engine;
        CCodeObject root(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, last), 0);
        root.ComputeHashes(source);
        // Sections over lines 1-4 (holding 2-3) and 5-9, the last one ending the file.
        auto* first = new CCodeObject(COK_LINE_RANGE, CPoint(0, 1), CPoint(0, 4), 0);
        auto* inner = new CCodeObject(COK_LINE_RANGE, CPoint(0, 2), CPoint(0, 3), 0);
        auto* second = new CCodeObject(COK_LINE_RANGE, CPoint(0, 5), CPoint(0, last), 0);
        first->SetName(L"first");
        inner->SetName(L"inner");
        first->AddChild(inner);
        root.AddChild(first);
        root.AddChild(second);
        root.ComputeChildKeys(root.GetChildren(), 0, source);

        for (CCodeObject* section : {first, inner, second}) {
            CCodeObject alone(COK_LINE_RANGE, section->GetOuterStart(true), section->GetOuterEnd(true), 0);
            alone.SetName(section->GetName());
            alone.ComputeHashes(source);
            ASSERT_TRUE(section->HasLineHashes()) << flags;
            EXPECT_EQ(section->GetContentHash(), alone.GetContentHash()) << flags;
            EXPECT_EQ(section->GetNameKey(), alone.GetNameKey()) << flags;
            for (int line = 0; line < alone.GetLineCount(); ++line)
                for (const bool exact : {false, true})
                    EXPECT_EQ(section->GetLineHash(line, exact), alone.GetLineHash(line, exact))
                        << flags << " line " << line;
        }
        EXPECT_EQ(static_cast<DWORD>(root.GetChildKeys().Get(0)), engine.HashName(L"first"));
    }
}

// A section over its owner's lines reads the owner's stored hashes, not a copy of them;
// a line hashed again on one side after an edit changes that side only, and each side
// then holds what hashing its lines afresh gives.
TEST(StoredLineHashesTest, SharedSectionHashesFollowAnEditOfEitherSideAlone)
{
    const int last = static_cast<int>(kLines.size()) - 1;
    const int edited = 6; // "x", line 1 of the section
    for (const bool ownerEdited : {true, false}) {
        CVectorLineSource source(kLines);
        // Without ignore options the content hash goes on from the owner's stored hashes.
        THashingUnder hashing(0);
        // As a parse leaves them: the tree built, the owner's hashes stored, then the keys.
        CCodeObject root(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, last), 0);
        auto* section = new CCodeObject(COK_LINE_RANGE, CPoint(0, 5), CPoint(0, last), 0);
        root.AddChild(section);
        root.ComputeHashes(source);
        root.ComputeChildKeys(root.GetChildren(), 0, source);
        ASSERT_TRUE(section->SharesLineHashes());
        ASSERT_TRUE(root.SharesLineHashes());

        CCodeObject oldHashes(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, last), 0);
        oldHashes.ComputeHashes(source);
        source.lines[edited] = L"y = x  + 1;";
        CCodeObject fresh(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, last), 0);
        fresh.ComputeHashes(source);
        ASSERT_NE(fresh.GetLineHash(edited, true), oldHashes.GetLineHash(edited, true));

        CCodeObject& first = ownerEdited ? root : *section;
        CCodeObject& second = ownerEdited ? *section : root;
        first.RefreshLineHashesAt(source, edited, 0);
        EXPECT_FALSE(section->SharesLineHashes()) << ownerEdited;
        auto expectHashes = [&](const CCodeObject& object, const CCodeObject& expected, const char* what) {
            const int base = object.GetOuterStart(true).y;
            for (int line = 0; line < object.GetLineCount(); ++line)
                for (const bool exact : {false, true})
                    EXPECT_EQ(object.GetLineHash(line, exact), expected.GetLineHash(base + line, exact))
                        << what << " line " << base + line << " owner edited " << ownerEdited;
        };
        expectHashes(first, fresh, "edited side");
        expectHashes(second, oldHashes, "other side");
        second.RefreshLineHashesAt(source, edited, 0);
        expectHashes(second, fresh, "other side after its own edit");
        expectHashes(first, fresh, "edited side after the other's edit");
    }
}

} // namespace

// A source that also shows its line records, as the buffers do: the hashes a compare
// stores are then made a whole range in one call.
class CRecordLineSource : public CVectorLineSource {
public:
    explicit CRecordLineSource(const std::vector<std::wstring>& texts) : CVectorLineSource(texts)
    {
        records.resize(texts.size());
        for (size_t k = 0; k < texts.size(); ++k)
            records[k].SetText(texts[k].c_str(), static_cast<int>(texts[k].size()));
    }
    const std::vector<CLineInfo>* GetLineStore() const override { return &records; }
    std::vector<CLineInfo> records;
};

// Lines for the one-call hashing: short lines (most of a file of braces), lines of a
// block of eight characters and more with blanks in and after the first block (where
// the key's one considered blank may lie), a 0 character inside a line, tabs and
// characters beyond ASCII in and out of a block.
std::vector<std::wstring> LinesForOneCall()
{
    std::vector<std::wstring> lines = kLines;
    for (const wchar_t* text :
         {L"    {", L"    }", L"}", L"\t\t", L"a b", L"a  b", L" a", L"a ", L"        return value;",
          L"int  x = 1;         // comment", L"abcdefgh ijklmnop", L"abcdefghijklmnopqrstuvwxyz0123456789",
          L"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9 x", L"12345678\t9", L"        ", L"x\u3000y", L"{ }",
          L"(a) b", L"a (b)"})
        lines.emplace_back(text);
    lines.emplace_back(std::wstring(L"ab\0cd", 5));
    lines.emplace_back(std::wstring(L"\0", 1));
    lines.emplace_back(std::wstring(L"        x\0y  z", 14));
    return lines;
}

TEST(StoredLineHashesTest, LinesHashedInOneCallGetWhatHashingOneAtATimeGives)
{
    const std::vector<std::wstring> texts = LinesForOneCall();
    const CRecordLineSource source(texts);
    const int count = static_cast<int>(texts.size());
    for (const TIgnoreFlags flags : kFlagSets) {
        TCompareOptions options;
        options.GIO = flags;
        const CEngineLineHasher engine{options};
        for (const DWORD start : {DWORD{0}, DWORD{77}, DWORD{0x7fffffff}}) {
            // One line at a time, as a section hashes a line it is told to.
            std::vector<TLineHashPair> expected(texts.size());
            DWORD expectedAccumulator = start;
            for (int k = 0; k < count; ++k) {
                int length = static_cast<int>(texts[static_cast<size_t>(k)].size());
                LPCWSTR text = texts[static_cast<size_t>(k)].c_str();
                if (length == 0) {
                    text = L"\n";
                    length = 1;
                }
                DWORD norm = 0, exact = 0;
                engine.ComputeStoredLineHashesOfLength(text, length, norm, exact, expectedAccumulator);
                expected[static_cast<size_t>(k)] = {static_cast<int>(norm), static_cast<int>(exact)};
                engine.StepOverLineBreak(expectedAccumulator, true);
            }
            std::vector<TLineHashPair> got(texts.size());
            DWORD accumulator = start;
            engine.ComputeStoredHashesOfLines(source.records.data(), count, got.data(), accumulator);
            EXPECT_EQ(accumulator, expectedAccumulator) << flags << " from " << start;
            for (int k = 0; k < count; ++k) {
                const std::wstring& line = texts[static_cast<size_t>(k)];
                EXPECT_EQ(got[static_cast<size_t>(k)].normalised, expected[static_cast<size_t>(k)].normalised)
                    << flags << " line " << k << " '" << std::string(line.begin(), line.end()) << "'";
                EXPECT_EQ(got[static_cast<size_t>(k)].exact, expected[static_cast<size_t>(k)].exact)
                    << flags << " line " << k;
            }
        }
    }
}

TEST(StoredLineHashesTest, ASectionHashesTheSameWithOrWithoutTheLineRecords)
{
    const std::vector<std::wstring> texts = LinesForOneCall();
    const CRecordLineSource withRecords(texts);
    const CVectorLineSource withoutRecords(texts);
    const int last = static_cast<int>(texts.size()) - 1;
    for (const TIgnoreFlags flags : kFlagSets) {
        THashingUnder hashing(flags);
        // The whole file, and a section inside it (its records start past line 0).
        for (const auto& [first, end] : {std::pair{0, last}, std::pair{3, last - 2}}) {
            CCodeObject fast(COK_LINE_RANGE, CPoint(0, first), CPoint(0, end), 0);
            fast.ComputeHashes(withRecords);
            CCodeObject slow(COK_LINE_RANGE, CPoint(0, first), CPoint(0, end), 0);
            slow.ComputeHashes(withoutRecords);
            EXPECT_EQ(fast.GetContentHash(), slow.GetContentHash()) << flags << " from line " << first;
            for (int line = 0; line < slow.GetLineCount(); ++line)
                for (const bool exact : {false, true})
                    EXPECT_EQ(fast.GetLineHash(line, exact), slow.GetLineHash(line, exact))
                        << flags << " line " << first + line;
            // The content hash worked out from the stored hashes again is the same too.
            fast.ComputeContentHash(withRecords);
            EXPECT_EQ(fast.GetContentHash(), slow.GetContentHash()) << flags;
        }
    }
}

// A diff's range of hashes read in one call: what GetLineHash gives line by line, 0 for
// lines before the first and past the last, for ranges inside, around and outside.
TEST(StoredLineHashesTest, ARangeOfHashesIsWhatEachLineGives)
{
    const CVectorLineSource source(kLines);
    THashingUnder hashing(0);
    const int count = static_cast<int>(kLines.size());
    CCodeObject object(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, count - 1), 0);
    object.ComputeHashes(source);
    const std::pair<int, int> ranges[] = {{0, count}, {2, 5}, {-3, 4}, {count - 2, count + 3}, {-2, count + 2},
                                          {count, count + 2}, {-4, -1}, {3, 3}};
    for (const auto& [first, end] : ranges) {
        for (const bool exact : {false, true}) {
            std::vector<std::uint32_t> out(static_cast<size_t>(std::max(end - first, 0)), 0xDEADBEEF);
            object.CopyLineHashes(first, end, exact, out.data());
            for (int line = first; line < end; ++line)
                EXPECT_EQ(out[static_cast<size_t>(line - first)], object.GetLineHash(line, exact))
                    << "range " << first << ".." << end << " line " << line << (exact ? " exact" : " key");
        }
    }
}
