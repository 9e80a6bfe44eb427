/*
 * Moves a file or folder to the user's trash by renaming it, with a small info file that records
 * where it came from and when. MoveToTrash makes the path absolute, lets FindTrash pick or create
 * a trash folder on the item's own file system, writes the info file and then renames the item
 * into files/. The order matters, because creating the info file exclusively is what claims the
 * name. TrashFolderFor takes the same first steps but stops once the folder is known.
 */
#include "platform/base/Trash.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/base/FileApi.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/Paths.h"
#include "platform/base/WinError.h"

namespace dyvex {

namespace {

// A trash folder we may use: a real folder (not a link), ours, closed to others.
bool IsPrivateFolder(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Makes the folder (mode 0700) when missing and checks it.
bool EnsureFolder(const std::string& path)
{
    // An existing folder is not an error but still has to pass the check below, so two processes
    // creating it at once can both go on.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsPrivateFolder(path);
}

// Like EnsureFolder for the home trash's parent chain: these are ordinary folders of
// the user (mode not checked), made as needed.
bool EnsureParents(const std::string& path)
{
    std::string sofar;
    // Starts past the leading slash, so for /home/u/.local the steps are /home, /home/u and
    // /home/u/.local. stat follows links, so a linked folder is accepted in this chain.
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        sofar = path.substr(0, slash);
        if (mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        struct stat st;
        if (stat(sofar.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        start = slash + 1;
    }
    return true;
}

std::string DataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, as the XDG base directory rules ask, and the default under the
    // home folder is used.
    if (xdg && xdg[0] == '/')
        return xdg;
    return PathToNative(GetHomeFolder()) + "/.local/share";
}

// The absolute path of the item without resolving the item itself: its folder is
// resolved, its name kept.
bool AbsoluteItemPath(const std::string& path, std::string& out)
{
    std::string p = path;
    // Trailing slashes are dropped so that a link given as "/tmp/link/" still means the link and
    // not its target.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    std::size_t slash = p.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    // Refuses the root folder, "." and "..", which have no name of their own to store in the
    // trash.
    if (name.empty() || name == "." || name == "..")
        return false;
    char* real = realpath(folder.c_str(), nullptr);
    if (!real)
        return false;
    out = std::string(real) == "/" ? "/" + name : std::string(real) + "/" + name;
    std::free(real);
    return true;
}

// The top of the file system that holds path: the highest folder on the same device.
std::string TopDirectory(const std::string& absolute, dev_t device)
{
    std::string top = absolute;
    for (;;) {
        std::size_t slash = top.rfind('/');
        if (slash == std::string::npos)
            return "/";
        std::string parent = slash == 0 ? "/" : top.substr(0, slash);
        struct stat st;
        // From /mnt/usb/a/b the walk passes /mnt/usb/a and /mnt/usb, then stops at /mnt on another
        // device and returns /mnt/usb. If the very first parent differs, the item is itself a
        // mount point, and its parent is returned so that the item is never its own top.
        if (stat(parent.c_str(), &st) != 0 || st.st_dev != device)
            return top == absolute ? parent : top;
        if (parent == "/")
            return "/";
        top = parent;
    }
}

struct TrashPlace {
    std::string folder;     // holds files/ and info/
    std::string pathPrefix; // stripped from the Path= entry ("" keeps it absolute)
};

// The trash has to be on the item's device because a rename cannot cross file systems. Folders are
// created along the way, and place is filled in only on success.
bool FindTrash(const std::string& absolute, TrashPlace& place)
{
    struct stat item;
    if (lstat(absolute.c_str(), &item) != 0)
        return false;
    std::string home = DataHome();
    std::string homeTrash = home + "/Trash";
    // The device of the data folder, or of its nearest existing ancestor when it does
    // not exist yet: an item there belongs in the home trash or in none.
    struct stat homeSt;
    std::string probe = home;
    while (stat(probe.c_str(), &homeSt) != 0) {
        std::size_t slash = probe.rfind('/');
        if (slash == std::string::npos || probe == "/")
            return false;
        probe = slash == 0 ? "/" : probe.substr(0, slash);
    }
    if (homeSt.st_dev == item.st_dev) {
        if (!EnsureParents(home) || !EnsureFolder(homeTrash) || !EnsureFolder(homeTrash + "/files") ||
            !EnsureFolder(homeTrash + "/info"))
            return false;
        place = {homeTrash, ""};
        return true;
    }
    // Another file system: its own trash, at its top.
    std::string top = TopDirectory(absolute, item.st_dev);
    std::string uid = std::to_string(geteuid());
    std::string topSlash = top == "/" ? "/" : top + "/";
    std::string shared = topSlash + ".Trash";
    struct stat st;
    // The shared folder counts only if it is a real folder with the sticky bit, which stops users
    // from removing each other's subfolders. If it or the user's part of it does not qualify, the
    // per-user folder below is tried.
    if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        std::string mine = shared + "/" + uid;
        if (EnsureFolder(mine) && EnsureFolder(mine + "/files") && EnsureFolder(mine + "/info")) {
            place = {mine, topSlash};
            return true;
        }
    }
    std::string own = topSlash + ".Trash-" + uid;
    if (EnsureFolder(own) && EnsureFolder(own + "/files") && EnsureFolder(own + "/info")) {
        place = {own, topSlash};
        return true;
    }
    return false;
}

std::string LocalTimeStamp()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // Local time without an offset; 19 characters for a four-digit year, well within the buffer.
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool WriteAll(int fd, const std::string& text)
{
    const char* p = text.data();
    std::size_t left = text.size();
    while (left) {
        // write may take only part of the data, so the loop goes on from where it stopped. A
        // return of 0 counts as failure, since retrying it could loop forever.
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string EscapeTrashPath(const std::string& nativePath)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Works on bytes, so a space becomes %20 and a UTF-8 é becomes %C3%A9. Line breaks are escaped
    // too, which keeps the Path entry on one line. The unsigned type matters: a negative char
    // would index outside hex.
    for (unsigned char c : nativePath) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

CString TrashFolderFor(const CString& path)
{
    std::string absolute;
    TrashPlace place;
    // Asking has side effects: the item must exist, and FindTrash creates the trash folders if
    // they are missing.
    if (!AbsoluteItemPath(PathToNative(path), absolute) || !FindTrash(absolute, place))
        return CString();
    return PathFromNative(place.folder);
}

BOOL MoveToTrash(const CString& path)
{
    std::string absolute;
    if (!AbsoluteItemPath(PathToNative(path), absolute)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    struct stat item;
    // Checked here as well as in FindTrash, whose plain false could not tell a missing item from a
    // file system without a usable trash.
    if (lstat(absolute.c_str(), &item) != 0) {
        SetLastErrorForPath(errno, absolute);
        return FALSE;
    }
    TrashPlace place;
    if (!FindTrash(absolute, place)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::string recorded = absolute;
    // On another file system the path is stored relative to its top, so /mnt/usb/a/b is recorded
    // as a/b and stays valid if the volume is mounted elsewhere.
    if (!place.pathPrefix.empty() && recorded.compare(0, place.pathPrefix.size(), place.pathPrefix) == 0)
        recorded = recorded.substr(place.pathPrefix.size());
    std::string info = "[Trash Info]\nPath=" + EscapeTrashPath(recorded) + "\nDeletionDate=" + LocalTimeStamp() + "\n";

    std::string base = absolute.substr(absolute.rfind('/') + 1);
    // A name taken in either info/ or files/ leads to the next attempt: notes.txt, then
    // notes.txt.2, notes.txt.3 and so on up to 9999.
    for (int attempt = 1; attempt < 10000; ++attempt) {
        std::string name = attempt == 1 ? base : base + "." + std::to_string(attempt);
        std::string infoPath = place.folder + "/info/" + name + ".trashinfo";
        // O_EXCL makes creation fail if the name exists, so two processes cannot claim the same
        // one.
        int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            SetLastErrorForPath(errno, infoPath);
            return FALSE;
        }
        // The record is flushed before the item moves, so that a trashed item does not depend on
        // unwritten data to find its way back.
        bool written = WriteAll(fd, info) && fsync(fd) == 0;
        close(fd);
        if (!written) {
            unlink(infoPath.c_str());
            SetLastError(ERROR_CANTWRITE);
            return FALSE;
        }
        std::string target = place.folder + "/files/" + name;
        // Never over something already in files/ (left without its info file).
        int moved = renameat2(AT_FDCWD, absolute.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EINVAL) {
            // A file system without the no-replace rename: check, then rename.
            struct stat there;
            if (lstat(target.c_str(), &there) == 0)
                errno = EEXIST;
            else
                moved = rename(absolute.c_str(), target.c_str());
        }
        if (moved == 0)
            return TRUE;
        // Saved at once, because unlink may change errno. The info file has to go in any case, as
        // no item went with it.
        int err = errno;
        unlink(infoPath.c_str());
        if (err == EEXIST)
            continue;
        SetLastErrorForPath(err, absolute);
        return FALSE;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
}

} // namespace dyvex
