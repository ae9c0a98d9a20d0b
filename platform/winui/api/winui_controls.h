#pragma once

// Message boxes, the windowing layer's own controls (button, edit, combo box, tab, image
// lists) and its common dialogs. Included by winui.h; include winui.h.

#include "platform/winui/api/winui.h"

namespace Orvel::WinUi
{

// Message boxes --------------------------------------------------------------------

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_TOPMOST = 0x40000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
// The answers of the custom box: its buttons are 23 to 26.
constexpr int IDCUSTOM1 = 23;

// A modal box, owner disabled while it runs. On the memory backend without a test
// driver (a headless run) it answers its default button at once and writes
// "caption: text" to stderr. With a test driver it waits for input: Enter answers
// the focused button (the default one at first), Escape and WM_CLOSE answer Cancel
// (or the only button), Tab and the arrows move the focus, a click answers a button.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type);

// The box with up to four buttons of its own (captions UTF-8, whole) and a time-out:
// answers IDOK (1) or 23-26 for the buttons, -1 when it is closed or its time runs
// out. The time-out counts on the layer's clock; 0 or less means none. Headless, the
// answer is the first button (or IDOK without buttons).
struct CustomMessageBox
{
    HWND owner = nullptr;
    const char* text = nullptr;
    const char* caption = nullptr;
    const char* buttons[4] = {};
    int buttonCount = 0;
    int timeoutSeconds = 0;
    UINT style = 0; // MB_ICON* and MB_TOPMOST
};
int ShowCustomMessageBoxWindow(const CustomMessageBox& box);

// Controls -------------------------------------------------------------------------

// Tooltips ("tooltips_class32"): an owned, hidden popup (override-redirect on X) that
// shows one tool's text below-right of the pointer about 500 ms after the pointer came
// to rest over the tool window (as relayed WM_MOUSEMOVE tells it), and hides after
// about 5 s, when deactivated or when the pointer leaves the tool. The text may hold
// several lines ('\n'); lines longer than the maximum width are wrapped at spaces.
// The window's own text is the tip's text.
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_BALLOON = 0x40;
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_TRANSPARENT = 0x0100;
constexpr UINT TTM_ACTIVATE = 0x401;       // wParam: TRUE shows tips again, FALSE hides and stops them
constexpr UINT TTM_RELAYEVENT = 0x407;     // lParam: MSG*; only WM_MOUSEMOVE counts, at the cursor position
constexpr UINT TTM_SETMAXTIPWIDTH = 0x418; // lParam: pixels (-1: no limit); answers the previous width
constexpr UINT TTM_ADDTOOLW = 0x432;       // lParam: TOOLINFOW*; the tool is its hwnd; TRUE
constexpr UINT TTM_UPDATETIPTEXTW = 0x439; // lParam: TOOLINFOW*; shown tips change at once
struct TOOLINFOW
{
    UINT cbSize = 72;
    UINT uFlags = 0;
    HWND hwnd = nullptr;
    UINT_PTR uId = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    char16_t* lpszText = nullptr;
    LPARAM lParam = 0;
    void* lpReserved = nullptr;
};

// Registers the layer's control classes ("Button", ...). Callers do it before creating
// a control, as with the common controls; any number of calls.
void InitCommonControls();

constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_CENTER = 0x300;
constexpr DWORD BS_VCENTER = 0xC00;
constexpr DWORD BS_PUSHLIKE = 0x1000;
constexpr UINT BM_GETCHECK = 0xF0;
constexpr UINT BM_SETCHECK = 0xF1;
constexpr UINT BM_GETSTATE = 0xF2;
constexpr UINT BM_SETSTATE = 0xF3;
constexpr UINT BM_SETSTYLE = 0xF4;
constexpr UINT BM_CLICK = 0xF5;
constexpr LRESULT BST_UNCHECKED = 0;
constexpr LRESULT BST_CHECKED = 1;
constexpr LRESULT BST_PUSHED = 4;
constexpr LRESULT BST_FOCUS = 8;
constexpr WORD BN_CLICKED = 0;

// "ComboBox" in its drop-down list form (CBS_DROPDOWNLIST): item texts are UTF-8 (as
// with every text-carrying message here). A click or F4 / Alt+Down opens the list in a
// popup (CBN_DROPDOWN); choosing an item there with the mouse or Enter sends
// CBN_SELENDOK, CBN_SELCHANGE, then CBN_CLOSEUP; a click outside or Escape sends
// CBN_SELENDCANCEL and CBN_CLOSEUP. Up/Down on the closed list move the selection
// with CBN_SELCHANGE alone. CB_SETCURSEL notifies nothing.
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr UINT WM_SETREDRAW = 0x0B;
constexpr UINT CB_GETEDITSEL = 0x140;
constexpr UINT CB_ADDSTRING = 0x143;
constexpr UINT CB_DELETESTRING = 0x144;
constexpr UINT CB_GETCOUNT = 0x146;
constexpr UINT CB_GETCURSEL = 0x147;
constexpr UINT CB_GETLBTEXT = 0x148;
constexpr UINT CB_GETLBTEXTLEN = 0x149;
constexpr UINT CB_INSERTSTRING = 0x14A;
constexpr UINT CB_RESETCONTENT = 0x14B;
constexpr UINT CB_SETCURSEL = 0x14E;
constexpr UINT CB_SHOWDROPDOWN = 0x14F;
constexpr UINT CB_GETDROPPEDSTATE = 0x157;
constexpr UINT CB_INITSTORAGE = 0x161;
constexpr LRESULT CB_ERR = -1;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD CBN_SELENDCANCEL = 10;
constexpr int VK_F4 = 0x73;

// "Edit": one line of UTF-8 text with a caret and a selection (whole code points).
// Typing, Backspace, Delete, Left/Right/Home/End (Shift extends the selection),
// Ctrl+A, and a click that places the caret. Each change of text sends EN_UPDATE,
// then EN_CHANGE, to the parent; WM_SETTEXT changes it without them. Ctrl+C copies
// the selection to the clipboard, Ctrl+X cuts it, Ctrl+V pastes the clipboard's text
// over it (its first line: the box holds one).
constexpr UINT EM_GETSEL = 0xB0;
constexpr UINT EM_SETSEL = 0xB1;
constexpr WORD EN_CHANGE = 0x300;
constexpr WORD EN_UPDATE = 0x400;

// Image lists: images of one size, copied from bitmaps (32-bit, alpha kept; other
// depths opaque). ILC_ flags other than the colour depth are accepted and ignored.
constexpr UINT ILC_COLORDDB = 0xFE;
HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int grow);
// The new image's index, -1 for a bad list or bitmap. The mask is not used.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_Destroy(HIMAGELIST list);

// "SysTabControl32": a row of tabs over a display area. Items carry UTF-16 text and an
// image of the control's image list (TCM_SETIMAGELIST). The first item inserted is
// selected; TCM_SETCURSEL notifies nothing. A click on another tab (or Left/Right with
// the focus) sends WM_NOTIFY TCN_SELCHANGING to the parent (nonzero refuses), selects,
// then TCN_SELCHANGE.
constexpr UINT TCIF_TEXT = 0x1;
constexpr UINT TCIF_IMAGE = 0x2;
constexpr UINT TCM_SETIMAGELIST = 0x1303;
constexpr UINT TCM_GETITEMCOUNT = 0x1304;
constexpr UINT TCM_DELETEALLITEMS = 0x1309;
constexpr UINT TCM_GETCURSEL = 0x130B;
constexpr UINT TCM_SETCURSEL = 0x130C;
constexpr UINT TCM_GETIMAGELIST = 0x1302;
constexpr UINT TCM_ADJUSTRECT = 0x1328;
constexpr UINT TCM_INSERTITEMW = 0x133E;
constexpr UINT TCN_SELCHANGE = UINT(-551);
constexpr UINT TCN_SELCHANGING = UINT(-552);

struct TCITEMW
{
    UINT mask = 0;
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    const char16_t* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = -1;
    LPARAM lParam = 0;
};

// Common dialogs -------------------------------------------------------------------

// The extended error of the calling thread's last common dialog: 0 after a cancel.
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_SUBCLASSFAILURE = 0x3001;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
DWORD CommDlgExtendedError();

using LPCCHOOKPROC = UINT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
constexpr DWORD CC_RGBINIT = 0x1;
constexpr DWORD CC_FULLOPEN = 0x2;
constexpr DWORD CC_ENABLEHOOK = 0x10;
constexpr DWORD CC_ANYCOLOR = 0x100;
// The dialog's own state hangs on its window at this integer atom; its 32-bit field at
// byte 40 is the colour shown now.
constexpr ATOM kColorDialogStateAtom = 0xA000;
// The notification (WM_COMMAND, this id) that the dialog sends itself, so its hook
// sees it, whenever the colour shown changes.
constexpr WORD kColorChangedId = 0x2C8;

struct CHOOSECOLORW
{
    DWORD lStructSize = 0; // not checked
    HWND hwndOwner = nullptr;
    HWND hInstance = nullptr;
    COLORREF rgbResult = 0;
    COLORREF* lpCustColors = nullptr; // 16 colours, read and written back
    DWORD Flags = 0;
    LPARAM lCustData = 0;
    LPCCHOOKPROC lpfnHook = nullptr;
    const char16_t* lpTemplateName = nullptr;
};

// File dialogs: a folder line, the folder's entries (folders first, then the files
// that match the current filter's patterns), a file name box, the filter list, OK and
// Cancel. Texts are UTF-16 in the record. lpstrFile holds the initial name (a folder
// followed by "/." opens that folder) and receives the chosen path; when the path does
// not fit in nMaxFile units (its NUL included) the call fails with
// FNERR_BUFFERTOOSMALL and the first unit holds the size needed. An initial name with
// a component longer than 255 bytes fails with FNERR_INVALIDFILENAME before anything
// is shown. OFN_FILEMUSTEXIST (open) refuses missing files with a message;
// OFN_OVERWRITEPROMPT (save) asks before replacing a file; a save adds lpstrDefExt to
// a typed name without extension. Headless, both cancel at once after the checks.
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
constexpr DWORD OFN_DONTADDTORECENT = 0x2000000;
constexpr DWORD OPENFILENAME_SIZE_VERSION_400 = 136;

struct OPENFILENAMEW
{
    DWORD lStructSize = 0; // not checked
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    const char16_t* lpstrFilter =
        nullptr; // pairs of texts, each ending with a NUL; one more NUL ends the list
    char16_t* lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0; // 1 for the first filter
    char16_t* lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    char16_t* lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    const char16_t* lpstrInitialDir = nullptr;
    const char16_t* lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    const char16_t* lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    void* lpfnHook = nullptr;
    const char16_t* lpTemplateName = nullptr;
};

BOOL GetOpenFileNameW(OPENFILENAMEW* record);
BOOL GetSaveFileNameW(OPENFILENAMEW* record);

// The folder browser: a folder line, its sub-folders, OK and Cancel. The callback gets
// BFFM_INITIALIZED once the dialog exists; BFFM_SETSELECTION (wParam TRUE, lParam a
// UTF-16 path) sent to the dialog opens that folder. The answer is an item list for
// SHGetPathFromIDList*, freed with CoTaskMemFree; null on cancel.
struct ITEMIDLIST;
using BFFCALLBACK = int (*)(HWND dialog, UINT message, LPARAM lParam, LPARAM data);
constexpr UINT BIF_RETURNONLYFSDIRS = 0x1;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x40;
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SETSELECTIONW = 0x467;
constexpr DWORD MAX_PATH = 260;

struct BROWSEINFOW
{
    HWND hwndOwner = nullptr;
    const ITEMIDLIST* pidlRoot = nullptr;
    char16_t* pszDisplayName = nullptr; // MAX_PATH units
    const char16_t* lpszTitle = nullptr;
    UINT ulFlags = 0;
    BFFCALLBACK lpfn = nullptr;
    LPARAM lParam = 0;
    int iImage = 0;
};

ITEMIDLIST* SHBrowseForFolderW(BROWSEINFOW* info);
// Writes the path with its NUL when it fits in `size` units; FALSE otherwise (nothing
// cut). The classic form takes MAX_PATH units.
BOOL SHGetPathFromIDListEx(const ITEMIDLIST* list, char16_t* path, DWORD size, int flags);
BOOL SHGetPathFromIDListW(const ITEMIDLIST* list, char16_t* path);
void CoTaskMemFree(void* memory);

// The colour picker: 48 basic swatches, the 16 custom colours, a preview with the
// red, green and blue values, "Add to Custom Colors", OK and Cancel. Modal (the owner
// is disabled). The hook gets WM_INITDIALOG (lParam: the record) and every
// WM_COMMAND first. TRUE with rgbResult on OK; FALSE on cancel (extended error 0).
// Headless (memory backend without a test driver) it cancels at once.
BOOL ChooseColorW(CHOOSECOLORW* record);

} // namespace Orvel::WinUi
