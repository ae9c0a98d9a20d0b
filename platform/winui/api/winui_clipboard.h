#pragma once

// Atoms, global memory blocks and the process clipboard of the windowing layer.
// Included by winui.h; include winui.h.

#include "platform/winui/api/winui.h"

namespace Orvel::WinUi
{

// Atoms ----------------------------------------------------------------------------

// One table from 0xC000 for global atoms and registered clipboard formats; names
// compare without case for ASCII, "#n" names the integer atom n.
ATOM GlobalAddAtomA(const char* name);
ATOM GlobalFindAtomA(const char* name);
ATOM GlobalDeleteAtom(ATOM atom);
UINT GlobalGetAtomNameA(ATOM atom, char* out, int size);
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_HDROP = 15;
UINT RegisterClipboardFormatA(const char* name);
int GetClipboardFormatNameA(UINT format, char* out, int size);

// Global memory ----------------------------------------------------------------------

// Blocks of bytes handed to the clipboard (which then owns them) and read back from it.
// Every block is zero-filled; a lock count is kept. Stale or foreign handles are
// refused: null from GlobalLock, 0 from GlobalSize, the handle back from GlobalFree.
constexpr UINT GMEM_MOVEABLE = 0x2;
constexpr UINT GMEM_ZEROINIT = 0x40;
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HGLOBAL block);
// TRUE while the block stays locked.
BOOL GlobalUnlock(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);
// Null on success.
HGLOBAL GlobalFree(HGLOBAL block);

// Clipboard ------------------------------------------------------------------------

// One clipboard per process, opened by one thread at a time. OpenClipboard fails while
// another thread holds it. SetClipboardData takes the block (freed when the clipboard is
// emptied or replaced); GetClipboardData's block stays the clipboard's and is valid
// until it changes. The sequence number goes up with each change, including another X
// client taking the desktop clipboard. On the X11 backend, what the GUI thread puts
// there is offered on the CLIPBOARD selection when it closes the clipboard (text as
// UTF8_STRING, CF_HDROP file lists as text/uri-list, registered formats under their
// names), and while another client owns the selection the GUI thread reads its text, file
// lists and registered formats from it; other threads see only what this process put
// there. CF_UNICODETEXT is UTF-16 with a NUL; CF_HDROP is a DROPFILES block.
constexpr UINT CF_TEXT = 1;
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Null when the clipboard is not open by this thread, the format is 0 or the block is
// not a live one (the block then stays the caller's).
HANDLE SetClipboardData(UINT format, HANDLE block);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// The format after `format` (0 starts), 0 past the last; needs the clipboard open.
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
DWORD GetClipboardSequenceNumber();

} // namespace Orvel::WinUi
