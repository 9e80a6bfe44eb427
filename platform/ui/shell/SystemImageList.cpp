/*
 * Gives files and folders an icon index, backed by two image lists (16 and 32 pixels) in which one
 * index means the same icon. SHGetFileInfoW turns a path into an icon key and IndexOf looks the
 * key up; a key not seen before is drawn and appended by AddOnUiThread on the UI thread. The lists
 * and the key map are shared between threads under g_lock, and nothing here removes an entry, so
 * an index stays usable once given.
 */
#include "platform/ui/shell/SystemImageList.h"

#include <QApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPixmap>
#include <QStyle>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "platform/base/FileApi.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/WinError.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/gdi/ImageList.h"
#include "platform/ui/qt/IconRecords.h"

namespace dyvex::ui {
namespace {

constexpr int kSmall = 16;
constexpr int kLarge = 32;

// Not recursive, and not to be held while waiting for the UI thread: AddOnUiThread takes it there,
// so a waiting holder would deadlock.
std::mutex g_lock;
HIMAGELIST g_small = nullptr;
HIMAGELIST g_large = nullptr;
// Icon key ("folder", "folder-open" or a theme icon name) → index in both lists.
auto& g_indices = *new std::map<std::wstring, int>;

// The caller holds g_lock. A list that could not be created stays null and is tried again on the
// next call.
void EnsureListsLocked()
{
    if (g_small == nullptr)
        g_small = ImageList_Create(kSmall, kSmall, ILC_COLOR32 | ILC_MASK, 16, 16);
    if (g_large == nullptr)
        g_large = ImageList_Create(kLarge, kLarge, ILC_COLOR32 | ILC_MASK, 16, 16);
}

// The result is always size by size; a null icon gives a fully transparent image.
QImage Render(const QIcon& icon, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!icon.isNull()) {
        QPixmap pixmap = icon.pixmap(QSize(size, size));
        QImage drawn = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The aspect ratio is kept, so a 24x12 pixmap becomes 16x8 for size 16. Its rows go to the
        // top of the image, the rest stays transparent, and the copy below cannot run past the
        // edges.
        if (drawn.size() != QSize(size, size))
            drawn = drawn.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        for (int y = 0; y < drawn.height(); ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(drawn.constScanLine(y)), drawn.width(),
                        reinterpret_cast<QRgb*>(image.scanLine(y)));
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The icon of a key: the theme's icon by name, else the style's generic file or folder.
QIcon IconFor(const std::wstring& key)
{
    QStyle* style = QApplication::style();
    if (key == L"folder")
        return QIcon::fromTheme(QStringLiteral("folder"), style ? style->standardIcon(QStyle::SP_DirIcon) : QIcon());
    if (key == L"folder-open")
        return QIcon::fromTheme(QStringLiteral("folder-open"),
                                style ? style->standardIcon(QStyle::SP_DirOpenIcon) : QIcon());
    QString name = QString::fromStdWString(key);
    QIcon fallback = style ? style->standardIcon(QStyle::SP_FileIcon) : QIcon();
    return QIcon::fromTheme(name, fallback);
}

// Adds the key's icon to both lists (UI thread).
int AddOnUiThread(const std::wstring& key, const std::wstring& generic)
{
    {
        // Looked up again because another request may have added the key since IndexOf let go of
        // the lock. The lock is dropped before drawing.
        std::lock_guard<std::mutex> lock(g_lock);
        auto it = g_indices.find(key);
        if (it != g_indices.end())
            return it->second;
        EnsureListsLocked();
    }
    QIcon icon = IconFor(key);
    // The generic icon stands in when the theme lacks the exact one, but it is stored under key,
    // so later lookups of that key find it directly.
    if (!generic.empty() && !QIcon::hasThemeIcon(QString::fromStdWString(key)))
        icon = IconFor(generic);
    HICON small = NewIcon(Render(icon, kSmall));
    HICON large = NewIcon(Render(icon, kLarge));
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_indices.find(key);
    int index = -1;
    if (it != g_indices.end()) {
        index = it->second;
    } else {
        // -1 appends. The key is recorded only when both lists gave the same position, as one
        // index serves both; after a failure nothing is recorded and the next request tries again.
        index = ImageList_ReplaceIcon(g_small, -1, small);
        int other = ImageList_ReplaceIcon(g_large, -1, large);
        if (index >= 0 && other == index)
            g_indices.emplace(key, index);
        else
            index = -1;
    }
    DestroyIcon(small);
    DestroyIcon(large);
    return index;
}

int IndexOf(const std::wstring& key, const std::wstring& generic)
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto it = g_indices.find(key);
        if (it != g_indices.end())
            return it->second;
    }
    // Qt pixmaps and styles belong to the GUI thread, so other threads hand the work over. The
    // lambda writes to a local of this frame, so it must have run before index is read.
    if (dyvex::IsUiThread())
        return AddOnUiThread(key, generic);
    int index = -1;
    if (!dyvex::RunOnUiThread([&] { index = AddOnUiThread(key, generic); }, true))
        return -1;
    return index;
}

QMimeDatabase& Mimes()
{
    static QMimeDatabase db;
    return db;
}

void CopyText(WCHAR* out, std::size_t capacity, const std::wstring& text)
{
    // capacity must be at least 1, or the subtraction wraps round. With 80, up to 79 characters
    // are copied and then the terminator.
    std::size_t n = std::min(capacity - 1, text.size());
    std::copy_n(text.data(), n, out);
    out[n] = 0;
}

} // namespace

HIMAGELIST GetSystemImageList(bool small)
{
    std::lock_guard<std::mutex> lock(g_lock);
    EnsureListsLocked();
    // This is the shared list itself, not a copy, so destroying it would break every later lookup.
    return small ? g_small : g_large;
}

} // namespace dyvex::ui

DWORD_PTR SHGetFileInfoW(LPCWSTR pszPath, DWORD dwFileAttributes, SHFILEINFOW* psfi, UINT cbFileInfo, UINT uFlags)
{
    using namespace dyvex::ui;
    if (uFlags & SHGFI_PIDL) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    // psfi may be null when no field of it is asked for, as when the caller wants just the list
    // handle.
    if (pszPath == nullptr || (psfi == nullptr && (uFlags & (SHGFI_ICON | SHGFI_DISPLAYNAME | SHGFI_TYPENAME)))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (psfi && cbFileInfo < sizeof(SHFILEINFOW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wstring path = pszPath;
    bool folder = false;
    if (uFlags & SHGFI_USEFILEATTRIBUTES) {
        // The caller's attributes are taken at their word and the disk is not consulted, so the
        // path need not exist.
        folder = (dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    } else {
        DWORD attributes = GetFileAttributesW(pszPath);
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return 0; // the last error says why
        folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    // The name alone decides a file's type: "/" and a trailing separator end nothing.
    while (path.size() > 1 && path.back() == L'/')
        path.pop_back();
    std::size_t slash = path.rfind(L'/');
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // For "/" nothing follows the slash, so the path itself serves as the name.
    if (name.empty())
        name = path;

    QMimeType mime = folder ? Mimes().mimeTypeForName(QStringLiteral("inode/directory"))
                            : Mimes().mimeTypeForFile(QString::fromStdWString(name), QMimeDatabase::MatchExtension);
    std::wstring key;
    std::wstring generic;
    if (folder) {
        key = (uFlags & SHGFI_OPENICON) ? L"folder-open" : L"folder";
    } else {
        key = mime.iconName().toStdWString();
        generic = mime.genericIconName().toStdWString();
        if (key.empty())
            key = L"application-octet-stream";
    }

    // Finding an index may mean drawing an icon, so calls that want only names skip it; iIcon is
    // then a plain 0, not a lookup result.
    const bool wantIndex = (uFlags & (SHGFI_SYSICONINDEX | SHGFI_ICON)) != 0;
    int index = wantIndex ? IndexOf(key, generic) : 0;
    if (wantIndex && index < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    const bool small = (uFlags & SHGFI_SMALLICON) != 0;
    if (psfi) {
        psfi->hIcon = nullptr;
        psfi->iIcon = index;
        psfi->dwAttributes = 0;
        if (uFlags & SHGFI_ICON)
            psfi->hIcon = ImageList_GetIcon(GetSystemImageList(small), index, ILD_NORMAL);
        if (uFlags & SHGFI_DISPLAYNAME)
            CopyText(psfi->szDisplayName, MAX_PATH, name);
        if (uFlags & SHGFI_TYPENAME)
            CopyText(psfi->szTypeName, 80, mime.comment().toStdWString());
    }
    // The return value is the list iIcon refers to, small or large by the same flag as hIcon;
    // without this flag, success is a plain 1.
    if (uFlags & SHGFI_SYSICONINDEX)
        return reinterpret_cast<DWORD_PTR>(GetSystemImageList(small));
    return 1;
}
