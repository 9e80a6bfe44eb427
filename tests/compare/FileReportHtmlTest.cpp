// The HTML reports read back by an XML parser: names, paths and lines that hold markup
// characters come back as the same text, never as elements, and the page says the
// charset it is written in.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "FakeReportSource.h"
#include "ReportTestSupport.h"
#include "compare/FileReport.h"

namespace {

// Names of every element, depth first.
void CollectElements(const pugi::xml_node& node, std::vector<std::string>& names)
{
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_element) {
            names.push_back(child.name());
            CollectElements(child, names);
        }
    }
}

// All the text inside the node, its markup entities resolved.
std::string AllText(const pugi::xml_node& node)
{
    std::string text;
    for (const pugi::xml_node& child : node.children())
        text += child.type() == pugi::node_pcdata ? std::string(child.value()) : AllText(child);
    return text;
}

// The texts of the elements with the class.
std::vector<std::string> TextsOfClass(const pugi::xml_document& document, const char* cls)
{
    std::vector<std::string> texts;
    const std::string query = std::string("//*[@class='") + cls + "']";
    for (const pugi::xpath_node& found : document.select_nodes(query.c_str()))
        texts.push_back(AllText(found.node()));
    return texts;
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& text : texts)
        out += "[" + text + "]";
    return out;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class FileReportHtmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder name a report must not take for markup.
        folder = MakeTestFolder("html a<b&c\"d>e");
        leftPath = folder + "/left<1>.cpp";
        rightPath = folder + "/right&2\".cpp";
    }

    void Open(const std::string& left, const std::string& right, bool codeOriented)
    {
        ASSERT_TRUE(WriteBytes(leftPath, left));
        ASSERT_TRUE(WriteBytes(rightPath, right));
        const TLanguageRecord* language = codeOriented ? LoadCppLanguage(m_lookup) : nullptr;
        ASSERT_EQ(language == nullptr, !codeOriented);
        ASSERT_TRUE(source.Open(WidePath(leftPath), WidePath(rightPath), language));
    }

    // Writes the page and parses it; the bytes stay in page.
    void Write(TReportLayout layout, int context, const CString& log = CString(), bool useColour = true)
    {
        const std::string path = folder + "/report.html";
        ASSERT_TRUE(GenerateFileReport(&source, WidePath(path), REPORT_FORMAT_HTML, layout, context, useColour,
                                       true, log, true));
        page = ReadBytes(path);
        ASSERT_EQ(page.substr(0, 2), "\xFF\xFE");
        const pugi::xml_parse_result result =
            document.load_buffer(page.data(), page.size(), pugi::parse_default | pugi::parse_doctype,
                                 pugi::encoding_utf16_le);
        ASSERT_TRUE(result) << result.description() << " at byte " << result.offset;
        elements.clear();
        CollectElements(document, elements);
    }

    // The page's UTF-16 as ASCII, any other character as "?".
    std::string PageText() const
    {
        std::string text;
        for (std::size_t i = 2; i + 1 < page.size(); i += 2)
            text += page[i + 1] == 0 ? page[i] : '?';
        return text;
    }

    std::string Header(bool left) const
    {
        return std::string(left ? "--- " : "+++ ") + (left ? leftPath : rightPath) + "\t";
    }

    std::string folder, leftPath, rightPath, page;
    pugi::xml_document document;
    std::vector<std::string> elements;
    CFakeReportSource source;

private:
    CFakeLanguageLookup m_lookup;
};

const char kLeft[] = "int a;\n"
                     "<script>alert(\"left\")</script> & x\n"
                     "\tkeep\n";
const char kRight[] = "int a;\n"
                      "<b>right</b> && \"y\"\n"
                      "\tkeep\n";

TEST_F(FileReportHtmlTest, PathsAndLinesStayText)
{
    Open(kLeft, kRight, false);
    for (TReportLayout layout : {REPORT_LAYOUT_SIDE_BY_SIDE, REPORT_LAYOUT_COMBINED}) {
        SCOPED_TRACE(layout == REPORT_LAYOUT_COMBINED ? "combined" : "side by side");
        Write(layout, 1);
        // Only the writer's own elements; none from the compared text.
        for (const std::string& name : elements) {
            EXPECT_NE(name, "script");
            EXPECT_NE(name, "b");
        }
        const std::vector<std::string> headers = TextsOfClass(document, "p0");
        ASSERT_EQ(headers.size(), 2u);
        EXPECT_EQ(headers[0].rfind(Header(true), 0), 0u) << headers[0];
        EXPECT_EQ(headers[1].rfind(Header(false), 0), 0u) << headers[1];

        // Blanks and tabs become "&nbsp;", which an XML parser leaves as it stands; it
        // reads the line end as LF.
        const std::vector<std::string> removed = TextsOfClass(document, "p2");
        const std::vector<std::string> added = TextsOfClass(document, "p3");
        const std::string removedLine = "-<script>alert(\"left\")</script>&nbsp;&&nbsp;x\n";
        const std::string addedLine = "+<b>right</b>&nbsp;&&&nbsp;\"y\"\n";
        EXPECT_TRUE(Contains(removed, removedLine)) << Joined(removed);
        EXPECT_TRUE(Contains(added, addedLine)) << Joined(added);
        // A tab is as many "&nbsp;" as the tab size (4).
        const std::string text = PageText();
        EXPECT_NE(text.find(" &nbsp;&nbsp;&nbsp;&nbsp;keep\r\n"), std::string::npos) << text;
    }
}

TEST_F(FileReportHtmlTest, HeadNamesItsCharsetAndColours)
{
    Open(kLeft, kRight, false);
    Write(REPORT_LAYOUT_COMBINED, 1);
    const pugi::xml_node meta = document.select_node("//meta").node();
    EXPECT_STREQ(meta.attribute("content").as_string(), "text/html; charset=utf-16");
    EXPECT_STREQ(document.select_node("//title").node().text().as_string(), "File Comparison Results Report");
    const std::string style = document.select_node("//style").node().text().as_string();
    EXPECT_NE(style.find(".p2{ background:rgb(254, 211, 208);"), std::string::npos);

    Write(REPORT_LAYOUT_COMBINED, 1, CString(), false);
    const std::string plain = document.select_node("//style").node().text().as_string();
    EXPECT_EQ(plain.find(".p2{"), std::string::npos);
    EXPECT_NE(plain.find(".first_col{ text-align:left; }"), std::string::npos);
    // The elements keep their classes.
    EXPECT_FALSE(TextsOfClass(document, "p2").empty());
}

TEST_F(FileReportHtmlTest, LogIsKeptAsMarkup)
{
    Open(kLeft, kRight, false);
    Write(REPORT_LAYOUT_SIDE_BY_SIDE, 0, L"bug <a href=\"http://bugs.example/42\">42</a>");
    const pugi::xml_node link = document.select_node("//a").node();
    ASSERT_TRUE(link);
    EXPECT_STREQ(link.attribute("href").as_string(), "http://bugs.example/42");
}

TEST_F(FileReportHtmlTest, SummaryAndFunctionListsOfCodeOrientedCompares)
{
    const std::string common = "int Keep()\n{\n    return 0;\n}\n\n";
    Open(common + "bool Less(std::vector<int> a, int b)\n{\n    return a[0] < b && b > 1;\n}\n",
         common + "bool Less(std::vector<int> a, int b)\n{\n    return a[0] <= b;\n}\n", true);
    Write(REPORT_LAYOUT_COMBINED, 1);
    const pugi::xpath_node_set cells = document.select_nodes("//table[@id='head_table']//td");
    std::vector<std::string> texts;
    for (const pugi::xpath_node& cell : cells)
        texts.push_back(AllText(cell.node()));
    const std::vector<std::string> expected = {"Total Differences",       "1", "Changed Functions",       "1",
                                               "Left Isolated Functions", "0", "Right Isolated Functions", "0"};
    EXPECT_EQ(texts, expected);

    // The list names the changed function with its markup characters as text.
    bool listed = false;
    for (const pugi::xpath_node& cell : document.select_nodes("//table[not(@id)]//td")) {
        const std::string name = cell.node().text().as_string();
        listed = listed || name.find("Less(") == 0;
        EXPECT_NE(name.find("vector < int >"), std::string::npos) << name;
    }
    EXPECT_TRUE(listed) << page.size();
}

// A context row shows the text both sides share; where they differ (a resolved block
// beside the hunk) it shows the side that has a line, with its marker.
TEST_F(FileReportHtmlTest, CombinedContextRowsShowWhatTheyHold)
{
    Open("e\n\nb\nd\n", "e\n\nnew\nb\nD\n", false);
    ASSERT_EQ(source.GetDiffPairCount(), 1);
    ASSERT_EQ(source.GetDiffPair(0)->GetBlockCount(), 2);
    source.ResolveBlock(0, 0);
    Write(REPORT_LAYOUT_COMBINED, 3);
    const std::string text = PageText();
    EXPECT_NE(text.find("<p class=\"fp\"><span class=\"p1\">@@ -2,3 +2,4 @@\r\n</span></p>"
                        "<p class=\"fp\"> <br />\r\n</p>"
                        "<p class=\"fp\">+new\r\n</p>"
                        "<p class=\"fp\"> b\r\n</p>"
                        "<p class=\"fp\"><span class=\"p2\">-d\r\n</span></p>"
                        "<p class=\"fp\"><span class=\"p3\">+D\r\n</span></p>"),
              std::string::npos)
        << text;
}

TEST_F(FileReportHtmlTest, IdenticalFilesAndResolvedBlocks)
{
    Open("a\nb\n", "a\nb\n", false);
    Write(REPORT_LAYOUT_COMBINED, 3);
    const std::string body = document.select_node("//body").node().child_value();
    EXPECT_NE(body.find("The two files are identical."), std::string::npos) << body;

    Open("a\nb\n", "a\nc\n", false);
    source.ResolveBlock(0, 0);
    Write(REPORT_LAYOUT_SIDE_BY_SIDE, 3);
    // No hunk, and the empty block division remains.
    EXPECT_TRUE(TextsOfClass(document, "p2").empty());
    EXPECT_TRUE(document.select_node("//div[@style='height:auto!important; min-height:10px;']"));
}

} // namespace
