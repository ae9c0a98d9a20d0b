#pragma once

// What the light-widget host needs to hand an event to one light widget: views of
// the host's event in that widget's coordinates, an event without a native message
// for focus notices, and the walks that find the widget under a point (children from
// the front-most down, a child's rectangle taking its left and top edges but not its
// right and bottom ones).

#include "gui/core/light/LightWidget.h"
#include "gui/win32/messages/NativeEvents.h"

namespace Orvel::GUI
{

// The wrapped event (not owned) with its position moved by the offset.
class CTranslatedMouseEvent : public virtual IMouseEvent
{
public:
    CTranslatedMouseEvent(const IMouseEvent& event, const Core::C2DPoint& offset)
        : m_event(const_cast<IMouseEvent&>(event)), m_offset(offset)
    {
    }
    // Positioned for the widget: relative to its top-left corner in the host.
    CTranslatedMouseEvent(const IMouseEvent& event, ILightWidget& widget);

    INativeEvent* GetNativeEvent() override { return m_event.GetNativeEvent(); }
    Core::C2DPoint GetPosition() override
    {
        const Core::C2DPoint p = m_event.GetPosition();
        return Core::C2DPoint{p.x + m_offset.x, p.y + m_offset.y};
    }
    bool IsModifierDown(int modifier) override { return m_event.IsModifierDown(modifier); }
    bool IsButtonDown(int button) override { return m_event.IsButtonDown(button); }
    bool IsAnyButtonDown() override { return m_event.IsAnyButtonDown(); }

private:
    IMouseEvent& m_event;
    Core::C2DPoint m_offset;
};

class CTranslatedMultiTouchEvent : public virtual IMultiTouchEvent
{
public:
    CTranslatedMultiTouchEvent(const IMultiTouchEvent& event, ILightWidget& widget);

    INativeEvent* GetNativeEvent() override { return m_event.GetNativeEvent(); }
    Core::C2DPoint GetPosition() override
    {
        const Core::C2DPoint p = m_event.GetPosition();
        return Core::C2DPoint{p.x + m_offset.x, p.y + m_offset.y};
    }
    std::uint16_t GetTouchId() override { return m_event.GetTouchId(); }
    bool IsModifierDown(int modifier) override { return m_event.IsModifierDown(modifier); }
    Core::C2DPoint GetScreenPosition() override { return m_event.GetScreenPosition(); }

private:
    IMultiTouchEvent& m_event;
    Core::C2DPoint m_offset;
};

// Carries only another event's native message (may be null).
class CNativeOnlyEvent : public virtual IEvent
{
public:
    explicit CNativeOnlyEvent(INativeEvent* native) : m_native(native) {}
    INativeEvent* GetNativeEvent() override { return m_native; }

private:
    INativeEvent* m_native;
};

// An event without a native message: its native event is itself and answers 0.
class CDummyEvent : public virtual IEvent, public virtual INativeEvent
{
public:
    INativeEvent* GetNativeEvent() override { return this; }
    std::uint32_t GetMessageCode() override { return 0; }
    std::uint64_t GetWParam() override { return 0; }
    std::int64_t GetLParam() override { return 0; }
    WinUi::HWND GetWindowHandle() override { return nullptr; }
    std::int64_t GetResult() override { return 0; }
    void SetResult(std::int64_t) override {}
    std::int32_t GetTime() override { return 0; }
};

// The front-most shown, enabled, mouse-sensitive widget whose own content takes the
// point (in `root`'s coordinates); with `focusable`, it must also accept the focus.
ILightWidget* MouseHitTest(ILightWidget& root, const Core::C2DPoint& point, bool focusable = false);

// The same walk ending at the first enabled widget with a source (target) at the point.
struct SDragSourceHit
{
    ILightWidget* widget = nullptr;
    IDragDropSource* source = nullptr;
};
struct SDropTargetHit
{
    ILightWidget* widget = nullptr;
    IDragDropTarget* target = nullptr;
};
SDragSourceHit DragSourceHitTest(ILightWidget& root, const Core::C2DPoint& point);
SDropTargetHit DropTargetHitTest(ILightWidget& root, const Core::C2DPoint& point);

} // namespace Orvel::GUI
