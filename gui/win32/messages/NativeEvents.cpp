/*
 * Turns the raw words of one window message into typed answers such as positions, keys,
 * characters, buttons and touch ids. A typed event keeps a reference to a native event and decodes
 * its wParam or lParam when asked, so it is usable just as long as that native event exists.
 * Modifier questions go through IsModifierKeyDown to the thread's key state instead. Key
 * translation uses one table for both directions, with F1 to F20 handled by arithmetic.
 */
#include "gui/win32/messages/NativeEvents.h"

#include "gui/win32/messages/WindowInterfaces.h"

#include <cstring>

namespace Orvel::GUI
{

using namespace WinUi;

namespace
{

struct KeyEntry
{
    unsigned virtualKey;
    EKeyCode code;
};

constexpr KeyEntry kKeys[] = {
    {unsigned(VK_RETURN), kKeyEnter},     {unsigned(VK_SPACE), kKeySpace},
    {unsigned(VK_TAB), kKeyTab},          {unsigned(VK_ESCAPE), kKeyEscape},
    {unsigned(VK_SHIFT), kKeyShift},      {unsigned(VK_MENU), kKeyAlt},
    {unsigned(VK_LWIN), kKeyCmd},         {unsigned(VK_RWIN), kKeyCmd},
    {unsigned(VK_CONTROL), kKeyCtrl},     {unsigned(VK_UP), kKeyArrowUp},
    {unsigned(VK_DOWN), kKeyArrowDown},   {unsigned(VK_LEFT), kKeyArrowLeft},
    {unsigned(VK_RIGHT), kKeyArrowRight}, {unsigned(VK_PRIOR), kKeyPageUp},
    {unsigned(VK_NEXT), kKeyPageDown},    {unsigned(VK_INSERT), kKeyInsert},
    {unsigned(VK_DELETE), kKeyDelete},    {unsigned(VK_BACK), kKeyBackspace},
};

// Client points travel as signed 16-bit words; DPI is 96 here, so physical pixels
// are the DPI-independent units.
Core::C2DPoint PointOf(std::int64_t lParam)
{
    // Both macros sign-extend, so points left of or above the client area stay negative:
    // 0xFFFE0005 gives x = 5 and y = -2.
    return {GET_X_LPARAM(LPARAM(lParam)), GET_Y_LPARAM(LPARAM(lParam))};
}

// Writes from the start of out and adds no terminator, so the caller passes a zeroed buffer with
// room for four bytes and an end mark. The lead byte tells the length and each further byte
// carries six bits: U+20AC becomes E2 82 AC.
void AppendUtf8(char* out, char32_t c)
{
    if (c < 0x80)
        out[0] = char(c);
    else if (c < 0x800)
    {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
    }
    else
    {
        out[0] = char(0xF0 | (c >> 18));
        out[1] = char(0x80 | ((c >> 12) & 0x3F));
        out[2] = char(0x80 | ((c >> 6) & 0x3F));
        out[3] = char(0x80 | (c & 0x3F));
    }
}

} // namespace

EKeyCode VirtualKeyToKeyCode(unsigned virtualKey)
{
    for (const KeyEntry& entry : kKeys)
        if (entry.virtualKey == virtualKey)
            return entry.code;
    // The function key codes run in step with the virtual keys, so an offset is enough: VK_F5 is 4
    // past VK_F1 and gives 18 + 4 = 22.
    if (virtualKey >= unsigned(VK_F1) && virtualKey <= unsigned(VK_F20))
        return EKeyCode(kKeyF1 + int(virtualKey - unsigned(VK_F1)));
    return kKeyUnknown;
}

unsigned KeyCodeToVirtualKey(int keyCode)
{
    if (keyCode >= kKeyF1 && keyCode <= kKeyF20)
        return unsigned(VK_F1 + (keyCode - kKeyF1));
    for (const KeyEntry& entry : kKeys)
        if (entry.code == keyCode)
            return entry.virtualKey; // Cmd: VK_LWIN, the first of its two keys
    return 0;
}

int ModifierVirtualKey(int modifier)
{
    switch (modifier)
    {
    case kModifierAlt:
        return VK_MENU;
    case kModifierShift:
        return VK_SHIFT;
    case kModifierControl:
        return VK_CONTROL;
    default:
        return 0;
    }
}

bool IsModifierKeyDown(int modifier)
{
    int key = ModifierVirtualKey(modifier);
    // GetKeyState sets the high bit while a key is down and the lowest bit for a toggled key; the
    // mask drops the toggle.
    return key != 0 && (std::uint16_t(GetKeyState(key)) & 0xFF80) != 0;
}

void RunWindowProc(IWindowProc* windowProc, const IEvent& event)
{
    INativeEvent* native = const_cast<IEvent&>(event).GetNativeEvent();
    if (windowProc != nullptr && native != nullptr)
        windowProc->WindowProc(*native);
}

CWin32NativeEvent::CWin32NativeEvent(HWND window, std::uint32_t message, std::uint64_t wParam,
                                     std::int64_t lParam, std::int32_t time)
    : m_message(message), m_wParam(wParam), m_lParam(lParam), m_window(window), m_time(time)
{
}

CWin32NativeEvent::CWin32NativeEvent(INativeEvent& other)
    : m_message(other.GetMessageCode()), m_wParam(other.GetWParam()), m_lParam(other.GetLParam()),
      m_window(other.GetWindowHandle()), m_time(other.GetTime())
{
}

Core::C2DRectangle CWin32OpenEvent::GetCreateRectangle()
{
    // lParam is read as a pointer here, so the event must wrap a creation message; a zero lParam
    // gives a default rectangle.
    auto* create = reinterpret_cast<const CREATESTRUCT*>(m_native.GetLParam());
    if (create == nullptr)
        return {};
    return {create->x, create->y, create->cx, create->cy};
}

Core::C2DPoint CWin32PositionEvent::GetPosition()
{
    return PointOf(m_native.GetLParam());
}

Core::C2DSize CWin32SizeEvent::GetSize()
{
    Core::C2DPoint p = PointOf(m_native.GetLParam());
    return {p.x, p.y};
}

bool CWin32EnableEvent::IsEnabled()
{
    return m_native.GetWParam() == 1;
}

EKeyCode CWin32KeyEvent::GetKey()
{
    // The same number differs by message: 0x25 is '%' in WM_CHAR but VK_LEFT in a key message, so
    // the message code is tested before the table is searched.
    if (m_native.GetMessageCode() == WM_CHAR)
        return kKeyCharacter;
    return VirtualKeyToKeyCode(unsigned(m_native.GetWParam()));
}

std::uint8_t CWin32KeyEvent::GetCharacter()
{
    if (m_native.GetMessageCode() != WM_CHAR)
        return 0xFF;
    return std::uint8_t(m_native.GetWParam() & 0xFF);
}

const char* CWin32KeyEvent::GetUtf8Character()
{
    if (m_native.GetMessageCode() != WM_CHAR)
        return nullptr;
    // Zeroing all five bytes terminates the text after one to four of them. The buffer is reused,
    // so a pointer from an earlier call sees the new text.
    std::memset(m_utf8, 0, sizeof m_utf8);
    // WM_CHAR carries a whole code point; surrogates and values past U+10FFFF give
    // no text.
    auto c = char32_t(m_native.GetWParam());
    if (c != 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF))
        AppendUtf8(m_utf8, c);
    return m_utf8;
}

bool CWin32KeyEvent::IsModifierDown(int modifier)
{
    return IsModifierKeyDown(modifier);
}

std::uint16_t CWin32KeyEvent::GetRepeatCount()
{
    return LOWORD(std::uintptr_t(m_native.GetLParam()));
}

std::uint16_t CWin32HotKeyEvent::GetVirtualKey()
{
    return HIWORD(std::uintptr_t(m_native.GetLParam()));
}

std::uint16_t CWin32HotKeyEvent::GetModifiers()
{
    return LOWORD(std::uintptr_t(m_native.GetLParam()));
}

Core::C2DPoint CWin32MouseEvent::GetPosition()
{
    return PointOf(m_native.GetLParam());
}

bool CWin32MouseEvent::IsModifierDown(int modifier)
{
    // Asks the key state because the MK_ flags in wParam cover Shift and Control but not Alt.
    return IsModifierKeyDown(modifier);
}

bool CWin32MouseEvent::IsButtonDown(int button)
{
    std::uint64_t keys = m_native.GetWParam();
    switch (button)
    {
    case 0:
        return (keys & MK_LBUTTON) != 0;
    case 1:
        return (keys & MK_RBUTTON) != 0;
    case 2:
        return (keys & MK_MBUTTON) != 0;
    case 3:
        return (keys & (MK_XBUTTON1 | MK_XBUTTON2)) != 0;
    default:
        return false;
    }
}

bool CWin32MouseEvent::IsAnyButtonDown()
{
    // The mask covers the button bits that IsButtonDown tests by name and leaves out the Shift and
    // Control bits that share the word.
    return (m_native.GetWParam() & 0x73) != 0;
}

int CWin32MouseWheelEvent::GetWheelDelta()
{
    return GET_WHEEL_DELTA_WPARAM(WPARAM(m_native.GetWParam())) / WHEEL_DELTA;
}

bool CWin32MouseWheelEvent::IsModifierDown(int modifier)
{
    return IsModifierKeyDown(modifier);
}

std::uint16_t CWin32TouchEvent::GetTouchId()
{
    return LOWORD(WPARAM(m_native.GetWParam()));
}

Core::C2DPoint CWin32TouchEvent::GetPosition()
{
    if (!m_positionComputed)
    {
        // lParam holds screen coordinates, so the client point depends on where the window is now.
        // Keeping the first result gives later receivers of this event the same point even if the
        // window moves meanwhile.
        POINT point{GET_X_LPARAM(LPARAM(m_native.GetLParam())), GET_Y_LPARAM(LPARAM(m_native.GetLParam()))};
        ScreenToClient(m_native.GetWindowHandle(), &point);
        m_position = {point.x, point.y};
        m_positionComputed = true;
    }
    return m_position;
}

bool CWin32TouchEvent::IsModifierDown(int modifier)
{
    return IsModifierKeyDown(modifier);
}

Core::C2DPoint CWin32TouchEvent::GetScreenPosition()
{
    if (!m_screenPositionComputed)
    {
        m_screenPosition = PointOf(m_native.GetLParam());
        m_screenPositionComputed = true;
    }
    return m_screenPosition;
}

} // namespace Orvel::GUI
