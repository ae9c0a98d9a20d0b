#pragma once

// Events: read-only views of one window message, built on the stack of a message
// handler and handed to targets and listeners. A receiver must not keep an event or
// anything obtained from it after its call returns. Events never own their message.

#include "core/base/Geometry.h"
#include "platform/winui/api/winui.h"

#include <cstdint>

namespace Orvel::GUI
{

// The framework's key codes, in the order of the key names skins use:
// "character;Enter;Space;Tab;Esc;Shift;Alt;Cmd;Ctrl;ArrowUp;ArrowDown;ArrowLeft;
// ArrowRight;PgUp;PgDn;Insert;Delete;Backspace;F1;...;F20;unknown".
enum EKeyCode : int
{
    kKeyCharacter = 0,
    kKeyEnter = 1,
    kKeySpace = 2,
    kKeyTab = 3,
    kKeyEscape = 4,
    kKeyShift = 5,
    kKeyAlt = 6,
    kKeyCmd = 7,
    kKeyCtrl = 8,
    kKeyArrowUp = 9,
    kKeyArrowDown = 10,
    kKeyArrowLeft = 11,
    kKeyArrowRight = 12,
    kKeyPageUp = 13,
    kKeyPageDown = 14,
    kKeyInsert = 15,
    kKeyDelete = 16,
    kKeyBackspace = 17,
    kKeyF1 = 18,
    kKeyF20 = 37,
    kKeyUnknown = 38
};

// Modifier codes (the argument of every IsModifierDown).
enum EModifierKey : int
{
    kModifierAlt = 0,
    kModifierShift = 1,
    kModifierNone = 2, // no such key here: always up
    kModifierControl = 3
};

// Virtual key to key code (38 for keys outside the table) and back (0 for codes
// without a key; Cmd gives VK_LWIN).
EKeyCode VirtualKeyToKeyCode(unsigned virtualKey);
unsigned KeyCodeToVirtualKey(int keyCode);
// The virtual key of a modifier code, 0 for none.
int ModifierVirtualKey(int modifier);
// The key is down now (the calling thread's key state).
bool IsModifierKeyDown(int modifier);

class INativeEvent;

class IEvent
{
public:
    // The wrapped message; never null for the window events.
    virtual INativeEvent* GetNativeEvent() = 0;
    virtual ~IEvent() = default;
};

class INativeEvent
{
public:
    virtual std::uint32_t GetMessageCode() = 0;
    virtual std::uint64_t GetWParam() = 0;
    virtual std::int64_t GetLParam() = 0;
    virtual WinUi::HWND GetWindowHandle() = 0;
    // What the window procedure returns for the message; a handler that answers the
    // message stores its answer here.
    virtual std::int64_t GetResult() = 0;
    virtual void SetResult(std::int64_t result) = 0;
    virtual std::int32_t GetTime() = 0;
    virtual ~INativeEvent() = default;
};

class IWindowProc;

// Hands the message an event wraps to a window procedure (nothing when either is
// missing). Events are handed around as const references, but the window procedure
// stores its answer in the native message they wrap.
void RunWindowProc(IWindowProc* windowProc, const IEvent& event);

class IPositionEvent : public virtual IEvent
{
public:
    // Client position in DPI-independent units.
    virtual Core::C2DPoint GetPosition() = 0;
};

class IMouseEvent : public virtual IPositionEvent, public virtual IEvent
{
public:
    virtual bool IsModifierDown(int modifier) = 0;
    // 0 left, 1 right, 2 middle, 3 either extra button; others are up.
    virtual bool IsButtonDown(int button) = 0;
    virtual bool IsAnyButtonDown() = 0;
};

class IMouseWheelEvent : public virtual IEvent
{
public:
    // Whole notches (120 per notch), truncated toward zero.
    virtual int GetWheelDelta() = 0;
    virtual bool IsModifierDown(int modifier) = 0;
};

class IKeyEvent : public virtual IEvent
{
public:
    virtual EKeyCode GetKey() = 0;
    // WM_CHAR: the low byte of the character; 0xFF for other messages.
    virtual std::uint8_t GetCharacter() = 0;
    // WM_CHAR: the whole character in UTF-8 (up to 4 bytes, in a buffer of the
    // event); null for other messages.
    virtual const char* GetUtf8Character() = 0;
    virtual bool IsModifierDown(int modifier) = 0;
    virtual std::uint16_t GetRepeatCount() = 0;
};

class ISizeEvent : public virtual IEvent
{
public:
    virtual Core::C2DSize GetSize() = 0;
};

class IEnableEvent : public virtual IEvent
{
public:
    // True only for wParam 1.
    virtual bool IsEnabled() = 0;
};

class IHotKeyEvent : public virtual IEvent
{
public:
    virtual std::uint16_t GetVirtualKey() = 0;
    virtual std::uint16_t GetModifiers() = 0;
};

class IWindowCreateEvent : public virtual IEvent
{
public:
    // The CREATESTRUCT's rectangle, unconverted.
    virtual Core::C2DRectangle GetCreateRectangle() = 0;
};

class IMultiTouchBaseEvent : public virtual IEvent
{
public:
    virtual std::uint16_t GetTouchId() = 0;
};

class IMultiTouchEvent : public virtual IPositionEvent,
                         public virtual IMultiTouchBaseEvent,
                         public virtual IEvent
{
public:
    virtual bool IsModifierDown(int modifier) = 0;
    virtual Core::C2DPoint GetScreenPosition() = 0;
};

// One message, as the window procedures received it.
class CWin32NativeEvent : public virtual IEvent, public virtual INativeEvent
{
public:
    CWin32NativeEvent(WinUi::HWND window, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam,
                      std::int32_t time);
    // A copy of another event's message; the result starts at 0 again.
    explicit CWin32NativeEvent(INativeEvent& other);
    // Copies go through the form above, so they never carry the other's answer.
    CWin32NativeEvent(CWin32NativeEvent& other) : CWin32NativeEvent(static_cast<INativeEvent&>(other)) {}
    CWin32NativeEvent(const CWin32NativeEvent&) = delete;
    CWin32NativeEvent& operator=(const CWin32NativeEvent&) = delete;

    virtual INativeEvent* AsNativeEvent() { return this; }
    INativeEvent* GetNativeEvent() override { return this; }

    std::uint32_t GetMessageCode() override { return m_message; }
    std::uint64_t GetWParam() override { return m_wParam; }
    std::int64_t GetLParam() override { return m_lParam; }
    WinUi::HWND GetWindowHandle() override { return m_window; }
    std::int64_t GetResult() override { return m_result; }
    void SetResult(std::int64_t result) override { m_result = result; }
    std::int32_t GetTime() override { return m_time; }

private:
    std::uint32_t m_message;
    std::uint64_t m_wParam;
    std::int64_t m_lParam;
    WinUi::HWND m_window;
    std::int64_t m_result = 0;
    std::int32_t m_time;
};

// The typed events: each interprets the native event it was built on (not owned).
class CWin32EventBase : public virtual IEvent
{
public:
    explicit CWin32EventBase(INativeEvent& native) : m_native(native) {}
    INativeEvent* GetNativeEvent() override { return &m_native; }

protected:
    INativeEvent& m_native;
};

class CWin32OpenEvent : public CWin32EventBase, public virtual IWindowCreateEvent
{
public:
    using CWin32EventBase::CWin32EventBase;
    Core::C2DRectangle GetCreateRectangle() override;
};

class CWin32PositionEvent : public CWin32EventBase, public virtual IPositionEvent
{
public:
    using CWin32EventBase::CWin32EventBase;
    Core::C2DPoint GetPosition() override;
};

class CWin32SizeEvent : public CWin32EventBase, public virtual ISizeEvent
{
public:
    using CWin32EventBase::CWin32EventBase;
    Core::C2DSize GetSize() override;
};

class CWin32EnableEvent : public CWin32EventBase, public virtual IEnableEvent
{
public:
    using CWin32EventBase::CWin32EventBase;
    bool IsEnabled() override;
};

class CWin32KeyEvent : public CWin32EventBase, public virtual IKeyEvent
{
public:
    using CWin32EventBase::CWin32EventBase;
    EKeyCode GetKey() override;
    std::uint8_t GetCharacter() override;
    const char* GetUtf8Character() override;
    bool IsModifierDown(int modifier) override;
    std::uint16_t GetRepeatCount() override;

private:
    char m_utf8[5] = {};
};

class CWin32HotKeyEvent : public CWin32EventBase, public virtual IHotKeyEvent
{
public:
    using CWin32EventBase::CWin32EventBase;
    std::uint16_t GetVirtualKey() override;
    std::uint16_t GetModifiers() override;
};

class CWin32MouseEvent : public CWin32EventBase, public virtual IMouseEvent
{
public:
    using CWin32EventBase::CWin32EventBase;
    Core::C2DPoint GetPosition() override;
    bool IsModifierDown(int modifier) override;
    bool IsButtonDown(int button) override;
    bool IsAnyButtonDown() override;
};

class CWin32MouseWheelEvent : public CWin32EventBase, public virtual IMouseWheelEvent
{
public:
    using CWin32EventBase::CWin32EventBase;
    int GetWheelDelta() override;
    bool IsModifierDown(int modifier) override;
};

// Pointer messages of touch input (the memory backend's pointer API). Both positions
// are computed on first use and kept.
class CWin32TouchEvent : public CWin32EventBase, public virtual IMultiTouchEvent
{
public:
    using CWin32EventBase::CWin32EventBase;
    std::uint16_t GetTouchId() override;
    Core::C2DPoint GetPosition() override;
    bool IsModifierDown(int modifier) override;
    Core::C2DPoint GetScreenPosition() override;

private:
    Core::C2DPoint m_position;
    bool m_positionComputed = false;
    Core::C2DPoint m_screenPosition;
    bool m_screenPositionComputed = false;
};

namespace Private
{
// The plain event of WM_DESTROY, WM_SETFOCUS and WM_KILLFOCUS.
class CEvent : public CWin32EventBase
{
public:
    using CWin32EventBase::CWin32EventBase;
};
} // namespace Private

} // namespace Orvel::GUI
