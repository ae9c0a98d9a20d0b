#pragma once

// The seam between the process's clipboard and a desktop selection (the X11 backend's
// CLIPBOARD bridge). The bridge is called only on the thread that owns the display.

#include "platform/winui/api/winui.h"

#include <map>
#include <string>
#include <vector>

namespace Orvel::WinUi::Detail
{

using ClipboardFormats = std::map<UINT, std::vector<unsigned char>>;

class IClipboardBridge
{
public:
    // True when the calling thread may talk to the desktop through this bridge now
    // (its backend is the current one and the caller is its thread).
    virtual bool CanServeThisThread() = 0;
    // The process's clipboard got new content: offer it on the desktop's selection.
    virtual void Claim() = 0;
    // Reads what the selection's current (foreign) owner offers, in the formats the
    // process knows; false when the owner does not answer.
    virtual bool Fetch(ClipboardFormats& out) = 0;
    virtual ~IClipboardBridge() = default;
};

// CF_UNICODETEXT's bytes (UTF-16LE with a NUL) from UTF-8 text and back; the text
// ends at the first NUL.
std::vector<unsigned char> TextToUnicodeBlock(const std::string& utf8);
std::string UnicodeBlockToText(const std::vector<unsigned char>& bytes);
// CF_HDROP's bytes (a DROPFILES list) as a text/uri-list and back; "" and an
// empty block when the list is unreadable or holds no local file.
std::string FileDropBlockToUriList(const std::vector<unsigned char>& bytes);
std::vector<unsigned char> UriListToFileDropBlock(const std::string& uriList);
// Replaces the clipboard's content with the text; false when it cannot be opened.
bool PutClipboardText(HWND owner, const std::string& utf8);
// The clipboard's text; false when it cannot be opened or holds none.
bool ReadClipboardText(HWND owner, std::string* utf8);

// Installs the bridge (not owned; lives until the process ends).
void SetClipboardBridge(IClipboardBridge* bridge);
// Another client took the desktop's clipboard: local content goes, the sequence moves.
void ClipboardTakenElsewhere();
// A copy of what the process's clipboard holds now, for serving the selection.
ClipboardFormats ClipboardSnapshot();
// The X target name of a format: "UTF8_STRING" for text, "text/uri-list" for file
// lists, the registered name for the process's own formats, "" for formats the desktop is not offered.
std::string ClipboardTargetName(UINT format);
// The format an X target stands for, 0 when none.
UINT ClipboardFormatOfTarget(const std::string& target);

} // namespace Orvel::WinUi::Detail

namespace Orvel::WinUi
{
class IDisplayBackend;
}

namespace Orvel::WinUi::Detail
{

// The X11 backend's bridge over the CLIPBOARD selection, made once on the display's
// thread (`display` is its Display*) and installed as the clipboard's bridge. It is
// used while `backend` is the current backend.
void StartX11Clipboard(void* display, IDisplayBackend* backend);
// Gives the bridge an XEvent* read on the display's thread; true when it was the
// bridge's (selection requests and answers, XFixes owner notices).
bool HandleX11ClipboardEvent(void* event);

} // namespace Orvel::WinUi::Detail
