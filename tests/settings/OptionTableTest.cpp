// Every row of the option table: id, key, kind and default, and what a fresh settings
// object holds for each.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "settings/AppSettings.h"

namespace {

// id key kind default ("@filters" stands for the three built-in folder filters).
const char* const kExpectedTable = R"(
1 GeneralLaunchStart 1 1
2 CheckNewVersion 1 1
3 GeneralOneInstance 1 1
4 GeneralAmountHistory 6 64
5 GeneralAmountSameLines 6 8
6 GeneralIsCloseAppWhen 1 1
7 GeneralTypeWhenCompare 5 0
8 GeneralDefaultStyle 4 Default
9 GeneralExtendedTip 1 1
10 PopActiveTabCloseBtn 1 1
11 GeneralColorSameAsFlag 6 0
12 GeneralAlwaysShowFVAfter 1 1
13 GeneralJumpToFirstDiff 1 1
14 GeneralMarginRightForLeftCV 1 1
15 GeneralSetBkClrForCurrDiff 1 0
16 GHDBG 1 1
17 GeneralIsShowSelInactive 1 1
18 GeneralIsShowCRLFWarning 1 1
138 AllowShowCpyBtnInMidWin 1 1
19 GeneralIsShowCpyBtnWhenMIM 1 0
20 GeneralIsShowJmpBtnWhenMIM 1 0
21 SaveDlgDontPrompt 1 0
22 SDPIG 1 1
23 InertialJumpBtnNoMove 1 1
24 InertialJumpBtn 1 0
25 ARMOF 1 0
26 ARROF 1 0
27 HAOOFSW 1 1
28 CompareViewCaretWidth 5 2
29 CompareViewDefaultCRLF 5 0
30 GeneralMinLineCoef 5 25
31 GeneralMinObjCoef 5 62
32 GeneralMaxMatchingCoef 6 8192
33 GeneralMaxLinesForOpt 6 64
34 GeneralMinKeywordMatchCoef 6 4096
35 GIO 6 0
36 GeneralMatchingQuote 1 1
37 GeneralMatchSyntax 1 1
38 GeneralExtractSection 1 1
39 GeneralIsIncFuncComment 1 0
40 GeneralIsIncFuncEmptyLine 1 1
41 GeneralLineMatchUseLcs 1 0
42 GeneralEnableInLineComparison 1 1
43 GeneralShowTipOnFuncView 1 1
44 GeneralDclkFvNameGotoDiff 1 1
45 GeneralOverviewBarAlign 5 4
46 GeneralOverviewBarWidth 5 25
47 GeneralOVBSetBackground 1 0
48 GeneralShowLineNumOnOB 1 1
49 LineDlgShow 1 1
50 LineDlgLayoutMode 6 1
51 LineDlgWidth 6 600
52 LineDlgDelay 6 500
53 LineDlgTransparent 6 100
54 LineDlgOnlyShowDiff 1 0
55 LineDlgOnlyShowIncompleted 1 1
56 GeneralIsCompareInOneTab 1 1
57 GICFZ 1 1
58 GICFT 1 0
59 GICFB 1 1
60 GeneralIsCompareHided 1 0
61 GeneralConfirmOverwriteFile 1 1
62 GeneralConfirmDeleteFile 1 1
63 GeneralAutoGotoNextDiffFile 1 1
64 GTWNNDF 5 1
65 GeneralFindCase 1 0
66 GeneralFindWholeWord 1 0
67 GeneralFindSearchUp 1 0
68 GeneralFindWrapSearch 1 1
69 GeneralFindAutoClose 1 1
70 GeneralFindSide 6 0
71 GeneralFindText 4 
72 GeneralReplaceCase 1 0
73 GeneralReplaceWholeWord 1 0
74 GeneralReplaceText 4 
75 GeneralReplaceScope 6 0
76 GeneralTransparentPercent 6 100
77 AutoMergeSimple 1 1
78 AutoMergeTimer 6 1
79 AutoMergeTransparent 6 100
80 AutoMergeX 5 -1
81 AutoMergeY 5 -1
82 ReportUseColor 1 1
83 ReportFuncList 1 1
84 ReportLayoutType 1 0
85 ReportFileFormat 1 0
86 SnapshotDontPrompt 1 0
87 SnapshotFontName 4 Arial
88 SnapshotFontSize 6 12
89 SnapshotLineWidth 6 1
90 SnapshotLineColor 6 0
91 SnapshotFillColor 6 16777215
92 SnapshotTextColor 6 0
93 SnapshotTransparent 6 100
94 SnapshotFilled 1 0
95 SnapshotLine 1 1
96 SavingClipbox 1 1
97 SavingFile 1 1
98 SavingPath 4 
99 SavingFileName 4 snapshot_%Y_%M_%D_%h_%m_%s
100 SavingFileNameExt 4 .png
101 DrawObjectShadow 1 1
102 GeneralWordWrapFlag 6 0
103 GeneralIsEditable 1 1
104 GeneralAutoGotoFlag 6 1
105 GeneralFuncViewLayoutMode 6 0
106 GeneralFileViewLayoutMode 6 0
107 GFVFM 6 1
108 GDVSM 6 2
109 GeneralIsViewTab 1 0
110 GeneralIsViewMargin 1 1
111 GeneralIsViewGap 1 1
112 GeneralIsViewLineNumber 1 1
113 GeneralIsViewHighlight 1 1
114 GeneralOnlyShowDiffOnFolder 1 0
115 GeneralIsAutoGoAfterSelectedSymbol 1 1
117 TimeCheckPadFile 4 2000,1,1,1,1
118 AutoSavedFileExt 4 cpp
119 IsUse3Way 1 0
120 GenIsMatchDmnToBlk 1 1
121 GenIsMatchGoodNameFunc 1 1
122 GenIsMatchGoodBodyFunc 1 1
123 GenTabSize 5 4
124 GlobalUndo 1 1
125 GeneralRecursiveSubdirectory 1 1
126 GotoNextFileForMulTab 1 1
127 InLineCompareLoading 1 0
128 MaxLineLength 5 512
129 GeneralMinWordCoef 5 62
130 GFFO 6 -1
131 SFVWC 1 1
132 SELAMC 1 1
133 detectFileRemoved 1 0
134 promptIdenticalFile 1 1
135 RefreshAfterIgnoreOptionChange 1 1
136 UseRegEx 1 0
137 AllowUsecodeMode 1 1
139 EnableIgnoreForFolder 1 1
140 FolderFilter 4 @filters
141 CurrentFolderFilter 4 
142 EnableFolderFilter 1 1
143 PromptNoUpNextDiffBlock 1 0
144 BackupLeftFileCommandLine 1 0
145 MatchMultiLine 1 1
146 CanIgnoreLineInDiffBlock 1 0
147 PromptCloseTab 1 1
148 UdListChangedSection 1 1
149 UdListLoneSection 1 1
150 UdListSectionBody 1 1
151 UdAutoOpenDiffFile 1 1
152 FolderSortColumn 5 3
153 FolderSortedType 5 1
154 BackupLeftFileCommandLineTFS 1 1
155 UdPromptSameFile 1 0
156 UdOutDiffSummary 1 1
157 UdOutDetailedDiff 1 1
158 UdListSameSection 1 0
159 SavedOptionPageIndex 5 0
160 ViewAllowDiffName 5 2
)";

// One parsed line of the listing. The default stays text, because string and number rows share the
// column; number rows are converted where they are compared.
struct ExpectedRow {
    int id;
    std::string key;
    int kind;
    std::string def;
};

// Parses the listing in its written order, which is also the order the table must have. That order
// is not sorted by id: 138 stands between 18 and 19, so an id cannot serve as an index.
std::vector<ExpectedRow> ExpectedRows()
{
    std::vector<ExpectedRow> rows;
    std::istringstream in(kExpectedTable);
    std::string line;
    while (std::getline(in, line)) {
        // The raw string opens with a line break, so the first line read is empty.
        if (line.empty())
            continue;
        std::istringstream fields(line);
        ExpectedRow row;
        fields >> row.id >> row.key >> row.kind;
        // Reading the kind stops in front of the space, so the rest of the line is taken whole and
        // just that one space is dropped. For GeneralFindText this leaves an empty default,
        // whether or not the line still ends in a space.
        std::getline(fields, row.def);
        if (!row.def.empty() && row.def[0] == ' ')
            row.def.erase(0, 1);
        rows.push_back(row);
    }
    return rows;
}

// Turns wide text into bytes, so that it can be compared with the listing, which is plain ASCII.
std::string Narrow(const CString& s) { return std::string(CStringA(s).GetString()); }

TEST(OptionTable, EveryRowInOrderThenTheSentinel)
{
    std::vector<ExpectedRow> expected = ExpectedRows();
    // Ids run from 1 to 160 without 116, which makes 159 rows. This and the next count are
    // asserted, not merely expected, because the loop below indexes both arrays up to 158.
    ASSERT_EQ(expected.size(), 159u);
    int count = 0;
    const TOptionRecord* table = GetOptionTable(count);
    // The 159 options and the sentinel that closes the table.
    ASSERT_EQ(count, 160);
    for (int i = 0; i < 159; ++i) {
        const ExpectedRow& e = expected[static_cast<std::size_t>(i)];
        SCOPED_TRACE(e.key);
        EXPECT_EQ(table[i].id, e.id);
        EXPECT_EQ(Narrow(table[i].key), e.key);
        EXPECT_EQ(table[i].kind, e.kind);
        if (e.kind == OPTION_STRING) {
            if (e.def == "@filters") {
                // The built-in filters are checked by their start alone: the first filter's name
                // with both its quotes is 21 characters long.
                EXPECT_EQ(CString(table[i].defaultText).Left(21), CString(L"\"-Visual Studio file\""));
            } else {
                EXPECT_EQ(Narrow(table[i].defaultText), e.def);
            }
        } else {
            // The conversion throws on text that is no number, so each row here that is not a
            // string needs a numeric default.
            EXPECT_EQ(table[i].defaultValue, std::stoi(e.def));
        }
        // The addresses are compared, so the look-up must return the table's own row and not an
        // equal copy.
        EXPECT_EQ(FindOptionRecord(e.id), &table[i]);
    }
    EXPECT_EQ(table[159].id, OPTION_ID_SENTINEL);
    EXPECT_EQ(CString(table[159].key), CString(L"LoopToEnd"));
    EXPECT_EQ(table[159].kind, OPTION_BOOL);
    EXPECT_EQ(table[159].defaultValue, 1);
    // 161 lies just past the highest listed id and 116 is the one gap below it; neither may find a
    // row.
    EXPECT_EQ(FindOptionRecord(161), nullptr);
    EXPECT_EQ(FindOptionRecord(116), nullptr);
}

// The key look-up the options file uses must find what a comparison without case of
// each row in table order finds, for every key and for near misses of it.
TEST(OptionTable, KeysAreFoundWithoutTheirCase)
{
    int count = 0;
    const TOptionRecord* table = GetOptionTable(count);
    // The slow but obvious look-up that serves as the reference. It stops at the sentinel, so
    // LoopToEnd is not a key that can be found.
    auto byComparison = [&](const CString& key) -> const TOptionRecord* {
        for (int i = 0; i < count && table[i].id != OPTION_ID_SENTINEL; ++i) {
            if (key.CompareNoCase(table[i].key) == 0)
                return &table[i];
        }
        return nullptr;
    };
    std::vector<CString> keys;
    for (int i = 0; i < count && table[i].id != OPTION_ID_SENTINEL; ++i) {
        CString key(table[i].key);
        CString upper = key, lower = key, kelvin = key;
        upper.MakeUpper();
        lower.MakeLower();
        // Replaces small k only, so keys without one are simply tried again unchanged.
        kelvin.Replace(L"k", L"\u212A"); // the Kelvin sign, whose lower case is k
        // Eight variants of each key: four that differ at most in case, then one with a letter too
        // many, one with a letter too few, one with a leading space and one with an accented
        // letter added. The reference decides which of them count as matches, so no result is
        // written down here.
        keys.insert(keys.end(), {key, upper, lower, kelvin, key + L"x", key.Left(key.GetLength() - 1),
                                 L" " + key, key + CString(L"\u00E9")});
    }
    // Keys tied to no row: the empty key, the sentinel's name, a lone accented capital and a plain
    // unknown word.
    keys.insert(keys.end(), {CString(), CString(L"LoopToEnd"), CString(L"\u00C9"), CString(L"NoSuchKey")});
    for (const CString& key : keys) {
        SCOPED_TRACE(Narrow(key));
        EXPECT_EQ(FindOptionRecordByKey(key), byComparison(key));
        // The first argument of IsSameOptionKey is lowered beforehand and the second is passed in
        // its own case. One lowered key can thus be compared with many names.
        const std::wstring lowerKey = OptionKeyLowerCase(key);
        // Compared with the first option, with a colour key that is no option, and with itself,
        // which must match whatever its case.
        for (const CString& other : {CString(table[0].key), CString(L"colorcomparesametextleft"), key}) {
            EXPECT_EQ(IsSameOptionKey(lowerKey, other), key.CompareNoCase(other) == 0) << Narrow(other);
        }
    }
}

TEST(OptionTable, AFreshStoreHoldsEveryDefault)
{
    // Nothing is loaded here, so the values come from construction alone.
    CAppSettings settings(nullptr);
    for (const ExpectedRow& e : ExpectedRows()) {
        SCOPED_TRACE(e.key);
        if (e.kind == OPTION_STRING) {
            CString value;
            // GetOption fills a CString for string options and an int for the other kinds, so the
            // kind and the variable passed must go together.
            ASSERT_EQ(settings.GetOption(e.kind, e.id, &value), 1);
            if (e.id == 98) // the desktop folder, set before the file is read
                continue;
            // The table holds 2000,1,1,1,1 but the option is kept as a time. Reading it back gives
            // two-digit fields and adds the seconds, which are 00.
            if (e.id == 117) {
                EXPECT_EQ(Narrow(value), "2000, 01, 01, 01, 01, 00");
                continue;
            }
            // The filters' row holds a placeholder instead of the real text, so for it only the
            // success of the call is checked.
            if (e.def != "@filters") {
                EXPECT_EQ(Narrow(value), e.def);
            }
        } else {
            // No row has 12345 as its default, so a call that reports success without writing a
            // value would show.
            int value = 12345;
            ASSERT_EQ(settings.GetOption(e.kind, e.id, &value), 1);
            EXPECT_EQ(value, std::stoi(e.def));
            // Numbers read as signed decimals even for the unsigned kind: GFFO gives -1, not
            // 4294967295.
            EXPECT_EQ(Narrow(settings.GetOptionText(e.kind, e.id)), e.def);
        }
        // The wrong kind names no option.
        int other = e.kind == OPTION_BOOL ? OPTION_INT : OPTION_BOOL;
        // Numeric kinds and strings are asked for as a bool, and bools as an int, so an int is the
        // right target for each wrong request.
        int dummy = 0;
        EXPECT_EQ(settings.GetOption(other, e.id, &dummy), 0);
    }
}

} // namespace
