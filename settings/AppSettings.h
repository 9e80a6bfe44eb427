// The program's one store of user settings: every option as a plain member (named by
// its key), the option table that drives defaults, loading, saving and access by id,
// and the history, ignore expressions, styles, folder filters and shortcuts.
//
// Used on the user-interface thread only.
#pragma once
#include <array>
#include <cstdint>

#include "platform/base/Array.h"
#include "platform/base/String.h"
#include "platform/base/Time.h"
#include "platform/base/WinTypes.h"
#include "settings/FolderFilter.h"
#include "settings/HistoryItem.h"
#include "settings/IgnoreFlags.h"
#include "settings/OptionRows.h"
#include "settings/OptionTable.h"
#include "settings/OwnedList.h"
#include "settings/RegExEntry.h"
#include "settings/Shortcut.h"
#include "settings/Style.h"

class CAppPaths;

namespace dyvex::detail {
template <int Kind>
struct OptionMember {
    using type = int;
};
template <>
struct OptionMember<OPTION_UINT> {
    using type = DWORD;
};
template <>
struct OptionMember<OPTION_STRING> {
    using type = CString;
};
} // namespace dyvex::detail

class CAppSettings {
public:
    // Sets the defaults and loads the options file of the paths object; with no paths
    // object there is no options file (nothing is read or written).
    explicit CAppSettings(const CAppPaths* paths);
    // Writes the options file.
    ~CAppSettings();
    CAppSettings(const CAppSettings&) = delete;
    CAppSettings& operator=(const CAppSettings&) = delete;

    void Init(const CAppPaths* paths);

    // Access by kind and id, for the table-driven code.
    int SetOption(int kind, int id, const void* value);
    int SetOptionFromText(int kind, int id, LPCWSTR text);
    // The same with the whole text of a string option, characters 0 included.
    int SetOptionFromText(int kind, int id, const CString& text);
    int GetOption(int kind, int id, void* value);
    CString GetOptionText(int kind, int id);

    COLORREF GetTreeSelColor() const { return m_clrTreeSel; }
    COLORREF GetTreeLinkedSelColor() const { return m_clrTreeLinkedSel; }
    COLORREF GetColorByIndex(UINT index) const;
    void ApplyExtendedTooltips();
    // The window layer's tooltip manager: extended tooltips on or off.
    using TooltipHook = void (*)(bool extended);
    static void SetExtendedTooltipHook(TooltipHook hook);

    // Sets "GeneralOverviewBarAlign"; hiding (5) keeps the previous position to return to.
    void SetOverviewBarAlign(int position);

    // The servers of the update check and of the feedback mail, from the section
    // "[Services]" of the options file (keys "UpdateAddress", "FeedbackServer",
    // "FeedbackPort"). Nothing is built in: an empty address leaves the feature off.
    struct TServiceAddresses {
        CString updateAddress; // the product-description file, an http(s) address
        CString feedbackServer; // the mail server's host name
        int feedbackPort = 25;
    };
    const TServiceAddresses& GetServiceAddresses() const { return m_Services; }
    void SetServiceAddresses(const TServiceAddresses& services) { m_Services = services; }

    // The options file.
    BOOL Load();
    void ParseText(const CString& text, BOOL importing);
    BOOL Save();
    void ImportStyles(CStyleList* list);
    CString GetSettingsFilePath() const { return m_strSettingsFile; }
    void SetSettingsFilePath(const CString& path) { m_strSettingsFile = path; }
    // The file "Styles.ini" beside the program; tests point it elsewhere.
    void SetStylesImportPath(const CString& path) { m_strStylesImportPath = path; }

    // History.
    int AddHistory2Way(LPCWSTR left, LPCWSTR right, int kind);
    int AddHistory3Way(LPCWSTR their, LPCWSTR base, LPCWSTR mine);
    int RemoveHistoryItem(THistoryItem*& item);

    // Folder filters.
    void ParseFolderFilterList();
    void FormatFolderFilterList();
    void ClearFolderFilters();
    void AddFolderFilter(LPCWSTR name, LPCWSTR patterns);
    void SplitCurrentFolderFilter();
    bool MatchFolderFilter(LPCWSTR name) const;

    // Styles.
    CVxStyleItem* BuildDefaultStyle(CStyleList* list);
    COLORREF GetStyleColor(int groupId, int colorId) const;
    CVxFontItem* GetFontItem(int id) const;
    int ResetStyleFonts(CVxStyleItem* style);
    int ResetStyleColors(CVxStyleItem* style);
    int PromoteFindText(LPCWSTR text);
    int PromoteReplaceText(LPCWSTR text);

    // Ignore expressions.
    static bool MatchIgnoreRegEx(LPCWSTR text, const CRegExList& list);
    bool MatchIgnoreRegEx(LPCWSTR text) const { return MatchIgnoreRegEx(text, m_RegExList); }

    // Members, in the order the settings keep them.
    COwnedPtrList<THistoryItem> m_HistoryList; // most recent first
    CRegExList m_RegExList;
    CStyleList m_StyleList;                     // the built-in "Default" first
    CVxStyleItem* m_pCurrentStyle = nullptr;    // points into m_StyleList

    int StylesChanged = 0;
    int FontsChanged = 0;
    int OptionsChanged = 0;

#define DYVEX_OPTION_MEMBER(id, key, kind, def) dyvex::detail::OptionMember<kind>::type key{};
#define DYVEX_OPTION_ALIAS(id, key, kind, def, member) decltype(member)& key = member;
    DYVEX_OPTION_ROWS(DYVEX_OPTION_MEMBER, DYVEX_OPTION_ALIAS)
#undef DYVEX_OPTION_MEMBER
#undef DYVEX_OPTION_ALIAS

    int m_nOverviewBarReturn = 2;   // the overview-bar position to restore after hiding it
    CStringArray m_FindHistory;     // most recent first, behind option 71
    CStringArray m_ReplaceHistory;  // most recent first, behind option 74
    CTime m_UpdateCheckTime;        // behind option 117
    CString m_strUpdateCheckText;
    int m_nFindDlgOpacity = 100;    // percent
    int m_bCopyingToOtherSide = 0;  // set by the compare windows while a copy runs

    CShortcutManager m_ShortcutManager;

    COwnedPtrList<TFolderFilter> m_FolderFilters;
    COwnedPtrList<TFilterPattern> m_FilterPatterns;

private:
    void* MemberOf(int id);
    void SetHistoryFromText(CStringArray& history, const CString& text);
    CString HistoryText(const CStringArray& history) const;
    void SetUpdateCheckTime(LPCWSTR text);
    void ChooseCurrentStyle();
    int SetStringOption(int id, const CString& text);
    void ParseHistoryLine(const CString& line);
    bool ReadTextFile(const CString& path, CString& text) const;
    static int PromoteText(CStringArray& history, LPCWSTR text);

    CString m_strSettingsFile;
    TServiceAddresses m_Services;
    CString m_strStylesImportPath;
    COLORREF m_clrTreeSel = RGB(200, 247, 200);
    COLORREF m_clrTreeLinkedSel = RGB(23, 132, 23);
    std::array<COLORREF, 5> m_IndexColors{};
    bool m_bSaveFailureReported = false;
};

// The application's settings object, installed by the application (tests make their
// own). Null when none is installed.
CAppSettings* GetAppSettings();
void SetAppSettings(CAppSettings* settings);
