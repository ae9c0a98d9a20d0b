// The window, buttons, paths and entry list the layer's common dialogs share.

#include "platform/winui/controls/controls_internal.h"
#include "platform/winui/dialogs/dialogs_internal.h"

#include "core/files/Paths.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace Orvel::WinUi::Dialogs
{

// Builds the window and push buttons of the file and folder dialogs, joins and tests their paths,
// and paints their list with cairo. A dialog registers its class first, creates the window under
// that name while it is still hidden, then adds its buttons. No state is kept here between calls:
// scroll offset, selection and labels come in as arguments on each paint, and the row geometry
// comes from the shared list constants.
const char* RegisterDialogClass(const char* name, WNDPROC proc, HBRUSH background)
{
    WNDCLASSEXA description;
    description.lpfnWndProc = proc;
    description.lpszClassName = name;
    // Without CS_DBLCLKS the second click of a pair arrives as a plain WM_LBUTTONDOWN, and folders
    // could not be opened by double click.
    description.style = CS_GLOBALCLASS | CS_DBLCLKS;
    description.hbrBackground = background;
    RegisterClassExA(&description);
    return name;
}

HWND CreateCenteredDialog(const char* className, const std::string& title, int width, int height, HWND owner)
{
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    return CreateWindowExA(0, className, title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, width,
                           height, owner, nullptr, nullptr, nullptr);
}

HWND AddPushButton(HWND dialog, const char* text, WORD id, int x, int y, int width, int height,
                   bool isDefault)
{
    // For a child window the menu argument carries the control id, which comes back in the low
    // word of WM_COMMAND's wParam.
    return CreateWindowExA(
        0, "Button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : 0), x, y,
        width, height, dialog, reinterpret_cast<HMENU>(std::uintptr_t(id)), nullptr, nullptr);
}

std::string NormalisedPath(const std::string& path)
{
    Core::TDynamicVector<char> text(path.c_str());
    Core::NormalizePath(text);
    return text.GetString();
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (!name.empty() && name[0] == '/')
        return NormalisedPath(name);
    return NormalisedPath(folder + "/" + name);
}

bool IsFolder(const std::string& path)
{
    std::error_code error;
    // The error_code overload makes a missing or unreadable path answer false instead of throwing.
    return !path.empty() && std::filesystem::is_directory(path, error);
}

void PaintEntryList(cairo_t* cr, const std::string& heading, int dialogWidth, std::size_t count, int top,
                    int selected, const std::function<std::string(std::size_t)>& label)
{
    cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
    cairo_paint(cr);
    Controls::SelectControlFont(cr, nullptr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, 10, 21);
    cairo_show_text(cr, heading.c_str());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 10, kListTop, dialogWidth - 20, kListBottom - kListTop);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_save(cr);
    // The clip lies one pixel inside the frame, so long labels and a partly visible last row
    // cannot paint over the border.
    cairo_rectangle(cr, 11, kListTop + 1, dialogWidth - 22, kListBottom - kListTop - 2);
    cairo_clip(cr);
    // The inner height is 300 - 32 - 2 = 266, which holds 14 whole rows of 18; the added one is
    // the cut row at the bottom.
    int rows = (kListBottom - kListTop - 2) / kListRowHeight + 1;
    for (int row = 0; row < rows && top + row < int(count); ++row)
    {
        int index = top + row;
        double y = kListTop + 1 + row * kListRowHeight;
        if (index == selected)
        {
            cairo_set_source_rgb(cr, 0.0, 0.47, 0.84);
            cairo_rectangle(cr, 11, y, dialogWidth - 22, kListRowHeight);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
        }
        else
            cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, 16, y + 13);
        cairo_show_text(cr, label(std::size_t(index)).c_str());
    }
    cairo_restore(cr);
}

} // namespace Orvel::WinUi::Dialogs
