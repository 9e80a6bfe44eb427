/*
 * Checks the array classes for edits, growth, element ownership and bounds. The largest test
 * applies the same random edits to a CStringArray and a std::vector and compares them through
 * ExpectSame after each step, so the vector defines the right result. The other tests use fixed
 * sequences for what that model does not cover, such as elements that can only be moved, rejected
 * indexes, zero filling and typed pointers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/base/Array.h"
#include "platform/base/CollectionTestSupport.h"

namespace {

CString Text(unsigned n)
{
    return CString(std::to_wstring(n));
}

// The size is compared first so that the loop reads only indexes both sides have. ASSERT_ macros
// return from this function alone, which must therefore return void.
void ExpectSame(const CStringArray& actual, const std::vector<CString>& model, int step)
{
    ASSERT_EQ(actual.GetSize(), static_cast<INT_PTR>(model.size())) << "after step " << step;
    for (std::size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(actual[static_cast<INT_PTR>(i)], model[i]) << "index " << i << " after step " << step;
}

// Random edits on CStringArray and on a std::vector side by side. Values are often
// taken from the array itself, so an edit that grows the storage under its own
// argument shows up under the address sanitizer.
TEST(CArrayTest, RandomEditsMatchVector)
{
    std::mt19937 random(20240229);
    // With the fixed seed, plain modulo gives the same edits on each run, so a failing step can be
    // repeated. The bound must not be zero, which is why an empty model is ruled out before
    // picking one of its elements.
    auto pick = [&](std::size_t bound) { return static_cast<std::size_t>(random() % bound); };
    CStringArray array;
    std::vector<CString> model;
    unsigned next = 0;
    for (int step = 0; step < 4000; ++step) {
        const bool fromSelf = !model.empty() && pick(3) == 0;
        const std::size_t self = fromSelf ? pick(model.size()) : 0;
        const CString fresh = Text(next++);
        const CString& value = fromSelf ? array[static_cast<INT_PTR>(self)] : fresh;
        // value may refer to an element inside the array, which the edit can move or overwrite, so
        // the model works from a copy taken beforehand.
        const CString expected = value;
        switch (pick(10)) {
        case 0:
        case 1: {
            const INT_PTR index = array.Add(value);
            ASSERT_EQ(index, static_cast<INT_PTR>(model.size()));
            model.push_back(expected);
            break;
        }
        case 2: {
            // The index may lie up to two past the end, and the gap becomes empty strings. With
            // size 4, index 6 and count 2, the model first grows to 6 and ends at 8.
            const std::size_t at = pick(model.size() + 3);
            const std::size_t count = pick(3) + 1;
            array.InsertAt(static_cast<INT_PTR>(at), value, static_cast<INT_PTR>(count));
            if (at > model.size())
                model.resize(at);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), count, expected);
            break;
        }
        case 3:
            if (!model.empty()) {
                const std::size_t at = pick(model.size());
                // The count stays within what is left: at index 4 of 5 elements the limit is
                // min(3, 1), so just one is removed.
                const std::size_t count = pick(std::min<std::size_t>(3, model.size() - at)) + 1;
                array.RemoveAt(static_cast<INT_PTR>(at), static_cast<INT_PTR>(count));
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                            model.begin() + static_cast<std::ptrdiff_t>(at + count));
            }
            break;
        case 4:
            if (!model.empty()) {
                const std::size_t at = pick(model.size());
                array.SetAt(static_cast<INT_PTR>(at), value);
                model[at] = expected;
            }
            break;
        case 5: {
            const std::size_t at = pick(model.size() + 4);
            array.SetAtGrow(static_cast<INT_PTR>(at), value);
            if (at >= model.size())
                model.resize(at + 1);
            model[at] = expected;
            break;
        }
        case 6: {
            const std::size_t size = pick(model.size() + 5);
            // The second argument runs from -1 to 6 and concerns only how storage grows, so the
            // model leaves it out.
            array.SetSize(static_cast<INT_PTR>(size), static_cast<INT_PTR>(pick(8)) - 1);
            model.resize(size);
            break;
        }
        case 7:
            if (model.size() < 200) {
                // Append and insert of the array into itself, and of another array.
                CStringArray other;
                other.Add(fresh);
                other.Add(L"x");
                const CStringArray& source = pick(2) == 0 ? array : other;
                // Copied before the edit because source may be the array itself, and a vector must
                // not insert from its own range.
                const std::vector<CString> sourceModel =
                    &source == &array ? model : std::vector<CString>{fresh, CString(L"x")};
                if (pick(2) == 0) {
                    ASSERT_EQ(array.Append(source), static_cast<INT_PTR>(model.size()));
                    model.insert(model.end(), sourceModel.begin(), sourceModel.end());
                } else {
                    const std::size_t at = pick(model.size() + 2);
                    array.InsertAt(static_cast<INT_PTR>(at), &source);
                    // An empty source inserts nothing, so even an index past the end must not grow
                    // the array.
                    if (!sourceModel.empty() && at > model.size())
                        model.resize(at);
                    if (!sourceModel.empty())
                        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), sourceModel.begin(),
                                     sourceModel.end());
                }
            }
            break;
        case 8:
            // Clearing happens in about one of 500 steps, which leaves the array time to grow.
            // Otherwise FreeExtra runs, which must not change the contents.
            if (pick(50) == 0) {
                array.RemoveAll();
                model.clear();
            } else {
                array.FreeExtra();
            }
            break;
        case 9: {
            CStringArray copy;
            copy.Add(L"old");
            copy.Copy(array);
            ExpectSame(copy, model, step);
            break;
        }
        }
        ExpectSame(array, model, step);
        ASSERT_EQ(array.GetUpperBound(), static_cast<INT_PTR>(model.size()) - 1);
        ASSERT_EQ(array.IsEmpty() != FALSE, model.empty());
    }
}

TEST(CArrayTest, MoveOnlyElementsSurviveGrowthInsertAndRemove)
{
    CArray<std::unique_ptr<int>> array;
    for (int i = 0; i < 1000; ++i)
        array.Add(std::make_unique<int>(i));
    // After this insert, value i sits at index i + 1; the next one puts -500 at 500 and pushes 499
    // to 501. Removing ten elements from index 1 drops the values 0 to 9, so -500 ends at 490, 499
    // at 491, and 1002 elements become 992.
    array.InsertAt(0, std::make_unique<int>(-1));
    array.InsertAt(500, std::make_unique<int>(-500));
    array.RemoveAt(1, 10);
    ASSERT_EQ(array.GetSize(), 992);
    EXPECT_EQ(*array[0], -1);
    EXPECT_EQ(*array[1], 10);
    EXPECT_EQ(*array[490], -500);
    EXPECT_EQ(*array[491], 499);
    EXPECT_EQ(*array.GetAt(array.GetUpperBound()), 999);

    array.SetAt(1, std::make_unique<int>(7));
    EXPECT_EQ(*array.ElementAt(1), 7);
    // Grows the array from 992 to 996 elements; the skipped slots 992 to 994 hold null pointers.
    array.SetAtGrow(995, std::make_unique<int>(995));
    EXPECT_EQ(array.GetSize(), 996);
    EXPECT_EQ(array[993], nullptr);
    EXPECT_EQ(*array[995], 995);

    std::unique_ptr<int> taken = std::move(array[0]);
    EXPECT_EQ(*taken, -1);
    CArray<std::unique_ptr<int>> moved(std::move(array));
    EXPECT_EQ(moved.GetSize(), 996);
    EXPECT_EQ(*moved[1], 7);
}

TEST(CArrayTest, ByValueMoveOnlyArgument)
{
    CArray<std::unique_ptr<int>, std::unique_ptr<int>> array;
    array.Add(std::make_unique<int>(1));
    array.InsertAt(0, std::make_unique<int>(0));
    EXPECT_EQ(*array[0], 0);
    EXPECT_EQ(*array[1], 1);
    // One move-only value cannot fill two slots, so a count of 2 is refused.
    EXPECT_OUT_OF_RANGE(array.InsertAt(0, std::make_unique<int>(2), 2));
}

TEST(CArrayTest, OutOfRangeNeverTouchesMemory)
{
    CDWordArray array;
    array.Add(1);
    array.Add(2);
    EXPECT_OUT_OF_RANGE(array.GetAt(2));
    EXPECT_OUT_OF_RANGE(array[-1]);
    EXPECT_OUT_OF_RANGE(array.SetAt(2, 3));
    // Index 1 is valid, but two elements from there would end at 3, past the size of 2.
    EXPECT_OUT_OF_RANGE(array.RemoveAt(1, 2));
    EXPECT_OUT_OF_RANGE(array.RemoveAt(-1));
    EXPECT_OUT_OF_RANGE(array.InsertAt(-1, 5));
    EXPECT_OUT_OF_RANGE(array.SetAtGrow(-1, 5));
    EXPECT_OUT_OF_RANGE(array.SetSize(-1));
    EXPECT_EQ(array.GetSize(), 2);
}

TEST(CArrayTest, NumericArraysStartAtZero)
{
    CUIntArray uints;
    uints.SetSize(3);
    CByteArray bytes;
    bytes.SetAtGrow(2, 0xFF);
    CPtrArray pointers;
    pointers.SetSize(2, 16);
    for (INT_PTR i = 0; i < 2; ++i) {
        EXPECT_EQ(uints[i], 0u);
        EXPECT_EQ(bytes[i], 0);
        EXPECT_EQ(pointers[i], nullptr);
    }
    EXPECT_EQ(bytes[2], 0xFF);
    CWordArray words;
    // Inserting two sevens at index 2 of an empty array gives 0, 0, 7, 7.
    words.InsertAt(2, 7, 2);
    ASSERT_EQ(words.GetCount(), 4);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[3], 7);
}

// The find and replace histories: newest first, at most a fixed number kept.
TEST(CStringArrayTest, HistoryEdits)
{
    CStringArray history;
    const CString second(L"second");
    history.Add(L"first");
    history.InsertAt(0, second);
    history.InsertAt(0, CString(L"third"));
    history.Add(history[0]);
    ASSERT_EQ(history.GetSize(), 4);
    EXPECT_EQ(history.GetAt(0), L"third");
    EXPECT_EQ(history.GetAt(1), L"second");
    EXPECT_EQ(history.GetAt(2), L"first");
    EXPECT_EQ(history.GetAt(3), L"third");
    history.RemoveAt(1);
    EXPECT_EQ(history.GetAt(1), L"first");
    history.SetAt(0, L"changed");
    EXPECT_EQ(history[0], L"changed");
    history.RemoveAll();
    EXPECT_TRUE(history.IsEmpty());
    history.Add(static_cast<LPCWSTR>(nullptr));
    EXPECT_EQ(history[0], L"");
}

struct Shape {
    virtual ~Shape() = default;
    int sides = 0;
};
struct Tag {
    int tag = 0;
};
// A second base puts Shape at a non-zero offset inside Square.
struct Square : Tag, Shape {
    Square() { sides = 4; }
};

// The base array stores untyped pointers, so the Square's address is turned into a Shape pointer
// on the way in and must come back as the same one. The arrays do not own their targets, which
// live on the stack.
TEST(CTypedPtrArrayTest, TypedAccessKeepsPointerIdentity)
{
    CTypedPtrArray<CPtrArray, Shape*> shapes;
    Square square;
    Shape triangle;
    triangle.sides = 3;
    EXPECT_EQ(shapes.Add(&square), 0);
    shapes.InsertAt(0, &triangle);
    EXPECT_EQ(shapes[1], static_cast<Shape*>(&square));
    EXPECT_EQ(shapes.GetAt(1)->sides, 4);
    EXPECT_EQ(shapes.GetAt(0)->sides, 3);
    shapes.SetAt(0, &square);
    EXPECT_EQ(shapes.ElementAt(0)->sides, 4);

    CTypedPtrArray<CPtrArray, Shape*> more;
    more.Copy(shapes);
    // Append returns the index of the first element added, here the old size 2.
    EXPECT_EQ(more.Append(shapes), 2);
    EXPECT_EQ(more.GetSize(), 4);
}

} // namespace
