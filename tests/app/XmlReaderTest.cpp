/*
 * Exercises a small, lenient XML tree reader, partly through the update fields that are read from
 * it. LoadText builds the tree and reports whether there was anything usable; FindText then looks
 * up elements by name at any depth, and entities are decoded on the way in. Unclosed elements are
 * accepted, while text without an element, excessive nesting and oversized input are refused. The
 * last tests build nodes by hand to pin down attribute order and who owns a child.
 */
#include "app/XmlReader.h"

#include <gtest/gtest.h>

#include "app/UpdateCheck.h"

namespace {

struct PadCase {
    const char* what;
    const wchar_t* xml;
    const wchar_t* version; // what "Program_Version" reads, null when the load fails
    const wchar_t* url;
};

// Several rows fix where the reader is tolerant: a > inside quotes does not end a tag, and
// elements still open at the end of the text are kept. Lookup goes depth first, so a version
// nested in the first child wins over a later sibling. Numeric references are not decoded:
// "&#50;.0" stays as written instead of becoming "2.0".
const PadCase kPadCases[] = {
    {"declaration, comments and indentation",
     L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made by hand -->\n<XML_DIZ_INFO>\n"
     L"  <Program_Info>\n    <Program_Version>2.21.3.0</Program_Version>\n  </Program_Info>\n"
     L"  <Web_Info><Download_URLs><Primary_Download_URL>https://example.test/get?a=1&amp;b=2"
     L"</Primary_Download_URL></Download_URLs></Web_Info>\n</XML_DIZ_INFO>\n",
     L"2.21.3.0", L"https://example.test/get?a=1&b=2"},
    {"document type with an internal subset",
     L"<!DOCTYPE pad [ <!ENTITY x \"<y>\"> ]><pad><Program_Version>1.0</Program_Version></pad>", L"1.0", L""},
    {"first of two in document order",
     L"<r><a><Program_Version>1</Program_Version></a><Program_Version>2</Program_Version></r>", L"1", L""},
    {"comment inside a value's element",
     L"<r><Program_Version><!-- x -->3.0</Program_Version></r>", L"3.0", L""},
    {"CDATA text", L"<r><Program_Version><![CDATA[4.0<beta>]]></Program_Version></r>", L"4.0<beta>", L""},
    {"single-quoted attributes and a > inside one",
     L"<r kind='a>b'><Program_Version x='1' y=\"2\">5.0</Program_Version></r>", L"5.0", L""},
    {"empty element without blanks", L"<r><Program_Version/><v>6</v></r>", L"", L""},
    {"unquoted attribute ends the tag", L"<r a=1><Program_Version>7.0</Program_Version></r>", L"7.0", L""},
    {"file ends inside an element", L"<r><Program_Version>8.0</Program_Version><x>", L"8.0", L""},
    {"only a declaration", L"<?xml version=\"1.0\"?>", nullptr, nullptr},
    {"no markup at all", L"just text", nullptr, nullptr},
    {"empty", L"", nullptr, nullptr},
    {"numeric references are kept", L"<r><Program_Version>&#50;.0</Program_Version></r>", L"&#50;.0", L""},
};

class PadFiles : public ::testing::TestWithParam<PadCase> {};

// Each row checks the version and the download address; the other fields are covered by the test
// with all seven.
TEST_P(PadFiles, ReadsTheSevenFields)
{
    const PadCase& c = GetParam();
    CXML root;
    bool loaded = root.LoadText(c.xml);
    // A null version in the row means that the load itself must fail. Such rows stop right after
    // this, before their null texts could be used as expected values.
    ASSERT_EQ(loaded, c.version != nullptr) << c.what;
    if (!loaded)
        return;
    dyvex::update::TPadFields f = dyvex::update::ReadPadFields(root);
    EXPECT_EQ(f.version, CString(c.version)) << c.what;
    EXPECT_EQ(f.downloadUrl, CString(c.url)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, PadFiles, ::testing::ValuesIn(kPadCases));

} // namespace

TEST(XmlReader, AllSevenFieldsAndLongValuesWhole)
{
    CString notes(L'n', 20000); // a long value comes through whole
    // The fields lie at different depths, the size one level further down in File_Info, and are
    // still found by their tag names alone.
    CString xml = L"<XML_DIZ_INFO><Program_Info><Program_Version>2.30</Program_Version>"
                  L"<Program_Release_Year>2026</Program_Release_Year><Program_Release_Month>3"
                  L"</Program_Release_Month><Program_Release_Day>15</Program_Release_Day>"
                  L"<File_Info><File_Size_MB>12.5</File_Size_MB></File_Info>"
                  L"<Program_Change_Info>" + notes + L"</Program_Change_Info></Program_Info>"
                  L"<Web_Info><Download_URLs><Primary_Download_URL>http://h.test/d</Primary_Download_URL>"
                  L"</Download_URLs></Web_Info></XML_DIZ_INFO>";
    CXML root;
    ASSERT_TRUE(root.LoadText(xml));
    EXPECT_EQ(root.GetName(), CString(L"XML_DIZ_INFO"));
    auto f = dyvex::update::ReadPadFields(root);
    EXPECT_EQ(f.version, CString(L"2.30"));
    EXPECT_EQ(f.releaseYear, CString(L"2026"));
    EXPECT_EQ(f.releaseMonth, CString(L"3"));
    EXPECT_EQ(f.releaseDay, CString(L"15"));
    EXPECT_EQ(f.sizeMB, CString(L"12.5"));
    EXPECT_EQ(f.changeInfo, notes);
    EXPECT_EQ(f.downloadUrl, CString(L"http://h.test/d"));
}

TEST(XmlReader, NamedRootAtAnyDepth)
{
    CXML root;
    // With a second argument the element of that name becomes the root: "c" is two levels down,
    // and the lookup of "d" starts inside it. Well-formed text without such an element fails to
    // load.
    ASSERT_TRUE(root.LoadText(L"<a><b><c><d>x</d></c></b></a>", L"c"));
    EXPECT_EQ(root.GetName(), CString(L"c"));
    CString text;
    EXPECT_TRUE(root.FindText(L"d", text));
    EXPECT_EQ(text, CString(L"x"));
    EXPECT_FALSE(root.LoadText(L"<a><b/></a>", L"c"));
}

TEST(XmlReader, HostileInputIsRefusedNotFollowed)
{
    CString deep;
    // Opens kMaxDepth + 11 elements, well past the limit.
    for (int i = 0; i <= CXML::kMaxDepth + 10; ++i)
        deep += L"<e>";
    CXML root;
    EXPECT_FALSE(root.LoadText(deep));
    // A refused load must not leave the part of the tree built before the limit was hit.
    EXPECT_EQ(root.ChildCount(), 0u);
    CString shallow;
    // One level under the limit loads, although none of these elements is closed, so it is the
    // depth that fails the first input and not the missing end tags.
    for (int i = 0; i < CXML::kMaxDepth - 1; ++i)
        shallow += L"<e>";
    EXPECT_TRUE(root.LoadText(shallow));

    // The filler alone has kMaxInputChars characters, so the tags around it push the text over the
    // limit. The version near the front does not save it.
    CString huge = L"<r><Program_Version>1</Program_Version>" + CString(L'x', CXML::kMaxInputChars) + L"</r>";
    EXPECT_FALSE(root.LoadText(huge));
}

TEST(XmlReader, FindTextMissesLeaveAnEmptyString)
{
    CXML root;
    ASSERT_TRUE(root.LoadText(L"<r><a>1</a></r>"));
    // Filled beforehand to show that a miss clears the caller's string and does not leave the old
    // value to be taken for a result.
    CString out = L"stale";
    EXPECT_FALSE(root.FindText(L"none", out));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_FALSE(root.FindText(nullptr, out));
    // The root's own name is not compared without a start node.
    EXPECT_FALSE(root.FindText(L"r", out));
    // Given a start node, the search compares that node's own name too; without one it begins with
    // the root's children.
    EXPECT_TRUE(root.FindText(L"r", out, &root));
}

// Attributes are kept sorted by name, and adding a name again replaces its value: b=1, a=2, b=3
// ends as a=2, b=3. The same holds for parsed ones, where "m" comes before "z" despite the order
// in the text.
TEST(XmlReader, AttributesSortedAndUnique)
{
    CXML node;
    node.AddAttribute(L"b", L"1");
    node.AddAttribute(L"a", L"2");
    node.AddAttribute(L"b", L"3");
    ASSERT_EQ(node.Attributes().size(), 2u);
    EXPECT_EQ(node.Attributes()[0].first, CString(L"a"));
    EXPECT_EQ(node.Attributes()[1].first, CString(L"b"));
    EXPECT_EQ(node.Attributes()[1].second, CString(L"3"));
    CXML parsed;
    ASSERT_TRUE(parsed.LoadText(L"<r z='1' m=\"&lt;2&gt;\"/>"));
    CString value;
    EXPECT_TRUE(parsed.GetAttribute(L"m", value));
    EXPECT_EQ(value, CString(L"<2>"));
    EXPECT_EQ(parsed.Attributes()[0].first, CString(L"m"));
}

// The result of one replacement is not decoded again: "&amp;lt;" becomes "&lt;", and a second pass
// would wrongly make it "<". Unknown names, numeric references and a lone ampersand pass through
// unchanged.
TEST(XmlReader, EntitiesDecodedInOnePass)
{
    struct {
        const wchar_t *in, *out;
    } cases[] = {
        {L"a &amp; b", L"a & b"},         {L"&amp;lt;", L"&lt;"},     {L"&quot;", L"\""},
        {L"&apos;&lt;&gt;", L"'<>"},       {L"&unknown; &#38;", L"&unknown; &#38;"},
        {L"&", L"&"},                     {L"no references", L"no references"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CXML::DecodeEntities(c.in), CString(c.out));
}

TEST(XmlReader, ChildrenKnowTheirParent)
{
    CXML root;
    auto child = std::make_unique<CXML>();
    // AddChild takes over the ownership, which empties the unique_ptr, so the address is noted
    // first.
    CXML* raw = child.get();
    root.AddChild(std::move(child));
    EXPECT_EQ(raw->GetName(), CString(L"Unknown"));
    EXPECT_EQ(raw->GetParent(), &root);
    // RemoveChild hands the ownership back and clears the parent. The raw pointer stays valid
    // below only because this variable keeps the node alive.
    std::unique_ptr<CXML> taken = root.RemoveChild(raw);
    EXPECT_EQ(taken.get(), raw);
    EXPECT_EQ(raw->GetParent(), nullptr);
    // The node is no longer a child, so a second removal finds nothing and returns null.
    EXPECT_EQ(root.RemoveChild(raw), nullptr);
    // A null child is ignored and not stored, which the count of 0 confirms.
    root.AddChild(nullptr);
    EXPECT_EQ(root.ChildCount(), 0u);
}
