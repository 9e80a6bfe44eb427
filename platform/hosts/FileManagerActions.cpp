/*
 * Installs and removes a "Dyvex" entry in the context menus of several Linux file managers. The
 * install writes three files of its own and puts a marked block into Thunar's shared action list,
 * quoting the program path differently for each format. What it created goes into a record file,
 * written last. The removal works from that record, not from the current paths, and so leaves
 * alone files that the install skipped. Both can be repeated: an install over an earlier one
 * replaces its content, and a failed removal keeps the record for another try.
 */
#include "platform/hosts/FileManagerActions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/KnownFolders.h"
#include "platform/base/Paths.h"
#include "platform/base/Utf16.h"

namespace dyvex {

namespace {

constexpr const char* kThunarId = "dyvex-shell-menu";
// RemoveThunarBlock finds the block by these exact texts. If they change, blocks already in users'
// lists are no longer recognised, and a new install adds a second one.
constexpr const char* kThunarBegin = "<!-- dyvex-shell-menu begin -->";
constexpr const char* kThunarEnd = "<!-- dyvex-shell-menu end -->";

CString FolderFromEnvironment(const char* variable, const wchar_t* fallbackUnderHome)
{
    const char* value = std::getenv(variable);
    // A relative value is ignored like an unset one, as the XDG rules ask. With XDG_DATA_HOME
    // unset, the result is ".local/share" under the home folder.
    if (value && value[0] == '/')
        return PathFromNative(value);
    return JoinPath(GetHomeFolder(), fallbackUnderHome);
}

std::string Utf8(const CString& text)
{
    return ToUtf8(std::wstring(text.GetString()));
}

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as existing and the
    // install will not replace it as if the name were free.
    return ::lstat(path.c_str(), &st) == 0;
}

bool ReadAll(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Written to a temporary file beside the target and renamed over it, so a reader never
// sees half a file.
bool WriteAtomically(const std::string& path, const std::string& content, mode_t mode)
{
    // In the same folder, since rename replaces a file in one step only within one file system.
    std::string temporary = path + ".dyvex-new";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    // The call stands left of "&& ok" so that it runs even after an earlier failure; above all,
    // fclose must run to free the stream.
    ok = std::fflush(f) == 0 && ok;
    // fflush moves the data from the program to the kernel and fsync from there to the disk, so
    // this order matters. Both come before the rename, so the final name does not point at
    // unwritten data after a crash.
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // The mode is set before the rename, so the file appears with its final rights. chmod is
    // needed because fopen's rights depend on the umask.
    ok = ok && ::chmod(temporary.c_str(), mode) == 0 && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

// Creates the missing folders on the way, noting each one made.
bool MakeFolders(const std::string& folder, std::vector<std::string>& made)
{
    if (folder.empty() || Exists(folder))
        return true;
    std::size_t cut = folder.rfind('/');
    // Parents come first. The test cut > 0 ends the recursion at a folder directly under the root,
    // such as "/data", whose parent needs no making.
    if (cut != std::string::npos && cut > 0 && !MakeFolders(folder.substr(0, cut), made))
        return false;
    if (::mkdir(folder.c_str(), 0755) != 0)
        return false;
    // Noted after its parents, so the list runs from the outside in: "/h/share/kio", then
    // "/h/share/kio/servicemenus". The removal walks it backwards for that reason.
    made.push_back(folder);
    return true;
}

std::string ParentOf(const std::string& path)
{
    std::size_t cut = path.rfind('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Goes through the input once, so the "&" of an inserted "&lt;" is not escaped again. Apostrophes
// pass unchanged, which is valid in element text, the one place this is used.
std::string XmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// exec must already be quoted for an Exec line. "%F" stays outside those quotes, because the file
// manager replaces it with the selected paths as separate arguments.
std::string FreedesktopAction(const std::string& exec)
{
    return "[Desktop Entry]\n"
           "Type=Action\n"
           "Name=Dyvex\n"
           "Tooltip=Compare the selected files or folders with Dyvex\n"
           "Icon=dyvex\n"
           "Profiles=dyvex;\n"
           "\n"
           "[X-Action-Profile dyvex]\n"
           "Name=Dyvex\n"
           "MimeTypes=all/all;\n"
           "Exec=" + exec + " %F\n";
}

// The name in Actions has to match the "[Desktop Action dyvexMenu]" group, or the entry is not
// found.
std::string DolphinServiceMenu(const std::string& exec)
{
    return "[Desktop Entry]\n"
           "Type=Service\n"
           "Name=Dyvex\n"
           "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
           "MimeType=application/octet-stream;inode/directory;\n"
           "Actions=dyvexMenu;\n"
           "X-KDE-Priority=TopLevel\n"
           "\n"
           "[Desktop Action dyvexMenu]\n"
           "Name=Dyvex\n"
           "Icon=dyvex\n"
           "Exec=" + exec + " %F\n";
}

// program must be a quoted shell word. "$@" in quotes keeps names with spaces whole, and "--" is
// the usual end of options, so that a selected file called "-x" is taken as a name.
std::string NautilusScript(const std::string& program)
{
    // Nautilus starts scripts in the shown folder with the selected names as arguments.
    return "#!/bin/sh\n"
           "exec " + program + " -- \"$@\"\n";
}

// Escapes the command for XML itself, so the caller passes it with shell quoting and doubled "%"
// but no entities. Both markers lie inside the returned text, which makes it removable as one
// piece.
std::string ThunarAction(const std::string& command)
{
    return std::string(kThunarBegin) + "\n<action>\n"
           "\t<icon>dyvex</icon>\n"
           "\t<name>Dyvex</name>\n"
           "\t<unique-id>" + kThunarId + "</unique-id>\n"
           "\t<command>" + XmlEscape(command) + " %F</command>\n"
           "\t<description>Compare the selected files or folders with Dyvex</description>\n"
           "\t<patterns>*</patterns>\n"
           "\t<directories/>\n<audio-files/>\n<image-files/>\n<other-files/>\n<text-files/>\n<video-files/>\n"
           "</action>\n" + kThunarEnd + "\n";
}

// Takes our block out of Thunar's list; false when it is not there.
bool RemoveThunarBlock(std::string& xml)
{
    std::size_t begin = xml.find(kThunarBegin);
    if (begin == std::string::npos)
        return false;
    // Searched from the begin marker onwards. Without an end marker the text stays as it is, since
    // there is no telling where the block stops.
    std::size_t end = xml.find(kThunarEnd, begin);
    if (end == std::string::npos)
        return false;
    end += std::string(kThunarEnd).size();
    // The block was inserted with a newline after its end marker. Taking that too restores the
    // list byte for byte, on which the comparison with kEmptyThunarList depends.
    if (end < xml.size() && xml[end] == '\n')
        ++end;
    xml.erase(begin, end - begin);
    return true;
}

bool InsertThunarBlock(std::string& xml, const std::string& block)
{
    // Drops an earlier block first, so a repeated install replaces it. The result does not matter:
    // on a first install there is none.
    RemoveThunarBlock(xml);
    // The last closing tag, so the block becomes the final action. A list without one, such as
    // "<actions/>", gives false, and the caller then does not write the file.
    std::size_t close = xml.rfind("</actions>");
    if (close == std::string::npos)
        return false;
    xml.insert(close, block);
    return true;
}

// Serves as the start of a new list and, in RemoveFileManagerActions, as the test that nothing but
// our block was ever in it.
const std::string kEmptyThunarList = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";

// What the install left on disk, for the removal to undo. thunarCreated tells whether the list
// itself was new or belonged to the user before.
struct Record {
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::string thunarFile;
    bool thunarCreated = false;
};

bool LoadRecord(const std::string& path, Record& record)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        // rfind with position 0 tests just the start of the line. The rest is the path, spaces
        // included: "file /a b" gives "/a b". Lines with an unknown first word are skipped.
        if (line.rfind("file ", 0) == 0)
            record.files.push_back(line.substr(5));
        else if (line.rfind("folder ", 0) == 0)
            record.folders.push_back(line.substr(7));
        else if (line.rfind("thunar-created ", 0) == 0) {
            record.thunarFile = line.substr(15);
            record.thunarCreated = true;
        } else if (line.rfind("thunar-edited ", 0) == 0)
            record.thunarFile = line.substr(14);
    }
    return true;
}

std::string SaveRecord(const Record& record)
{
    std::string out;
    for (const std::string& f : record.files)
        out += "file " + f + "\n";
    if (!record.thunarFile.empty())
        out += (record.thunarCreated ? "thunar-created " : "thunar-edited ") + record.thunarFile + "\n";
    // Order is kept from outer to inner folder, as the removal needs it.
    for (const std::string& f : record.folders)
        out += "folder " + f + "\n";
    return out;
}

void AddUnique(std::vector<std::string>& list, const std::string& item)
{
    for (const std::string& s : list)
        if (s == item)
            return;
    list.push_back(item);
}

} // namespace

FileManagerActionPaths GetFileManagerActionPaths()
{
    CString data = FolderFromEnvironment("XDG_DATA_HOME", L".local/share");
    CString config = FolderFromEnvironment("XDG_CONFIG_HOME", L".config");
    FileManagerActionPaths p;
    p.freedesktopAction = data + L"/file-manager/actions/dyvex-compare.desktop";
    p.dolphinServiceMenu = data + L"/kio/servicemenus/dyvex-compare.desktop";
    p.nautilusScript = data + L"/nautilus/scripts/Dyvex";
    p.thunarActions = config + L"/Thunar/uca.xml";
    p.record = data + L"/dyvex/file-manager-actions.list";
    return p;
}

CString QuoteDesktopExecArgument(const CString& argument)
{
    static const wchar_t kReserved[] = L" \t\n\"'\\><~|&;$*?#()`";
    // An empty argument needs quotes too, or it would vanish from the command line. "%" is not in
    // the list, as it is dealt with below and needs no quotes.
    bool needsQuotes = argument.IsEmpty() || argument.FindOneOf(kReserved) >= 0;
    CString quoted;
    if (needsQuotes) {
        quoted = L"\"";
        for (int i = 0; i < argument.GetLength(); ++i) {
            wchar_t c = argument[i];
            // First layer: inside double quotes these four characters need a backslash. "/opt/a$b"
            // becomes "/opt/a\$b" within quotes.
            if (c == L'"' || c == L'`' || c == L'$' || c == L'\\')
                quoted += L'\\';
            quoted += c;
        }
        quoted += L"\"";
    } else {
        quoted = argument;
    }
    // "%" introduces a field code, and the whole line is a string value in which "\"
    // is an escape of its own.
    CString out;
    // Second layer, applied to the result of the first, so its backslashes are doubled as well: \$
    // becomes \\$, and "50%" becomes "50%%". Swapping the layers would give a different, wrong
    // string.
    for (int i = 0; i < quoted.GetLength(); ++i) {
        wchar_t c = quoted[i];
        if (c == L'%')
            out += L"%%";
        else if (c == L'\\')
            out += L"\\\\";
        else
            out += c;
    }
    return out;
}

// Inside single quotes the shell treats nothing as special except the closing quote. An apostrophe
// therefore ends the quotes, adds an escaped one and opens them again: it's becomes 'it'\''s'.
CString QuoteShellWord(const CString& word)
{
    CString out = L"'";
    for (int i = 0; i < word.GetLength(); ++i) {
        if (word[i] == L'\'')
            out += L"'\\''";
        else
            out += word[i];
    }
    out += L"'";
    return out;
}

bool InstallFileManagerActions(const CString& menuProgram)
{
    // A line break in the path would start a new line in the desktop files. The path must be
    // absolute because the file managers run it from folders of their own choosing. IsEmpty comes
    // first, so that the first character exists when it is read.
    if (menuProgram.IsEmpty() || menuProgram.FindOneOf(L"\r\n") >= 0 || menuProgram[0] != L'/')
        return false;
    const FileManagerActionPaths paths = GetFileManagerActionPaths();
    Record record;
    // The result is ignored: without a record this is a first install and the lists start empty.
    LoadRecord(Utf8(paths.record), record);

    const std::string exec = Utf8(QuoteDesktopExecArgument(menuProgram));
    CString thunarProgram = QuoteShellWord(menuProgram);
    // Thunar expands "%" codes in its commands, so a literal one is doubled. The Nautilus script
    // goes to the shell and gets the path without this.
    thunarProgram.Replace(L"%", L"%%");
    struct Planned {
        std::string path;
        std::string content;
        mode_t mode;
    };
    const Planned files[] = {
        {Utf8(paths.freedesktopAction), FreedesktopAction(exec), 0644},
        {Utf8(paths.dolphinServiceMenu), DolphinServiceMenu(exec), 0755},
        {Utf8(paths.nautilusScript), NautilusScript(Utf8(QuoteShellWord(menuProgram))), 0755},
    };
    for (const Planned& f : files) {
        // A file of that name that we did not write is the user's: left alone.
        bool ours = false;
        for (const std::string& known : record.files)
            ours = ours || known == f.path;
        // Skipped files are not recorded either, so the removal will not delete them.
        if (Exists(f.path) && !ours)
            continue;
        if (!MakeFolders(ParentOf(f.path), record.folders) || !WriteAtomically(f.path, f.content, f.mode))
            return false;
        AddUnique(record.files, f.path);
    }

    const std::string thunar = Utf8(paths.thunarActions);
    std::string xml;
    bool created = !ReadAll(thunar, xml);
    if (created)
        xml = kEmptyThunarList;
    // When the list has no closing tag, Thunar is left out and the install still goes on.
    if (InsertThunarBlock(xml, ThunarAction(Utf8(thunarProgram)))) {
        if (!MakeFolders(ParentOf(thunar), record.folders) || !WriteAtomically(thunar, xml, 0644))
            return false;
        // Only the first install decides this. On a second one the list exists already, and
        // overwriting the flag would make the removal keep a file that the install had created.
        if (record.thunarFile.empty()) {
            record.thunarFile = thunar;
            record.thunarCreated = created;
        }
    }
    // Kept apart from record.folders: the record cannot be deleted before its folder, so
    // RemoveFileManagerActions removes that folder itself at the very end.
    std::vector<std::string> recordFolders;
    const std::string recordPath = Utf8(paths.record);
    if (!MakeFolders(ParentOf(recordPath), recordFolders))
        return false;
    return WriteAtomically(recordPath, SaveRecord(record), 0600);
}

bool RemoveFileManagerActions()
{
    const FileManagerActionPaths paths = GetFileManagerActionPaths();
    const std::string recordPath = Utf8(paths.record);
    Record record;
    // No record means nothing is installed, which counts as success.
    if (!LoadRecord(recordPath, record))
        return true;
    bool ok = true;
    for (const std::string& f : record.files) {
        // A file that is already gone is no failure, so a removal that stopped halfway can be
        // repeated.
        if (Exists(f) && ::unlink(f.c_str()) != 0)
            ok = false;
    }
    if (!record.thunarFile.empty()) {
        std::string xml;
        // If the list or the block has disappeared, there is nothing to undo and ok stays as it
        // is.
        if (ReadAll(record.thunarFile, xml) && RemoveThunarBlock(xml)) {
            // The file is deleted only if the install created it and it is byte for byte the empty
            // list again. With a user's action in it, it is written back without our block.
            if (record.thunarCreated && xml == kEmptyThunarList)
                ok = ::unlink(record.thunarFile.c_str()) == 0 && ok;
            else
                ok = WriteAtomically(record.thunarFile, xml, 0644) && ok;
        }
    }
    // Folders made by the install, deepest first, and only while nothing else is in
    // them.
    for (auto it = record.folders.rbegin(); it != record.folders.rend(); ++it)
        ::rmdir(it->c_str());
    // After a failure the record stays, so that a later call can finish the work. On success it
    // goes first, because rmdir needs an empty folder.
    if (ok) {
        ::unlink(recordPath.c_str());
        ::rmdir(ParentOf(recordPath).c_str());
    }
    return ok;
}

} // namespace dyvex
