/*
 * Runs one clipboard session at a time in process-wide state and translates between memory blocks
 * and the Qt clipboard's MIME data. Blocks set while it is open collect in g_pending; closing
 * turns them into one QMimeData if anything changed, then frees them. Reads look in g_pending
 * first, then in g_lent, and only then build a block from the desktop's data. Counting and
 * enumeration work out their list from that MIME data at each call. The state has no lock, so the
 * calls must stay on one thread.
 */
#include "platform/ui/shell/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/base/CodePage.h"
#include "platform/base/Messages.h"
#include "platform/base/WinError.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/qt/GdiRecords.h"

namespace {

const char kUtf8Text[] = "text/plain;charset=utf-8";
const char kUriList[] = "text/uri-list";
const char kGnomeFiles[] = "x-special/gnome-copied-files";
const char kKdeCut[] = "application/x-kde-cutselection";

bool g_open = false;
HWND g_owner = nullptr;
// Set by emptying and by setting data. A session that only reads leaves it false, so closing does
// not replace what the desktop holds.
bool g_changed = false;
std::map<UINT, HGLOBAL> g_pending;  // set since the clipboard was opened and emptied
std::map<UINT, HGLOBAL> g_lent;     // handed out by GetClipboardData until closed

UINT DropEffectFormat()
{
    // The id is assigned at run time, so it is registered at the first call and reused.
    static const UINT id = RegisterClipboardFormatW(CFSTR_PREFERREDDROPEFFECT);
    return id;
}

// A CF_BITMAP entry holds a GDI bitmap, not a memory block.
void FreeEntry(UINT format, HANDLE handle)
{
    if (format == CF_BITMAP)
        ::DeleteObject(handle);
    else
        GlobalFree(handle);
}

void FreeAll(std::map<UINT, HGLOBAL>& blocks)
{
    for (auto& [format, block] : blocks)
        FreeEntry(format, block);
    // A handle left in the map would be freed again at the next close or empty.
    blocks.clear();
}

// Gives a null image when the handle has no bitmap record, which Publish then leaves out.
QImage BitmapImage(HANDLE bitmap)
{
    dyvex::ui::GdiObjectRecord* r = dyvex::ui::GdiRecord(bitmap);
    if (r == nullptr || r->kind != dyvex::ui::GdiKind::Bitmap)
        return QImage();
    return r->image.convertToFormat(QImage::Format_RGB32);
}

HBITMAP NewBitmap(const QImage& image)
{
    auto r = std::make_unique<dyvex::ui::GdiObjectRecord>();
    r->kind = dyvex::ui::GdiKind::Bitmap;
    r->image = image.convertToFormat(QImage::Format_RGB32);
    return static_cast<HBITMAP>(dyvex::ui::NewGdiObject(std::move(r)));
}

// Copies the whole block, including whatever follows a terminator, so text readers must cut it
// themselves. A block that cannot be locked gives an empty array.
QByteArray BlockBytes(HGLOBAL h)
{
    const SIZE_T size = GlobalSize(h);
    const void* p = GlobalLock(h);
    QByteArray out = p ? QByteArray(static_cast<const char*>(p), static_cast<qsizetype>(size)) : QByteArray();
    GlobalUnlock(h);
    return out;
}

HGLOBAL BlockFrom(const void* data, size_t size)
{
    // An empty request still allocates one zeroed byte, so a null result means only that the
    // allocation failed.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size == 0 ? 1 : size);
    if (h == nullptr)
        return nullptr;
    void* p = GlobalLock(h);
    if (size)
        std::memcpy(p, data, size);
    GlobalUnlock(h);
    return h;
}

QString WideBlockText(HGLOBAL h)
{
    const SIZE_T size = GlobalSize(h);
    const auto* p = static_cast<const wchar_t*>(GlobalLock(h));
    QString text;
    if (p) {
        size_t n = 0;
        const size_t cap = size / sizeof(wchar_t);
        // Bounded by the block's size as well as by the terminator: a block without one ends at
        // its last whole wchar_t.
        while (n < cap && p[n] != 0)
            ++n;
        text = QString::fromWCharArray(p, static_cast<qsizetype>(n));
    }
    GlobalUnlock(h);
    return text;
}

QString AnsiBlockText(HGLOBAL h)
{
    QByteArray bytes = BlockBytes(h);
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    std::wstring wide = dyvex::AnsiToWide(bytes.constData(), static_cast<int>(bytes.size()));
    return QString::fromWCharArray(wide.data(), static_cast<qsizetype>(wide.size()));
}

// Null while there is no Qt application. The data belongs to the clipboard, so callers read it at
// once and do not keep the pointer.
const QMimeData* Current()
{
    if (QGuiApplication::instance() == nullptr)
        return nullptr;
    return QGuiApplication::clipboard()->mimeData();
}

// Qt counts a URL list as text; the clipboard's text is only real text.
bool HasPlainText(const QMimeData* m)
{
    return m != nullptr && (m->hasFormat(QStringLiteral("text/plain")) || m->hasFormat(QLatin1String(kUtf8Text)));
}

bool HasFiles(const QMimeData* m)
{
    if (m == nullptr || !m->hasUrls())
        return false;
    for (const QUrl& u : m->urls())
        if (u.isLocalFile())
            return true;
    return false;
}

DWORD DropEffectOf(const QMimeData* m)
{
    if (m->hasFormat(kGnomeFiles)) {
        const QByteArray first = m->data(kGnomeFiles).split('\n').value(0).trimmed();
        if (first == "cut")
            return DROPEFFECT_MOVE;
        if (first == "copy")
            return DROPEFFECT_COPY;
    }
    if (m->hasFormat(kKdeCut) && m->data(kKdeCut).startsWith('1'))
        return DROPEFFECT_MOVE;
    return DROPEFFECT_COPY;
}

// The order here is the order EnumClipboardFormats reports. Wide text comes before ANSI, so a
// caller taking the first text format it meets gets the one that skips the code page.
std::vector<UINT> Available(const QMimeData* m)
{
    std::vector<UINT> out;
    if (m == nullptr)
        return out;
    if (HasPlainText(m)) {
        out.push_back(CF_UNICODETEXT);
        out.push_back(CF_TEXT);
    }
    if (HasFiles(m)) {
        out.push_back(CF_HDROP);
        out.push_back(DropEffectFormat());
    }
    if (m->hasImage())
        out.push_back(CF_BITMAP);
    return out;
}

// Replaces the desktop's data as a whole. After EmptyClipboard with nothing set, the QMimeData has
// no formats, which is how an emptied clipboard reaches the desktop.
void Publish()
{
    auto* mime = new QMimeData;
    QString text;
    bool hasText = false;
    // Wide text wins when both are set, since the ANSI block may have lost characters.
    if (auto it = g_pending.find(CF_UNICODETEXT); it != g_pending.end()) {
        text = WideBlockText(it->second);
        hasText = true;
    } else if (auto a = g_pending.find(CF_TEXT); a != g_pending.end()) {
        text = AnsiBlockText(a->second);
        hasText = true;
    }
    if (hasText) {
        mime->setText(text);
        mime->setData(kUtf8Text, text.toUtf8());
    }
    if (auto it = g_pending.find(CF_HDROP); it != g_pending.end()) {
        DWORD effect = DROPEFFECT_COPY;
        if (auto e = g_pending.find(DropEffectFormat()); e != g_pending.end()) {
            QByteArray b = BlockBytes(e->second);
            // A block shorter than four bytes is ignored and the effect stays a copy.
            if (b.size() >= 4)
                std::memcpy(&effect, b.constData(), 4);
        }
        QList<QUrl> urls;
        QByteArray gnome = (effect & DROPEFFECT_MOVE) ? "cut" : "copy";
        for (const CString& path : dyvex::ReadHDrop(reinterpret_cast<HDROP>(it->second))) {
            QUrl url = QUrl::fromLocalFile(QString::fromWCharArray(path.GetString(), path.GetLength()));
            urls.push_back(url);
            gnome += '\n' + url.toEncoded();
        }
        mime->setUrls(urls);
        mime->setData(kGnomeFiles, gnome);
        mime->setData(kKdeCut, (effect & DROPEFFECT_MOVE) ? "1" : "0");
    }
    if (auto it = g_pending.find(CF_BITMAP); it != g_pending.end()) {
        const QImage image = BitmapImage(it->second);
        if (!image.isNull())
            mime->setImageData(image);
    }
    // The Qt clipboard takes ownership of mime, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
}

}  // namespace

BOOL OpenClipboard(HWND hWndNewOwner)
{
    // Sessions do not nest: a second open fails even for the same owner window.
    if (g_open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    g_open = true;
    g_owner = hWndNewOwner;
    g_changed = false;
    return TRUE;
}

BOOL CloseClipboard()
{
    if (!g_open) {
        SetLastError(1418);  // ERROR_CLIPBOARD_NOT_OPEN
        return FALSE;
    }
    // Publishing must come before the freeing below, because it reads the blocks in g_pending.
    if (g_changed && QGuiApplication::instance() != nullptr)
        Publish();
    FreeAll(g_pending);
    FreeAll(g_lent);
    g_open = false;
    g_owner = nullptr;
    g_changed = false;
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!g_open) {
        SetLastError(1418);
        return FALSE;
    }
    FreeAll(g_pending);
    // Handles that GetClipboardData gave out earlier in the session are dead from here on.
    FreeAll(g_lent);
    g_changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
    if (!g_open || hMem == nullptr || uFormat == 0) {
        SetLastError(g_open ? ERROR_INVALID_PARAMETER : 1418);
        return nullptr;
    }
    // Setting a format again frees the block it replaces, unless it is the same handle; freeing
    // that would leave the map holding a dead block.
    if (auto it = g_pending.find(uFormat); it != g_pending.end() && it->second != hMem)
        FreeEntry(uFormat, it->second);
    g_pending[uFormat] = hMem;
    g_changed = true;
    return hMem;
}

HANDLE GetClipboardData(UINT uFormat)
{
    if (!g_open) {
        SetLastError(1418);
        return nullptr;
    }
    // A block set in this session is returned as it is and stays owned by g_pending, so the caller
    // must not free it.
    if (auto it = g_pending.find(uFormat); it != g_pending.end())
        return it->second;
    if (auto it = g_lent.find(uFormat); it != g_lent.end())
        return it->second;
    const QMimeData* m = Current();
    if (m == nullptr)
        return nullptr;
    HGLOBAL block = nullptr;
    if (uFormat == CF_UNICODETEXT && HasPlainText(m)) {
        std::wstring w = m->text().toStdWString();
        // The extra element is the terminator: "ab" takes three wchar_t.
        block = BlockFrom(w.c_str(), (w.size() + 1) * sizeof(wchar_t));
    } else if (uFormat == CF_TEXT && HasPlainText(m)) {
        std::wstring w = m->text().toStdWString();
        std::string a = dyvex::WideToAnsi(w.c_str(), static_cast<int>(w.size()));
        block = BlockFrom(a.c_str(), a.size() + 1);
    } else if (uFormat == CF_HDROP && HasFiles(m)) {
        std::vector<CString> paths;
        for (const QUrl& u : m->urls())
            if (u.isLocalFile())
                paths.emplace_back(u.toLocalFile().toStdWString().c_str());
        block = reinterpret_cast<HGLOBAL>(dyvex::BuildHDrop(paths, POINT{0, 0}));
    } else if (uFormat == DropEffectFormat() && HasFiles(m)) {
        const DWORD effect = DropEffectOf(m);
        block = BlockFrom(&effect, sizeof(effect));
    } else if (uFormat == CF_BITMAP && m->hasImage()) {
        // Lent like the blocks: the clipboard deletes it when it is closed.
        block = reinterpret_cast<HGLOBAL>(NewBitmap(qvariant_cast<QImage>(m->imageData())));
    }
    // Remembered so that asking again for the format returns the same handle, and so that closing
    // or emptying can free it.
    if (block)
        g_lent[uFormat] = block;
    return block;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    // Works without an open session too; then only the desktop's data counts.
    if (g_open && g_pending.count(format))
        return TRUE;
    std::vector<UINT> all = Available(Current());
    return std::find(all.begin(), all.end(), format) != all.end() ? TRUE : FALSE;
}

UINT EnumClipboardFormats(UINT format)
{
    if (!g_open) {
        SetLastError(1418);
        return 0;
    }
    std::vector<UINT> all = Available(Current());
    if (format == 0)
        return all.empty() ? 0 : all.front();
    auto it = std::find(all.begin(), all.end(), format);
    // Clears the error so that a caller can tell the end of the list from a failure, as both
    // return 0. With only text on the clipboard, 0 gives CF_UNICODETEXT, that gives CF_TEXT, and
    // that gives 0.
    SetLastError(ERROR_SUCCESS);
    return it == all.end() || it + 1 == all.end() ? 0 : *(it + 1);
}

int CountClipboardFormats()
{
    return static_cast<int>(Available(Current()).size());
}

// Null also while the clipboard is open without an owner window.
HWND GetOpenClipboardWindow()
{
    return g_open ? g_owner : nullptr;
}
