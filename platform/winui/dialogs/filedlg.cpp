// The open and save dialogs: the folder line, the folder's entries, the file name box
// (the layer's Edit), the filter list (the layer's ComboBox), OK and Cancel.

#include "platform/winui/controls/controls_internal.h"
#include "platform/winui/dialogs/dialogs_internal.h"
#include "platform/winui/windows/internal.h"

#include <fnmatch.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace Orvel::WinUi
{

namespace
{

namespace fs = std::filesystem;

// Runs the open and save dialogs as one modal window whose state lives on the stack of
// RunFileDialog and is reached through the window's user data. RunFileDialog checks the record,
// builds the controls, places the initial path and reads the folder before the modal loop starts.
// Clicks, the filter list and OK then change that state through FileProc, and a change of folder
// or filter reads the entries anew. Accept is the one place that confirms a path; after the loop
// RunFileDialog converts it to UTF-16 and writes it into the caller's record.
constexpr const char* kFileClass = "#OrvelFileDialog";
constexpr int kWidth = 520;
// The controls in both rows are 24 high: the name row runs from 312 to 336, 12 below the list's
// end and 8 above the filter row.
constexpr int kNameTop = 312;
constexpr int kFilterTop = 344;
constexpr int kHeight = 380;
constexpr WORD kNameId = 0x480;
constexpr WORD kFilterId = 0x470;
using Dialogs::kListBottom;
using Dialogs::kListTop;
constexpr int kRowHeight = Dialogs::kListRowHeight;

struct Entry
{
    std::string name;
    bool folder = false;
};

struct Filter
{
    std::string description;
    std::vector<std::string> patterns;
};

// The window holds a plain pointer to this object, so it must outlive the window. RunModalLoop
// destroys the window before it returns, which keeps that true for a local variable.
struct FileDialogState
{
    OPENFILENAMEW* record = nullptr;
    bool save = false;
    std::string folder;
    std::vector<Entry> entries;
    std::vector<Filter> filters;
    // Index into `filters`; it stays 0 when there are none, so test for an empty list before using
    // it.
    int filter = 0;
    // Index into `entries`, or -1 for none. It is valid only for the current listing, so
    // ReadFolder resets it.
    int selected = -1;
    // Index of the entry drawn in the first row.
    int top = 0;
    HWND name = nullptr;
    HWND filterList = nullptr;
    std::string result;
    // Ends the modal loop, on OK and on cancel alike; `confirmed` tells the two apart, and
    // `result` counts only when that is set.
    bool done = false;
    bool confirmed = false;
};

bool Exists(const std::string& path)
{
    // With an error_code a failed query, such as one in a folder that may not be searched, counts
    // as not existing instead of throwing.
    std::error_code error;
    return fs::exists(path, error);
}

// A name the file system can hold: no component longer than 255 bytes.
bool ValidName(const std::string& path)
{
    std::size_t start = 0;
    // When no '/' is left, `end` becomes the size and `start` one more than it, which ends the
    // loop. An empty component, as after a trailing '/', passes.
    while (start <= path.size())
    {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end - start > 255)
            return false;
        start = end + 1;
    }
    return true;
}

// Reads pairs of NUL-terminated texts, a description and its patterns, until an empty description
// ends the list. "Text\0*.txt; *.md\0\0" gives one filter, "Text", with the patterns "*.txt" and
// "*.md". A null text gives no filters, which Matches takes as showing everything.
std::vector<Filter> ParseFilters(const char16_t* text)
{
    std::vector<Filter> filters;
    if (text == nullptr)
        return filters;
    while (*text != 0)
    {
        std::string description = Detail::Utf16ToUtf8(text);
        text += std::char_traits<char16_t>::length(text) + 1;
        std::string patterns = Detail::Utf16ToUtf8(text);
        if (*text != 0)
            text += std::char_traits<char16_t>::length(text);
        ++text;
        Filter filter{description, {}};
        std::size_t start = 0;
        while (start <= patterns.size())
        {
            std::size_t end = patterns.find(';', start);
            if (end == std::string::npos)
                end = patterns.size();
            std::string pattern = patterns.substr(start, end - start);
            // Drops the blanks after a ';'. For a pattern of blanks alone the search gives npos,
            // so the whole text is erased and the pattern is skipped below.
            pattern.erase(0, pattern.find_first_not_of(' '));
            if (!pattern.empty())
                filter.patterns.push_back(pattern);
            start = end + 1;
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

bool Matches(const FileDialogState& state, const std::string& name)
{
    if (state.filters.empty())
        return true;
    // "*.*" is tested apart because fnmatch would ask for a real dot and hide a name such as
    // "Makefile". The other patterns are matched with case, so "*.txt" does not show "A.TXT". A
    // filter without patterns matches nothing.
    for (const std::string& pattern : state.filters[std::size_t(state.filter)].patterns)
        if (pattern == "*.*" || fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
            return true;
    return false;
}

// In an open dialog, a folder that the current filter names by an extension
// ("*.vst3", not "*" or "*.*") is one document, a bundle: listed and taken as a file.
bool IsBundle(const FileDialogState& state, const std::string& name)
{
    if (state.save || state.filters.empty())
        return false;
    for (const std::string& pattern : state.filters[std::size_t(state.filter)].patterns)
        if (pattern.size() > 2 && pattern.compare(0, 2, "*.") == 0 && pattern != "*.*" &&
            fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
            return true;
    return false;
}

// Lists ".." first (except in the root), then the folders, then the files, each group sorted by
// byte value, so capitals come before small letters. The filter does not apply to folders. The
// selection and scroll offset are reset because they index the old list.
void ReadFolder(HWND window, FileDialogState& state)
{
    state.entries.clear();
    std::vector<Entry> folders;
    std::vector<Entry> files;
    std::error_code error;
    // An unreadable folder ends the loop at once and leaves just ".."; an error part way keeps the
    // entries read so far.
    for (fs::directory_iterator it(state.folder, error), end; !error && it != end; it.increment(error))
    {
        std::string name = it->path().filename().string();
        std::error_code kindError;
        // A bundle fails this test and goes on to Matches, which accepts it through the same
        // pattern, so it is listed as a file.
        if (it->is_directory(kindError) && !IsBundle(state, name))
            folders.push_back({name, true});
        else if (Matches(state, name))
            files.push_back({name, false});
    }
    auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    if (state.folder != "/")
        state.entries.push_back({"..", true});
    state.entries.insert(state.entries.end(), folders.begin(), folders.end());
    state.entries.insert(state.entries.end(), files.begin(), files.end());
    state.selected = -1;
    state.top = 0;
    // The first read happens before the dialog is shown and passes null, as there is nothing to
    // repaint yet.
    if (window != nullptr)
        InvalidateRect(window, nullptr, FALSE);
}

void OpenFolder(HWND window, FileDialogState& state, const std::string& folder)
{
    state.folder = folder;
    ReadFolder(window, state);
}

FileDialogState* StateOf(HWND window)
{
    return reinterpret_cast<FileDialogState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

bool HasExtension(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    // The dot must lie in the last component and not be its first character: "/a/b.txt" has slash
    // 2 and dot 4, so it counts; "/a/.profile" has slash 2 and dot 3, and "/a.b/c" has its dot
    // before the slash, so neither does.
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

// OK: a folder opens; a file is checked and taken.
void Accept(HWND window, FileDialogState& state)
{
    std::string typed = Controls::WindowText(state.name);
    std::replace(typed.begin(), typed.end(), '\\', '/');
    // With an empty name box OK acts on the selected row, but only to open a folder. Otherwise the
    // typed text wins over the selection; clicking a file has already copied its name into the
    // box.
    if (typed.empty())
    {
        if (state.selected >= 0 && state.entries[std::size_t(state.selected)].folder)
            OpenFolder(window, state,
                       Dialogs::JoinPath(state.folder, state.entries[std::size_t(state.selected)].name));
        return;
    }
    std::string full = Dialogs::JoinPath(state.folder, typed);
    if (Dialogs::IsFolder(full) && !IsBundle(state, full.substr(full.rfind('/') + 1)))
    {
        // The text named the folder just opened; left in the box, it would be joined to the new
        // folder at the next OK.
        SetWindowTextA(state.name, "");
        OpenFolder(window, state, full);
        return;
    }
    if (!ValidName(full) || full == "/")
    {
        MessageBoxA(window, (typed + "\nThe file name is not valid.").c_str(), "File name",
                    MB_OK | MB_ICONWARNING);
        return;
    }
    // The extension is added before the existence checks, so that the overwrite question concerns
    // the file really answered: "notes" with the default "txt" is checked as "notes.txt".
    const char16_t* defaultExtension = state.record->lpstrDefExt;
    if (state.save && defaultExtension != nullptr && *defaultExtension != 0 && !HasExtension(full))
        full += "." + Detail::Utf16ToUtf8(defaultExtension);
    // At least one character is kept, so that a file in the root gets "/" as its parent: "/a.txt"
    // has its slash at 0 and would otherwise give an empty path. "/tmp/a.txt" gives "/tmp".
    std::string parent = full.substr(0, std::max<std::size_t>(full.rfind('/'), 1));
    if (!Dialogs::IsFolder(parent))
    {
        MessageBoxA(window, (full + "\nPath does not exist.\nCheck the path and try again.").c_str(),
                    "File name", MB_OK | MB_ICONWARNING);
        return;
    }
    DWORD flags = state.record->Flags;
    bool exists = Exists(full);
    if (!state.save && (flags & OFN_FILEMUSTEXIST) != 0 && !exists)
    {
        MessageBoxA(window, (full + "\nFile not found.\nCheck the file name and try again.").c_str(), "Open",
                    MB_OK | MB_ICONWARNING);
        return;
    }
    // Any answer but Yes returns with `done` still unset, so the dialog stays open and another
    // name can be given.
    if (state.save && (flags & OFN_OVERWRITEPROMPT) != 0 && exists)
    {
        std::string name = full.substr(full.rfind('/') + 1);
        if (MessageBoxA(window, (name + " already exists.\nDo you want to replace it?").c_str(),
                        "Confirm Save As", MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
    }
    // Nothing is closed here: the modal loop sees `done` once this message has been handled, and
    // destroys the window itself.
    state.result = full;
    state.confirmed = true;
    state.done = true;
}

int RowAt(const FileDialogState& state, int y)
{
    // The frame's pixel rows are left out, so y runs from 33 to 298. With `top` 5, y = 51 gives 5
    // + 18 / 18 = 6. Clicks below the last entry give -1.
    if (y < kListTop + 1 || y >= kListBottom - 1)
        return -1;
    int index = state.top + (y - kListTop - 1) / kRowHeight;
    return index < int(state.entries.size()) ? index : -1;
}

void Paint(HWND window, const FileDialogState& state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc == nullptr)
        return;
    cairo_t* cr = Controls::BeginCairo(window, dc);
    if (cr != nullptr)
    {
        Dialogs::PaintEntryList(cr, "Look in: " + state.folder, kWidth, state.entries.size(), state.top,
                                state.selected,
                                [&state](std::size_t index)
                                {
                                    const Entry& entry = state.entries[index];
                                    return entry.folder ? "[" + entry.name + "]" : entry.name;
                                });
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, 10, kNameTop + 16);
        cairo_show_text(cr, "File name:");
        cairo_move_to(cr, 10, kFilterTop + 16);
        cairo_show_text(cr, "Files of type:");
        Controls::EndCairo(cr);
    }
    // Every BeginPaint that gave a dc is paired with EndPaint, even without a cairo context;
    // otherwise the window would stay invalid and keep receiving WM_PAINT.
    EndPaint(window, &paint);
}

LRESULT FileProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    FileDialogState* state = StateOf(window);
    // Messages sent while CreateWindowExA runs arrive before RunFileDialog has stored the state
    // pointer.
    if (state == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message)
    {
    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case IDOK:
            Accept(window, *state);
            return 0;
        case IDCANCEL:
            state->done = true;
            return 0;
        case kFilterId:
            if (HIWORD(wParam) == CBN_SELCHANGE)
            {
                // The list's rows stand in the order of `filters`, so the row number is the index.
                // With nothing selected the control answers -1, which becomes 0.
                state->filter = std::max(0, int(SendMessageA(state->filterList, CB_GETCURSEL, 0, 0)));
                ReadFolder(window, *state);
            }
            return 0;
        // Notifications from the name box end here: its text is read only when OK is handled.
        default:
            return 0;
        }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        int row = RowAt(*state, GET_Y_LPARAM(lParam));
        if (row < 0)
            return 0;
        state->selected = row;
        InvalidateRect(window, nullptr, FALSE);
        // A copy, because OpenFolder clears the entries and a reference into them would dangle.
        const Entry entry = state->entries[std::size_t(row)];
        if (!entry.folder)
            SetWindowTextA(state->name, entry.name.c_str());
        if (message == WM_LBUTTONDBLCLK)
        {
            if (entry.folder)
                OpenFolder(window, *state, Dialogs::JoinPath(state->folder, entry.name));
            else
                Accept(window, *state);
        }
        return 0;
    }
    case WM_MOUSEWHEEL:
    {
        // Whole rows only, 14 here, so the last entry can be scrolled fully into view: 20 entries
        // allow a `top` of at most 6. One notch, a delta of 120, moves three rows, and turning
        // away from the user scrolls up.
        int rows = (kListBottom - kListTop - 2) / kRowHeight;
        int maxTop = std::max(0, int(state->entries.size()) - rows);
        state->top = std::clamp(state->top - GET_WHEEL_DELTA_WPARAM(wParam) / 120 * 3, 0, maxTop);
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

const char* FileClass()
{
    // The static's initialiser runs on the first call alone, so the class is registered once
    // however many dialogs open.
    static const char* name = Dialogs::RegisterDialogClass(kFileClass, &FileProc);
    return name;
}

// Where the dialog opens and the name it shows, from the record's initial texts.
void PlaceInitial(FileDialogState& state, const std::string& initial, const std::string& initialDir)
{
    std::error_code error;
    // An initial folder that is missing or not a folder falls back to the process's working
    // directory.
    std::string base = !initialDir.empty() && Dialogs::IsFolder(Dialogs::NormalisedPath(initialDir))
                           ? Dialogs::NormalisedPath(initialDir)
                           : fs::current_path(error).string();
    state.folder = base;
    if (initial.empty())
        return;
    std::string text = initial;
    std::replace(text.begin(), text.end(), '\\', '/');
    std::string full = Dialogs::JoinPath(base, text);
    // An initial text that names a folder is opened, and the name box stays empty.
    if (Dialogs::IsFolder(full))
    {
        state.folder = full;
        return;
    }
    std::size_t slash = text.rfind('/');
    if (slash == std::string::npos)
    {
        SetWindowTextA(state.name, text.c_str());
        return;
    }
    // With base "/work", "sub/a.txt" has its slash at 3 and gives the folder "/work/sub" and the
    // name "a.txt". A slash at 0 needs the explicit "/", since the empty text before it would lead
    // back to the base. If the folder does not exist, the base stays but the name is still shown.
    std::string folder = Dialogs::JoinPath(base, slash == 0 ? "/" : text.substr(0, slash));
    if (Dialogs::IsFolder(folder))
        state.folder = folder;
    SetWindowTextA(state.name, text.substr(slash + 1).c_str());
}

BOOL RunFileDialog(OPENFILENAMEW* record, bool save)
{
    // Cleared first, so that after FALSE an error of 0 means the user cancelled and any other
    // value means a failure.
    Dialogs::SetExtendedError(0);
    if (record == nullptr || record->lpstrFile == nullptr || record->nMaxFile == 0)
    {
        Dialogs::SetExtendedError(CDERR_INITIALIZATION);
        return FALSE;
    }
    std::string initial = Detail::Utf16ToUtf8(record->lpstrFile);
    std::string initialDir =
        record->lpstrInitialDir != nullptr ? Detail::Utf16ToUtf8(record->lpstrInitialDir) : "";
    if (!ValidName(initial))
    {
        Dialogs::SetExtendedError(FNERR_INVALIDFILENAME);
        return FALSE;
    }
    if (!Dialogs::MayWaitForInput())
    {
        std::fprintf(stderr, "%s: cancelled (no one to answer)\n", save ? "Save As" : "Open");
        return FALSE;
    }
    InitCommonControls();
    FileDialogState state;
    state.record = record;
    state.save = save;
    state.filters = ParseFilters(record->lpstrFilter);
    // nFilterIndex counts from 1. Of two filters, index 2 gives 1, while 0 and 3 are clamped to 0
    // and 1.
    if (!state.filters.empty())
        state.filter = std::clamp(int(record->nFilterIndex) - 1, 0, int(state.filters.size()) - 1);
    std::string title = record->lpstrTitle != nullptr ? Detail::Utf16ToUtf8(record->lpstrTitle)
                                                      : std::string(save ? "Save As" : "Open");
    HWND dialog = Dialogs::CreateCenteredDialog(FileClass(), title, kWidth, kHeight, record->hwndOwner);
    if (dialog == nullptr)
    {
        Dialogs::SetExtendedError(CDERR_INITIALIZATION);
        return FALSE;
    }
    // Stored before the controls are created and the dialog is shown, so that FileProc can already
    // handle their messages.
    SetWindowLongPtrA(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    auto id = [](WORD value) { return reinterpret_cast<HMENU>(std::uintptr_t(value)); };
    state.name = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 100,
                                 kNameTop, 300, 24, dialog, id(kNameId), nullptr, nullptr);
    state.filterList = CreateWindowExA(WS_EX_CLIENTEDGE, "ComboBox", "",
                                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 100, kFilterTop,
                                       300, 24, dialog, id(kFilterId), nullptr, nullptr);
    for (const Filter& filter : state.filters)
        SendMessageA(state.filterList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.description.c_str()));
    SendMessageA(state.filterList, CB_SETCURSEL, WPARAM(state.filter), 0);
    Dialogs::AddPushButton(dialog, save ? "Save" : "Open", IDOK, 420, kNameTop, 90, 24, true);
    Dialogs::AddPushButton(dialog, "Cancel", IDCANCEL, 420, kFilterTop, 90, 24, false);
    // Needs the name box to exist, since it may write to it. It only chooses the folder; the
    // ReadFolder after it fills the list.
    PlaceInitial(state, initial, initialDir);
    ReadFolder(nullptr, state);
    ShowWindow(dialog, SW_SHOW);
    SetFocus(state.name);
    Dialogs::RunModalLoop(dialog, record->hwndOwner, state.done);
    if (!state.confirmed)
        return FALSE;
    std::u16string path = Detail::Utf8ToUtf16(state.result.c_str());
    // nMaxFile counts UTF-16 units with the terminator, so the size is taken after the conversion.
    // A path of 300 units in a buffer of 260 fails and leaves 301 in the first unit.
    if (path.size() + 1 > record->nMaxFile)
    {
        // Nothing is cut: the caller learns the size it needs.
        record->lpstrFile[0] = char16_t(std::min<std::size_t>(path.size() + 1, 0xFFFF));
        Dialogs::SetExtendedError(FNERR_BUFFERTOOSMALL);
        return FALSE;
    }
    std::copy(path.c_str(), path.c_str() + path.size() + 1, record->lpstrFile);
    std::size_t slash = path.rfind(u'/');
    // Both offsets count units from the start of the path: "/a/b.txt" has its slash at 2 and its
    // dot at 4, giving 3 and 5. Without a dot in the name the extension offset points at the
    // terminator.
    record->nFileOffset = WORD(std::min<std::size_t>(slash + 1, 0xFFFF));
    std::size_t dot = path.rfind(u'.');
    record->nFileExtension = WORD(
        dot != std::u16string::npos && dot > slash ? std::min<std::size_t>(dot + 1, 0xFFFF) : path.size());
    if (record->lpstrFileTitle != nullptr && record->nMaxFileTitle > 0)
    {
        std::u16string title16 = path.substr(slash + 1);
        // A title that does not fit is left empty rather than cut, and the call still succeeds, as
        // the full path has been delivered.
        if (title16.size() + 1 <= record->nMaxFileTitle)
            std::copy(title16.c_str(), title16.c_str() + title16.size() + 1, record->lpstrFileTitle);
        else
            record->lpstrFileTitle[0] = 0;
    }
    return TRUE;
}

} // namespace

BOOL GetOpenFileNameW(OPENFILENAMEW* record)
{
    return RunFileDialog(record, false);
}

BOOL GetSaveFileNameW(OPENFILENAMEW* record)
{
    return RunFileDialog(record, true);
}

} // namespace Orvel::WinUi
