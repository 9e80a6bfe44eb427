/*
 * Turns Qt drag events on a host widget into WM_DROPFILES for the window that accepts files. While
 * the drag moves, the event is accepted only if the data is a list of local files and a window at
 * the pointer takes them; the drop repeats both checks, then builds the block and posts it.
 * DragAcceptFiles sets the style bit that the search looks for and lets the widget receive drops.
 */
#include "platform/ui/shell/DragDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <vector>

#include "platform/base/Styles.h"
#include "platform/base/WinError.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/qt/DropTarget.h"
#include "platform/ui/qt/HostWidget.h"

namespace dyvex::ui {
namespace {

std::vector<CString> LocalFiles(const QMimeData* data)
{
    std::vector<CString> paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // One remote or odd entry spoils the list: the window is told about files it
        // can open, all of them or none.
        if (!url.isLocalFile())
            return {};
        QString file = url.toLocalFile();
        if (file.isEmpty())
            return {};
        paths.emplace_back(file.toStdWString().c_str());
    }
    return paths;
}

// The accepting window for a point on the screen, starting from the window under it.
HWND AcceptingWindowAt(WindowRecord* record, QPoint global)
{
    HWND top = GetAncestorTopLevel(record->hwnd);
    HWND h = ChildMostAt(top, global);
    if (h == nullptr)
        h = record->hwnd;
    // Climbs from the innermost child through its parents and stops after the first window that is
    // not a child, so the owner of a top-level window is never asked.
    for (WindowRecord* r = Record(h); r; r = r->IsChild() ? Record(r->parent) : nullptr) {
        if (r->exStyle & WS_EX_ACCEPTFILES)
            return r->hwnd;
        if (!r->IsChild())
            break;
    }
    return nullptr;
}

} // namespace

// Returns true for the drag and drop events, accepted or refused, and false for other types, which
// the caller still has to handle.
bool HandleDropEvent(WindowRecord* record, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        QPoint global = record->widget->mapToGlobal(e->position().toPoint());
        if (!LocalFiles(e->mimeData()).empty() && AcceptingWindowAt(record, global)) {
            // Always a copy: a source told that its files were moved might delete them.
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        event->accept();
        return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        QPoint global = record->widget->mapToGlobal(e->position().toPoint());
        std::vector<CString> paths = LocalFiles(e->mimeData());
        HWND target = paths.empty() ? nullptr : AcceptingWindowAt(record, global);
        if (target == nullptr) {
            e->ignore();
            return true;
        }
        POINT pt{global.x(), global.y()};
        ScreenToClient(target, &pt);
        RECT client{};
        GetClientRect(target, &client);
        // The client rectangle starts at 0,0 and excludes its right and bottom edges: in a client
        // 200 wide, x 199 is inside and x 200 is not. Points over the caption or border are
        // outside, and the block carries that as a flag.
        bool inClient = pt.x >= 0 && pt.y >= 0 && pt.x < client.right && pt.y < client.bottom;
        HDROP drop = dyvex::BuildHDrop(paths, pt, !inClient);
        // Once posted, the block belongs to the handler, which frees it. If posting fails nobody
        // will receive it, so it is freed here and the drop is refused.
        if (drop == nullptr || !PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) {
            if (drop)
                DragFinish(drop);
            e->ignore();
            return true;
        }
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return true;
    }
    default:
        return false;
    }
}

} // namespace dyvex::ui

using namespace dyvex::ui;

void DragAcceptFiles(HWND hWnd, BOOL fAccept)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return;
    }
    if (fAccept)
        r->exStyle |= WS_EX_ACCEPTFILES;
    else
        r->exStyle &= ~static_cast<DWORD>(WS_EX_ACCEPTFILES);
    // The style bit alone is not enough, since Qt sends drag events only to widgets that accept
    // drops. A window without a widget just keeps the bit.
    if (r->widget)
        r->widget->setAcceptDrops(fAccept != FALSE);
}

// The leading :: is needed: inside the class the plain name finds this one-parameter member.
void CWnd::DragAcceptFiles(BOOL bAccept)
{
    ::DragAcceptFiles(m_hWnd, bAccept);
}
