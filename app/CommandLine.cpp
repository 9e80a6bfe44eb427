#include "app/CommandLine.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "platform/base/FileApi.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/Paths.h"
#include "platform/base/Utf16.h"
#include "settings/AppPaths.h"
#include "settings/FileHelpers.h"

const wchar_t* const kAutomationNeedsOutput = L"Error: Option -automation must be used with option -output_unified_diff.";
const wchar_t* const kDiffFileNeedsOutput =
    L"Error: Option -unified_diff_file <file_name> must be used with option -output_unified_diff.";
const wchar_t* const kAutomationNeedsTwoPaths =
    L"Error: Option -automation and -output_unified_diff are only used for 2way folder or file comparison.\n"
    L"You should specify two file or folder paths in command line.";

const wchar_t* const kDiffFileIsTheLog =
    L"Error: The unified diff file cannot be named dvxp_unified_diff_log.txt: the run's log is written there.";

namespace {

constexpr std::size_t kFlagsOffset = TCommandLineRecord::kFieldCount * TCommandLineRecord::kPathBytes;

// Every option name, for the test of a "/" argument.
const wchar_t* const kOptionNames[] = {L"h", L"history", L"bk", L"backup_left_file", L"c", L"compare_to_clipboard",
                                       L"automation", L"output_unified_diff", L"unified_diff_file", L"b", L"base",
                                       L"t", L"their", L"i", L"mine", L"m", L"merged"};

bool IsOptionName(const CString& name)
{
    for (const wchar_t* option : kOptionNames) {
        if (name.CompareNoCase(option) == 0)
            return true;
    }
    return false;
}

// Which arguments start an option. "-" always does. "/" also starts every absolute
// path, so it starts an option only while no plain path has been read, when an option
// of that name exists and when no file or folder has that name: "/H" and "/C" of the
// plug-ins come first, and "/h" or "/c" after the paths, or an existing "/c", is a path.
class CArgumentReader {
public:
    explicit CArgumentReader(std::function<bool(const CString&)> pathExists) : m_pathExists(std::move(pathExists)) {}

    bool IsOptionStart(const CString& arg) const
    {
        if (arg.IsEmpty())
            return false;
        if (arg[0] == L'-')
            return true;
        if (arg[0] != L'/' || m_pathsBegun || !IsOptionName(arg.Mid(1)))
            return false;
        return !(m_pathExists ? m_pathExists(arg) : GetPathType(arg) != 0);
    }
    void PathRead() { m_pathsBegun = true; }

private:
    std::function<bool(const CString&)> m_pathExists;
    bool m_pathsBegun = false;
};

bool TakesValue(const CString& name)
{
    for (const wchar_t* option : {L"unified_diff_file", L"b", L"base", L"t", L"their", L"i", L"mine", L"m", L"merged"})
        if (name.CompareNoCase(option) == 0)
            return true;
    return false;
}

// The path as the system handed it over, without one trailing "/". Quotes are kept:
// the system has already taken away the ones that grouped the argument, so any left
// are part of the name. A trailing "\" is part of the name too ("dir\" is another
// entry than "dir" here), so it stays.
void NormalisePath(CString& path)
{
    // The root itself keeps its separator.
    if (path.GetLength() <= 1)
        return;
    if (dyvex::IsPathSeparator(path[path.GetLength() - 1]))
        path = path.Left(path.GetLength() - 1);
}

// A version-control tool hands over copies in a temporary folder of its own, which it
// empties behind the user's back. Only the folder's name is looked for, so "\" counts
// as a separator here: a tool on Windows writes it, the same folder seen through a
// mount has "/", and a path may mix both. A name that only looks like
// it costs one copy of an existing file, never the original.
bool IsUnderTfsTemp(const CString& path)
{
    CString slashed = path;
    slashed.Replace(L'\\', L'/');
    return slashed.Find(L"/Local/Temp/TFSTemp/") >= 0;
}

// A copy of the left file in the private temporary folder, so that edits never reach
// the file the calling tool handed over. Empty when no copy could be made.
CString MakeBackupCopy(const CString& path)
{
    CString name = GetFileNameFromPath(path);
    CString stem = name;
    CString extension;
    int dot = name.ReverseFind(L'.');
    if (dot >= 0) {
        stem = name.Left(dot);
        extension = name.Mid(dot);
    }
    // The name is created exclusively; a few tries get past a name another copy took.
    for (int attempt = 0; attempt < 8; ++attempt) {
        CString copy = MakeTempFileName(stem, extension, false, 2);
        if (copy.IsEmpty())
            continue;
        if (CopyFileW(path, copy, FALSE))
            return copy;
        DeleteFileW(copy);
    }
    return CString();
}

struct OptionName {
    const wchar_t* shortName;
    const wchar_t* longName;
};

} // namespace

void TCommandLineRecord::Clear()
{
    *this = TCommandLineRecord();
}

CString& TCommandLineRecord::Path(Field field)
{
    switch (field) {
    case BaseOrLeft:
        return BaseOrLeftPath;
    case TheirOrRight:
        return TheirOrRightPath;
    case Mine:
        return MinePath;
    case Merged:
        return MergedPath;
    case UnifiedDiff:
        break;
    }
    return UnifiedDiffPath;
}

const CString& TCommandLineRecord::Path(Field field) const
{
    return const_cast<TCommandLineRecord*>(this)->Path(field);
}

bool TCommandLineRecord::FitsField(const CString& path)
{
    char16_t field[kPathUnits];
    return !dyvex::PackUtf16Field(std::wstring(path.GetString(), path.GetLength()), field, kPathUnits);
}

std::vector<BYTE> TCommandLineRecord::ToBytes() const
{
    std::vector<BYTE> bytes(kBytes, 0);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const CString& path = Path(static_cast<Field>(i));
        char16_t field[kPathUnits];
        if (dyvex::PackUtf16Field(std::wstring(path.GetString(), path.GetLength()), field, kPathUnits))
            return {};
        BYTE* out = bytes.data() + i * kPathBytes;
        for (std::size_t u = 0; u < kPathUnits; ++u) {
            out[2 * u] = static_cast<BYTE>(field[u] & 0xFF);
            out[2 * u + 1] = static_cast<BYTE>(field[u] >> 8);
        }
    }
    bytes[kFlagsOffset] = AddToHistory;
    bytes[kFlagsOffset + 1] = CompareToClipboard;
    bytes[kFlagsOffset + 2] = Automation;
    bytes[kFlagsOffset + 3] = OutputUnifiedDiff;
    return bytes;
}

bool TCommandLineRecord::FromBytes(const void* data, std::size_t size, TCommandLineRecord& record)
{
    record.Clear();
    if (data == nullptr || size != kBytes)
        return false;
    const BYTE* in = static_cast<const BYTE*>(data);
    TCommandLineRecord parsed;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        char16_t field[kPathUnits];
        bool terminated = false;
        for (std::size_t u = 0; u < kPathUnits; ++u) {
            const BYTE* p = in + i * kPathBytes + 2 * u;
            field[u] = static_cast<char16_t>(p[0] | (p[1] << 8));
            terminated = terminated || field[u] == 0;
        }
        if (!terminated)
            return false;
        std::wstring text = dyvex::UnpackUtf16Field(field, kPathUnits);
        parsed.Path(static_cast<Field>(i)) = CString(text.c_str(), static_cast<int>(text.size()));
    }
    const BYTE* flags = in + kFlagsOffset;
    for (int f = 0; f < 4; ++f) {
        if (flags[f] > 1)
            return false;
    }
    parsed.AddToHistory = flags[0];
    parsed.CompareToClipboard = flags[1];
    parsed.Automation = flags[2];
    parsed.OutputUnifiedDiff = flags[3];
    record = parsed;
    return true;
}

bool IsAcceptableHandOver(const TCommandLineRecord& record)
{
    return record.Automation == 0;
}

CString FormatPathTooLong(const CString& path)
{
    CString text;
    text.Format(L"Error: The path is too long (at most %d characters): %s",
                static_cast<int>(TCommandLineRecord::kPathUnits - 1), path.GetString());
    return text;
}

TCommandLineParse ParseCommandLine(const std::vector<CString>& args, const TCommandLineSettings& settings)
{
    TCommandLineParse parse;
    TCommandLineRecord& record = parse.record;
    record.Clear();
    CString paths[TCommandLineRecord::kFieldCount];
    auto& left = paths[TCommandLineRecord::BaseOrLeft];

    // Options with a value, each naming its field; their order is the order of the test.
    static const OptionName kPathOptions[] = {{L"b", L"base"}, {L"t", L"their"}, {L"i", L"mine"}, {L"m", L"merged"}};

    CArgumentReader reader(settings.pathExists);
    for (std::size_t i = 1; i < args.size(); ++i) {
        CString arg = args[i];
        arg.Trim();
        if (arg.IsEmpty())
            continue;
        if (!reader.IsOptionStart(arg)) {
            reader.PathRead();
            for (int slot = TCommandLineRecord::BaseOrLeft; slot <= TCommandLineRecord::Merged; ++slot) {
                if (paths[slot].IsEmpty()) {
                    paths[slot] = arg;
                    break;
                }
            }
            continue;
        }
        CString name = arg.Mid(1);
        auto is = [&name](const wchar_t* option) { return name.CompareNoCase(option) == 0; };
        // The value of an option: the next argument, trimmed, unless it is an option.
        auto takeValue = [&](CString& target) {
            if (i + 1 >= args.size())
                return;
            CString next = args[i + 1];
            next.Trim();
            if (reader.IsOptionStart(next))
                return;
            ++i;
            if (!next.IsEmpty())
                target = next;
        };
        if (is(L"h") || is(L"history")) {
            record.AddToHistory = 1;
        } else if (is(L"bk") || is(L"backup_left_file")) {
            parse.backupRequested = true;
        } else if (is(L"c") || is(L"compare_to_clipboard")) {
            record.CompareToClipboard = 1;
            break;
        } else if (is(L"automation")) {
            record.Automation = 1;
        } else if (is(L"output_unified_diff")) {
            record.OutputUnifiedDiff = 1;
        } else if (is(L"unified_diff_file")) {
            takeValue(paths[TCommandLineRecord::UnifiedDiff]);
        } else {
            for (int slot = 0; slot < 4; ++slot) {
                if (is(kPathOptions[slot].shortName) || is(kPathOptions[slot].longName)) {
                    takeValue(paths[slot]);
                    break;
                }
            }
        }
    }

    auto refuse = [&parse](const CString& message) {
        parse.result = TCommandLineParse::Refused;
        parse.message = message;
        return parse;
    };
    if (record.Automation && !record.OutputUnifiedDiff)
        return refuse(kAutomationNeedsOutput);
    if (!paths[TCommandLineRecord::UnifiedDiff].IsEmpty() && !record.OutputUnifiedDiff)
        return refuse(kDiffFileNeedsOutput);

    for (CString& path : paths) {
        if (path.IsEmpty())
            continue;
        NormalisePath(path);
        if (!path.IsEmpty() && settings.makeAbsolute)
            path = settings.makeAbsolute(path);
    }
    // The log lies beside the report under its own name: a report of that name would be
    // the log, and the run's messages would be written into the diff.
    if (!paths[TCommandLineRecord::UnifiedDiff].IsEmpty() &&
        GetFileNameFromPath(paths[TCommandLineRecord::UnifiedDiff]) == L"dvxp_unified_diff_log.txt")
        return refuse(kDiffFileIsTheLog);

    bool backup = parse.backupRequested || settings.backupLeftFile || (settings.backupLeftFileTfs && IsUnderTfsTemp(left));
    if (backup && !settings.lookOnly && GetPathType(left) == 2) {
        CString copy = MakeBackupCopy(left);
        if (!copy.IsEmpty()) {
            parse.backupCopy = copy;
            left = copy;
        }
    }

    // A path that does not fit is refused, never cut: a cut path names another file.
    for (std::size_t f = 0; f < TCommandLineRecord::kFieldCount; ++f) {
        if (!TCommandLineRecord::FitsField(paths[f]))
            return refuse(FormatPathTooLong(paths[f]));
        record.Path(static_cast<TCommandLineRecord::Field>(f)) = paths[f];
    }

    bool twoWay = !record.BaseOrLeftPath.IsEmpty() && !record.TheirOrRightPath.IsEmpty() &&
                  record.MinePath.IsEmpty() && record.MergedPath.IsEmpty();
    if (twoWay) {
        // A run that writes a unified diff has nobody to answer the question.
        bool unattended = record.Automation || record.OutputUnifiedDiff;
        if (!unattended && settings.promptIdenticalInputs &&
            !settings.promptIdenticalInputs(record.BaseOrLeftPath, record.TheirOrRightPath)) {
            parse.result = TCommandLineParse::Declined;
            return parse;
        }
    } else if (record.Automation && record.OutputUnifiedDiff) {
        return refuse(kAutomationNeedsTwoPaths);
    }
    return parse;
}

bool RunsInItsOwnProcess(const TCommandLineRecord& record)
{
    return record.Automation != 0 || !record.MergedPath.IsEmpty();
}

bool ArgumentsAskForAutomation(const std::vector<CString>& args)
{
    CArgumentReader reader(nullptr);
    for (std::size_t i = 1; i < args.size(); ++i) {
        CString arg = args[i];
        arg.Trim();
        if (arg.IsEmpty())
            continue;
        if (!reader.IsOptionStart(arg)) {
            reader.PathRead();
            continue;
        }
        CString name = arg.Mid(1);
        if (name.CompareNoCase(L"automation") == 0)
            return true;
        // The parse ends at the clipboard option; so does this look.
        if (name.CompareNoCase(L"c") == 0 || name.CompareNoCase(L"compare_to_clipboard") == 0)
            return false;
        // An option's value is no plain path, as in the parse.
        if (TakesValue(name) && i + 1 < args.size()) {
            CString next = args[i + 1];
            next.Trim();
            if (!reader.IsOptionStart(next))
                ++i;
        }
    }
    return false;
}

std::vector<CString> ArgumentsFromArgv(int argc, char** argv)
{
    std::vector<CString> args;
    for (int i = 0; i < argc; ++i) {
        std::wstring wide = dyvex::FromUtf8(argv[i] ? argv[i] : "");
        args.emplace_back(wide.c_str(), static_cast<int>(wide.size()));
    }
    return args;
}

namespace {

// Without the "." steps and doubled separators that tools hand over ("./src/x.c" from
// a version-control tool): the same path, as the titles, the path boxes and the
// history show it. ".." stays: through a symbolic link it leads elsewhere than the
// name before it suggests.
CString WithoutCurrentFolderSteps(const CString& path)
{
    CString result;
    int start = 0;
    const int length = path.GetLength();
    while (start <= length) {
        int end = path.Find(L'/', start);
        if (end < 0)
            end = length;
        CString step = path.Mid(start, end - start);
        if (!step.IsEmpty() && step != L".") {
            if (!result.IsEmpty() && result[result.GetLength() - 1] != L'/')
                result += L'/';
            result += step;
        } else if (start == 0 && end == 0) {
            result = L"/";
        }
        start = end + 1;
    }
    return result.IsEmpty() ? CString(L".") : result;
}

} // namespace

CString MakeAbsolutePath(const CString& path)
{
    if (path.IsEmpty())
        return path;
    if (path[0] == L'/')
        return WithoutCurrentFolderSteps(path);
    wchar_t buffer[4096];
    DWORD length = GetCurrentDirectoryW(4096, buffer);
    if (length == 0 || length >= 4096)
        return path;
    CString folder(buffer, static_cast<int>(length));
    return WithoutCurrentFolderSteps(CAppPaths::WithTrailingSeparator(folder) + path);
}
