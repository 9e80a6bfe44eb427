// Every option page shown offscreen and read back as the user would read it: no control
// over a group box's caption, nothing that starts inside a group box reaching out of it,
// nothing beyond the page, and every label's text within its control (measured in the
// control's own font) so no word is cut off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Styles.h"
#include "platform/ui/gdi/DC.h"
#include "settings/ui/OptionPages.h"
#include "tests/settings/ui/OptionsTestSupport.h"

namespace dyvex::test {
namespace {

class PageLayout : public OptionsFixture {};

// Controls told apart by what they answer to WM_GETDLGCODE and by their style.
enum class Kind { Other, GroupBox, CheckOrRadio, Label };

struct Control {
    HWND hwnd = nullptr;
    Kind kind = Kind::Other;
    CString text;
    DWORD style = 0;
    CRect rect;  // in the page's client coordinates
};

std::vector<Control> VisibleChildren(HWND page)
{
    std::vector<Control> out;
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        Control c;
        c.hwnd = child;
        const int length = GetWindowTextLengthW(child);
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        GetWindowTextW(child, text.data(), length + 1);
        c.text = text.c_str();
        c.style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        const auto code = static_cast<UINT>(SendMessageW(child, WM_GETDLGCODE, 0, 0));
        if (code == DLGC_STATIC && (c.style & 0xF) == BS_GROUPBOX && !c.text.IsEmpty())
            c.kind = Kind::GroupBox;
        else if (code == DLGC_STATIC && (c.style & SS_TYPEMASK) <= SS_RIGHT && !c.text.IsEmpty())
            c.kind = Kind::Label;
        else if ((code == DLGC_BUTTON || code == (DLGC_BUTTON | DLGC_RADIOBUTTON)) && !(c.style & BS_PUSHLIKE))
            c.kind = Kind::CheckOrRadio;
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
        c.rect = r;
        out.push_back(c);
    }
    return out;
}

bool IsGroupBox(const Control& c) { return c.kind == Kind::GroupBox; }
bool IsCheckOrRadio(const Control& c) { return c.kind == Kind::CheckOrRadio; }
bool IsLabel(const Control& c) { return c.kind == Kind::Label; }

// What a text needs in the control's font: the widest line and the number of lines,
// the lines broken at "\n" and, where the control wraps, at the spaces that keep each
// line within the width.
struct TextNeed {
    int widest = 0;
    int lines = 0;
    int lineHeight = 0;
};

TextNeed Measure(const Control& c, int width, bool wraps)
{
    CClientDC dc(CWnd::FromHandle(c.hwnd));
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(c.hwnd, WM_GETFONT, 0, 0));
    const HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), font ? font : GetStockObject(DEFAULT_GUI_FONT));
    TextNeed need;
    need.lineHeight = dc.GetTextExtent(CString(L"Ag")).cy;
    CString text = c.text;
    text.Remove(L'&');
    std::wstring all(text.GetString());
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(L'\n', start);
        if (end == std::wstring::npos)
            end = all.size();
        std::wstring line = all.substr(start, end - start);
        if (!wraps) {
            need.widest = std::max(need.widest, static_cast<int>(dc.GetTextExtent(CString(line.c_str())).cx));
            ++need.lines;
        } else {
            // Greedy word wrap, as a wrapping label breaks its lines.
            std::wstring current;
            size_t at = 0;
            auto flush = [&] {
                need.widest = std::max(need.widest, static_cast<int>(dc.GetTextExtent(CString(current.c_str())).cx));
                ++need.lines;
                current.clear();
            };
            while (at <= line.size()) {
                size_t space = line.find(L' ', at);
                if (space == std::wstring::npos)
                    space = line.size();
                const std::wstring word = line.substr(at, space - at);
                const std::wstring tried = current.empty() ? word : current + L" " + word;
                if (!current.empty() && dc.GetTextExtent(CString(tried.c_str())).cx > width) {
                    flush();
                    current = word;
                } else {
                    current = tried;
                }
                at = space + 1;
            }
            flush();
        }
        start = end + 1;
    }
    ::SelectObject(dc.GetSafeHdc(), old);
    return need;
}

// The width of a group box's frame line.
constexpr int kFrame = 2;

// The room a check box or radio button leaves its label: the indicator and the gap
// after it.
constexpr int kIndicator = 20;

std::string Describe(const Control& c)
{
    static const char* const kinds[] = {"control", "group box", "check box", "label"};
    return std::string(kinds[static_cast<int>(c.kind)]) + " \"" + CStringA(c.text).GetString() + "\"";
}

TEST_F(PageLayout, EveryPageShowsEveryControlWholeAndInItsPlace)
{
    for (int p = 0; p < 11; ++p) {
        RunSheet(p, [&](HWND sheet) {
            h->Pump();
            HWND page = ShownPage(sheet);
            SCOPED_TRACE("page " + std::to_string(p));
            RECT client;
            GetClientRect(page, &client);
            const std::vector<Control> controls = VisibleChildren(page);
            std::vector<const Control*> groups;
            for (const Control& c : controls)
                if (IsGroupBox(c))
                    groups.push_back(&c);
            for (const Control& c : controls) {
                EXPECT_TRUE(c.rect.left >= 0 && c.rect.top >= 0 && c.rect.right <= client.right &&
                            c.rect.bottom <= client.bottom)
                    << Describe(c) << " lies beyond the page";
                if (IsGroupBox(c))
                    continue;
                for (const Control* g : groups) {
                    const TextNeed caption = Measure(*g, g->rect.Width(), false);
                    const CRect band(g->rect.left, g->rect.top, g->rect.right, g->rect.top + caption.lineHeight);
                    CRect overlap;
                    EXPECT_FALSE(overlap.IntersectRect(&band, &c.rect))
                        << Describe(c) << " covers the caption of " << Describe(*g);
                    if (g->rect.PtInRect(c.rect.TopLeft())) {
                        // The frame is drawn along the box's last pixels: a control that
                        // reaches them hides that part of the frame.
                        EXPECT_TRUE(c.rect.right <= g->rect.right - kFrame && c.rect.bottom <= g->rect.bottom - kFrame)
                            << Describe(c) << " reaches the frame of " << Describe(*g);
                    }
                }
                if (IsCheckOrRadio(c) && !c.text.IsEmpty()) {
                    const int room = c.rect.Width() - kIndicator;
                    const TextNeed need = Measure(c, room, (c.style & BS_MULTILINE) != 0);
                    EXPECT_LE(need.widest, room) << Describe(c) << " is cut at the right";
                    EXPECT_LE(need.lines * need.lineHeight, c.rect.Height() + 2) << Describe(c) << " is cut below";
                }
                if (IsLabel(c)) {
                    const bool wraps = (c.style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP;
                    const TextNeed need = Measure(c, c.rect.Width(), wraps);
                    EXPECT_LE(need.widest, c.rect.Width()) << Describe(c) << " is cut at the right";
                    EXPECT_LE(need.lines * need.lineHeight, c.rect.Height() + 2) << Describe(c) << " is cut below";
                }
            }
            Press(sheet, IDCANCEL);
        });
    }
}

} // namespace
} // namespace dyvex::test
