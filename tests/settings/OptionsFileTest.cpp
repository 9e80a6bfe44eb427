// The options file: the exact bytes written, a byte-identical round trip, and what
// malformed files of every kind load.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/FileTestSupport.h"
#include "platform/base/Paths.h"
#include "platform/base/Responder.h"
#include "platform/base/TempFiles.h"
#include "platform/base/Utf16.h"
#include "settings/AppSettings.h"

namespace {

// Reads in binary, so that marks and line ends arrive unchanged. A file that cannot be opened
// gives an empty string.
std::string ReadAll(const CString& path)
{
    std::ifstream in(dyvex::PathToNative(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file. Binary mode matters because the cases contain bare line feeds, odd byte
// counts and zero bytes.
void WriteAll(const CString& path, const std::string& bytes)
{
    std::ofstream out(dyvex::PathToNative(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Utf16(const std::wstring& text) { return dyvex::ToUtf16LE(text, true); }

// Gives each test an empty folder, the paths of an options file and a Styles.ini in it, and a way
// to start a store from chosen bytes. Neither file exists until a test writes it.
class OptionsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder of this test's own: other tests of the process write their files
        // into the same private folder, under names of their own choosing.
        static int n = 0;
        folder = dyvex::GetPrivateTempFolder() + CString((L"options-file-" + std::to_wstring(++n)).c_str());
        // The call fails if the folder is already there, and the assertion then keeps the test
        // from running on files left by another.
        ASSERT_EQ(::mkdir(dyvex::PathToNative(folder).c_str(), 0700), 0) << dyvex::PathToNative(folder);
        file = folder + L"/Dyvex_2_0.ini";
        styles = folder + L"/Styles.ini";
    }
    // A store reading the given file contents.
    std::unique_ptr<CAppSettings> Load(const std::string& bytes)
    {
        // The bytes must be on disk and both paths set before the store loads. A second Load in
        // the same test overwrites the file but builds a separate store, so nothing carries over
        // in memory.
        WriteAll(file, bytes);
        auto s = std::make_unique<CAppSettings>(nullptr);
        s->SetSettingsFilePath(file);
        s->SetStylesImportPath(styles);
        s->Load();
        return s;
    }
    // The content is of no interest; the file must exist for the history to accept its path.
    CString MakeFile(const CString& name)
    {
        CString path = folder + L"/" + name;
        WriteAll(path, "x");
        return path;
    }
    CString folder, file, styles;
};

// Pins the layout of a file saved from defaults: its encoding, the order of its sections, the
// spelling of values and the sections left out.
TEST_F(OptionsFile, LayoutOfAFreshStore)
{
    auto s = Load("");
    ASSERT_TRUE(s->Save());
    std::string bytes = ReadAll(file);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    std::wstring text = dyvex::FromUtf16LE(bytes.data(), bytes.size());
    // A search backwards from position 0 can match only at the very start, so the mark is gone
    // from the converted text and nothing stands before the first section.
    EXPECT_EQ(text.rfind(L"[General]\r\nGeneralLaunchStart = 1\r\nCheckNewVersion = 1\r\n", 0), 0u);
    // GFFO is unsigned in memory but written as a signed number, so all 32 bits set appear as -1.
    EXPECT_NE(text.find(L"\r\nGFFO = -1\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"\r\nLineDlgTransparent = 100\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"\r\nGeneralTransparentPercent = 100\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"\r\nTimeCheckPadFile = 2000, 01, 01, 01, 01, 00\r\n"), std::wstring::npos);
    // The history and expression sections are left out when their lists are empty. The shortcut
    // section differs: its header is written even with nothing below it, as checked further down.
    EXPECT_EQ(text.find(L"[History File]"), std::wstring::npos);
    EXPECT_EQ(text.find(L"[RegEx]"), std::wstring::npos);
    EXPECT_NE(text.find(L"\r\n[Styles]\r\nStyleName = Default\r\nColorItemName = File Compare View\r\n"
                        L"ColorCompareSameTextLeft = 0\r\n"),
              std::wstring::npos);
    EXPECT_NE(text.find(L"ColorOverviewBarBkgd = 16777215\r\nName = Background\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"FontItemName = FontFileCompareText\r\nFontUseDefault = 1\r\n"), std::wstring::npos);
    // The header is 11 characters and its line break 2, so these 13 must be the end of the file.
    EXPECT_EQ(text.substr(text.size() - 13), L"[Short Cut]\r\n");
    std::size_t lines = 0;
    // Steps from one line start to the next until the styles begin, so a blank line between the
    // sections would be counted too.
    for (std::size_t p = text.find(L"[General]"); p < text.find(L"[Styles]"); p = text.find(L"\r\n", p) + 2)
        ++lines;
    EXPECT_EQ(lines, 160u); // the header and 159 options
}

// Fills a store with values that are awkward to write, saves it, loads the result into a second
// store and saves again. The final comparison of bytes also covers whatever the checks in between
// do not look at.
TEST_F(OptionsFile, RoundTripIsByteIdentical)
{
    // A comma and a leading quote in file names would both disturb a line of comma-separated
    // fields if they were written as they are.
    CString a = MakeFile(L"a,1.c"), b = MakeFile(L"b.c"), c = MakeFile(L"\"q.c");
    {
        auto s = Load("");
        s->AddHistory2Way(a, b, 1);
        s->AddHistory3Way(a, b, c);
        // The top bit is set, so the signed number in the file is -2147483647. It must come back
        // as the same bits.
        s->GFFO = 0x80000001u;
        // The text holds the same sign that separates a key from its value.
        s->m_FindHistory.Add(L"a=b");
        s->m_FindHistory.Add(L"two words");
        s->CurrentFolderFilter = L"-*.obj;+*.c";
        // Option 117 is the update check time. It is set as text here and read back below from
        // m_UpdateCheckTime.
        s->SetOption(OPTION_STRING, 117, L"2031, 7, 4, 12, 30, 15");
        auto* dark = new CVxStyleItem;
        // Copying the built-in style first gives the new one its groups, colours and fonts, which
        // the lines below look up and change.
        dark->Copy(*s->m_StyleList.GetHead());
        // Display and internal names differ: the current style is chosen by the
        // display name, so it must be stored too.
        dark->m_strName = L"Dark Night";
        dark->m_strInternalName = L"Dark";
        dark->FindGroup(2)->FindColor(3)->m_clrColor = RGB(30, 30, 30);
        CVxFontItem* font = dark->FindFont(2);
        font->m_bUseDefault = 0;
        font->m_strFaceName = L"Mono";
        font->m_nStyle = 5;
        font->m_nSize = 18;
        s->m_StyleList.AddTail(dark);
        // Differs in case from the display name. The style must still be found, and the option
        // must keep the spelling given here.
        s->GeneralDefaultStyle = L"dark night";
        s->m_ShortcutManager.AddCommand(0, L"File -> Start", 32774);
        s->m_ShortcutManager.AddCommand(0, L"Edit -> Editable", 33016);
        s->m_ShortcutManager.AddCommand(0, L"Compare -> Plus", 40000);
        // The defaults go to commands already added, so this follows the three calls above. The
        // two keys are changed afterwards, or the defaults could replace them.
        s->m_ShortcutManager.ApplyDefaults();
        // Empty text removes the key, which is not the same as having no entry: the removal must
        // survive the reload.
        CShortcutManager::FindByCommand(s->m_ShortcutManager.m_CommandList, 33016)->ParseKeyText(L"");
        // This key text also contains the separator of the file's lines.
        CShortcutManager::FindByCommand(s->m_ShortcutManager.m_CommandList, 40000)->ParseKeyText(L"Ctrl + =");
        auto* re = new TRegExEntry;
        // The commas belong to the expression, although the file separates the fields of such a
        // line with commas as well.
        re->expression = L"a,b{1,3}";
        re->enabled = false;
        s->m_RegExList.AddTail(re);
        ASSERT_TRUE(s->Save());
    }
    std::string first = ReadAll(file);

    // The first store was destroyed at the end of its block, so only the file's bytes reach this
    // one.
    auto s = Load(first);
    ASSERT_EQ(s->m_HistoryList.GetCount(), 2);
    // The three-way entry was added last and is still at the head, so loading keeps the order from
    // newest to oldest.
    THistoryItem* three = s->m_HistoryList.GetHead();
    EXPECT_EQ(three->kind, 2);
    EXPECT_EQ(three->firstPath, a);
    EXPECT_EQ(three->thirdPath, c);
    EXPECT_EQ(s->m_HistoryList.GetTail()->firstPath, a);
    EXPECT_EQ(s->GFFO, 0x80000001u);
    EXPECT_EQ(s->m_FindHistory[0], CString(L"a=b"));
    EXPECT_EQ(s->m_UpdateCheckTime.GetYear(), 2031);
    ASSERT_EQ(s->m_StyleList.GetCount(), 2);
    EXPECT_EQ(s->m_pCurrentStyle, s->m_StyleList.GetTail());
    EXPECT_EQ(s->m_pCurrentStyle->m_strName, CString(L"Dark Night"));
    EXPECT_EQ(s->m_pCurrentStyle->m_strInternalName, CString(L"Dark"));
    EXPECT_EQ(s->GeneralDefaultStyle, CString(L"dark night"));
    EXPECT_EQ(s->GetStyleColor(2, 3), RGB(30, 30, 30));
    EXPECT_EQ(s->GetFontItem(2)->m_strFaceName, CString(L"Mono"));
    ASSERT_EQ(s->m_RegExList.GetCount(), 1);
    EXPECT_EQ(s->m_RegExList.GetHead()->expression, CString(L"a,b{1,3}"));
    EXPECT_FALSE(s->m_RegExList.GetHead()->enabled);
    // The shortcut manager applies pending keys once it knows the commands.
    CShortcutManager& m = s->m_ShortcutManager;
    EXPECT_EQ(m.m_bLoadedFromFile, 1);
    // A loaded store does not know the commands yet. They are added again as a starting program
    // would, then given their defaults, and the keys from the file are laid over those last.
    m.AddCommand(0, L"File -> Start", 32774);
    m.AddCommand(0, L"Edit -> Editable", 33016);
    m.AddCommand(0, L"Compare -> Plus", 40000);
    m.ApplyDefaults();
    m.ApplyPending();
    EXPECT_EQ(CShortcutManager::FindByCommand(m.m_CommandList, 33016)->key, 0); // a removed key stays removed
    // 187 is the virtual key code of the key that carries the equals sign.
    EXPECT_EQ(CShortcutManager::FindByCommand(m.m_CommandList, 40000)->key, 187);
    ASSERT_TRUE(s->Save());
    EXPECT_EQ(ReadAll(file), first);
}

TEST_F(OptionsFile, OldHistoryLinesWithCommasFindTheirPaths)
{
    CString a = MakeFile(L"x,y.c"), b = MakeFile(L"z.c");
    // The paths are not quoted, so the comma in x,y.c adds a field to the line. The reader has to
    // work out that the first two fields after the kind form one path; both files exist on disk
    // here.
    std::wstring text = L"[History File]\r\n1," + a.StdString() + L"," + b.StdString() + L",2020-01-02 03:04:05\r\n";
    auto s = Load(Utf16(text));
    ASSERT_EQ(s->m_HistoryList.GetCount(), 1);
    EXPECT_EQ(s->m_HistoryList.GetHead()->firstPath, a);
    EXPECT_EQ(s->m_HistoryList.GetHead()->secondPath, b);
    EXPECT_EQ(s->m_HistoryList.GetHead()->time, CString(L"2020-01-02 03:04:05"));
}

// A file's bytes and what must be left after loading them. The defaults are 1 for the tip and 0
// for GIO, so any other expected value proves that the line was read, and a default proves that it
// was skipped.
struct MalformedCase {
    const char* name;
    std::string bytes;
    int extendedTip;     // GeneralExtendedTip after loading
    DWORD ignoreOptions; // GIO after loading
    int historyItems;
};

TEST_F(OptionsFile, MalformedFilesLoadWhatTheyCan)
{
    std::string binary;
    // A fixed pattern rather than random bytes, so each run sees the same file. The factor is odd,
    // so every 256 steps produce each byte value once. The first two bytes are 00 and EF, which is
    // no mark.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 7919) & 0xFF);
    // An option follows the two huge lines, so the expected 0 shows that reading goes on after
    // them. The second line is nothing but separators and has no key.
    std::wstring longLine = L"[General]\r\nGIO = 3\r\nGeneralFindText = " + std::wstring(100000, L'x') +
                            L"\r\n" + std::wstring(100000, L'=') + L"\r\nGeneralExtendedTip = 0\r\n";
    // A three-way line with 3000 path fields where three are needed. It must still give one entry.
    std::wstring manyCommas = L"[History File]\r\n2";
    for (int i = 0; i < 3000; ++i)
        manyCommas += L",a";
    manyCommas += L",t\r\n";
    std::string truncated = Utf16(L"[General]\r\nGIO = 5\r\nGeneralExtendedTip = 0\r\n");
    // Line feed, carriage return, digit and space take two bytes each, and the ninth byte is half
    // of the equals sign. The last line thus has no value and its option stays at 1, while GIO = 5
    // before it is read.
    truncated.resize(truncated.size() - 9); // ends in the middle of the "=" of the last line
    // Some expectations need their reason. Lines before the first header or in an unknown section
    // are skipped, and so is a key without a value, which leaves GIO at 0. A number too large for
    // an int stops at 0x7FFFFFFF, while -7 for an on/off option is kept as it is. Three history
    // lines under a limit of 2 leave two entries. A limit of -3 falls back to the default of 64,
    // so both lines stay. Paths such as a and b need not exist when they come from the file,
    // unlike those added by a call.
    const MalformedCase cases[] = {
        {"empty", "", 1, 0, 0},
        {"byte-order mark only", "\xFF\xFE", 1, 0, 0},
        {"truncated", truncated, 1, 5, 0},
        {"not UTF-16: plain ANSI", "[general]\nGIO=9\nGeneralExtendedTip = 0\n", 0, 9, 0},
        {"UTF-8 with mark", "\xEF\xBB\xBF[General]\r\nGIO = 2\r\n", 1, 2, 0},
        {"UTF-8 without mark", "[General]\nGeneralFindText = \xC3\xA9t\xC3\xA9\nGIO = 6\n", 1, 6, 0},
        {"UTF-16 big-endian", dyvex::ToUtf16BE(L"[General]\r\nGIO = 12\r\nGeneralExtendedTip = 0\r\n", true), 0, 12, 0},
        {"UTF-16 with an odd last byte", Utf16(L"[General]\r\nGIO = 7\r\n") + "\x41", 1, 7, 0},
        {"binary", binary, 1, 0, 0},
        {"unknown keys and sections",
         Utf16(L"before = 1\r\n[General]\r\nNoSuchKey = 4\r\n[Mystery]\r\nGIO = 8\r\n[General]\r\nGIO\r\n"), 1, 0, 0},
        {"duplicate keys: the later wins", Utf16(L"[General]\r\nGIO = 1\r\nGIO = 32\r\n"), 1, 32, 0},
        {"out of range", Utf16(L"[General]\r\nGIO = 99999999999999999999\r\nGeneralExtendedTip = -7\r\n"), -7,
         0x7FFFFFFF, 0},
        {"100 000-character lines", Utf16(longLine), 0, 3, 0},
        {"history without paths", Utf16(L"[History File]\r\n1,,\r\n\r\n7\r\n,,,,,\r\n1,/a\r\n"), 1, 0, 0},
        // Read field by field, not by trying every way of joining the fields to paths.
        {"a history line of 3000 commas", Utf16(manyCommas), 1, 0, 1},
        {"history limit", Utf16(L"[General]\r\nGeneralAmountHistory = 2\r\n[History File]\r\n1,a,b,t\r\n1,c,d,t\r\n1,e,f,t\r\n"),
         1, 0, 2},
        // A broken count keeps the history the file holds (and the next save keeps it).
        {"negative history limit",
         Utf16(L"[General]\r\nGeneralAmountHistory = -3\r\n[History File]\r\n1,a,b,t\r\n1,c,d,t\r\n"), 1, 0, 2},
        {"shortcuts and expressions that are no good",
         Utf16(L"[Short Cut]\r\n=\r\n0 = Ctrl + A\r\nabc = Ctrl\r\n12 = Nonsense\r\n[RegEx]\r\n\r\n1\r\n,,\r\n"), 1, 0, 0},
        {"styles out of order", Utf16(L"[Styles]\r\nColorCompareSameTextLeft = 5\r\nName = x\r\nFontSize = 3\r\n"
                                      L"FontItemName = \r\nStyleName = Default\r\nFontName = y\r\nFontItemName = Nope\r\n"
                                      L"ColorItemName = Nope\r\nColorCompareSameTextLeft = 6\r\n"),
         1, 0, 0},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Load(c.bytes);
        EXPECT_EQ(s->GeneralExtendedTip, c.extendedTip);
        EXPECT_EQ(s->GIO, c.ignoreOptions);
        EXPECT_EQ(s->m_HistoryList.GetCount(), c.historyItems);
        EXPECT_EQ(s->GeneralLaunchStart, 1); // untouched options keep their defaults
        // A StyleName of Default refers to the style already there, so no case may add a second
        // one or leave the store without a current style.
        ASSERT_EQ(s->m_StyleList.GetCount(), 1);
        EXPECT_EQ(s->m_pCurrentStyle, s->m_StyleList.GetHead());
        // In the last case the colour 5 comes before any style name and 6 after an unknown item
        // name, so neither has a place to go and this colour stays 0.
        EXPECT_EQ(s->GetStyleColor(2, 1), 0u);
        // Whatever was loaded, the store must still be able to write itself out.
        EXPECT_TRUE(s->Save());
    }
}

// Keys of options and colours in whatever case a hand edit left them.
TEST_F(OptionsFile, KeysAreReadWithoutTheirCase)
{
    auto s = Load(Utf16(L"[general]\r\ngio = 4\r\nGENERALEXTENDEDTIP = 0\r\nGeneralLaunchstart = 0\r\nGIOx = 9\r\n"
                        L"[styles]\r\nstylename = default\r\ncoloritemname = overview bar\r\n"
                        L"COLOROVERVIEWBARBKGD = 7\r\nNAME = Back\r\nfontitemname = fontfilecomparetext\r\n"
                        L"fontsize = 11\r\n"));
    // GIOx = 9 comes later in the file and must not count as GIO, or the value would be 9.
    EXPECT_EQ(s->GIO, 4);
    EXPECT_EQ(s->GeneralExtendedTip, 0);
    EXPECT_EQ(s->GeneralLaunchStart, 0);
    CVxStyleItem* style = s->m_StyleList.GetHead();
    // The lines depend on their order: the item name selects the group, the colour's key selects
    // the colour in it, and the NAME line after it renames that colour.
    EXPECT_EQ(style->FindGroup(5)->FindColor(115)->m_clrColor, 7u);
    EXPECT_EQ(style->FindGroup(5)->FindColor(115)->m_strName, CString(L"Back"));
    CVxFontItem* font = style->FindFontByInternalName(L"FontFileCompareText");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->m_nSize, 11);
}

// Values that once changed on their way through the file.
TEST_F(OptionsFile, WhatIsWrittenIsWhatWasRead)
{
    // Only paths with line breaks: nothing of the history can be stored, so no header.
    {
        auto s = Load("");
        // A line feed in one first path and a carriage return in one second path: either would
        // split a history line in two. The items go straight into the list because AddHistory2Way
        // wants existing files.
        for (auto [first, second] : {std::pair{L"/a\nb", L"/c"}, std::pair{L"/d", L"/e\r"}}) {
            auto* item = new THistoryItem;
            item->kind = 1;
            item->firstPath = first;
            item->secondPath = second;
            s->m_HistoryList.AddTail(item);
        }
        ASSERT_EQ(s->m_HistoryList.GetCount(), 2);
        ASSERT_TRUE(s->Save());
        const std::string bytes = ReadAll(file);
        // The header is left out when no entry can be stored, not just when the list is empty.
        EXPECT_EQ(dyvex::FromUtf16LE(bytes.data(), bytes.size()).find(L"[History File]"), std::wstring::npos);
    }
    // A character 0 inside a value is part of it.
    {
        // Built from single characters, because a plain literal would end at the zero. The
        // comparisons use whole strings for the same reason.
        const std::wstring value{L'a', L'\0', L'b'};
        auto s = Load(Utf16(L"[General]\r\nSavingFileName = " + value + L"\r\n"));
        EXPECT_EQ(s->SavingFileName.StdString(), value);
        ASSERT_TRUE(s->Save());
        const std::string bytes = ReadAll(file);
        EXPECT_NE(dyvex::FromUtf16LE(bytes.data(), bytes.size()).find(L"\r\nSavingFileName = " + value + L"\r\n"),
                  std::wstring::npos);
    }
}

// Numbers are held to the range the option pages allow.
TEST_F(OptionsFile, NumbersAreClampedToTheirRange)
{
    // Each case names one member, signed or unsigned, and leaves the other pointer null. A
    // negative count falls back to its default, as -7 gives 64, while one that is too large stops
    // at the top, as 17 gives 16. The signed numbers shown are held at the nearer end: 0 gives 1
    // and 150 gives 100. GeneralTransparentPercent is checked through LineDlgTransparent, where
    // its value arrives.
    struct Case {
        const wchar_t* line;
        DWORD CAppSettings::*unsignedMember;
        int CAppSettings::*signedMember;
        long long expected;
    } cases[] = {
        {L"GeneralAmountHistory = -7", &CAppSettings::GeneralAmountHistory, nullptr, 64},
        {L"GeneralAmountHistory = 0", &CAppSettings::GeneralAmountHistory, nullptr, 0},
        {L"GeneralAmountSameLines = -1", &CAppSettings::GeneralAmountSameLines, nullptr, 8},
        {L"GeneralAmountHistory = 100000", &CAppSettings::GeneralAmountHistory, nullptr, 256},
        {L"GeneralAmountHistory = 12", &CAppSettings::GeneralAmountHistory, nullptr, 12},
        {L"GeneralAmountSameLines = 17", &CAppSettings::GeneralAmountSameLines, nullptr, 16},
        {L"MaxLineLength = 0", nullptr, &CAppSettings::MaxLineLength, 1},
        {L"MaxLineLength = 2000000000", nullptr, &CAppSettings::MaxLineLength, 8192},
        {L"GenTabSize = -3", nullptr, &CAppSettings::GenTabSize, 1},
        {L"GeneralTransparentPercent = 5", &CAppSettings::LineDlgTransparent, nullptr, 20},
        {L"GeneralMinLineCoef = 150", nullptr, &CAppSettings::GeneralMinLineCoef, 100},
        {L"CompareViewCaretWidth = 9", nullptr, &CAppSettings::CompareViewCaretWidth, 1},
        // Colours and bit sets use all 32 bits: no range.
        {L"GFFO = -1", &CAppSettings::GFFO, nullptr, 0xFFFFFFFFll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << dyvex::WideToUtf8(c.line));
        auto s = Load(Utf16(std::wstring(L"[General]\r\n") + c.line + L"\r\n"));
        // Both kinds are widened to 64 bits before comparing, so GFFO = -1 shows as 4294967295 and
        // is not confused with a signed -1.
        const long long value = c.unsignedMember ? static_cast<long long>((*s).*c.unsignedMember)
                                                 : static_cast<long long>((*s).*c.signedMember);
        EXPECT_EQ(value, c.expected);
    }
}

// Styles.ini brings styles; its other sections are not the user's settings.
TEST_F(OptionsFile, StylesIniBringsOnlyStyles)
{
    // Each section besides the styles would change something visible if it were taken over: GIO,
    // the default style's name, a shortcut or an expression.
    WriteAll(styles, Utf16(L"[General]\r\nGIO = 9\r\nGeneralDefaultStyle = Night\r\n[Short Cut]\r\n32774 = Ctrl + Q\r\n"
                           L"[RegEx]\r\n1,1,tmp.*\r\n[Styles]\r\nStyleName = Night\r\n"));
    auto s = Load(Utf16(L"[General]\r\nGIO = 4\r\n"));
    s->ImportStyles(nullptr);
    // The built-in style and Night. Bringing in a style does not make it the chosen one, so the
    // option still says Default.
    EXPECT_EQ(s->m_StyleList.GetCount(), 2);
    EXPECT_EQ(s->GIO, 4u);
    EXPECT_EQ(s->GeneralDefaultStyle, CString(L"Default"));
    EXPECT_EQ(s->m_ShortcutManager.m_bLoadedFromFile, 0);
    EXPECT_TRUE(s->m_ShortcutManager.m_PendingList.IsEmpty());
    EXPECT_TRUE(s->m_RegExList.IsEmpty());
}

TEST_F(OptionsFile, StylesIniReplacesTheStyles)
{
    WriteAll(styles, Utf16(L"[History File]\r\n1,a,b,t\r\n[Styles]\r\nStyleName = Default\r\nColorItemName = file compare view\r\n"
                           L"ColorCompareDiffBkGdRight = 255\r\nStyleName = Night\r\nColorItemName = Overview Bar\r\n"
                           L"colorOverviewBarBkgd = 0\r\nName = Back\r\n"));
    // The options file is empty, so the store holds just the built-in style until another is added
    // by hand.
    auto s = Load("");
    auto* extra = new CVxStyleItem;
    extra->Copy(*s->m_StyleList.GetHead());
    extra->m_strName = extra->m_strInternalName = L"Old";
    s->m_StyleList.AddTail(extra);
    // The current style is one that the import removes. The pointer must be moved to a style that
    // remains, or it would point at an object no longer in the list.
    s->m_pCurrentStyle = extra;
    s->ImportStyles(nullptr);
    // Default and Night remain; Old is gone because the import replaces the list and does not add
    // to it.
    ASSERT_EQ(s->m_StyleList.GetCount(), 2);
    EXPECT_EQ(s->m_pCurrentStyle, s->m_StyleList.GetHead());
    EXPECT_EQ(s->GeneralDefaultStyle, CString(L"Default"));
    // A colour number keeps red in its lowest byte, so 255 is pure red.
    EXPECT_EQ(s->GetStyleColor(2, 8), RGB(255, 0, 0));
    CVxStyleItem* night = s->m_StyleList.GetTail();
    EXPECT_EQ(night->m_strName, CString(L"Night"));
    EXPECT_EQ(night->FindGroup(5)->FindColor(115)->m_clrColor, 0u);
    EXPECT_EQ(night->FindGroup(5)->FindColor(115)->m_strName, CString(L"Back"));
    EXPECT_TRUE(s->m_HistoryList.IsEmpty());

    // A missing, empty or binary Styles.ini leaves only the built-in style.
    for (const std::string& bytes : {std::string(), std::string("\x00\x01\xFF\xFE\x00", 5)}) {
        // The binary text is given with its length of 5, since it begins with a zero byte. Night
        // from the import before must disappear as well, so each import starts afresh.
        WriteAll(styles, bytes);
        s->ImportStyles(nullptr);
        EXPECT_EQ(s->m_StyleList.GetCount(), 1);
    }
    ::unlink(dyvex::PathToNative(styles).c_str());
    s->ImportStyles(nullptr);
    EXPECT_EQ(s->m_StyleList.GetCount(), 1);
}

// A write that fails keeps the old file and says why, once. The file size limit stands
// in for a full disk and binds root too; the read-only folder only binds other users.
TEST_F(OptionsFile, AFailedWriteKeepsTheOldFile)
{
    auto s = Load(Utf16(L"[General]\r\nGIO = 4\r\n"));
    // A single short section in UTF-16, well below the limit set next. A full save writes 159
    // option lines and more, so it runs into the limit partway.
    std::string before = ReadAll(file);
    {
        dyvex::StrictResponder boxes;
        BOOL first = TRUE, second = TRUE;
        {
            dyvex::test::ScopedFileSizeLimit limit(1024);
            // The results are kept in variables and checked after the limit is lifted, because it
            // would also apply to files the test program writes itself.
            first = s->Save();
            second = s->Save();
        }
        EXPECT_FALSE(first);
        EXPECT_FALSE(second);
        EXPECT_EQ(ReadAll(file), before);
        // Two saves failed but only one message box was asked for: the second failure is silent.
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].text,
                  L"Cannot write the options file " + file + L": there is not enough space on the disk.");
    }
    ::chmod(dyvex::PathToNative(folder).c_str(), 0500);
    bool writable = ::access(dyvex::PathToNative(folder).c_str(), W_OK) == 0; // root may still write
    // A read-only folder would not prevent rewriting the existing file in place, so a failing save
    // here means that saving has to create or replace an entry in the folder.
    if (!writable) {
        EXPECT_FALSE(s->Save());
    }
    ::chmod(dyvex::PathToNative(folder).c_str(), 0700);
    EXPECT_EQ(ReadAll(file), before);
}

} // namespace
