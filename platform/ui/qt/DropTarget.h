// The Qt side of file drops (shell/DragDrop.cpp). Private to platform/ui.
#pragma once

#include <QEvent>

#include "platform/ui/qt/WindowRecord.h"

namespace dyvex::ui {
// Handles a drag-enter, drag-move, drag-leave or drop event that reached the window's
// widget: true when it was one of those.
bool HandleDropEvent(WindowRecord* record, QEvent* event);
} // namespace dyvex::ui
