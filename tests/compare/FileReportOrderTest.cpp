// Reports of a compare whose sections are paired by name: the rows show a side's lines
// out of their file order, yet every hunk header must name lines that follow on.
#include "compare/CompareDocTestSupport.h"
#include "compare/FileReport.h"
#include "compare/FileReportDocumentSource.h"
#include "compare/ReportTestSupport.h"

namespace {

class FileReportOrderTest : public CompareDocTest {
protected:
    std::string SideBySide(int context)
    {
        CDocumentReportSource source(doc);
        const CString path = leftPath + L".report";
        EXPECT_TRUE(GenerateFileReport(&source, path, REPORT_FORMAT_TEXT, REPORT_LAYOUT_SIDE_BY_SIDE, context, false,
                                       false, CString(), true));
        std::string bytes = ReadBytes(NarrowPath(path));
        if (bytes.compare(0, 2, "\xFF\xFE") == 0)
            bytes.erase(0, 2);
        std::wstring wide;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            wide += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                         static_cast<unsigned char>(bytes[i + 1]) << 8);
        return dyvex::WideToUtf8(wide);
    }
};

TEST_F(FileReportOrderTest, SideBySideHeadersCountOnlyLinesThatFollowOn)
{
    doc.SetCompareMode(COMPARE_MODE_SAME_NAME_LEFT);
    ASSERT_TRUE(Open({"int One()", "{", "    return 1;", "}", "int Two()", "{", "    return 2;", "}", "int Three()",
                      "{", "    return 3;", "}"},
                     {"int Two()", "{", "    return 2;", "}", "int One()", "{", "    return 11;", "}", "int Three()",
                      "{", "    return 33;", "}"},
                     cpp));
    // Two() stands first on the right: the context of One()'s change stops before it, and
    // Three()'s change takes none from Two()'s rows above it.
    const std::string report = SideBySide(3);
    const std::string expected = "@@ -1,4 +5,4 @@\r\n"
                                 " int One()      int One()     \r\n"
                                 " {              {             \r\n"
                                 "-    return 1; +    return 11;\r\n"
                                 " }              }             \r\n"
                                 "@@ -9,4 +9,4 @@\r\n"
                                 " int Three()    int Three()   \r\n"
                                 " {              {             \r\n"
                                 "-    return 3; +    return 33;\r\n"
                                 " }              }             \r\n";
    ASSERT_GE(report.size(), expected.size());
    EXPECT_EQ(report.substr(report.find("@@")), expected) << report;
    // In file order the context is as many rows as asked for.
    doc.SetCompareMode(COMPARE_MODE_WHOLE_FILE_TEXT);
    ASSERT_TRUE(Open({"a", "b", "c", "d", "e"}, {"a", "b", "C", "d", "e"}));
    EXPECT_NE(SideBySide(2).find("@@ -1,5 +1,5 @@\r\n a  a\r\n b  b\r\n-c +C\r\n d  d\r\n e  e\r\n"),
              std::string::npos);
}

} // namespace
