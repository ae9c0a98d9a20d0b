// The folder browser: the folder line, its sub-folders (and ".."), OK and Cancel. OK
// answers the selected sub-folder, or the folder shown when none is selected.

#include "platform/winui/controls/controls_internal.h"
#include "platform/winui/dialogs/dialogs_internal.h"
#include "platform/winui/windows/internal.h"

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
    // The first character of a longer block: SHBrowseForFolderW allocates room for the whole UTF-8
    // path and its terminator, so sizeof says nothing about the length.
    char path[1];
};

namespace
{

namespace fs = std::filesystem;

constexpr const char* kFolderClass = "#OrvelFolderDialog";
constexpr int kWidth = 420;
using Dialogs::kListBottom;
using Dialogs::kListTop;
constexpr int kRowHeight = Dialogs::kListRowHeight;
constexpr int kButtonTop = 312;
constexpr int kHeight = 348;

// Lives on the stack of SHBrowseForFolderW, with the window holding a pointer to it; the modal
// loop destroys the window before the function returns. `selected` is -1 or an index into
// `entries`, and `top` is the first entry drawn.
struct FolderDialogState
{
    std::string folder;
    std::vector<std::string> entries;
    int selected = -1;
    int top = 0;
    // Ends the modal loop on either answer; `confirmed` is set for OK alone.
    bool done = false;
    bool confirmed = false;
};

void ReadFolder(HWND window, FolderDialogState& state)
{
    state.entries.clear();
    std::error_code error;
    // Read errors end the loop without throwing, so an unreadable folder shows just ".." and can
    // still be left.
    for (fs::directory_iterator it(state.folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code kindError;
        if (it->is_directory(kindError))
            state.entries.push_back(it->path().filename().string());
    }
    std::sort(state.entries.begin(), state.entries.end());
    // Inserted after the sort, since names such as "!old" or "-x" would otherwise come before it.
    // The root has no parent to offer.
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
        Dialogs::PaintEntryList(cr, "Folder: " + state.folder, kWidth, state.entries.size(), state.top,
                                state.selected,
                                [&state](std::size_t index) { return "[" + state.entries[index] + "]"; });
        Controls::EndCairo(cr);
    }
    EndPaint(window, &paint);
}

LRESULT FolderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    FolderDialogState* state = StateOf(window);
    // The pointer is null until SHBrowseForFolderW stores it, so messages sent during creation get
    // the default handling.
    if (state == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message)
    {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
        {
            // With "/srv" shown and "data" selected the answer is "/srv/data"; selecting ".."
            // answers the parent folder. Without a selection the folder shown is the answer.
            if (state->selected >= 0)
                state->folder =
                    Dialogs::JoinPath(state->folder, state->entries[std::size_t(state->selected)]);
            state->confirmed = true;
            state->done = true;
        }
        else if (LOWORD(wParam) == IDCANCEL)
            state->done = true;
        return 0;
    // Sent by the caller's callback to choose the starting folder. The path is read as UTF-16
    // whatever wParam says, and one that is null or names no folder leaves the dialog as it was.
    case BFFM_SETSELECTIONW:
    {
        std::string path = lParam != 0 ? Detail::Utf16ToUtf8(reinterpret_cast<const char16_t*>(lParam)) : "";
        std::replace(path.begin(), path.end(), '\\', '/');
        if (Dialogs::IsFolder(path))
        {
            state->folder = Dialogs::NormalisedPath(path);
            ReadFolder(window, *state);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        int y = GET_Y_LPARAM(lParam);
        // The frame's top line at y = 32 is left out; y = 33 to 50 is the first row, and y = 51
        // gives `top` + 1. A click below the last entry is dropped by the next test and keeps the
        // selection.
        int row = y > kListTop && y < kListBottom ? state->top + (y - kListTop - 1) / kRowHeight : -1;
        if (row < 0 || row >= int(state->entries.size()))
            return 0;
        state->selected = row;
        if (message == WM_LBUTTONDBLCLK)
        {
            state->folder = Dialogs::JoinPath(state->folder, state->entries[std::size_t(row)]);
            // This also clears the selection made just above, so OK after a double click answers
            // the opened folder itself.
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
    default:
        return Controls::DefSelfPaintedProc(window, message, wParam, lParam);
    }
}

const char* FolderClass()
{
    // Initialised on the first call only, which registers the class once for all later dialogs.
    static const char* name = Dialogs::RegisterDialogClass(kFolderClass, &FolderProc);
    return name;
}

} // namespace

// Shows the dialog and returns the chosen path in a malloc block that the caller owns and frees
// with CoTaskMemFree. Null stands for cancel, a headless run, a window that could not be made and
// a failed allocation alike.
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
    HWND dialog = Dialogs::CreateCenteredDialog(FolderClass(), title, kWidth, kHeight, info->hwndOwner);
    if (dialog == nullptr)
        return nullptr;
    SetWindowLongPtrA(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    Dialogs::AddPushButton(dialog, "OK", IDOK, kWidth - 190, kButtonTop, 85, 24, true);
    Dialogs::AddPushButton(dialog, "Cancel", IDCANCEL, kWidth - 95, kButtonTop, 85, 24, false);
    ReadFolder(nullptr, state);
    // Called once the state is attached and the first folder is read, so a BFFM_SETSELECTIONW sent
    // from the callback takes effect and is not overwritten. The window is still hidden, so the
    // user does not see the folder change.
    if (info->lpfn != nullptr)
        info->lpfn(dialog, BFFM_INITIALIZED, 0, info->lParam);
    ShowWindow(dialog, SW_SHOW);
    Dialogs::RunModalLoop(dialog, info->hwndOwner, state.done);
    if (!state.confirmed)
        return nullptr;
    if (info->pszDisplayName != nullptr)
    {
        // The display name is the last component, "data" for "/srv/data". The root is handled
        // apart, as the text after its only slash is empty.
        std::string name = state.folder == "/" ? "/" : state.folder.substr(state.folder.rfind('/') + 1);
        std::u16string wide = Detail::Utf8ToUtf16(name.c_str());
        // The buffer is taken to hold MAX_PATH units, terminator included. A longer name is given
        // as empty text, and the path itself is still returned.
        if (wide.size() < MAX_PATH)
            std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, info->pszDisplayName);
        else
            info->pszDisplayName[0] = 0;
    }
    // The length is in UTF-8 bytes plus the terminator, which the copy below includes.
    auto* list = static_cast<ITEMIDLIST*>(std::malloc(state.folder.size() + 1));
    if (list != nullptr)
        std::memcpy(list->path, state.folder.c_str(), state.folder.size() + 1);
    return list;
}

// Converts the stored UTF-8 path into the caller's buffer, where `size` counts UTF-16 units with
// the terminator: a path of 259 units just fits 260. An empty or too long path leaves empty text
// and gives FALSE, never a cut path. The last argument is ignored.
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
    // Matches the malloc in SHBrowseForFolderW; memory from new must not be passed here. Null is
    // allowed, as free ignores it.
    std::free(memory);
}

} // namespace Orvel::WinUi
