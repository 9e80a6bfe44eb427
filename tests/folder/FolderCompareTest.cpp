// Reading, pairing and deciding two folder trees without windows, checked against the
// system's diff on the same trees.
#include <sys/socket.h>
#include <sys/un.h>

#include "folder/FolderContent.h"
#include "folder/FolderScan.h"
#include "folder/FolderStatusPass.h"
#include "folder/FolderTreeFixture.h"
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"

using namespace folder_test;

namespace {

// Switches off the text test, which can pass files whose bytes differ, such as "a\r\nb\r\n"
// against "a\nb\n" with white space ignored. `diff -rq` calls such a pair different, so tests that
// check against it need this off.
TFolderCompareOptions ContentOnly()
{
    TFolderCompareOptions options;
    options.textUnderIgnoreOptions = false;
    return options;
}

// Gives each test a fresh temporary folder with two empty trees, and one side object for each.
// Tests fill the trees on disk first and load them afterwards, since a side shows the disk as it
// was when Load ran.
class FolderCompareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = MakeTempFolder();
        // With an empty base the paths below would become "/a" and "/b" at the root of the file
        // system, so the setup stops here instead.
        ASSERT_FALSE(base.empty());
        a = base + "/a";
        b = base + "/b";
        MakeDirs(a);
        MakeDirs(b);
    }

    // Runs the whole chain on the calling thread: read both trees, pair them, then decide every
    // pair. With deep false only the first level is read, so folders are decided without their
    // contents.
    void Compare(const TFolderCompareOptions& options, bool deep = true)
    {
        left.Load(dyvex::PathFromNative(a), scan, deep);
        right.Load(dyvex::PathFromNative(b), scan, deep);
        // Needs both sides loaded. It links each item to its counterpart and puts a placeholder
        // with a null payload where a side has no such entry. The pass below is given the left
        // list alone and reaches the right side through these links.
        PairFolderSides(left, right);
        CFolderStatusPass pass;
        pass.Begin(&left.roots, left.root, right.root, options);
        pass.Run();
    }

    // The left list is enough to find the differences of both sides, because an entry found only
    // on the right stands in it as a placeholder.
    std::set<std::string> ModelDifferences() const
    {
        std::set<std::string> out;
        CollectModelDifferences(left.roots, out);
        return out;
    }

    // Looks through one level only, without going into children. Placeholders have no payload and
    // are skipped, so a name that exists only on the other side gives nullptr, and callers check
    // for that before using the result.
    const CEntityItem* Find(const CEntityList& list, const wchar_t* name) const
    {
        for (const CEntityItem* item : list)
            if (item->payload && item->payload->name == name)
                return item;
        return nullptr;
    }

    std::string base, a, b;
    // Used for both sides at each Load, so a test that wants a filter or hidden entries must set
    // it before loading.
    TFolderScanOptions scan;
    // A second Load replaces what the side held. Item pointers taken from a side should not be
    // used after it has been loaded again.
    CFolderSide left, right;
};

TEST_F(FolderCompareTest, TableOfDifferencesAgreesWithSystemDiff)
{
    struct Row {
        const char* what;
        const char* path;
        std::string leftBytes;  // kAbsent: no such entry on that side
        std::string rightBytes;
    };
    // A marker text is needed because an empty string already has a meaning here: the "empty
    // files" row writes two files of no bytes.
    const std::string kAbsent = "<absent>";
    // The length is given because a string made from the literal alone would end at the zero byte
    // and hold just "a".
    const std::string zeroByte("a\0b", 3);
    // All rows go into the same two trees and are compared in one run, so no path may be used
    // twice on one side. Readme.txt and README.txt are two names: each counts as one-sided and
    // they are not paired with each other.
    const Row rows[] = {
        {"same content", "same.txt", "one\ntwo\n", "one\ntwo\n"},
        {"content, same size", "content.txt", "abcd\n", "abce\n"},
        {"size only", "size.txt", "abc\n", "abc\n\n"},
        {"empty files", "empty.txt", "", ""},
        {"left only", "left_only.txt", "x", kAbsent},
        {"right only", "right_only.txt", kAbsent, "y"},
        {"nested one-sided folder", "lonely/deeper/deep.txt", "z", kAbsent},
        {"nested differing file", "sub/inner.txt", "1\n", "2\n"},
        {"nested same file", "sub/kept.txt", "k\n", "k\n"},
        {"names differing in case", "Readme.txt", "r", kAbsent},
        {"names differing in case", "README.txt", kAbsent, "r"},
        {"binary with a zero byte", "blob.bin", zeroByte, zeroByte},
    };
    // Paths such as lonely/deeper/deep.txt rely on WriteFile making the folders above the file. An
    // absent side is skipped altogether, so a folder named only in such rows does not exist there
    // either.
    for (const Row& row : rows) {
        if (row.leftBytes != kAbsent)
            WriteFile(a + "/" + row.path, row.leftBytes);
        if (row.rightBytes != kAbsent)
            WriteFile(b + "/" + row.path, row.rightBytes);
    }
    // Same content, different times: content decides.
    WriteFile(a + "/time.txt", "t\n");
    WriteFile(b + "/time.txt", "t\n");
    // The dates lie 200,000,000 seconds apart, so a compare that let the date decide would report
    // time.txt while diff does not.
    SetTime(a + "/time.txt", 1000000000);
    SetTime(b + "/time.txt", 1200000000);
    // A folder opposite a file of the same name.
    MakeDirs(a + "/x");
    WriteFile(a + "/x/in.txt", "i");
    WriteFile(b + "/x", "file");
    // Links: a loop up the tree on both sides (same target), links that differ, and a
    // link leading out of the tree.
    ASSERT_EQ(symlink("..", (a + "/sub/loop").c_str()), 0);
    // From sub, ".." is the tree's own top, so a scan that followed the link would go through
    // sub/loop/sub/loop without end.
    ASSERT_EQ(symlink("..", (b + "/sub/loop").c_str()), 0);
    // The pair differs however it is judged: the target names are not the same, and neither are
    // the targets' bytes, "one\ntwo\n" on the left and "abce\n" on the right.
    ASSERT_EQ(symlink("same.txt", (a + "/ln").c_str()), 0);
    ASSERT_EQ(symlink("content.txt", (b + "/ln").c_str()), 0);
    // A scan that followed this link would read the whole file system.
    ASSERT_EQ(symlink("/", (a + "/out").c_str()), 0);
    ASSERT_EQ(symlink("/", (b + "/out").c_str()), 0);

    Compare(ContentOnly());
    const std::set<std::string> expected = DiffRqDifferences(a, b);
    EXPECT_EQ(ModelDifferences(), expected);
    // Equality alone would also hold if both sets were empty, for instance because diff did not
    // run. These three entries show that it reported real differences. A one-sided folder is
    // expected as one entry, lonely, not file by file.
    EXPECT_TRUE(expected.count("differ content.txt"));
    EXPECT_TRUE(expected.count("only left lonely"));
    EXPECT_TRUE(expected.count("differ ln"));

    // The links were listed, not followed: the loop holds nothing and "out" is a file.
    const CEntityItem* sub = Find(left.roots, L"sub");
    ASSERT_NE(sub, nullptr);
    const CEntityItem* loop = Find(sub->children, L"loop");
    ASSERT_NE(loop, nullptr);
    // A link to a folder keeps its mark as a link. A link to a file does not, as the next test
    // shows for same.txt.
    EXPECT_TRUE(loop->payload->isSymbolicLink);
    EXPECT_TRUE(loop->children.IsEmpty());
    EXPECT_EQ(loop->state, kEntityStateSame);
    // A one-sided folder is isolated with its whole subtree mirrored by placeholders;
    // its parent rises on that side only.
    const CEntityItem* lonely = Find(left.roots, L"lonely");
    ASSERT_NE(lonely, nullptr);
    EXPECT_EQ(lonely->state, kEntityStateIsolated);
    // The placeholder opposite an isolated folder is itself in the state "same". Code that looks
    // at the right side alone must not read that state as a match; the null payload tells a
    // placeholder apart.
    EXPECT_EQ(lonely->counterpart->state, kEntityStateSame);
    EXPECT_EQ(lonely->children.GetCount(), 1);
    EXPECT_EQ(lonely->counterpart->children.GetCount(), 1);
    // inner.txt differs, "1\n" against "2\n", and that raises sub although kept.txt and loop are
    // the same.
    EXPECT_EQ(sub->state, kEntityStateDifferent);
}

// A tree handed over with its files as links into another tree (as a tool's folder
// compare gives the work tree's side): a link to a file shows and compares as that
// file; a link leading nowhere has no size or date to show.
TEST_F(FolderCompareTest, LinksToFilesAreTheirTargetsAndDanglingLinksShowNothing)
{
    // Lies beside a and b, not inside them, so neither scan meets these files except through the
    // links.
    const std::string work = base + "/work";
    MakeDirs(work);
    WriteFile(work + "/same.txt", "same text\n");
    WriteFile(work + "/longer.txt", "a longer text than the left one\n");
    // Sets the date of the link's target. The left same.txt gets the same date below, so the later
    // test by size and date starts from an equal pair.
    SetTime(work + "/same.txt", 1200000000);
    WriteFile(a + "/same.txt", "same text\n");
    WriteFile(a + "/longer.txt", "short\n");
    WriteFile(a + "/gone.txt", "g\n");
    SetTime(a + "/same.txt", 1200000000);
    ASSERT_EQ(symlink((work + "/same.txt").c_str(), (b + "/same.txt").c_str()), 0);
    ASSERT_EQ(symlink((work + "/longer.txt").c_str(), (b + "/longer.txt").c_str()), 0);
    ASSERT_EQ(symlink((work + "/missing.txt").c_str(), (b + "/gone.txt").c_str()), 0);

    // Sizes, names and bytes, as the options have it.
    Compare(TFolderCompareOptions());
    const CEntityItem* same = Find(right.roots, L"same.txt");
    ASSERT_NE(same, nullptr);
    EXPECT_FALSE(same->payload->isSymbolicLink);
    // "same text\n" is 10 bytes. The link's own size would be the length of the path it holds, so
    // 10 shows that the target was measured.
    EXPECT_EQ(same->payload->size, 10);
    CString tenBytes;
    // The expected text comes from the program's own formatter, so the test does not depend on how
    // sizes are written.
    FormatByteSize(10, tenBytes);
    EXPECT_EQ(same->payload->sizeText, tenBytes);
    EXPECT_EQ(same->payload->modifiedTime, 1200000000);
    EXPECT_EQ(same->state, kEntityStateSame);
    const CEntityItem* longer = Find(right.roots, L"longer.txt");
    ASSERT_NE(longer, nullptr);
    EXPECT_EQ(longer->payload->size, 32);
    EXPECT_EQ(longer->state, kEntityStateDifferent);
    const CEntityItem* gone = Find(right.roots, L"gone.txt");
    ASSERT_NE(gone, nullptr);
    EXPECT_TRUE(gone->payload->sizeText.IsEmpty());
    EXPECT_TRUE(gone->payload->timeText.IsEmpty());
    EXPECT_EQ(gone->state, kEntityStateDifferent);

    // By size and date alone, the target's date decides.
    TFolderCompareOptions byDate = ContentOnly();
    // The content test is left out, so the result rests on the size, 10 on both sides, and on the
    // date.
    byDate.flags = FOLDER_COMPARE_SIZE | FOLDER_COMPARE_TIME;
    // Pairing links both ways: the counterpart of a right item is the left one, which supplies the
    // left payload here.
    EXPECT_EQ(CompareFolderPair(same->counterpart->payload, same->payload, dyvex::PathFromNative(a + "/same.txt"),
                                dyvex::PathFromNative(b + "/same.txt"), byDate),
              kEntityStateSame);
    SetTime(work + "/same.txt", 1300000000);
    // A separate side object is loaded because `same` points into `right`; loading `right` again
    // would take that item away while it is still needed below.
    CFolderSide again;
    again.Load(dyvex::PathFromNative(b), scan, true);
    const CEntityItem* touched = Find(again.roots, L"same.txt");
    ASSERT_NE(touched, nullptr);
    EXPECT_EQ(touched->payload->modifiedTime, 1300000000);
    // The sizes are still 10 and 10, but the left payload holds 1200000000 and the new one
    // 1300000000, so the date alone makes the pair different.
    EXPECT_EQ(CompareFolderPair(same->counterpart->payload, touched->payload, dyvex::PathFromNative(a + "/same.txt"),
                                dyvex::PathFromNative(b + "/same.txt"), byDate),
              kEntityStateDifferent);
}

TEST_F(FolderCompareTest, FoldersComeFirstThenFilesEachInNameOrder)
{
    WriteFile(a + "/b.txt", "");
    WriteFile(a + "/A.txt", "");
    WriteFile(a + "/z/in", "");
    WriteFile(a + "/c/in", "");
    left.Load(dyvex::PathFromNative(a), scan);
    std::vector<std::string> names;
    for (const CEntityItem* item : left.roots)
        names.push_back(dyvex::PathToNative(item->payload->name));
    EXPECT_EQ(names, (std::vector<std::string>{"c", "z", "A.txt", "b.txt"}));
    // One level only: the folders are not read yet.
    EXPECT_TRUE(left.roots.GetHead()->children.IsEmpty());
    // An empty list of children does not tell an unread folder from an empty one; childrenLoaded
    // does. Both folders hold a file here, so the empty list means that they were not read.
    EXPECT_EQ(left.roots.GetHead()->childrenLoaded, 0);
}

TEST_F(FolderCompareTest, HiddenAndFilteredEntriesAreLeftOutWithTheirSubtrees)
{
    WriteFile(a + "/.hidden/in.txt", "");
    WriteFile(a + "/.dot", "");
    WriteFile(a + "/build/out.o", "");
    WriteFile(a + "/keep.c", "");
    // The filter sees the bare name. It would accept out.o, but that file is left out because its
    // folder is refused and so not entered.
    scan.accept = [](const CString& name) { return name != L"build"; };
    left.Load(dyvex::PathFromNative(a), scan, true);
    ASSERT_EQ(left.roots.GetCount(), 1);
    EXPECT_EQ(left.roots.GetHead()->payload->name, L"keep.c");
    scan.includeHidden = true;
    // The second Load starts afresh. If it added to the first, keep.c would be there twice and the
    // counts below would be 4 and 5.
    left.Load(dyvex::PathFromNative(a), scan, true);
    // The three are .hidden, .dot and keep.c. Showing hidden entries does not switch off the
    // filter, so build is still missing.
    EXPECT_EQ(left.roots.GetCount(), 3);
    EXPECT_EQ(left.store.Count(), 4u);  // .hidden, its file, .dot, keep.c
}

TEST_F(FolderCompareTest, FolderFilterFromTheOptionsIsACopy)
{
    auto settings = std::make_unique<CAppSettings>(nullptr);
    settings->EnableFolderFilter = 1;
    // Both parts exclude: names ending in .o and the name build. A name that matches neither, such
    // as main.c, is accepted.
    settings->CurrentFolderFilter = L"-*.o;-build";
    const TFolderScanOptions options = TFolderScanOptions::FromSettings(settings.get());
    settings.reset();  // the scan never reads the settings object
    // Stops the test here if no filter was made, since calling an empty std::function throws.
    ASSERT_TRUE(options.accept);
    EXPECT_FALSE(options.accept(L"main.o"));
    EXPECT_FALSE(options.accept(L"build"));
    EXPECT_TRUE(options.accept(L"main.c"));
}

TEST_F(FolderCompareTest, TrailingSeparatorScansTheSameFolder)
{
    WriteFile(a + "/f", "");
    CFolderSide withSlash;
    withSlash.Load(dyvex::PathFromNative(a + "/"), scan);
    left.Load(dyvex::PathFromNative(a), scan);
    EXPECT_EQ(withSlash.roots.GetCount(), 1);
    EXPECT_EQ(left.roots.GetCount(), 1);
    // The full path is put together from the side's root and the item, with a single separator
    // between them.
    EXPECT_EQ(GetItemPath(left.root, left.roots.GetHead()), dyvex::PathFromNative(a + "/f"));
}

TEST_F(FolderCompareTest, MissingFolderGivesAnEmptySideAndEverythingOppositeIsIsolated)
{
    WriteFile(a + "/one", "1");
    WriteFile(a + "/d/two", "2");
    left.Load(dyvex::PathFromNative(a), scan, true);
    right.Load(dyvex::PathFromNative(base + "/missing"), scan, true);
    EXPECT_TRUE(right.roots.IsEmpty());
    PairFolderSides(left, right);
    CFolderStatusPass pass;
    pass.Begin(&left.roots, left.root, right.root, ContentOnly());
    pass.Run();
    for (const CEntityItem* item : left.roots) {
        EXPECT_EQ(item->state, kEntityStateIsolated);
        ASSERT_NE(item->counterpart, nullptr);
        // A missing entry is a counterpart without a payload, not a missing counterpart. Code that
        // walks the pairs has to test the payload before using it.
        EXPECT_EQ(item->counterpart->payload, nullptr);
    }
}

TEST_F(FolderCompareTest, CancelledScanStopsAndKeepsWhatWasRead)
{
    for (int i = 0; i < 20; ++i)
        WriteFile(a + "/f" + std::to_string(i), "");
    // Set before the scan begins, so the first call stops before it takes an entry and returns 0.
    // With the flag cleared, the second call uses the same list and store and counts all 20 files.
    std::atomic<bool> cancel{true};
    CPayloadStore store;
    CEntityList list;
    EXPECT_EQ(ScanFolder(dyvex::PathFromNative(a), store, &list, nullptr, false, &cancel, scan), 0);
    cancel = false;
    EXPECT_EQ(ScanFolder(dyvex::PathFromNative(a), store, &list, nullptr, false, &cancel, scan), 20);
    // This list does not belong to a CFolderSide, so the test itself deletes the items that
    // ScanFolder put into it.
    list.DeleteAll();
}

TEST_F(FolderCompareTest, WalkVisitsEachSiblingGroupBeforeTheChildren)
{
    for (const char* path : {"A/a1", "A/a2", "B", "C/c1/x1"})
        WriteFile(a + "/" + path, "");
    // B is a file here, so it sorts after the folders A and C; make it a folder.
    unlink((a + "/B").c_str());
    // The file of that name had to go first, since a folder cannot be made where a file already
    // stands.
    MakeDirs(a + "/B");
    left.Load(dyvex::PathFromNative(a), scan, true);
    right.Load(dyvex::PathFromNative(b), scan, true);
    PairFolderSides(left, right);
    std::vector<std::string> order;
    CFolderStatusPass pass;
    // Uses the payload without a check. That holds here because b is empty, so every item in the
    // left list is a real entry; a placeholder would be a null pointer.
    pass.onPair = [&](CEntityItem* item) { order.push_back(dyvex::PathToNative(item->payload->name)); };
    pass.Begin(&left.roots, left.root, right.root, ContentOnly());
    pass.Run();
    // The three roots come first, then a1 and a2 from A, nothing from the empty B, then c1 from C,
    // and x1 last.
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C", "a1", "a2", "c1", "x1"}));
}

TEST_F(FolderCompareTest, RefreshedPairWalksOnlyItsSubtree)
{
    WriteFile(a + "/d/e/f.txt", "1");
    WriteFile(b + "/d/e/f.txt", "2");
    WriteFile(a + "/other.txt", "1");
    WriteFile(b + "/other.txt", "2");
    Compare(ContentOnly());
    // Find gives a const pointer, but the pass writes states into the item. The item itself is not
    // const, so the cast is allowed.
    CEntityItem* d = const_cast<CEntityItem*>(Find(left.roots, L"d"));
    ASSERT_NE(d, nullptr);
    std::vector<std::string> order;
    CFolderStatusPass pass;
    pass.onPair = [&](CEntityItem* item) { order.push_back(dyvex::PathToNative(item->payload->name)); };
    pass.BeginAt(d, left.root, right.root, ContentOnly());
    pass.Run();
    // The walk includes the item it starts at and goes down from there. other.txt differs too, but
    // as a sibling of d it is not visited.
    EXPECT_EQ(order, (std::vector<std::string>{"d", "e", "f.txt"}));
    EXPECT_EQ(d->state, kEntityStateDifferent);
}

// ---- The pair test ------------------------------------------------------------------

class PairTestTest : public FolderCompareTest {
protected:
    // Tests the two payloads directly, without pairing or a pass. It takes the first item of each
    // side, so f.txt must be the only entry in both folders. A time of 0 leaves the date that
    // writing the file gave it.
    TEntityState Pair(const std::string& leftBytes, const std::string& rightBytes, const TFolderCompareOptions& options,
                      time_t leftTime = 0, time_t rightTime = 0)
    {
        WriteFile(a + "/f.txt", leftBytes);
        WriteFile(b + "/f.txt", rightBytes);
        if (leftTime)
            SetTime(a + "/f.txt", leftTime);
        if (rightTime)
            SetTime(b + "/f.txt", rightTime);
        // Loaded after the dates are set, because size and date are compared from what the scan
        // stored in the payloads.
        left.Load(dyvex::PathFromNative(a), scan);
        right.Load(dyvex::PathFromNative(b), scan);
        return CompareFolderPair(left.roots.GetHead()->payload, right.roots.GetHead()->payload,
                                 GetItemPath(left.root, left.roots.GetHead()),
                                 GetItemPath(right.root, right.roots.GetHead()), options);
    }
};

TEST_F(PairTestTest, SizesAreComparedAsNumbersNotAsTheirTexts)
{
    // 1 234 567 and 1 234 568 bytes both show as "1.18 M".
    TFolderCompareOptions sizeOnly = ContentOnly();
    // Without the content test the size must decide by itself, and the two files differ in length
    // by a single byte.
    sizeOnly.flags = FOLDER_COMPARE_NAME | FOLDER_COMPARE_SIZE;
    EXPECT_EQ(Pair(std::string(1234567, 'a'), std::string(1234568, 'a'), sizeOnly), kEntityStateDifferent);
    // Proves that the case is a real one: if the two texts differed, a compare of texts would have
    // passed the line above as well.
    EXPECT_EQ(left.roots.GetHead()->payload->sizeText, right.roots.GetHead()->payload->sizeText);
}

TEST_F(PairTestTest, FlagsDecideWhatMakesAPairTheSame)
{
    const time_t t1 = 1000000000, t2 = 1100000000;
    struct Case {
        const char* what;
        TFolderCompareFlags flags;
        bool textFallback;
        std::string l, r;
        time_t lt, rt;
        TEntityState expected;
    };
    // In the 0x17 rows the date decides before the bytes do: equal dates pass "abc" against "abd",
    // and unequal dates fail "abc" against "abc". With the text test on, a pair failed by its date
    // can still end as the same, as "a b" against "a  b" does.
    const Case cases[] = {
        {"equal bytes", 0x15, false, "abc", "abc", t1, t2, kEntityStateSame},
        {"one byte differs", 0x15, false, "abc", "abd", t1, t1, kEntityStateDifferent},
        {"no content test: equal sizes pass", 0x05, false, "abc", "abd", t1, t1, kEntityStateSame},
        {"equal times are enough", 0x17, false, "abc", "abd", t1, t1, kEntityStateSame},
        {"unequal times differ despite equal bytes", 0x17, false, "abc", "abc", t1, t2, kEntityStateDifferent},
        {"unequal times, text test says equal", 0x17, true, "a b\n", "a  b\n", t1, t2, kEntityStateSame},
        {"line ends differ", 0x15, false, "a\r\nb\r\n", "a\nb\n", t1, t1, kEntityStateDifferent},
        {"line ends differ, white space ignored", 0x15, true, "a\r\nb\r\n", "a\nb\n", t1, t1, kEntityStateSame},
        {"real change under the ignore options", 0x15, true, "a\nb\n", "a\nc\n", t1, t1, kEntityStateDifferent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFolderCompareOptions options;
        options.flags = c.flags;
        options.textUnderIgnoreOptions = c.textFallback;
        // Set for every row, but it has an effect only where textFallback is on. That is why the
        // same line-end change gives "different" in one row and "same" in the next.
        options.ignore = IGNORE_WHITE_SPACE;
        EXPECT_EQ(Pair(c.l, c.r, options, c.lt, c.rt), c.expected);
    }
}

TEST_F(PairTestTest, BinaryTest)
{
    WriteFile(a + "/e1", "");
    WriteFile(a + "/e2", "");
    std::string big(300000, 'q');
    WriteFile(a + "/big1", big);
    // Changes the last byte only. The sizes stay equal, so a test that stopped after a first block
    // would miss it.
    big[299999] = 'r';
    WriteFile(a + "/big2", big);
    const CString dir = dyvex::PathFromNative(a);
    // Two files without bytes are equal, while a file that cannot be opened makes the pair
    // different. The test has to tell "nothing to read" from "could not read".
    EXPECT_EQ(IsBinaryEqualFile(dir + L"/e1", dir + L"/e2"), kEntityStateSame);
    EXPECT_EQ(IsBinaryEqualFile(dir + L"/big1", dir + L"/big2"), kEntityStateDifferent);
    EXPECT_EQ(IsBinaryEqualFile(dir + L"/big1", dir + L"/big1"), kEntityStateSame);
    EXPECT_EQ(IsBinaryEqualFile(dir + L"/e1", dir + L"/vanished"), kEntityStateDifferent);
    EXPECT_EQ(IsBinaryEqualFile(dir, dir), kEntityStateDifferent);  // folders are no files
    EXPECT_EQ(IsBinaryEqualFile(L"", L""), kEntityStateDifferent);
}

TEST_F(PairTestTest, FileThatCannotBeOpenedMakesThePairDifferent)
{
    // A socket is listed like a file but cannot be opened for reading, even by root.
    WriteFile(a + "/s", "");
    const std::string socketPath = b + "/s";
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // The zeros set here also end the path, because the copy below brings no zero of its own.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Strictly less, so that one byte is left for the closing zero. A temporary folder with a long
    // path fails the test here instead of writing past the array.
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), addr.sun_path);
    // Binding is what makes the entry s appear in the folder; the socket does not need to listen.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    left.Load(dyvex::PathFromNative(a), scan);
    right.Load(dyvex::PathFromNative(b), scan);
    PairFolderSides(left, right);
    TFolderCompareOptions options;  // the text test too
    // Unlike CompareFolderPair, this takes the item, finds the other side through its counterpart
    // and stores the result in the item, so the sides must be paired first. Both entries are 0
    // bytes long, so size cannot separate them and the failed open has to.
    DecidePairState(left.roots.GetHead(), left.root, right.root, options);
    EXPECT_EQ(left.roots.GetHead()->state, kEntityStateDifferent);
    close(fd);
}

TEST_F(PairTestTest, TextTestUnderIgnoreFlags)
{
    struct Case {
        const char* what;
        std::string l, r;
        TIgnoreFlags ignore;
        bool equal;
    };
    // The text "hi\n" in UTF-16 with its byte order mark, 2 + 6 bytes. The lengths are given
    // because every second byte of the text is zero. The mark makes it text despite the zeros; the
    // last row has a zero byte without a mark and is refused, though both of its files are
    // identical.
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("h\0i\0\n\0", 6);
    const Case cases[] = {
        {"identical", "x y\n", "x y\n", 0, true},
        {"blank runs", "x  y\t\n", "x y\n", IGNORE_WHITE_SPACE, true},
        {"blank runs, nothing ignored", "x  y\n", "x y\n", 0, false},
        {"joined words are no white-space change", "xy\n", "x y\n", IGNORE_WHITE_SPACE, false},
        {"CR LF against LF", "a\r\nb\r\n", "a\nb\n", IGNORE_WHITE_SPACE, true},
        {"CR LF against LF, nothing ignored", "a\r\nb\r\n", "a\nb\n", 0, false},
        {"a line split", "a b\n", "a\nb\n", IGNORE_WHITE_SPACE, false},
        {"a line split, formatting ignored", "a b\n", "a\nb\n", IGNORE_FORMATTING, true},
        {"case", "Hello\n", "hello\n", IGNORE_CASE, true},
        {"case, nothing ignored", "Hello\n", "hello\n", 0, false},
        {"UTF-16 against UTF-8", utf16, "hi\n", 0, true},
        {"UTF-8 mark against none", "\xEF\xBB\xBFhi\n", "hi\n", 0, true},
        {"a zero byte: no text", std::string("a\0", 2), std::string("a\0", 2), IGNORE_WHITE_SPACE, false},
    };
    const CString dir = dyvex::PathFromNative(a);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(a + "/l", c.l);
        WriteFile(a + "/r", c.r);
        // False means "not shown to be equal as text", which is not the same as different bytes.
        // White space ignored means that the length of a run does not count, so "xy" against "x y"
        // is still a change, and a line end matches a blank only when formatting is ignored.
        EXPECT_EQ(IsTextEqualFile(dir + L"/l", dir + L"/r", c.ignore), c.equal);
    }
    EXPECT_FALSE(IsTextEqualFile(dir + L"/l", dir + L"/none", 0));
}

} // namespace

namespace {

// An entry read again (after a save or a refresh of the pair) shows what the scan
// showed: a folder keeps its date, a link stays a link with its target's size and date
// or none, and an entry gone empties its texts.
TEST_F(FolderCompareTest, AnEntryReadAgainShowsWhatTheScanShowed)
{
    MakeDirs(a + "/dir");
    WriteFile(a + "/file.txt", "12345");
    // A relative target is looked up from the folder that holds the link, so this leads to a/dir.
    ASSERT_EQ(symlink("dir", (a + "/to-dir").c_str()), 0);
    ASSERT_EQ(symlink("file.txt", (a + "/to-file").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (a + "/dangling").c_str()), 0);
    SetTime(a + "/dir", 1000000000);
    SetTime(a + "/file.txt", 1100000000);
    // b is empty, so every left item is a real entry with a payload. One level is enough, as all
    // five entries lie at the top.
    Compare(ContentOnly(), false);
    for (const wchar_t* name : {L"dir", L"file.txt", L"to-dir", L"to-file", L"dangling"}) {
        SCOPED_TRACE(dyvex::PathToNative(name));
        const CEntityItem* item = Find(left.roots, name);
        ASSERT_NE(item, nullptr);
        const TFileItemInfo scanned = *item->payload;
        // Starts blank, so whatever matches the scan below was filled in by RereadItemInfo from
        // the path alone.
        TFileItemInfo again;
        // Returns 1 for an entry that exists, and that includes the dangling link, whose target is
        // missing but which is itself there. An entry that is gone gives 0.
        ASSERT_EQ(RereadItemInfo(&again, GetItemPath(left.root, item)), 1);
        EXPECT_EQ(again.name, scanned.name);
        EXPECT_EQ(again.isDirectory, scanned.isDirectory);
        EXPECT_EQ(again.isSymbolicLink, scanned.isSymbolicLink);
        EXPECT_EQ(again.sizeText, scanned.sizeText);
        EXPECT_EQ(again.timeText, scanned.timeText);
        EXPECT_EQ(again.extension, scanned.extension);
        EXPECT_EQ(again.nameHash, scanned.nameHash);
    }
    // In the loop two empty texts would count as equal, so this makes sure that the folder's date
    // was there to begin with.
    EXPECT_FALSE(Find(left.roots, L"dir")->payload->timeText.IsEmpty()) << "a folder shows its date";
    // A copy that already has its texts filled, so that finding them empty afterwards shows they
    // were cleared. The item in the model keeps its own.
    TFileItemInfo gone = *Find(left.roots, L"file.txt")->payload;
    EXPECT_EQ(RereadItemInfo(&gone, dyvex::PathFromNative(a + "/missing")), 0);
    EXPECT_TRUE(gone.sizeText.IsEmpty());
    EXPECT_TRUE(gone.timeText.IsEmpty());
}

} // namespace
