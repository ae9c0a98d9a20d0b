// The folder browser: the folder line, its sub-folders (and ".."), OK and Cancel. OK
// answers the selected sub-folder, or the folder shown when none is selected.

#include "platform/winui/controls/controls_internal.h"
#include "platform/winui/dialogs/dialogs_internal.h"
#include "platform/winui/internal.h"

#include "core/Paths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace Orvel::WinUi
{

// The path, NUL-terminated, in memory from malloc (freed by CoTaskMemFree).
struct ITEMIDLIST
{
    char path[1];
};

namespace
{

namespace fs = std::filesystem;

constexpr const char* kFolderClass = "#OrvelFolderDialog";
constexpr int kWidth = 420;
constexpr int kListTop = 32;
constexpr int kListBottom = 300;
constexpr int kRowHeight = 18;
constexpr int kButtonTop = 312;
constexpr int kHeight = 348;

struct FolderDialogState
{
    std::string folder;
    std::vector<std::string> entries;
    int selected = -1;
    int top = 0;
    bool done = false;
    bool confirmed = false;
};

std::string Normalised(const std::string& path)
{
    Core::TDynamicVector<char> text(path.c_str());
    Core::NormalizePath(text);
    return text.GetString();
}

std::string Join(const std::string& folder, const std::string& name)
{
    return Normalised(folder + "/" + name);
}

void ReadFolder(HWND window, FolderDialogState& state)
{
    state.entries.clear();
    std::error_code error;
    for (fs::directory_iterator it(state.folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code kindError;
        if (it->is_directory(kindError))
            state.entries.push_back(it->path().filename().string());
    }
    std::sort(state.entries.begin(), state.entries.end());
    if (state.folder != "/")
        state.entries.insert(state.entries.begin(), "..");
    state.selected = -1;
    state.top = 0;
    if (window != nullptr)
        InvalidateRect(window, nullptr, FALSE);
}

FolderDialogState* StateOf(HWND window)
{
    return reinterpret_cast<FolderDialogState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void Paint(HWND window, const FolderDialogState& state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc == nullptr)
        return;
    cairo_t* cr = Controls::BeginCairo(window, dc);
    if (cr != nullptr)
    {
        cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
        cairo_paint(cr);
        Controls::SelectControlFont(cr, nullptr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, 10, 21);
        cairo_show_text(cr, ("Folder: " + state.folder).c_str());
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 10, kListTop, kWidth - 20, kListBottom - kListTop);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        cairo_rectangle(cr, 11, kListTop + 1, kWidth - 22, kListBottom - kListTop - 2);
        cairo_clip(cr);
        for (int row = 0;
             state.top + row < int(state.entries.size()) && row * kRowHeight < kListBottom - kListTop; ++row)
        {
            int index = state.top + row;
            double y = kListTop + 1 + row * kRowHeight;
            if (index == state.selected)
            {
                cairo_set_source_rgb(cr, 0.0, 0.47, 0.84);
                cairo_rectangle(cr, 11, y, kWidth - 22, kRowHeight);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, 1, 1, 1);
            }
            else
                cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_move_to(cr, 16, y + 13);
            cairo_show_text(cr, ("[" + state.entries[std::size_t(index)] + "]").c_str());
        }
        Controls::EndCairo(cr);
    }
    EndPaint(window, &paint);
}

LRESULT FolderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    FolderDialogState* state = StateOf(window);
    if (state == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message)
    {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
        {
            if (state->selected >= 0)
                state->folder = Join(state->folder, state->entries[std::size_t(state->selected)]);
            state->confirmed = true;
            state->done = true;
        }
        else if (LOWORD(wParam) == IDCANCEL)
            state->done = true;
        return 0;
    case BFFM_SETSELECTIONW:
    {
        std::string path = lParam != 0 ? Detail::Utf16ToUtf8(reinterpret_cast<const char16_t*>(lParam)) : "";
        std::replace(path.begin(), path.end(), '\\', '/');
        std::error_code error;
        if (!path.empty() && fs::is_directory(path, error))
        {
            state->folder = Normalised(path);
            ReadFolder(window, *state);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        int y = GET_Y_LPARAM(lParam);
        int row = y > kListTop && y < kListBottom ? state->top + (y - kListTop - 1) / kRowHeight : -1;
        if (row < 0 || row >= int(state->entries.size()))
            return 0;
        state->selected = row;
        if (message == WM_LBUTTONDBLCLK)
        {
            state->folder = Join(state->folder, state->entries[std::size_t(row)]);
            ReadFolder(window, *state);
        }
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case WM_CLOSE:
        state->done = true;
        return 0;
    case WM_PAINT:
        Paint(window, *state);
        return 0;
    case WM_PRINTCLIENT:
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

const char* FolderClass()
{
    static const char* name = []
    {
        WNDCLASSEXA description;
        description.lpfnWndProc = &FolderProc;
        description.lpszClassName = kFolderClass;
        description.style = CS_GLOBALCLASS | CS_DBLCLKS;
        RegisterClassExA(&description);
        return kFolderClass;
    }();
    return name;
}

} // namespace

ITEMIDLIST* SHBrowseForFolderW(BROWSEINFOW* info)
{
    if (info == nullptr)
        return nullptr;
    if (!Dialogs::MayWaitForInput())
    {
        std::fprintf(stderr, "Browse For Folder: cancelled (no one to answer)\n");
        return nullptr;
    }
    InitCommonControls();
    FolderDialogState state;
    std::error_code error;
    state.folder = fs::current_path(error).string();
    std::string title =
        info->lpszTitle != nullptr ? Detail::Utf16ToUtf8(info->lpszTitle) : "Browse For Folder";
    int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    HWND dialog = CreateWindowExA(0, FolderClass(), title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y,
                                  kWidth, kHeight, info->hwndOwner, nullptr, nullptr, nullptr);
    if (dialog == nullptr)
        return nullptr;
    SetWindowLongPtrA(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    auto id = [](WORD value) { return reinterpret_cast<HMENU>(std::uintptr_t(value)); };
    CreateWindowExA(0, "Button", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, kWidth - 190,
                    kButtonTop, 85, 24, dialog, id(IDOK), nullptr, nullptr);
    CreateWindowExA(0, "Button", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, kWidth - 95, kButtonTop, 85,
                    24, dialog, id(IDCANCEL), nullptr, nullptr);
    ReadFolder(nullptr, state);
    if (info->lpfn != nullptr)
        info->lpfn(dialog, BFFM_INITIALIZED, 0, info->lParam);
    ShowWindow(dialog, SW_SHOW);
    Dialogs::RunModalLoop(dialog, info->hwndOwner, state.done);
    if (!state.confirmed)
        return nullptr;
    if (info->pszDisplayName != nullptr)
    {
        std::string name = state.folder == "/" ? "/" : state.folder.substr(state.folder.rfind('/') + 1);
        std::u16string wide = Detail::Utf8ToUtf16(name.c_str());
        if (wide.size() < MAX_PATH)
            std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, info->pszDisplayName);
        else
            info->pszDisplayName[0] = 0;
    }
    auto* list = static_cast<ITEMIDLIST*>(std::malloc(state.folder.size() + 1));
    if (list != nullptr)
        std::memcpy(list->path, state.folder.c_str(), state.folder.size() + 1);
    return list;
}

BOOL SHGetPathFromIDListEx(const ITEMIDLIST* list, char16_t* path, DWORD size, int)
{
    if (list == nullptr || path == nullptr || size == 0)
        return FALSE;
    std::u16string wide = Detail::Utf8ToUtf16(list->path);
    if (wide.empty() || wide.size() + 1 > size)
    {
        path[0] = 0;
        return FALSE;
    }
    std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, path);
    return TRUE;
}

BOOL SHGetPathFromIDListW(const ITEMIDLIST* list, char16_t* path)
{
    return SHGetPathFromIDListEx(list, path, MAX_PATH, 0);
}

void CoTaskMemFree(void* memory)
{
    std::free(memory);
}

} // namespace Orvel::WinUi
