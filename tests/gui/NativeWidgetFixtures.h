/*
 * Supplies the native pieces that widget tests put together: a top-level window, a child widget
 * placed in it, a face the widget hands out for drawing, and a mouse target that turns events into
 * strings. A test sets the public fields of the widget and its face, lets input run, and then
 * reads the draw count or the mouse log. The widget owns its face but only points to the mouse
 * target, which must outlive its use.
 */
#pragma once

// Native widgets for the tests: a widget that paints a plain face through a draw
// surface, a mouse target that records what reaches it, and a framework window to
// hold them.

#include "gui/core/native/Widget.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/windows/Window.h"

#include "graphics/drawing/DrawInterfaces.h"

#include <string>
#include <vector>

namespace Orvel::Tests::WidgetTests
{

// A plain face of one colour with an optional transparent hole (x < holeWidth).
class CFaceGraphics : public Orvel::Graphics::I2DGraphics
{
public:
    // Fills the whole size; holeWidth affects hit tests only.
    void Draw(Orvel::Graphics::IDrawSurface& surface) override
    {
        ++draws;
        surface.GetSource().SetRGB(red / 255.0, green / 255.0, blue / 255.0);
        surface.GetPath().Rectangle(0, 0, m_size.width, m_size.height);
        surface.FillPath();
    }
    // With holeWidth 10 a point at x = 9 misses and one at x = 10 hits. Neither y nor the right
    // edge is checked.
    bool HitTest(const Orvel::Core::C2DPoint& point) override { return point.x >= holeWidth; }
    bool SetOpacity(double) override { return false; }
    Orvel::Core::C2DSize GetSize() const override { return m_size; }
    Orvel::Core::IEventProvider& GetSizeChangedEvent() const override { return m_changed; }
    // Stores the size without raising the size-changed event.
    void SetSize(const Orvel::Core::C2DSize& size) override { m_size = size; }
    I2DDrawer& GetDrawer() override { return *this; }
    // Set by the test on its own; a hole does not switch it on.
    bool HasAlpha() override { return transparent; }
    // Excludes nothing, so an opaque face does not keep what lies beneath it from being painted.
    void ExcludeOpaqueArea(Orvel::Graphics::IDrawSurface&, const Orvel::Core::C2DPoint&,
                           const Orvel::Core::C2DRectangle&) override
    {
    }
    void SetScale(double) override {}

    int red = 30, green = 120, blue = 220;
    int holeWidth = 0;
    bool transparent = false;
    int draws = 0;

private:
    Orvel::Core::C2DSize m_size;
    // Mutable because the const getter hands out a non-const reference.
    mutable Orvel::Core::CEventProvider m_changed;
};

// Appends one word or phrase per event in order of arrival, so a test can compare a whole gesture
// with one list, such as "down", "up", "click".
class CRecordingMouse : public Orvel::GUI::CMouseTarget
{
public:
    CRecordingMouse() : CMouseTarget(nullptr) {}
    void OnLeftButtonDown(const Orvel::GUI::IMouseEvent&) override { log.push_back("down"); }
    void OnLeftButtonUp(const Orvel::GUI::IMouseEvent&) override { log.push_back("up"); }
    void OnLeftClick(const Orvel::GUI::IMouseEvent&) override { log.push_back("click"); }
    void OnRightButtonDown(const Orvel::GUI::IMouseEvent&) override { log.push_back("right down"); }
    void OnRightButtonUp(const Orvel::GUI::IMouseEvent&) override { log.push_back("right up"); }
    void OnRightClick(const Orvel::GUI::IMouseEvent&) override { log.push_back("right click"); }
    void OnMouseEnter(const Orvel::GUI::IMouseEvent&) override { log.push_back("enter"); }
    void OnMouseWheel(const Orvel::GUI::IMouseWheelEvent& event) override
    {
        // The delta is part of the entry, as in "wheel 120"; the cast is there because the event
        // arrives const.
        log.push_back("wheel " +
                      std::to_string(const_cast<Orvel::GUI::IMouseWheelEvent&>(event).GetWheelDelta()));
    }
    std::vector<std::string> log;
};

// A face widget in the framework's double-click class; with a recording target it
// takes the mouse capture on presses.
class CFaceWidget : public Orvel::GUI::CWidget
{
public:
    bool CreateNative(const Orvel::GUI::IWidget& parent) override
    {
        return CreateGenericChildWindowIn(parent, false, true, 0);
    }
    // Without a face the widget returns null here.
    Orvel::Graphics::I2DGraphics* GetDrawSurface() override { return withFace ? &face : nullptr; }
    Orvel::GUI::IMouseTarget& GetMouseTarget() override
    {
        // With no recorder set, events go to the base class's own target.
        return mouse != nullptr ? *mouse : CWidget::GetMouseTarget();
    }

    CFaceGraphics face;
    bool withFace = true;
    CRecordingMouse* mouse = nullptr;
};

class CHostWindow : public Orvel::GUI::CWindow
{
public:
    explicit CHostWindow(int flags = Orvel::GUI::kWindowClosable | Orvel::GUI::kWindowOverlapped |
                                     Orvel::GUI::kWindowCustomBackground)
        : m_flags(flags)
    {
    }
    // The flags come from the constructor, since this step is given only the owner.
    bool CreateStep(Orvel::WinUi::HWND owner) override { return CreateNative(owner, m_flags); }

private:
    int m_flags;
};

} // namespace Orvel::Tests::WidgetTests
