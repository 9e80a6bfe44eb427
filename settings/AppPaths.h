// The folders the program needs from the system, found once at start: the per-user
// data folder with the options file, the private temporary folder, the program folder,
// and two scroll-bar metrics.
#pragma once
#include "platform/base/String.h"

class CAppPaths {
public:
    CAppPaths();
    ~CAppPaths() = default;
    CAppPaths(const CAppPaths&) = delete;
    CAppPaths& operator=(const CAppPaths&) = delete;

    void Init();

    CString GetDataFolder() const { return m_DataFolder; }
    // The options file; creates every missing level of the data folder and an empty
    // file when they are missing. Empty when there is no data folder.
    CString GetSettingsFilePath() const;
    // The cached product-description file; creates the data folder (not the file).
    CString GetPadFilePath() const;
    CString GetExeFolder() const { return m_ExeFolder; }
    // The process's private temporary folder, with a trailing separator. Made (0700,
    // under an unpredictable name) on the first call and removed at exit, so a run that
    // never needs a temporary file makes none.
    CString GetTempFolder() const;
    CString GetLocalAppDataFolder() const { return m_LocalAppDataFolder; }

    int GetVScrollWidth() const { return m_VScrollWidth; }
    int GetVScrollArrowHeight() const { return m_VScrollArrowHeight; }

    // The folder part of a program path: up to and including the last "\" or "/",
    // whichever stands later, first character upper-cased; empty without a separator.
    static CString ProgramFolderOf(const CString& programPath);
    // The path with a separator appended unless it already ends in "\" or "/".
    static CString WithTrailingSeparator(const CString& folder);

private:
    BOOL EnsureDataFolder() const;

    int m_VScrollWidth = 0;
    int m_VScrollArrowHeight = 0;
    CString m_LocalAppDataFolder;
    CString m_DataFolder;
    CString m_ExeFolder;
};

// The application's paths object, installed by the application at start (tests make
// their own). Null when none is installed.
CAppPaths* GetAppPaths();
void SetAppPaths(CAppPaths* paths);
