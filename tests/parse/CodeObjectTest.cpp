// The code-object tree: the 64-step arrays, relative positions and attachment,
// lookups by line and by object, merging, copying, hashes and keys, writing lines,
// and trees nested far deeper than any stack would take by recursion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "parse/CodeDomain.h"
#include "parse/CodeObject.h"
#include "parse/CodeTreeTestSupport.h"
#include "parse/TestFiles.h"
#include "platform/base/CodePage.h"
#include "platform/base/Utf16.h"

namespace {

std::vector<int> Entries(const CCodeIntArray& array)
{
    std::vector<int> out;
    for (int i = 0; i < array.GetCount(); ++i)
        out.push_back(array.Get(i));
    return out;
}

// A line range over absolute lines [first, last].
CCodeObject* Range(int first, int last)
{
    return new CCodeObject(COK_LINE_RANGE, CPoint(0, first), CPoint(0, last), 0);
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(CodeIntArrayTest, GrowsInStepsOf64AndZeroesWhatItOpensOrFrees)
{
    CCodeIntArray array;
    array.Change(0, 3);
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array.GetCapacity(), 64);
    for (int i = 0; i < 3; ++i)
        array.Set(i, i + 1);
    array.Change(1, 2); // within the capacity
    EXPECT_EQ(Entries(array), (std::vector<int>{1, 0, 0, 2, 3}));
    array.Change(1, -3);
    EXPECT_EQ(Entries(array), (std::vector<int>{1, 3}));
    array.Change(2, 1); // the entry freed at the end before was zeroed
    EXPECT_EQ(Entries(array), (std::vector<int>{1, 3, 0}));
    array.Change(3, 61); // 64 entries still fit
    EXPECT_EQ(array.GetCount(), 64);
    EXPECT_EQ(array.GetCapacity(), 64);
    array.Change(64, 1);
    EXPECT_EQ(array.GetCapacity(), 128);
    EXPECT_EQ(array.Get(1), 3);
    array.Change(0, -1000); // removal stops at the last entry; capacity stays
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 128);
    array.Change(99, 1); // index past the end appends
    EXPECT_EQ(array.GetCount(), 1);
    EXPECT_EQ(array.Get(5), 0);
}

// A seeded run of insertions, removals, copies and zeroings against a plain vector:
// the entries, the count and the step-of-64 capacity stay what the model gives,
// however the storage behind them grows.
TEST(CodeIntArrayTest, FollowsAPlainVectorThroughRandomChanges)
{
    std::mt19937 random(2812);
    for (int run = 0; run < 20; ++run) {
        CCodeIntArray array;
        std::vector<int> model;
        int capacity = 0;
        if (run % 2) {
            const int count = static_cast<int>(random() % 100);
            array.Allocate(count);
            model.assign(static_cast<std::size_t>(count), 0);
            capacity = CCodeIntArray::CapacityFor(count);
        }
        for (int step = 0; step < 300; ++step) {
            const int size = static_cast<int>(model.size());
            const int index = static_cast<int>(random() % static_cast<unsigned>(size + 3)) - 1;
            const int at = std::clamp(index, 0, size);
            switch (random() % 6) {
            case 0:
            case 1: { // insert
                const int delta = 1 + static_cast<int>(random() % (step % 50 == 0 ? 150 : 4));
                array.Change(index, delta);
                model.insert(model.begin() + at, static_cast<std::size_t>(delta), 0);
                if (static_cast<int>(model.size()) > capacity)
                    capacity = CCodeIntArray::CapacityFor(static_cast<int>(model.size()));
                break;
            }
            case 2: { // remove
                const int delta = 1 + static_cast<int>(random() % 5);
                array.Change(index, -delta);
                model.erase(model.begin() + at, model.begin() + std::min(at + delta, size));
                break;
            }
            case 3: // set
                array.Set(index, step + 1);
                if (index >= 0 && index < size)
                    model[static_cast<std::size_t>(index)] = step + 1;
                break;
            case 4: { // copy from another array at an offset
                CCodeIntArray source;
                const int count = static_cast<int>(random() % 10);
                source.Allocate(count);
                for (int k = 0; k < count; ++k)
                    source.Set(k, 1000 + k);
                const int offset = static_cast<int>(random() % 5) - 2;
                array.CopyFrom(source, offset);
                for (int k = 0; k < size; ++k)
                    if (k + offset >= 0 && k + offset < count)
                        model[static_cast<std::size_t>(k)] = 1000 + k + offset;
                break;
            }
            default:
                if (step % 40 == 0) {
                    array.ZeroAll();
                    std::fill(model.begin(), model.end(), 0);
                }
                break;
            }
            ASSERT_EQ(Entries(array), model) << "run " << run << " step " << step;
            ASSERT_EQ(array.GetCapacity(), capacity) << "run " << run << " step " << step;
            ASSERT_EQ(array.Get(static_cast<int>(model.size())), 0);
        }
    }
}

// An array made a view of another's entries reads them without a copy; from then on a
// change on either side, an insertion, removal, setting or zeroing, reaches that side
// only, as if each had its own copy from the start. Seeded runs, each side against a
// plain vector.
TEST(CodeIntArrayTest, SharedEntriesStayEachSidesOwnThroughChanges)
{
    std::mt19937 random(2813);
    auto change = [&random](CCodeIntArray& array, std::vector<int>& model, int step) {
        const int size = static_cast<int>(model.size());
        const int index = static_cast<int>(random() % static_cast<unsigned>(size + 3)) - 1;
        const int at = std::clamp(index, 0, size);
        switch (random() % 5) {
        case 0: {
            const int delta = 1 + static_cast<int>(random() % 70);
            array.Change(index, delta);
            model.insert(model.begin() + at, static_cast<std::size_t>(delta), 0);
            break;
        }
        case 1: {
            const int delta = 1 + static_cast<int>(random() % 5);
            array.Change(index, -delta);
            model.erase(model.begin() + at, model.begin() + std::min(at + delta, size));
            break;
        }
        case 2:
            array.Set(index, 5000 + step);
            if (index >= 0 && index < size)
                model[static_cast<std::size_t>(index)] = 5000 + step;
            break;
        case 3:
            if (int* entry = array.At(index)) {
                *entry = 7000 + step;
                model[static_cast<std::size_t>(index)] = 7000 + step;
            }
            break;
        default:
            if (step % 7 == 0) {
                array.ZeroAll();
                std::fill(model.begin(), model.end(), 0);
            }
            break;
        }
    };
    for (int run = 0; run < 40; ++run) {
        CCodeIntArray owner;
        const int count = 1 + static_cast<int>(random() % 200);
        owner.Allocate(count);
        std::vector<int> ownerModel(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            owner.Set(k, k + 1);
            ownerModel[static_cast<std::size_t>(k)] = k + 1;
        }
        // A stretch within the entries is shared; one reaching past them is copied.
        const int offset = static_cast<int>(random() % static_cast<unsigned>(count));
        const int length = static_cast<int>(random() % static_cast<unsigned>(count - offset + (run % 4 == 0 ? 5 : 1)));
        CCodeIntArray view;
        view.ShareFrom(owner, offset, length);
        std::vector<int> viewModel(static_cast<std::size_t>(length), 0);
        for (int k = 0; k < length && offset + k < count; ++k)
            viewModel[static_cast<std::size_t>(k)] = ownerModel[static_cast<std::size_t>(offset + k)];
        const bool within = length > 0 && offset + length <= count;
        ASSERT_EQ(view.SharesStorage(), within) << "run " << run;
        ASSERT_EQ(owner.SharesStorage(), within) << "run " << run;
        ASSERT_EQ(view.GetCapacity(), CCodeIntArray::CapacityFor(length));
        ASSERT_EQ(Entries(view), viewModel) << "run " << run;
        ASSERT_EQ(view.Get(length), 0) << "run " << run;
        for (int step = 0; step < 60; ++step) {
            const bool onView = random() % 2 == 0;
            change(onView ? view : owner, onView ? viewModel : ownerModel, step);
            ASSERT_EQ(Entries(owner), ownerModel) << "run " << run << " step " << step;
            ASSERT_EQ(Entries(view), viewModel) << "run " << run << " step " << step;
            ASSERT_EQ(view.Get(static_cast<int>(viewModel.size())), 0);
            ASSERT_EQ(owner.Get(static_cast<int>(ownerModel.size())), 0);
        }
        // A moved array takes the shared entries along; the one moved from is empty.
        CCodeIntArray moved(std::move(view));
        ASSERT_EQ(Entries(moved), viewModel) << "run " << run;
        ASSERT_FALSE(view.IsAllocated());
        ASSERT_EQ(view.GetCount(), 0);
        owner.Free();
        ASSERT_EQ(Entries(moved), viewModel) << "run " << run;
        ASSERT_FALSE(moved.SharesStorage());
    }
}

TEST(CodeObjectTest, AttachingMakesLinesRelativeAndBodiesRelativeToTheirSection)
{
    CCodeObject root(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 99), 0);
    // A class over lines 10-50, its body from the brace on line 12; a method inside
    // over lines 20-30 with its brace on line 21.
    auto* cls = new CCodeDomain(CPoint(0, 10), CPoint(1, 50), 0, LANG_CPP);
    cls->SetStartPosition(CPoint(4, 12), false);
    auto* method = new CCodeDomain(CPoint(2, 20), CPoint(5, 30), 0, LANG_CPP);
    method->SetStartPosition(CPoint(8, 21), false);
    cls->AddChild(method);
    root.AddChild(cls);
    root.AttachChildren(root.GetChildren(), true, true, true);

    EXPECT_EQ(cls->GetStartPosition(true), CPoint(0, 10));
    EXPECT_EQ(cls->GetStartPosition(false), CPoint(4, 2));
    EXPECT_EQ(cls->GetEndPosition(false), CPoint(1, 40));
    EXPECT_EQ(method->GetStartPosition(true), CPoint(2, 10));
    EXPECT_EQ(method->GetEndPosition(true), CPoint(5, 20));
    EXPECT_EQ(method->GetStartPosition(false), CPoint(8, 1));
    EXPECT_EQ(method->GetDepth(), 2);
    EXPECT_EQ(method->GetParent(), cls);

    EXPECT_EQ(method->GetAbsoluteLine(0), 20);
    EXPECT_EQ(method->ToRelativeLine(25), 5);
    EXPECT_EQ(method->GetLineCount(), 11);
    EXPECT_EQ(method->GetOuterStart(true), CPoint(2, 20));
    EXPECT_EQ(method->GetOuterEnd(true), CPoint(5, 30));
    EXPECT_EQ(method->GetOuterStart(false), CPoint(8, 21));
    EXPECT_EQ(method->GetOuterEnd(false), CPoint(5, 30));
    EXPECT_EQ(cls->GetOuterStart(false), CPoint(4, 12));

    EXPECT_TRUE(method->IsAtOrBeforeBodyStart(CPoint(99, 20)));
    EXPECT_TRUE(method->IsAtOrBeforeBodyStart(CPoint(8, 21)));
    EXPECT_FALSE(method->IsAtOrBeforeBodyStart(CPoint(9, 21)));
    EXPECT_FALSE(root.IsAtOrBeforeBodyStart(CPoint(0, 0)));

    // A plain object has no body range of its own.
    CCodeObject plain(COK_LINE_RANGE, CPoint(1, 3), CPoint(2, 3), 0);
    plain.SetStartPosition(CPoint(7, 7), false);
    EXPECT_EQ(plain.GetStartPosition(false), CPoint(1, 3));
    EXPECT_EQ(plain.GetLineCount(), 1);
    EXPECT_EQ(plain.GetOuterEnd(false), CPoint(2, 3));
}

TEST(CodeObjectTest, SecondConstructorTakesTheDepthBelowItsParent)
{
    CCodeObject root(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 9), 3);
    CCodeObject child(COK_LINE_RANGE, CPoint(0, 1), CPoint(0, 2), &root);
    EXPECT_EQ(child.GetDepth(), 4);
    EXPECT_EQ(child.GetParent(), &root);
    EXPECT_FALSE(root.HasChildren());
    CCodeObject orphan(COK_LINE_RANGE, CPoint(0, 1), CPoint(0, 2), static_cast<CCodeObject*>(nullptr));
    EXPECT_EQ(orphan.GetDepth(), 0);
}

TEST(CodeObjectTest, IndexOfChildByPositionFindsEveryChildAlsoOnSharedLines)
{
    // Start lines with runs of equal lines, for vectors of every length up to 12.
    const int lines[] = {0, 2, 2, 2, 5, 7, 7, 9, 9, 9, 9, 12};
    for (int size = 1; size <= 12; ++size) {
        CCodeObject root(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 20), 0);
        for (int i = 0; i < size; ++i)
            root.AddChild(Range(lines[i], lines[i]));
        for (int i = 0; i < size; ++i)
            EXPECT_EQ(IndexOfChildByPosition(root.GetChildren()[i], root.GetChildren()), i) << size << " " << i;
        CCodeObject stranger(COK_LINE_RANGE, CPoint(0, 2), CPoint(0, 2), 0);
        EXPECT_EQ(IndexOfChildByPosition(&stranger, root.GetChildren()), size);
    }
    EXPECT_EQ(IndexOfChildByPosition(nullptr, {}), 0);
}

TEST(CodeObjectTest, RemoveChildTakesItsKeyAndIgnoresStrangers)
{
    CVectorLineSource source;
    CTestLineHasher hasher;
    CCodeObject root(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 20), 0);
    CCodeObject* a = Range(1, 2);
    CCodeObject* b = Range(4, 5);
    a->SetName(L"a");
    b->SetName(L"b");
    root.AddChild(a);
    root.AddChild(b);
    root.ComputeChildKeys(root.GetChildren(), 0, source);
    ASSERT_EQ(root.GetChildKeys().GetCount(), 2);

    CCodeObject stranger(COK_LINE_RANGE, CPoint(0, 4), CPoint(0, 5), 0);
    root.RemoveChild(&stranger);
    EXPECT_EQ(root.GetChildren().size(), 2u);

    root.RemoveChild(a);
    ASSERT_EQ(root.GetChildren().size(), 1u);
    EXPECT_EQ(root.GetChildKeys().GetCount(), 1);
    EXPECT_EQ(static_cast<DWORD>(root.GetChildKeys().Get(0)), hasher.HashName(L"b"));
    delete a;
}

TEST(CodeObjectTest, FindChildPathAtLine)
{
    CVectorLineSource source;
    CTestLineHasher hasher;
    CCodeObject root(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 99), 0);
    std::vector<int> path;
    root.FindChildPathAtLine(5, path);
    EXPECT_TRUE(path.empty());

    // Children over 10-20 (holding 12-14 and 16-18) and 30-40.
    CCodeObject* first = Range(10, 20);
    first->AddChild(Range(12, 14));
    first->AddChild(Range(16, 18));
    root.AddChild(first);
    root.AddChild(Range(30, 40));
    root.AttachChildren(root.GetChildren(), true, true, true);
    root.ComputeChildKeys(root.GetChildren(), 0, source);

    const struct {
        int line;
        std::vector<int> path;
    } cases[] = {
        {5, {0}},     // before the first child
        {10, {0, 0}}, // in the first child, before its first child
        {13, {0, 0}}, // in the first grandchild, which has no children
        {15, {0, 1}}, // between the grandchildren
        {20, {0, 2}}, // after the last grandchild, inside the child
        {25, {1}},    // between the children: the later one, not entered
        {41, {2}},    // after the last child
    };
    for (const auto& c : cases) {
        path.clear();
        root.FindChildPathAtLine(c.line, path);
        EXPECT_EQ(path, c.path) << c.line;
    }
}

TEST(CodeObjectTest, MergeChildrenKeepsTheOldObjectFirstOnATie)
{
    CTestLineHasher hasher;
    CVectorLineSource source;
    CCodeObject root(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 99), 0);
    CCodeObject* old5 = Range(5, 6);
    CCodeObject* old9 = Range(9, 9);
    old5->SetName(L"old5");
    old9->SetName(L"old9");
    root.AddChild(old5);
    root.AddChild(old9);
    root.ComputeChildKeys(root.GetChildren(), 0, source);

    CCodeObject* new1 = Range(1, 2);
    CCodeObject* new5 = Range(5, 5);
    CCodeObject* new20 = Range(20, 21);
    new5->SetName(L"new5");
    new5->ComputeHashes(source);
    std::vector<int> newIndexes, oldIndexes;
    root.MergeChildren({new1, new5, new20}, newIndexes, oldIndexes);

    EXPECT_EQ(root.GetChildren(), (TCodeObjectVector{new1, old5, new5, old9, new20}));
    EXPECT_EQ(newIndexes, (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(oldIndexes, (std::vector<int>{1, 3}));
    EXPECT_EQ(root.GetChildKeys().GetCount(), 5);
    EXPECT_EQ(static_cast<DWORD>(root.GetChildKeys().Get(1)), hasher.HashName(L"old5"));
    EXPECT_EQ(static_cast<DWORD>(root.GetChildKeys().Get(2)), hasher.HashName(L"new5"));
    EXPECT_EQ(root.GetChildKeys().Get(0), 0); // never hashed
    root.AttachChildren({new1, new5, new20}, true, true, false);
    EXPECT_EQ(new5->GetParent(), &root);
}

TEST(CodeObjectTest, MergeChildrenBeforeAnyKeysGivesOneKeyPerChild)
{
    CCodeObject root(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 99), 0);
    root.AddChild(Range(5, 6));
    std::vector<int> newIndexes, oldIndexes;
    root.MergeChildren({Range(1, 1)}, newIndexes, oldIndexes);
    EXPECT_EQ(root.GetChildren().size(), 2u);
    EXPECT_EQ(root.GetChildKeys().GetCount(), 2);
}

TEST(CodeObjectTest, CopyFromMovesEverythingAndLeavesTheSourceEmpty)
{
    CTestLineHasher hasher;
    CVectorLineSource source({L"a", L"b", L"c", L"d", L"e"});
    CCodeObject parent(COK_LINE_RANGE, CPoint(0, 10), CPoint(0, 99), 0);
    auto* section = new CCodeObject(COK_LINE_RANGE, CPoint(3, 15), CPoint(4, 25), 0);
    CCodeObject* inner = Range(17, 18);
    section->AddChild(inner);
    section->SetName(L"f");
    parent.AddChild(section);
    parent.AttachChildren(parent.GetChildren(), true, true, true);
    section->ComputeHashes(source);
    section->ComputeChildKeys(section->GetChildren(), 0, source);
    section->AddEditBalance(2);

    CCodeDomain domain(CPoint(0, 0), CPoint(0, 0), 0, LANG_JAVA);
    domain.CopyFrom(*section, false, true);
    EXPECT_EQ(domain.GetChildren(), (TCodeObjectVector{inner}));
    EXPECT_EQ(inner->GetParent(), section); // until attached again
    EXPECT_EQ(domain.GetParent(), &parent);
    EXPECT_EQ(domain.GetDepth(), 1);
    EXPECT_EQ(section->GetStartPosition(true), CPoint(3, 5));
    EXPECT_EQ(domain.GetStartPosition(true), CPoint(3, 15)); // absolute
    EXPECT_EQ(domain.GetEndPosition(true), CPoint(4, 25));
    EXPECT_EQ(domain.GetKind(), COK_NAMED_SECTION);
    EXPECT_EQ(domain.GetName(), CString(L"f"));
    EXPECT_EQ(domain.GetEditBalance(), 2);
    EXPECT_EQ(domain.GetNameKey(), hasher.HashName(L"f"));
    EXPECT_TRUE(domain.HasLineHashes());
    EXPECT_EQ(domain.GetChildKeys().GetCount(), 1);

    EXPECT_FALSE(section->HasChildren());
    EXPECT_FALSE(section->HasLineHashes());
    EXPECT_EQ(section->GetChildKeys().GetCount(), 0);
    parent.RemoveChild(section);
    delete section; // destroys nothing that moved
    EXPECT_EQ(domain.GetChildren()[0]->GetLineCount(), 2);
}

TEST(CodeObjectTest, HashesPerLineWithEmptyLinesAsLineBreaks)
{
    CTestLineHasher hasher;
    CVectorLineSource source({L"int f()", L"{", L"", L"   ", L"}"});
    CCodeObject object(COK_LINE_RANGE, CPoint(0, 0), CPoint(1, 4), 0);
    object.SetName(L"f");
    object.ComputeHashes(source);
    EXPECT_EQ(object.GetLineHashCapacity(), 64);
    EXPECT_EQ(object.GetLineHash(1, false), CTestLineHasher::Step(0, L'{'));
    EXPECT_EQ(object.GetLineHash(2, true), CTestLineHasher::Step(0, L'\n')); // "" hashed as "\n"
    EXPECT_EQ(object.GetNameKey(), hasher.HashName(L"f"));

    // Blank lines keep the normalised hash an edit gives them when it hashes again.
    for (int line : {2, 3}) {
        const DWORD first = object.GetLineHash(line, false);
        DWORD accumulator = 0;
        object.HashLineText(line, source.GetLineText(line), accumulator, true, false);
        EXPECT_EQ(object.GetLineHash(line, false), first) << line;
        EXPECT_EQ(first, 0u);
    }

    // The content hash marks blank lines and sees a line break after every line.
    DWORD expected = 0;
    for (const std::wstring& line : source.m_lines) {
        DWORD n = 0, e = 0;
        hasher.ComputeLineHashes(line.empty() ? L"\n" : line.c_str(), n, e, expected, true);
        hasher.ComputeLineHashes(L"\n", n, e, expected, true);
    }
    EXPECT_EQ(object.GetContentHash(), expected);
    CCodeObject again(COK_LINE_RANGE, CPoint(0, 0), CPoint(1, 4), 0);
    again.ComputeContentHash(source);
    EXPECT_EQ(again.GetContentHash(), expected);
    EXPECT_FALSE(again.HasLineHashes());

    // 64 lines need the second step.
    CCodeObject longer(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 63), 0);
    longer.AllocLineHashes();
    EXPECT_EQ(longer.GetLineHashCapacity(), 128);
    longer.SetLineHash(64, 5, true); // outside the lines: ignored
    EXPECT_EQ(longer.GetLineHash(64, true), 0u);
}

namespace {

// Goes on from a line's stored exact hash as hashing its characters would, for lines
// with a character the normalised hash keeps (a blank line is hashed again).
class CContinuingLineHasher : public CTestLineHasher {
public:
    bool ContinueContentHashOfLength(DWORD exactHash, LPCWSTR text, int length, DWORD& accumulator) const override
    {
        if (std::all_of(text, text + length, [](wchar_t c) { return IsDropped(c); }))
            return false;
        DWORD power = 1;
        for (int k = 0; k < length; ++k)
            power = power * 131 & 0x7fffffff;
        // The line's characters, then its line break, which marks itself as empty.
        accumulator = Step(Step((accumulator * power + exactHash) & 0x7fffffff, L'\n'), L' ');
        return true;
    }
};

// The same lines, also shown as line records.
class CRecordLineSource : public CVectorLineSource {
public:
    explicit CRecordLineSource(std::vector<std::wstring> lines) : CVectorLineSource(std::move(lines))
    {
        records.resize(m_lines.size());
        for (std::size_t k = 0; k < m_lines.size(); ++k)
            records[k].SetText(m_lines[k].c_str(), static_cast<int>(m_lines[k].size()));
    }
    const std::vector<CLineInfo>* GetLineStore() const override { return &records; }
    std::vector<CLineInfo> records;
};

} // namespace

// Sections nested four deep take, from their owners' stored hashes, the content hash
// that hashing their own characters gives, whether the source shows its line records
// or not; a section with a blank line among its lines is hashed from its characters.
TEST(CodeObjectTest, NestedSectionsTakeTheContentHashOfTheirCharacters)
{
    CContinuingLineHasher hasher;
    std::vector<std::wstring> texts;
    for (int k = 0; k < 40; ++k)
        texts.push_back(std::wstring(static_cast<std::size_t>(k % 7 + 1), static_cast<wchar_t>(L'a' + k % 26)) +
                        (k % 5 == 0 ? L" x\ty" : L""));
    for (const bool blank : {false, true}) {
        std::vector<std::wstring> lines = texts;
        if (blank)
            lines[7] = L"  ";
        const CVectorLineSource plain(lines);
        const CRecordLineSource withRecords(lines);
        // first and last line of each section, with the index of its owner (-1: the root)
        const struct {
            int first, last, owner;
        } shape[] = {{2, 30, -1}, {4, 20, 0}, {6, 12, 1}, {7, 9, 2}, {14, 18, 1}, {32, 38, -1}, {32, 32, 5}};
        for (const ICodeLineSource* source : {static_cast<const ICodeLineSource*>(&plain),
                                              static_cast<const ICodeLineSource*>(&withRecords)}) {
            CCodeObject root(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 39), 0);
            std::vector<CCodeObject*> sections;
            for (const auto& section : shape) {
                sections.push_back(Range(section.first, section.last));
                (section.owner < 0 ? &root : sections[static_cast<std::size_t>(section.owner)])->AddChild(sections.back());
            }
            root.AttachChildren(root.GetChildren(), true, true, true);
            root.ComputeHashes(*source);
            root.ComputeChildKeys(root.GetChildren(), 0, *source);
            for (std::size_t k = 0; k < sections.size(); ++k) {
                CCodeObject fresh(COK_LINE_RANGE, CPoint(0, shape[k].first), CPoint(0, shape[k].last), 0);
                fresh.ComputeContentHash(plain);
                EXPECT_EQ(sections[k]->GetContentHash(), fresh.GetContentHash())
                    << "section " << k << (blank ? " with a blank line" : "")
                    << (source == &plain ? "" : " from the records");
            }
        }
    }
}

TEST(CodeObjectTest, ComputeChildKeysFillsTheWholeSubtree)
{
    CTestLineHasher hasher;
    CVectorLineSource source(std::vector<std::wstring>(30, L"x"));
    CCodeObject root(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 29), 0);
    root.ComputeChildKeys(root.GetChildren(), 0, source);
    EXPECT_FALSE(root.GetChildKeys().IsAllocated());

    CCodeObject* a = Range(2, 10);
    a->SetName(L"a");
    CCodeObject* b = Range(4, 5);
    b->SetName(L"b");
    a->AddChild(b);
    root.AddChild(a);
    root.AttachChildren(root.GetChildren(), true, true, true);
    root.ComputeChildKeys(root.GetChildren(), 0, source);
    EXPECT_EQ(static_cast<DWORD>(root.GetChildKeys().Get(0)), hasher.HashName(L"a"));
    ASSERT_EQ(a->GetChildKeys().GetCount(), 1);
    EXPECT_EQ(static_cast<DWORD>(a->GetChildKeys().Get(0)), hasher.HashName(L"b"));
    EXPECT_EQ(b->GetLineHash(0, true), CTestLineHasher::Step(0, L'x'));
}

TEST(CodeObjectTest, DeepTreesNeedNoDeepStack)
{
    // 100 000 sections, each inside the one before: what 100 000 nested braces give.
    const int depth = 100000;
    CTestLineHasher hasher;
    CVectorLineSource source({L"{"});
    auto root = std::make_unique<CCodeObject>(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 2 * depth + 1), 0);
    CCodeObject* innermost = root.get();
    for (int i = 0; i < depth; ++i) {
        auto* section = new CCodeDomain(CPoint(0, i + 1), CPoint(0, 2 * depth + 1 - i - 1), 0, LANG_CPP);
        innermost->AddChild(section);
        innermost = section;
    }
    root->AttachChildren(root->GetChildren(), true, true, true);
    EXPECT_EQ(innermost->GetDepth(), depth);
    EXPECT_EQ(innermost->GetAbsoluteLine(0), depth);
    EXPECT_EQ(innermost->GetStartPosition(true).y, 1);
    root->SetDepth(0);
    std::vector<int> path;
    root->FindChildPathAtLine(depth, path);
    // The keys mark where the path may descend; without them it stops at once.
    EXPECT_EQ(path, std::vector<int>{0});
    root.reset();

    // Hashing nested sections hashes each line once per enclosing section, so the
    // keys are computed on a shallower tree.
    const int keyDepth = 3000;
    root = std::make_unique<CCodeObject>(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 2 * keyDepth + 1), 0);
    innermost = root.get();
    for (int i = 0; i < keyDepth; ++i) {
        auto* section = new CCodeDomain(CPoint(0, i + 1), CPoint(0, 2 * keyDepth - i), 0, LANG_CPP);
        innermost->AddChild(section);
        innermost = section;
    }
    root->AttachChildren(root->GetChildren(), true, true, true);
    root->ComputeChildKeys(root->GetChildren(), 0, source);
    path.clear();
    root->FindChildPathAtLine(keyDepth, path);
    EXPECT_EQ(path, std::vector<int>(keyDepth, 0)); // one index per section down to the innermost
}

TEST(CodeObjectTest, WriteLinesToFileStartsANewFileWithAMarkAndAppendsToAnOldOne)
{
    CVectorLineSource source({L"zero", L"one", L"two \u00e9", L"three"});
    CCodeObject object(COK_LINE_RANGE, CPoint(0, 1), CPoint(0, 2), 0);
    const std::string file = TestTempDir() + "/lines.txt";
    const CString path(dyvex::Utf8ToWide(file).c_str());
    std::remove(file.c_str());

    EXPECT_FALSE(object.WriteLinesToFile(source, L""));
    EXPECT_FALSE(object.WriteLinesToFile(source, nullptr));
    EXPECT_FALSE(object.WriteLinesToFile(source, CString(dyvex::Utf8ToWide(TestTempDir() + "/no/such/folder/x").c_str())));

    ASSERT_TRUE(object.WriteLinesToFile(source, path));
    const std::string once = ReadBytes(file);
    EXPECT_EQ(once, dyvex::ToUtf16LE(L"one\r\ntwo \u00e9\r\n", true));
    ASSERT_TRUE(object.WriteLinesToFile(source, path));
    EXPECT_EQ(ReadBytes(file), once + dyvex::ToUtf16LE(L"one\r\ntwo \u00e9\r\n", false));
}
