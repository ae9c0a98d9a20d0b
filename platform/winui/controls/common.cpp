// Shared pieces of the layer's controls and the registration of their classes.

#include "platform/winui/controls/controls_internal.h"

#include "platform/wingdi/CairoDC.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Orvel::WinUi
{

void InitCommonControls()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       Controls::RegisterButtonClass();
                       Controls::RegisterComboBoxClass();
                       Controls::RegisterTabControlClass();
                       Controls::RegisterEditClass();
                       Controls::RegisterTooltipClass();
                   });
}

namespace Controls
{

cairo_t* BeginCairo(HWND window, HDC dc)
{
    cairo_surface_t* surface = WinGdi::CreateCairoSurfaceForDC(dc, CAIRO_FORMAT_ARGB32);
    if (surface == nullptr)
        return nullptr;
    cairo_t* cr = cairo_create(surface);
    cairo_surface_destroy(surface);
    // Only where the DC may paint: a control that clips its children (a tab control
    // over its pages) must not draw over them.
    WinGdi::ClipCairoToDCDrawingRegion(dc, cr);
    POINT origin{};
    WinGdi::GetViewportOrgEx(dc, &origin);
    cairo_translate(cr, origin.x, origin.y);
    RECT client{};
    GetClientRect(window, &client);
    cairo_rectangle(cr, 0, 0, client.right, client.bottom);
    cairo_clip(cr);
    return cr;
}

void EndCairo(cairo_t* cr)
{
    if (cr == nullptr)
        return;
    cairo_surface_t* surface = cairo_get_target(cr);
    WinGdi::SyncCairoSurfaceToDC(surface);
    cairo_destroy(cr);
}

void SelectControlFont(cairo_t* cr, HFONT font)
{
    cairo_font_face_t* face = font != nullptr ? WinGdi::CreateCairoFontFaceForFont(font) : nullptr;
    double size = 12.0 * GetTextScaleFactor();
    if (face != nullptr)
    {
        WinGdi::LOGFONTW description;
        if (WinGdi::GetObject(font, sizeof(description), &description) != 0 && description.lfHeight != 0)
            size = description.lfHeight < 0 ? -description.lfHeight : description.lfHeight * 0.8;
        cairo_set_font_face(cr, face);
        cairo_font_face_destroy(face);
    }
    else
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

void PaintParentBackground(HWND control, HDC dc)
{
    HWND parent = GetParent(control);
    if (parent == nullptr)
        return;
    POINT offset{0, 0};
    MapWindowPoints(control, parent, &offset, 1);
    int saved = WinGdi::SaveDC(dc);
    WinGdi::OffsetViewportOrgEx(dc, -offset.x, -offset.y, nullptr);
    SendMessageA(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageA(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    WinGdi::RestoreDC(dc, saved);
}

void NotifyParent(HWND control, WORD code)
{
    HWND parent = GetParent(control);
    if (parent == nullptr)
        return;
    auto id = WORD(GetWindowLongPtrA(control, GWLP_ID));
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

std::string WindowText(HWND window)
{
    int length = GetWindowTextLengthA(window);
    std::string text(std::size_t(length) + 1, '\0');
    int copied = GetWindowTextA(window, text.data(), length + 1);
    text.resize(std::size_t(std::max(copied, 0)));
    return text;
}

LRESULT DefSelfPaintedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PRINTCLIENT:
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void RegisterControlClass(const char* name, WNDPROC proc, const char* cursor, UINT style)
{
    WNDCLASSEXA description;
    description.style = style;
    description.lpfnWndProc = proc;
    description.lpszClassName = name;
    description.hCursor = LoadCursorA(nullptr, cursor);
    RegisterClassExA(&description);
}


void ShowUnderlinedText(cairo_t* cr, const std::string& label, std::size_t start, std::size_t length)
{
    double x = 0, y = 0;
    cairo_get_current_point(cr, &x, &y);
    cairo_show_text(cr, label.c_str());
    if (length == 0 || start + length > label.size())
        return;
    cairo_text_extents_t before, mark;
    cairo_text_extents(cr, label.substr(0, start).c_str(), &before);
    cairo_text_extents(cr, label.substr(start, length).c_str(), &mark);
    cairo_save(cr);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, std::floor(x + before.x_advance), std::floor(y) + 2.5);
    cairo_line_to(cr, std::floor(x + before.x_advance + mark.x_advance), std::floor(y) + 2.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace Controls

} // namespace Orvel::WinUi
