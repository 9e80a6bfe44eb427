/*
 * Checks folder filters in both their forms. Named filters are held as a list and travel through
 * option 140 as quoted text, so these tests write, read and compare that text. The current filter
 * is a single line that SplitCurrentFolderFilter cuts into signed, lower-cased patterns, and
 * MatchFolderFilter then decides on a name. The split has to be repeated after CurrentFolderFilter
 * is assigned, before names are matched.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "settings/AppSettings.h"

namespace {

TEST(FolderFilter, DefaultTextGivesThreeFiltersAndFormatsBack)
{
    CAppSettings s(nullptr);
    // Stops the test if the count is wrong, since the reads through GetNext below need at least
    // two entries.
    ASSERT_EQ(s.m_FolderFilters.GetCount(), 3);
    POSITION pos = s.m_FolderFilters.GetHeadPosition();
    TFolderFilter* vs = s.m_FolderFilters.GetNext(pos);
    EXPECT_EQ(vs->name, CString(L"-Visual Studio file"));
    EXPECT_EQ(vs->patterns, CString(L"-*.ncb;-*.suo;-debug;-release;-debug_x64;-release_x64;-*.exe;-*.obj"));
    EXPECT_EQ(s.m_FolderFilters.GetNext(pos)->patterns, CString(L"-.svn"));
    CString text = s.GetOptionText(OPTION_STRING, 140);
    EXPECT_EQ(text, CString(DYVEX_DEFAULT_FOLDER_FILTER));
}

TEST(FolderFilter, QuotesAndBackslashesSurvive)
{
    CAppSettings s(nullptr);
    // Removes the three default filters, so that the count checked at the end comes from this test
    // alone.
    s.ClearFolderFilters();
    s.AddFolderFilter(L"say \"hi\" \\ there", L"-a\\b;-\"c\"");
    // A filter without a name does not survive the round trip, so just one of the two additions is
    // left at the end.
    s.AddFolderFilter(L"", L"-ignored");
    CString text = s.GetOptionText(OPTION_STRING, 140);
    s.SetOption(OPTION_STRING, 140, text.GetString());
    ASSERT_EQ(s.m_FolderFilters.GetCount(), 1);
    EXPECT_EQ(s.m_FolderFilters.GetHead()->name, CString(L"say \"hi\" \\ there"));
    EXPECT_EQ(s.m_FolderFilters.GetHead()->patterns, CString(L"-a\\b;-\"c\""));
}

TEST(FolderFilter, MalformedTextNeverFails)
{
    CAppSettings s(nullptr);
    const wchar_t* texts[] = {L"\"dangling", L"\"name\"", L"\"\"\"p\"", L"\\", L"\"a\"\"b", L"junk \"n\" x \"p\""};
    for (const wchar_t* t : texts)
        s.SetOption(OPTION_STRING, 140, t);
    // Setting the option replaces the list, so only the last text counts. There, "junk" and "x"
    // stand outside the quotes and are skipped, which leaves the name n with its pattern p.
    ASSERT_EQ(s.m_FolderFilters.GetCount(), 1);
    EXPECT_EQ(s.m_FolderFilters.GetHead()->name, CString(L"n"));
}

TEST(FolderFilter, SplitCurrentFolderFilter)
{
    CAppSettings s(nullptr);
    // "*", the empty piece and "x" are shorter than two characters and give no pattern. Of the
    // rest, "-" excludes, "+" includes and "debug" without a sign includes as well. Only the sign
    // is cut off, so the blank after the minus stays in the pattern.
    s.CurrentFolderFilter = L"*;;x;- *.obj;+*.C;debug";
    s.SplitCurrentFolderFilter();
    ASSERT_EQ(s.m_FilterPatterns.GetCount(), 3);
    POSITION pos = s.m_FilterPatterns.GetHeadPosition();
    TFilterPattern* p = s.m_FilterPatterns.GetNext(pos);
    EXPECT_EQ(p->include, 0);
    EXPECT_EQ(p->pattern, CString(L" *.obj"));
    p = s.m_FilterPatterns.GetNext(pos);
    EXPECT_EQ(p->include, 1);
    EXPECT_EQ(p->pattern, CString(L"*.c"));
    EXPECT_EQ(s.m_FilterPatterns.GetNext(pos)->include, 1);
}

TEST(FolderFilter, MatchFolderFilter)
{
    struct Case {
        const wchar_t* filter;
        const wchar_t* name;
        bool passes;
    };
    // Patterns are tried from left to right. If none fits, the result is the opposite of the last
    // one's kind: under "+read*;-*.txt" the name main.c fits neither, the last pattern excludes,
    // and so it passes.
    const Case cases[] = {
        {L"-*.obj;-debug", L"main.obj", false},
        {L"-*.obj;-debug", L"Debug", false},     // names compare lower-cased
        {L"-*.obj;-debug", L"main.c", true},     // last pattern excludes: the rest passes
        {L"*.c;*.h", L"x.h", true},
        {L"*.c;*.h", L"x.java", false},          // last pattern includes: the rest is rejected
        {L"+*.C", L"MAIN.c", true},              // patterns compare lower-cased too
        {L"-*.txt;+*", L"a.txt", false},         // the first match decides
        {L"+read*;-*.txt", L"readme.txt", true},
        {L"+read*;-*.txt", L"notes.txt", false},
        {L"+read*;-*.txt", L"main.c", true},
        {L"-*.txt;+*.c", L"main.h", false},      // decided by the last pattern's kind
        {L"*", L"anything", true},               // a one-character token adds no pattern
        {L"", L"anything", true},
        {L"- *.obj", L"a.obj", true},            // the pattern keeps its leading blank
        {L"- *.obj", L" a.obj", false},
        {L"-a?c", L"abc", false},
        {L"-a?c", L"ac", true},
        {L"+*.c", L"", false},
    };
    // Shared by all the rows, so a split must drop the patterns of the row before. If "+*.c" were
    // left over when the filter "*" is tested, "anything" would be rejected instead of passed.
    CAppSettings s(nullptr);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        s.CurrentFolderFilter = c.filter;
        s.SplitCurrentFolderFilter();
        EXPECT_EQ(s.MatchFolderFilter(c.name), c.passes) << "case " << i;
    }
}

} // namespace
