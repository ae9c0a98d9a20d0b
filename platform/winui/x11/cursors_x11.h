#pragma once

// The X server's pointers for the layer's cursors, for the X11 backend: standard
// cursors become the server's font cursors, the built-in open hand a two-colour pixmap
// cursor, cursors read from files full-colour Xcursor images, and a null cursor an
// invisible pointer. Used only by the thread that owns the connection.

#include "platform/winui/api/winui.h"

#include <map>

namespace Orvel::WinUi::Detail
{

class CX11PointerCache
{
public:
    // `display`: the Display* the cursors are made on; `root`: its root window.
    CX11PointerCache(void* display, unsigned long root) : m_display(display), m_root(root) {}

    // The server's cursor for a layer cursor, made once per handle. Server cursors of
    // layer cursors destroyed since are freed first, except `shown`, the one the
    // windows show now.
    unsigned long PointerFor(HCURSOR cursor, unsigned long shown);

private:
    void ForgetDeadPointers(unsigned long shown);
    unsigned long MakePointer(HCURSOR cursor);
    unsigned long MakeTwoColourPointer(const CursorImage* image);
    static unsigned FontShapeOf(int standardId);

    void* m_display;
    unsigned long m_root;
    std::map<HCURSOR, unsigned long> m_pointers;
};

} // namespace Orvel::WinUi::Detail
