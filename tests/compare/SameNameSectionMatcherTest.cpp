// The same-name section matcher: pairing by name at every level, the relaxed names,
// redefinitions, and the lines around the sections.
#include "compare/CompareDocTestSupport.h"

namespace {

class SameNameTest : public CompareDocTest {
protected:
    // The mode is set before a test calls Open, so the compare that Open starts already runs by
    // name.
    void SetUp() override { doc.SetCompareMode(COMPARE_MODE_SAME_NAME_LEFT); }
};

TEST_F(SameNameTest, ARedefinedSectionIsComparedAsText)
{
    ASSERT_TRUE(Open({"class A", "{", "    void Foo() { }", "    void Foo() { }", "};"},
                     {"class A", "{", "    void Foo() { }", "};"}, cpp));
    // Stops the test here when nothing was asked, since front() on an empty list is undefined.
    ASSERT_FALSE(answers.asked.empty());
    EXPECT_EQ(answers.asked.front(),
              "Redefined section is illegal in code-oriented mode. For example, in the left file, there are more than "
              "one section: \n\tFoo( )  \nThe tool will auto use text-oriented mode to compare the parent "
              "section.\nPlease switch to original mode, rename the section or change Allow option.");
    // Every line still stands on a row.
    EXPECT_EQ(doc.GetLeftBuffer()->GetScreenLineCount(), 5);
}

TEST_F(SameNameTest, DifferentParameterListsPairWithTheDefaultSetting)
{
    // Only the parameter type differs, so the two functions still pair: the heading is the one
    // changed row and the three lines below it are equal.
    ASSERT_TRUE(Open({"int Bar(int a)", "{", "    return a;", "}"}, {"int Bar(long a)", "{", "    return a;", "}"}, cpp));
    EXPECT_EQ(Rows(), "* int Bar(int a) | int Bar(long a)\n= { | {\n=     return a; |     return a;\n= } | }\n");
}

TEST_F(SameNameTest, LinesBetweenSectionsStayOnRows)
{
    // One and Two stand in opposite order in the two files, so no layout can pair them by name and
    // keep both files in line order.
    ASSERT_TRUE(Open({"// head", "int One()", "{", "}", "int x = 1;", "int Two()", "{", "}", "// tail"},
                     {"// head", "int Two()", "{", "}", "int x = 2;", "int One()", "{", "}", "// tail"}, cpp));
    int leftLines = 0, rightLines = 0;
    for (int row = 0; row < doc.GetLeftBuffer()->GetScreenLineCount(); ++row) {
        // A row without a text line on that side gives a negative number; the comparison therefore
        // adds 1 for a real line and 0 for a gap.
        leftLines += doc.GetLeftBuffer()->ScreenLineToTextLine(row) >= 0;
        rightLines += doc.GetRightBuffer()->ScreenLineToTextLine(row) >= 0;
    }
    EXPECT_EQ(leftLines, 9);
    EXPECT_EQ(rightLines, 9);
    EXPECT_EQ(ScreenRows(doc).front(), "= // head | // head");
    EXPECT_EQ(ScreenRows(doc).back(), "= // tail | // tail");
}

} // namespace
