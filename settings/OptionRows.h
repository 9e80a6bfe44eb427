// The option table as one list: id, key (the option's name in the options file and
// the member's name), kind and default. Included where the table is expanded:
//   X(id, key, kind, default)            an option with its own member
//   A(id, key, kind, default, member)    a second key of another option's member
// The order is the order of the "General" section of the options file.
#pragma once

// Expands to one call of X or A per option with nothing between the calls, so the macros passed in
// must bring their own commas or semicolons. The key is a bare token, which lets an expansion both
// turn it into text and use it as a member name. Ids don't follow position: 138 stands between 18
// and 19, and 116 is absent, so an id can't index the rows. Id 161 is the table's sentinel, and
// CAppSettings::Save stops writing options at it. Defaults are wide strings for kind 4 and numbers
// otherwise. DYVEX_DEFAULT_FOLDER_FILTER may be defined below because it is looked up only on
// expansion.
#define DYVEX_OPTION_ROWS(X, A) \
    X(1, GeneralLaunchStart, 1, 1) \
    X(2, CheckNewVersion, 1, 1) \
    X(3, GeneralOneInstance, 1, 1) \
    X(4, GeneralAmountHistory, 6, 64) \
    X(5, GeneralAmountSameLines, 6, 8) \
    X(6, GeneralIsCloseAppWhen, 1, 1) \
    X(7, GeneralTypeWhenCompare, 5, 0) \
    X(8, GeneralDefaultStyle, 4, L"Default") \
    X(9, GeneralExtendedTip, 1, 1) \
    X(10, PopActiveTabCloseBtn, 1, 1) \
    X(11, GeneralColorSameAsFlag, 6, 0) \
    X(12, GeneralAlwaysShowFVAfter, 1, 1) \
    X(13, GeneralJumpToFirstDiff, 1, 1) \
    X(14, GeneralMarginRightForLeftCV, 1, 1) \
    X(15, GeneralSetBkClrForCurrDiff, 1, 0) \
    X(16, GHDBG, 1, 1) \
    X(17, GeneralIsShowSelInactive, 1, 1) \
    X(18, GeneralIsShowCRLFWarning, 1, 1) \
    X(138, AllowShowCpyBtnInMidWin, 1, 1) \
    X(19, GeneralIsShowCpyBtnWhenMIM, 1, 0) \
    X(20, GeneralIsShowJmpBtnWhenMIM, 1, 0) \
    X(21, SaveDlgDontPrompt, 1, 0) \
    X(22, SDPIG, 1, 1) \
    X(23, InertialJumpBtnNoMove, 1, 1) \
    X(24, InertialJumpBtn, 1, 0) \
    X(25, ARMOF, 1, 0) \
    X(26, ARROF, 1, 0) \
    X(27, HAOOFSW, 1, 1) \
    X(28, CompareViewCaretWidth, 5, 2) \
    X(29, CompareViewDefaultCRLF, 5, 0) \
    X(30, GeneralMinLineCoef, 5, 25) \
    X(31, GeneralMinObjCoef, 5, 62) \
    X(32, GeneralMaxMatchingCoef, 6, 8192) \
    X(33, GeneralMaxLinesForOpt, 6, 64) \
    X(34, GeneralMinKeywordMatchCoef, 6, 4096) \
    X(35, GIO, 6, 0) \
    X(36, GeneralMatchingQuote, 1, 1) \
    X(37, GeneralMatchSyntax, 1, 1) \
    X(38, GeneralExtractSection, 1, 1) \
    X(39, GeneralIsIncFuncComment, 1, 0) \
    X(40, GeneralIsIncFuncEmptyLine, 1, 1) \
    X(41, GeneralLineMatchUseLcs, 1, 0) \
    X(42, GeneralEnableInLineComparison, 1, 1) \
    X(43, GeneralShowTipOnFuncView, 1, 1) \
    X(44, GeneralDclkFvNameGotoDiff, 1, 1) \
    X(45, GeneralOverviewBarAlign, 5, 4) \
    X(46, GeneralOverviewBarWidth, 5, 25) \
    X(47, GeneralOVBSetBackground, 1, 0) \
    X(48, GeneralShowLineNumOnOB, 1, 1) \
    X(49, LineDlgShow, 1, 1) \
    X(50, LineDlgLayoutMode, 6, 1) \
    X(51, LineDlgWidth, 6, 600) \
    X(52, LineDlgDelay, 6, 500) \
    X(53, LineDlgTransparent, 6, 100) \
    X(54, LineDlgOnlyShowDiff, 1, 0) \
    X(55, LineDlgOnlyShowIncompleted, 1, 1) \
    X(56, GeneralIsCompareInOneTab, 1, 1) \
    X(57, GICFZ, 1, 1) \
    X(58, GICFT, 1, 0) \
    X(59, GICFB, 1, 1) \
    X(60, GeneralIsCompareHided, 1, 0) \
    X(61, GeneralConfirmOverwriteFile, 1, 1) \
    X(62, GeneralConfirmDeleteFile, 1, 1) \
    X(63, GeneralAutoGotoNextDiffFile, 1, 1) \
    X(64, GTWNNDF, 5, 1) \
    X(65, GeneralFindCase, 1, 0) \
    X(66, GeneralFindWholeWord, 1, 0) \
    X(67, GeneralFindSearchUp, 1, 0) \
    X(68, GeneralFindWrapSearch, 1, 1) \
    X(69, GeneralFindAutoClose, 1, 1) \
    X(70, GeneralFindSide, 6, 0) \
    X(71, GeneralFindText, 4, L"") \
    X(72, GeneralReplaceCase, 1, 0) \
    X(73, GeneralReplaceWholeWord, 1, 0) \
    X(74, GeneralReplaceText, 4, L"") \
    X(75, GeneralReplaceScope, 6, 0) \
    A(76, GeneralTransparentPercent, 6, 100, LineDlgTransparent) \
    X(77, AutoMergeSimple, 1, 1) \
    X(78, AutoMergeTimer, 6, 1) \
    X(79, AutoMergeTransparent, 6, 100) \
    X(80, AutoMergeX, 5, -1) \
    X(81, AutoMergeY, 5, -1) \
    X(82, ReportUseColor, 1, 1) \
    X(83, ReportFuncList, 1, 1) \
    X(84, ReportLayoutType, 1, 0) \
    X(85, ReportFileFormat, 1, 0) \
    X(86, SnapshotDontPrompt, 1, 0) \
    X(87, SnapshotFontName, 4, L"Arial") \
    X(88, SnapshotFontSize, 6, 12) \
    X(89, SnapshotLineWidth, 6, 1) \
    X(90, SnapshotLineColor, 6, 0) \
    X(91, SnapshotFillColor, 6, 16777215) \
    X(92, SnapshotTextColor, 6, 0) \
    X(93, SnapshotTransparent, 6, 100) \
    X(94, SnapshotFilled, 1, 0) \
    X(95, SnapshotLine, 1, 1) \
    X(96, SavingClipbox, 1, 1) \
    X(97, SavingFile, 1, 1) \
    X(98, SavingPath, 4, L"") \
    X(99, SavingFileName, 4, L"snapshot_%Y_%M_%D_%h_%m_%s") \
    X(100, SavingFileNameExt, 4, L".png") \
    X(101, DrawObjectShadow, 1, 1) \
    X(102, GeneralWordWrapFlag, 6, 0) \
    X(103, GeneralIsEditable, 1, 1) \
    X(104, GeneralAutoGotoFlag, 6, 1) \
    X(105, GeneralFuncViewLayoutMode, 6, 0) \
    X(106, GeneralFileViewLayoutMode, 6, 0) \
    X(107, GFVFM, 6, 1) \
    X(108, GDVSM, 6, 2) \
    X(109, GeneralIsViewTab, 1, 0) \
    X(110, GeneralIsViewMargin, 1, 1) \
    X(111, GeneralIsViewGap, 1, 1) \
    X(112, GeneralIsViewLineNumber, 1, 1) \
    X(113, GeneralIsViewHighlight, 1, 1) \
    X(114, GeneralOnlyShowDiffOnFolder, 1, 0) \
    X(115, GeneralIsAutoGoAfterSelectedSymbol, 1, 1) \
    X(117, TimeCheckPadFile, 4, L"2000,1,1,1,1") \
    X(118, AutoSavedFileExt, 4, L"cpp") \
    X(119, IsUse3Way, 1, 0) \
    X(120, GenIsMatchDmnToBlk, 1, 1) \
    X(121, GenIsMatchGoodNameFunc, 1, 1) \
    X(122, GenIsMatchGoodBodyFunc, 1, 1) \
    X(123, GenTabSize, 5, 4) \
    X(124, GlobalUndo, 1, 1) \
    X(125, GeneralRecursiveSubdirectory, 1, 1) \
    X(126, GotoNextFileForMulTab, 1, 1) \
    X(127, InLineCompareLoading, 1, 0) \
    X(128, MaxLineLength, 5, 512) \
    X(129, GeneralMinWordCoef, 5, 62) \
    X(130, GFFO, 6, -1) \
    X(131, SFVWC, 1, 1) \
    X(132, SELAMC, 1, 1) \
    X(133, detectFileRemoved, 1, 0) \
    X(134, promptIdenticalFile, 1, 1) \
    X(135, RefreshAfterIgnoreOptionChange, 1, 1) \
    X(136, UseRegEx, 1, 0) \
    X(137, AllowUsecodeMode, 1, 1) \
    X(139, EnableIgnoreForFolder, 1, 1) \
    X(140, FolderFilter, 4, DYVEX_DEFAULT_FOLDER_FILTER) \
    X(141, CurrentFolderFilter, 4, L"") \
    X(142, EnableFolderFilter, 1, 1) \
    X(143, PromptNoUpNextDiffBlock, 1, 0) \
    X(144, BackupLeftFileCommandLine, 1, 0) \
    X(145, MatchMultiLine, 1, 1) \
    X(146, CanIgnoreLineInDiffBlock, 1, 0) \
    X(147, PromptCloseTab, 1, 1) \
    X(148, UdListChangedSection, 1, 1) \
    X(149, UdListLoneSection, 1, 1) \
    X(150, UdListSectionBody, 1, 1) \
    X(151, UdAutoOpenDiffFile, 1, 1) \
    X(152, FolderSortColumn, 5, 3) \
    X(153, FolderSortedType, 5, 1) \
    X(154, BackupLeftFileCommandLineTFS, 1, 1) \
    X(155, UdPromptSameFile, 1, 0) \
    X(156, UdOutDiffSummary, 1, 1) \
    X(157, UdOutDetailedDiff, 1, 1) \
    X(158, UdListSameSection, 1, 0) \
    X(159, SavedOptionPageIndex, 5, 0) \
    X(160, ViewAllowDiffName, 5, 2)

// The three named folder filters the program starts with, in the text form of the
// option "FolderFilter".
#define DYVEX_DEFAULT_FOLDER_FILTER                                                                       \
    L"\"-Visual Studio file\"\"-*.ncb;-*.suo;-debug;-release;-debug_x64;-release_x64;-*.exe;-*.obj\"" \
    L"\"-Subversion file\"\"-.svn\""                                                                    \
    L"\"-SourceSafe file\"\"-vssver.scc;-mssccprj.scc;-*.suo;-*.csproj.user;-obj\""
