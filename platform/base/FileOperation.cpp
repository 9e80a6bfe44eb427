/*
 * Carries out copy, move, rename and delete requests in the shell's format on native paths.
 * SHFileOperationW wraps one request in an Operation, whose Run converts the source list and hands
 * it to the method for the requested function. Copies are built under a temporary name beside the
 * target and renamed into place. Questions, progress and errors go through one IFileOperationUi,
 * either the installed one or the message-box default. The first failure or cancellation ends the
 * request with its code, and items finished before it are not rolled back.
 */
#include "platform/base/FileOperation.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/base/FileApi.h"
#include "platform/base/Paths.h"
#include "platform/base/TempFiles.h"
#include "platform/base/Trash.h"
#include "platform/base/UiHooks.h"
#include "platform/base/WinError.h"

namespace dyvex {

namespace {

// --- The default user interface, through the message-box hooks ------------------------

class HookFileOperationUi : public IFileOperationUi {
public:
    Answer ConfirmOverwrite(HWND owner, const CString& target) override
    {
        int answer = MessageBoxW(owner, L"\"" + target + L"\" already exists.\n\nDo you want to replace it?",
                                 GetAppName(), MB_YESNOCANCEL | MB_ICONWARNING);
        // An answer other than Yes or No counts as Cancel, so nothing is replaced without a clear
        // Yes. This default never gives YesToAll.
        return answer == IDYES ? Yes : answer == IDNO ? No : Cancel;
    }
    bool ConfirmCreateFolder(HWND owner, const CString& folder) override
    {
        return MessageBoxW(owner, L"The folder \"" + folder + L"\" does not exist.\n\nDo you want to create it?",
                           GetAppName(), MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    bool ConfirmDelete(HWND owner, const std::vector<CString>& paths, bool toTrash) override
    {
        // A single path is named in the question; several are only counted, so three paths read "3
        // items".
        CString what = paths.size() == 1 ? L"\"" + paths[0] + L"\""
                                         : CString(std::to_wstring(paths.size()).c_str()) + L" items";
        CString text = toTrash ? L"Do you want to move " + what + L" to the trash?"
                               : L"Do you want to delete " + what + L" permanently?";
        return MessageBoxW(owner, text, GetAppName(), MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    bool ConfirmPermanentDelete(HWND owner, const CString& path) override
    {
        // MB_DEFBUTTON2 makes No the default button, so pressing Enter by habit does not delete
        // for good.
        return MessageBoxW(owner,
                           L"\"" + path +
                               L"\" cannot be moved to the trash.\n\nDo you want to delete it permanently? This "
                               L"cannot be undone.",
                           GetAppName(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
    }
    // Returning true means go on; the default interface shows no progress and so never cancels
    // from here.
    bool Progress(HWND, std::size_t, std::size_t, const CString&) override { return true; }
    void ShowError(HWND owner, const CString& text, DWORD) override
    {
        MessageBoxW(owner, text, GetAppName(), MB_OK | MB_ICONERROR);
    }
};

// Not owned: the installer keeps the object alive while it is set or an Operation still uses it.
// Null selects the message-box default.
IFileOperationUi* g_ui = nullptr;

// --- Paths ----------------------------------------------------------------------------

std::string Parent(const std::string& path)
{
    // Works on the text alone: "a" gives ".", "/a" gives "/" and "/x/a" gives "/x". The path must
    // have no trailing slash, or the last name would be taken for part of the folder.
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Base(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Child(const std::string& folder, const std::string& name)
{
    // The root already ends in its separator; without this case the result would be "//name".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string Trimmed(std::string path)
{
    // Base would return an empty name for "/x/", and lstat on "link/" would follow the link
    // instead of describing it. The size test keeps "/" itself.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Whether inner lies within (or is) outer, by the folders' real paths.
bool IsWithin(const std::string& inner, const std::string& outer)
{
    // inner may not exist yet, so its parent is resolved and the last name is put back afterwards.
    // If either path cannot be resolved the answer is false, which is why the target's parent has
    // to be created before this is asked.
    char* a = realpath(Parent(inner).c_str(), nullptr);
    char* b = realpath(outer.c_str(), nullptr);
    bool within = false;
    if (a && b) {
        std::string ai = Child(a, Base(inner));
        std::string bo = b;
        // A common prefix is not enough: "/ab/x" begins with "/a" but is outside it, since the
        // next character is "b" and not "/". The root needs its own case because its only
        // character is already the slash.
        within = ai == bo || (ai.size() > bo.size() && ai.compare(0, bo.size(), bo) == 0 &&
                              (bo == "/" || ai[bo.size()] == '/'));
    }
    std::free(a);
    std::free(b);
    return within;
}

// Links are not followed, so a link to a folder is Other and is copied, moved or removed as a
// link.
enum class Kind { Missing, Folder, Other };

Kind KindOf(const std::string& path, struct stat* out = nullptr)
{
    struct stat st;
    // Every lstat failure counts as Missing, not just an absent entry; errno keeps the reason for
    // the caller and out stays unwritten.
    if (lstat(path.c_str(), &st) != 0)
        return Kind::Missing;
    if (out)
        *out = st;
    return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
}

// mkdir -p; false with errno.
bool MakeFolders(const std::string& path)
{
    // Skipping the leading slash avoids an empty first part. "/a/b" then tries "/a" and "/a/b" in
    // turn.
    std::size_t start = path[0] == '/' ? 1 : 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        std::string part = path.substr(0, slash);
        // A part that is already there is fine at this point, even if it is a file; the stat after
        // the loop settles whether the full path is a folder, or a link to one.
        if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        start = slash + 1;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL is what a file system without RENAME_NOREPLACE reports. Other errors, EEXIST among
    // them, are final; after EINVAL the target is looked up first and then a plain rename is made.
    if (errno != EINVAL)
        return false;
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

// --- Copying and removing, never following links -------------------------------------

// Removes a tree bottom-up without recursion. False with errno at the first failure.
bool RemoveTree(const std::string& root)
{
    struct stat st;
    if (lstat(root.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return unlink(root.c_str()) == 0;
    // The list grows while it is walked, so it is indexed rather than iterated. A folder is added
    // when its parent is read, so parents always stand before their children.
    std::vector<std::string> folders{root};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        DIR* dir = opendir(folders[i].c_str());
        if (!dir)
            return false;
        while (dirent* e = readdir(dir)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
                continue;
            std::string child = Child(folders[i], e->d_name);
            struct stat cs;
            // An entry that cannot be examined is passed over; if it is still there, the rmdir of
            // its folder fails and reports it.
            if (lstat(child.c_str(), &cs) != 0)
                continue;
            if (S_ISDIR(cs.st_mode)) {
                folders.push_back(child);
            } else if (unlink(child.c_str()) != 0) {
                // closedir may change errno, and the caller needs the reason of the failed unlink.
                int err = errno;
                closedir(dir);
                errno = err;
                return false;
            }
        }
        closedir(dir);
    }
    // Backwards means children first: with "/t", "/t/a", "/t/a/b" in the list, "/t/a/b" goes first
    // and "/t" last, each empty by then.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        if (rmdir(it->c_str()) != 0)
            return false;
    return true;
}

// Copies a file or a link to a temporary name beside dst and renames it into place.
// False with errno; nothing is left behind.
bool CopyEntry(const std::string& src, const std::string& dst, bool replace)
{
    struct stat st;
    if (lstat(src.c_str(), &st) != 0)
        return false;
    std::string folder = Parent(dst);
    std::string temp;
    if (S_ISLNK(st.st_mode)) {
        // st_size is the length of the link's text, but some file systems report 0, and then 255
        // is assumed. The extra byte is for the NUL, which readlink does not write.
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = readlink(src.c_str(), target.data(), target.size() - 1);
        if (n < 0)
            return false;
        target[static_cast<std::size_t>(n)] = '\0';
        int fd = CreateUniqueFileNative(folder, ".dyvex-", ".tmp", &temp);
        if (fd < 0)
            return false;
        // symlink cannot write over an existing name, so the file made to find a unique name is
        // closed and deleted before the link takes that name.
        close(fd);
        unlink(temp.c_str());
        if (symlink(target.data(), temp.c_str()) != 0)
            return false;
    } else if (S_ISREG(st.st_mode)) {
        // O_NOFOLLOW makes the open fail if a link has taken the place of the regular file since
        // the lstat above.
        int in = open(src.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (in < 0)
            return false;
        // The temporary file lies in the target's folder because rename cannot cross file systems.
        int out = CreateUniqueFileNative(folder, ".dyvex-", ".tmp", &temp);
        if (out < 0) {
            int err = errno;
            close(in);
            errno = err;
            return false;
        }
        char buffer[64 * 1024];
        bool ok = true;
        for (;;) {
            ssize_t n = read(in, buffer, sizeof(buffer));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            // write may accept less than it was given. Of 65536 bytes it might take 40000; off
            // then stands at 40000 and the next round offers the remaining 25536.
            for (ssize_t off = 0; off < n;) {
                ssize_t w = write(out, buffer + off, static_cast<std::size_t>(n - off));
                if (w < 0 && errno == EINTR)
                    continue;
                // A write of 0 bytes is treated as a failure too, since retrying it could loop
                // without end.
                if (w <= 0) {
                    ok = false;
                    break;
                }
                off += w;
            }
            if (!ok)
                break;
        }
        int err = errno;
        if (ok) {
            // Mode and times come after the data, as writing would change the modification time
            // again. The mask drops the file type bits. Results are ignored: a file system that
            // cannot store them still gets its copy.
            fchmod(out, st.st_mode & 07777);
            timespec times[2] = {st.st_atim, st.st_mtim};
            futimens(out, times);
            // The data is forced to disk before the rename, so that after a crash the final name
            // should not stand for contents that were never written.
            ok = fsync(out) == 0;
            err = errno;
        }
        close(in);
        // close can report a write error that was held back until now, for example on a network
        // file system, so it still counts against the copy. An earlier error keeps precedence.
        if (close(out) != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (!ok) {
            unlink(temp.c_str());
            errno = err;
            return false;
        }
    } else {
        errno = ENOTSUP; // devices, pipes and sockets are not copied
        return false;
    }
    // With replace, rename swaps the old target for the new file in one step. Without it, a target
    // that has appeared in the meantime gives EEXIST.
    bool placed = replace ? rename(temp.c_str(), dst.c_str()) == 0 : RenameNoReplace(temp, dst);
    if (!placed) {
        int err = errno;
        unlink(temp.c_str());
        errno = err;
    }
    return placed;
}

// Copies the folder src to dst, which does not exist: built under a temporary name
// and renamed into place only when complete. False with errno; nothing is left.
bool CopyNewTree(const std::string& src, const std::string& dst)
{
    // Staging beside dst keeps the final rename within one file system. mkdtemp writes the chosen
    // name over the X's, hence the writable copy of the pattern.
    std::string pattern = Child(Parent(dst), ".dyvex-copy-XXXXXX");
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        return false;
    std::string staged = name.data();
    std::vector<std::pair<std::string, mode_t>> modes; // set last: a read-only folder is filled first
    // Holds folders still to be read, as paths relative to src; the empty string stands for src
    // itself. An entry "a/b" is read from src/a/b and filled in at the same place under the staged
    // folder.
    std::vector<std::string> stack{std::string()};
    bool ok = true;
    int err = 0;
    struct stat rootSt;
    if (lstat(src.c_str(), &rootSt) != 0) {
        err = errno;
        ok = false;
    } else {
        modes.emplace_back(staged, rootSt.st_mode & 07777);
    }
    while (ok && !stack.empty()) {
        std::string rel = stack.back();
        stack.pop_back();
        std::string from = rel.empty() ? src : src + "/" + rel;
        std::string to = rel.empty() ? staged : staged + "/" + rel;
        DIR* dir = opendir(from.c_str());
        if (!dir) {
            err = errno;
            ok = false;
            break;
        }
        while (dirent* e = readdir(dir)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
                continue;
            std::string childRel = rel.empty() ? std::string(e->d_name) : rel + "/" + e->d_name;
            struct stat cs;
            if (lstat((src + "/" + childRel).c_str(), &cs) != 0) {
                err = errno;
                ok = false;
                break;
            }
            std::string target = staged + "/" + childRel;
            if (S_ISDIR(cs.st_mode)) {
                // Each folder starts as 0700 so that it can be filled whatever the source's bits
                // are; its real mode waits in modes.
                if (mkdir(target.c_str(), 0700) != 0) {
                    err = errno;
                    ok = false;
                    break;
                }
                modes.emplace_back(target, cs.st_mode & 07777);
                stack.push_back(childRel);
            } else if (!CopyEntry(src + "/" + childRel, target, false)) {
                err = errno;
                ok = false;
                break;
            }
        }
        closedir(dir);
    }
    if (ok) {
        // Children were added after their parents, so going backwards sets the deepest modes
        // first. A parent that lost its search permission earlier would block the chmod of what
        // lies inside it.
        for (auto it = modes.rbegin(); it != modes.rend(); ++it)
            chmod(it->first.c_str(), it->second);
        if (!RenameNoReplace(staged, dst)) {
            err = errno;
            ok = false;
        }
    }
    if (!ok) {
        // The final modes may already be set when the rename fails, and a read-only folder could
        // not be emptied. Going forwards opens each parent before its children are reached.
        for (auto& m : modes)
            chmod(m.first.c_str(), 0700);
        RemoveTree(staged);
        errno = err;
    }
    return ok;
}

// --- One request ----------------------------------------------------------------------

class Operation {
public:
    // m_op refers to the caller's own structure, which is how fAnyOperationsAborted gets back to
    // the caller. The user interface is chosen here and stays the same for the whole request.
    Operation(LPSHFILEOPSTRUCTW op) : m_op(*op), m_flags(op->fFlags), m_ui(GetFileOperationUi()) {}

    int Run()
    {
        m_op.fAnyOperationsAborted = FALSE;
        std::vector<CString> from = SplitDoubleNulList(m_op.pFrom);
        for (const CString& f : from)
            m_sources.push_back(Trimmed(PathToNative(f)));
        // The methods below use m_sources[0] in their error reports without testing, and rely on
        // this check.
        if (m_sources.empty())
            return DE_INVALIDFILES;
        switch (m_op.wFunc) {
        case FO_COPY:
        case FO_MOVE:
            return CopyOrMove(m_op.wFunc == FO_MOVE);
        case FO_RENAME:
            return Rename();
        case FO_DELETE:
            return Delete();
        default:
            return ERROR_INVALID_PARAMETER;
        }
    }

private:
    // What happens when nobody may be asked differs: AskOverwrite then takes the answer as Yes,
    // while Delete refuses to delete for good an item meant for the trash.
    bool Asks() const { return !(m_flags & FOF_NOCONFIRMATION); }

    int Fail(DWORD code, const std::string& path, const wchar_t* what)
    {
        // A cancellation marks the request as aborted and shows no error box, since the user
        // caused it. The code is returned so that callers can report and leave in one statement.
        if (code == static_cast<DWORD>(ERROR_CANCELLED))
            m_op.fAnyOperationsAborted = TRUE;
        if (!(m_flags & FOF_NOERRORUI) && code != static_cast<DWORD>(ERROR_CANCELLED)) {
            CString text = CString(what) + L" \"" + PathFromNative(path) + L"\" failed (error " +
                           CString(std::to_wstring(code).c_str()) + L").";
            m_ui.ShowError(m_op.hwnd, text, code);
        }
        return static_cast<int>(code);
    }
    int FailErrno(int err, const std::string& path, const wchar_t* what)
    {
        // Pass errno straight from the failed call, before something else can change it. The
        // translated code also becomes the last error.
        return Fail(SetLastErrorForPath(err, path), path, what);
    }

    bool Progress(std::size_t done, const std::string& current)
    {
        // A silent request never calls the interface, so it cannot be cancelled through progress.
        // The steps are the listed sources, not the files inside them: a folder of 500 files is
        // one step.
        if (m_flags & FOF_SILENT)
            return true;
        return m_ui.Progress(m_op.hwnd, done, m_sources.size(),
                             (m_flags & FOF_SIMPLEPROGRESS) ? CString() : PathFromNative(current));
    }

    // Makes the folder that will receive items, asking first unless told not to.
    int EnsureTargetFolder(const std::string& folder)
    {
        if (KindOf(folder) == Kind::Folder)
            return 0;
        struct stat st;
        // stat follows links where KindOf does not, so a link to a folder is accepted as the
        // target folder.
        if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return 0;
        if (!(m_flags & (FOF_NOCONFIRMMKDIR | FOF_NOCONFIRMATION)) &&
            !m_ui.ConfirmCreateFolder(m_op.hwnd, PathFromNative(folder)))
            return Fail(ERROR_CANCELLED, folder, L"Creating");
        // ENOTDIR means that something other than a folder occupies the path or a part of it,
        // which has its own shell code.
        if (!MakeFolders(folder))
            return errno == ENOTDIR ? Fail(DE_FLDDESTISFILE, folder, L"Creating")
                                    : FailErrno(errno, folder, L"Creating");
        return 0;
    }

    // Yes: go on and replace; No: skip; Cancel: stop.
    IFileOperationUi::Answer AskOverwrite(const std::string& target)
    {
        // YesToAll is remembered for the rest of the request and returned as plain Yes, so callers
        // have just three answers to handle.
        if (!Asks() || m_yesToAll)
            return IFileOperationUi::Yes;
        IFileOperationUi::Answer a = m_ui.ConfirmOverwrite(m_op.hwnd, PathFromNative(target));
        if (a == IFileOperationUi::YesToAll) {
            m_yesToAll = true;
            return IFileOperationUi::Yes;
        }
        return a;
    }

    // "name (2).ext", the first that is free.
    static std::string FreeName(const std::string& target)
    {
        std::string folder = Parent(target);
        std::string name = Base(target);
        std::size_t dot = name.rfind('.');
        // Only the last dot splits off an extension, and not when it comes first: "a.tar.gz"
        // becomes "a.tar (2).gz" and ".profile" becomes ".profile (2)".
        std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
        std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
        for (int n = 2;; ++n) {
            std::string candidate = Child(folder, stem + " (" + std::to_string(n) + ")" + ext);
            if (KindOf(candidate) == Kind::Missing)
                return candidate;
        }
    }

    int CopyOrMove(bool move)
    {
        std::vector<CString> to = SplitDoubleNulList(m_op.pTo);
        // Sources are paired with their final targets first, so a destination list of the wrong
        // length is refused before any item is touched.
        std::vector<std::pair<std::string, std::string>> pairs;
        if (m_flags & FOF_MULTIDESTFILES) {
            // The first source goes to the first target and so on, each target being a full path;
            // surplus targets are ignored.
            if (to.size() < m_sources.size())
                return Fail(DE_INVALIDFILES, m_sources[0], move ? L"Moving" : L"Copying");
            for (std::size_t i = 0; i < m_sources.size(); ++i)
                pairs.emplace_back(m_sources[i], Trimmed(PathToNative(to[i])));
        } else {
            if (to.empty())
                return Fail(DE_INVALIDFILES, m_sources[0], move ? L"Moving" : L"Copying");
            if (to.size() > 1)
                return Fail(DE_MANYDEST, m_sources[0], move ? L"Moving" : L"Copying");
            std::string target = Trimmed(PathToNative(to[0]));
            struct stat st;
            bool isFolder = stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            // Several sources cannot share one name, so the target has to be a folder and is
            // created if absent.
            if (!isFolder && m_sources.size() > 1) {
                if (int r = EnsureTargetFolder(target))
                    return r;
                isFolder = true;
            }
            // Into an existing folder "/b", the source "/a/x" goes to "/b/x". If "/b" is no folder
            // and there is one source, "/b" is the new name itself.
            for (const std::string& s : m_sources)
                pairs.emplace_back(s, isFolder ? Child(target, Base(s)) : target);
        }
        std::size_t done = 0;
        for (const auto& [src, dst] : pairs) {
            // This comes before the item because the subtree check resolves the real path of the
            // target's parent.
            if (int r = EnsureTargetFolder(Parent(dst)))
                return r;
            int r = move ? MoveItem(src, dst) : CopyItem(src, dst);
            if (r)
                return r;
            // Asked after each item, so a cancellation stops before the next one and leaves this
            // one done. After the last item it still yields ERROR_CANCELLED.
            if (!Progress(++done, src))
                return Fail(ERROR_CANCELLED, src, L"");
        }
        return 0;
    }

    // The source must exist, and a folder may not go into its own subtree.
    int CheckSource(const std::string& source, const std::string& target, const wchar_t* what)
    {
        struct stat srcSt;
        if (KindOf(source, &srcSt) == Kind::Missing)
            return FailErrno(errno, source, what);
        // Copying "/a" to "/a/b" would stage the copy inside the folder being read, and the walk
        // would meet its own output. A link to a folder passes, as it is copied as a link.
        if (S_ISDIR(srcSt.st_mode) && IsWithin(target, source))
            return Fail(DE_DESTSUBTREE, source, what);
        return 0;
    }

    // Copies src to dst; folders onto existing folders merge, item by item, from a
    // work list rather than by recursion.
    int CopyItem(const std::string& source, const std::string& target)
    {
        if (int r = CheckSource(source, target, L"Copying"))
            return r;
        std::vector<std::pair<std::string, std::string>> work{{source, target}};
        while (!work.empty()) {
            // The binding is a copy of the pair, so it stays valid after pop_back and dst may be
            // changed below.
            auto [src, dst] = work.back();
            work.pop_back();
            struct stat s, d;
            Kind sk = KindOf(src, &s);
            Kind dk = KindOf(dst, &d);
            if (sk == Kind::Missing)
                return FailErrno(errno, src, L"Copying");
            // Equal device and inode mean the same object, even when reached by two paths or hard
            // links. d is filled only when the target exists, so dk has to be tested first.
            if (dk != Kind::Missing && s.st_dev == d.st_dev && s.st_ino == d.st_ino) {
                if (!(m_flags & FOF_RENAMEONCOLLISION))
                    return Fail(DE_SAMEFILE, src, L"Copying");
                // Copying "x.txt" onto itself gives "x (2).txt" beside it.
                dst = FreeName(dst);
                dk = Kind::Missing;
            }
            if (sk == Kind::Folder) {
                if (dk == Kind::Other)
                    return Fail(DE_FLDDESTISFILE, dst, L"Copying");
                if (dk == Kind::Missing) {
                    // A folder without a counterpart is copied as a whole in one step, so its
                    // entries never enter the work list.
                    if (!CopyNewTree(src, dst))
                        return FailErrno(errno, src, L"Copying");
                    continue;
                }
                std::vector<std::string> names;
                if (!ListFolder(src, names))
                    return FailErrno(errno, src, L"Copying");
                // The list is taken from its end, so pushing the names backwards handles them in
                // the order they were read.
                for (auto it = names.rbegin(); it != names.rend(); ++it)
                    work.emplace_back(Child(src, *it), Child(dst, *it));
                continue;
            }
            if (dk == Kind::Folder)
                return Fail(DE_FILEDESTISFLD, dst, L"Copying");
            // In a merge this gives each colliding file its own new name, while folders that meet
            // still merge.
            if (dk == Kind::Other && (m_flags & FOF_RENAMEONCOLLISION)) {
                dst = FreeName(dst);
                dk = Kind::Missing;
            }
            if (dk == Kind::Other) {
                IFileOperationUi::Answer a = AskOverwrite(dst);
                if (a == IFileOperationUi::Cancel)
                    return Fail(ERROR_CANCELLED, dst, L"");
                if (a == IFileOperationUi::No) {
                    // A skipped item marks the request as aborted, yet the loop goes on and the
                    // item does not turn the result into an error.
                    m_op.fAnyOperationsAborted = TRUE;
                    continue;
                }
            }
            // Replacing is allowed only if a target was seen and agreed to. One that appears later
            // makes the copy fail rather than be lost.
            if (!CopyEntry(src, dst, dk == Kind::Other))
                return FailErrno(errno, src, L"Copying");
        }
        return 0;
    }

    int MoveItem(const std::string& source, const std::string& target)
    {
        if (int r = CheckSource(source, target, L"Moving"))
            return r;
        std::vector<std::pair<std::string, std::string>> work{{source, target}};
        std::vector<std::string> emptied; // merged folders, removed at the end when empty
        while (!work.empty()) {
            auto [src, dst] = work.back();
            work.pop_back();
            struct stat s, d;
            Kind sk = KindOf(src, &s);
            Kind dk = KindOf(dst, &d);
            if (sk == Kind::Missing)
                return FailErrno(errno, src, L"Moving");
            // rename on two hard links to the same file reports success and leaves both names, so
            // the case has to be caught before it.
            if (dk != Kind::Missing && s.st_dev == d.st_dev && s.st_ino == d.st_ino)
                return Fail(DE_SAMEFILE, src, L"Moving");
            if (sk == Kind::Folder && dk == Kind::Other)
                return Fail(DE_FLDDESTISFILE, dst, L"Moving");
            if (sk == Kind::Other && dk == Kind::Folder)
                return Fail(DE_FILEDESTISFLD, dst, L"Moving");
            if (sk == Kind::Folder && dk == Kind::Folder) {
                std::vector<std::string> names;
                // The names are all read before the first entry is moved, so the renames cannot
                // disturb the listing.
                if (!ListFolder(src, names))
                    return FailErrno(errno, src, L"Moving");
                emptied.push_back(src);
                for (auto it = names.rbegin(); it != names.rend(); ++it)
                    work.emplace_back(Child(src, *it), Child(dst, *it));
                continue;
            }
            if (dk == Kind::Other) {
                IFileOperationUi::Answer a = AskOverwrite(dst);
                if (a == IFileOperationUi::Cancel)
                    return Fail(ERROR_CANCELLED, dst, L"");
                if (a == IFileOperationUi::No) {
                    m_op.fAnyOperationsAborted = TRUE;
                    continue;
                }
            }
            bool moved = dk == Kind::Other ? rename(src.c_str(), dst.c_str()) == 0 : RenameNoReplace(src, dst);
            if (moved)
                continue;
            // EXDEV says that source and target lie on different file systems, where rename cannot
            // work; other errors end the request.
            if (errno != EXDEV)
                return FailErrno(errno, src, L"Moving");
            // Another file system: copy completely, then remove the source.
            bool copied = sk == Kind::Folder ? CopyNewTree(src, dst) : CopyEntry(src, dst, dk == Kind::Other);
            if (!copied)
                return FailErrno(errno, src, L"Moving");
            // The source goes only after its copy is complete and in place. If removal fails, the
            // copy stays along with whatever is left of the source.
            if (!RemoveTree(src))
                return FailErrno(errno, src, L"Removing");
        }
        // Parents were added before their children, so the reverse order empties inner folders
        // first. rmdir refuses a folder that still holds something, and that refusal is ignored.
        for (auto it = emptied.rbegin(); it != emptied.rend(); ++it)
            rmdir(it->c_str()); // a folder with skipped items stays
        return 0;
    }

    // Appends the names without "." and "..", in the order the system returns them; false with
    // errno when the folder cannot be opened.
    static bool ListFolder(const std::string& folder, std::vector<std::string>& names)
    {
        DIR* dir = opendir(folder.c_str());
        if (!dir)
            return false;
        while (dirent* e = readdir(dir))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                names.push_back(e->d_name);
        closedir(dir);
        return true;
    }

    int Rename()
    {
        std::vector<CString> to = SplitDoubleNulList(m_op.pTo);
        if (m_sources.size() != 1 || to.size() != 1)
            return Fail(DE_MANYSRC1DEST, m_sources[0], L"Renaming");
        std::string src = m_sources[0];
        std::string dst = Trimmed(PathToNative(to[0]));
        // A bare name is taken relative to the source's folder: "/d/a" renamed to "b" becomes
        // "/d/b". A target with a path must name the same parent, compared as text.
        if (dst.find('/') == std::string::npos)
            dst = Child(Parent(src), dst);
        else if (Parent(dst) != Parent(src))
            return Fail(DE_DIFFDIR, src, L"Renaming");
        // Through MoveItem an existing file still brings the overwrite question, and a folder
        // renamed onto an existing folder merges into it.
        return MoveItem(src, dst);
    }

    int Delete()
    {
        bool toTrash = (m_flags & FOF_ALLOWUNDO) != 0;
        std::vector<CString> names;
        for (const std::string& s : m_sources)
            names.push_back(PathFromNative(s));
        // One question covers the whole list, before the first item is touched.
        if (Asks() && !m_ui.ConfirmDelete(m_op.hwnd, names, toTrash))
            return Fail(ERROR_CANCELLED, m_sources[0], L"");
        // Once the user agrees to a permanent deletion, later items without a trash are deleted
        // without asking again.
        bool permanentAgreed = false;
        std::size_t done = 0;
        for (const std::string& path : m_sources) {
            if (KindOf(path) == Kind::Missing)
                return FailErrno(errno, path, L"Deleting");
            bool permanent = !toTrash;
            if (toTrash && !MoveToTrash(PathFromNative(path))) {
                DWORD err = GetLastError();
                // Just this one error leads to the offer to delete permanently. After another
                // failure the item is reported and the request ends.
                if (err != static_cast<DWORD>(ERROR_NOT_SUPPORTED))
                    return Fail(err, path, L"Moving to the trash");
                // No trash for this item. Nobody may be asked: refuse rather than
                // delete for good what the caller meant to be recoverable.
                if (!Asks())
                    return Fail(ERROR_NOT_SUPPORTED, path, L"Moving to the trash");
                if (!permanentAgreed && !m_ui.ConfirmPermanentDelete(m_op.hwnd, PathFromNative(path)))
                    return Fail(ERROR_CANCELLED, path, L"");
                permanentAgreed = true;
                permanent = true;
            }
            if (permanent && !RemoveTree(path))
                return FailErrno(errno, path, L"Deleting");
            if (!Progress(++done, path))
                return Fail(ERROR_CANCELLED, path, L"");
        }
        return 0;
    }

    SHFILEOPSTRUCTW& m_op;
    UINT m_flags;
    IFileOperationUi& m_ui;
    // Native paths without trailing slashes, in the order of the caller's list.
    std::vector<std::string> m_sources;
    bool m_yesToAll = false;
};

} // namespace

void SetFileOperationUi(IFileOperationUi* ui)
{
    // Null brings the default back. An Operation already under way keeps the interface it started
    // with.
    g_ui = ui;
}

IFileOperationUi& GetFileOperationUi()
{
    // Created on first use and kept until the program ends, so the returned reference does not go
    // stale.
    static HookFileOperationUi hooks;
    return g_ui ? *g_ui : hooks;
}

std::vector<CString> SplitDoubleNulList(PCZZWSTR list)
{
    std::vector<CString> names;
    if (!list)
        return names;
    // Each name ends with a NUL and an empty name ends the list: "a", NUL, "b", NUL, NUL gives "a"
    // and "b". Without that last NUL the loop would read past the list.
    for (const wchar_t* p = list; *p; p += std::wcslen(p) + 1)
        names.push_back(CString(p));
    return names;
}

std::wstring MakeDoubleNulList(const std::vector<CString>& names)
{
    // The inverse of SplitDoubleNulList. The NULs are part of the string's length, and an empty
    // name among the names would end the list early when it is read back.
    std::wstring list;
    for (const CString& n : names) {
        list.append(n.GetString(), static_cast<std::size_t>(n.GetLength()));
        list.push_back(L'\0');
    }
    list.push_back(L'\0');
    return list;
}

} // namespace dyvex

int SHFileOperationW(LPSHFILEOPSTRUCTW lpFileOp)
{
    // The Operation constructor dereferences the pointer at once, so null has to be turned away
    // first.
    if (!lpFileOp)
        return ERROR_INVALID_PARAMETER;
    dyvex::Operation op(lpFileOp);
    return op.Run();
}
