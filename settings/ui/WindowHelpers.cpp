#include "settings/ui/WindowHelpers.h"

#include "platform/ui/core/Wnd.h"

bool HasFocus(const CWnd* window)
{
    return window && window->m_hWnd && window->m_hWnd == ::GetFocus();
}
