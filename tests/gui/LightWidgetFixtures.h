/*
 * CBox joins a graphics object and two input targets into one light widget, and returns them from
 * the getters it overrides. Drawing goes to CBoxGraphics, which keeps its findings in public
 * fields, while input goes to the recording targets, which write lines of text. With one log for
 * several boxes, the order of draws and events across them can be checked. The log is held by
 * plain pointer and must outlive the boxes.
 */
#pragma once

// Small light widgets for the tests: a box of one colour whose graphics records its
// draws (and whether a probe point was inside the clip while it drew), and whose
// inner mouse and keyboard targets write what reaches them into a shared log.

#include "gui/core/light/LightWidget.h"
#include "gui/win32/messages/NativeEvents.h"

#include "graphics/drawing/DrawHelpers.h"
#include "graphics/drawing/DrawInterfaces.h"

#include <functional>
#include <string>
#include <vector>

namespace Orvel::Tests::LightWidgetTests
{

using Log = std::vector<std::string>;

inline std::string PointText(const Orvel::Core::C2DPoint& p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

class CBoxGraphics : public Orvel::Graphics::I2DGraphics, public Orvel::GUI::IInvalidatingGraphics
{
public:
    CBoxGraphics(std::string name, Log* log) : m_name(std::move(name)), m_log(log) {}

    void Draw(Orvel::Graphics::IDrawSurface& surface) override
    {
        // Counted even without a log, so `draws` also works for a box built with a null one.
        ++draws;
        if (m_log != nullptr)
            m_log->push_back("draw " + m_name);
        // Asked before filling, with the clip as the caller left it. The result stays from the
        // last probed draw, even after `probe` is switched off.
        if (probe)
            probeWasInClip = surface.GetClipping().IsInClip(probeX, probeY);
        // Dividing by 255.0 keeps the fractions: 200 becomes about 0.784, where integer division
        // would give 0.
        surface.GetSource().SetRGB(red / 255.0, green / 255.0, blue / 255.0);
        Orvel::Graphics::FillRectangle(surface, {0, 0, m_size.width, m_size.height});
    }
    // Points left of holeWidth fall through: with 4, x = 3 misses and x = 4 hits. The right edge
    // and y are not checked here.
    bool HitTest(const Orvel::Core::C2DPoint& point) override { return point.x >= holeWidth; }
    bool SetOpacity(double opacity) override
    {
        // Stored even when the answer is false, so a test can see what was tried on graphics that
        // refuse opacity.
        appliedOpacity = opacity;
        return acceptsOpacity;
    }
    Orvel::Core::C2DSize GetSize() const override { return m_size; }
    Orvel::Core::IEventProvider& GetSizeChangedEvent() const override { return m_sizeChanged; }
    void SetSize(const Orvel::Core::C2DSize& size) override
    {
        // An equal size returns early, so listeners hear only real changes. The new size is stored
        // before the notification, and a listener calling GetSize gets the new value.
        if (size == m_size)
            return;
        m_size = size;
        m_sizeChanged.Notify();
    }
    I2DDrawer& GetDrawer() override { return *this; }
    bool HasAlpha() override { return transparent; }
    void ExcludeOpaqueArea(Orvel::Graphics::IDrawSurface& surface, const Orvel::Core::C2DPoint& origin,
                           const Orvel::Core::C2DRectangle& area) override
    {
        // A transparent box must leave the clip alone, or whatever lies beneath it would not be
        // painted.
        if (transparent)
            return;
        // Only the part of the box within the area is cut out: a 10 by 10 box at 5,5 and an area
        // of 8 by 8 at 0,0 leave 3 by 3 at 5,5. An empty overlap changes nothing.
        const auto inside =
            Orvel::Core::IntersectRectangles({origin.x, origin.y, m_size.width, m_size.height}, area);
        if (inside.width > 0 && inside.height > 0)
            Orvel::Graphics::ExcludeClipRectangle(surface, inside);
    }
    // Only stored; Draw fills m_size without applying it.
    void SetScale(double value) override { scale = value; }
    Orvel::Core::TIArgEventProvider<const Orvel::Core::C2DRectangle&>& GetInvalidateEvent() override
    {
        return invalidate;
    }

    int red = 200, green = 40, blue = 40;
    int holeWidth = 0;
    bool transparent = false;
    bool acceptsOpacity = false;
    double appliedOpacity = -1;
    double scale = 1.0;
    int draws = 0;
    bool probe = false;
    double probeX = 0, probeY = 0;
    bool probeWasInClip = false;
    // Public so that a test can raise an invalidation itself; nothing in this class does, not even
    // SetSize.
    Orvel::Core::TArgEventProvider<const Orvel::Core::C2DRectangle&> invalidate;

private:
    std::string m_name;
    Log* m_log;
    Orvel::Core::C2DSize m_size;
    // Mutable because the const GetSizeChangedEvent hands out a non-const reference.
    mutable Orvel::Core::CEventProvider m_sizeChanged;
};

// Writes "<name> <operation> <x,y>" for what reaches the widget's inner targets.
class CRecordingMouseTarget : public Orvel::GUI::CMouseTarget, public Orvel::GUI::IMultiTouchTarget
{
public:
    // The log must not be null: unlike CBoxGraphics, this class writes without checking.
    CRecordingMouseTarget(std::string name, Log* log)
        : CMouseTarget(nullptr), m_name(std::move(name)), m_log(log)
    {
    }
    void OnLeftButtonDown(const Orvel::GUI::IMouseEvent& e) override { Add("down", e); }
    void OnLeftButtonUp(const Orvel::GUI::IMouseEvent& e) override { Add("up", e); }
    void OnLeftClick(const Orvel::GUI::IMouseEvent& e) override { Add("click", e); }
    void OnLeftDoubleClick(const Orvel::GUI::IMouseEvent& e) override { Add("double", e); }
    void OnRightButtonDown(const Orvel::GUI::IMouseEvent& e) override { Add("right down", e); }
    void OnRightButtonUp(const Orvel::GUI::IMouseEvent& e) override { Add("right up", e); }
    void OnRightClick(const Orvel::GUI::IMouseEvent& e) override { Add("right click", e); }
    void OnRightDoubleClick(const Orvel::GUI::IMouseEvent& e) override { Add("right double", e); }
    void OnMouseEnter(const Orvel::GUI::IMouseEvent& e) override { Add("enter", e); }
    void OnMouseMove(const Orvel::GUI::IMouseEvent& e) override { Add("move", e); }
    void OnMouseHover(const Orvel::GUI::IMouseEvent& e) override { Add("hover", e); }
    void OnMouseLeave(const Orvel::GUI::IEvent&) override
    {
        // Logged before the callback, so anything onLeave writes to the same log comes after this
        // entry. The callback may be left empty.
        m_log->push_back(m_name + " leave");
        if (onLeave)
            onLeave();
    }
    bool OnMouseDrag(const Orvel::GUI::IMouseEvent& e) override
    {
        Add("drag", e);
        return takesDrag;
    }
    void OnMouseWheel(const Orvel::GUI::IMouseWheelEvent& e) override
    {
        m_log->push_back(m_name + " wheel " +
                         std::to_string(const_cast<Orvel::GUI::IMouseWheelEvent&>(e).GetWheelDelta()));
    }
    // The flag is read at each call, so touch support can be switched while the widget is in use.
    Orvel::GUI::IMultiTouchTarget* GetMultiTouchTarget() override { return takesTouch ? this : nullptr; }

    void OnTouchDown(const Orvel::GUI::IMultiTouchEvent& e) override { AddTouch("touch down", e); }
    bool OnTouchMove(const Orvel::GUI::IMultiTouchEvent& e) override
    {
        AddTouch("touch move", e);
        return true;
    }
    void OnTouchUp(const Orvel::GUI::IMultiTouchEvent& e) override { AddTouch("touch up", e); }
    void OnTouchCancel(const Orvel::GUI::IMultiTouchBaseEvent&) override
    {
        m_log->push_back(m_name + " cancel");
    }

    bool takesTouch = true;
    // False leaves a drag to the host's drag sources.
    bool takesDrag = true;
    std::function<void()> onLeave;

private:
    void Add(const char* what, const Orvel::GUI::IMouseEvent& e)
    {
        m_log->push_back(m_name + " " + what + " " +
                         PointText(const_cast<Orvel::GUI::IMouseEvent&>(e).GetPosition()));
    }
    void AddTouch(const char* what, const Orvel::GUI::IMultiTouchEvent& e)
    {
        auto& touch = const_cast<Orvel::GUI::IMultiTouchEvent&>(e);
        // The touch id keeps fingers apart: "a touch down #1 3,4" is touch 1 at 3,4 on box "a".
        m_log->push_back(m_name + " " + what + " #" + std::to_string(touch.GetTouchId()) + " " +
                         PointText(touch.GetPosition()));
    }

    std::string m_name;
    Log* m_log;
};

class CRecordingKeyTarget : public Orvel::GUI::CKeyboardTarget
{
public:
    CRecordingKeyTarget(std::string name, Log* log)
        : CKeyboardTarget(nullptr), m_name(std::move(name)), m_log(log)
    {
    }
    void OnKeyDown(const Orvel::GUI::IKeyEvent& e) override
    {
        m_log->push_back(m_name + " key " +
                         std::to_string(int(const_cast<Orvel::GUI::IKeyEvent&>(e).GetKey())));
    }
    // The query itself is not logged; only key presses and focus changes are.
    bool IsKeyHandled(const Orvel::GUI::IKeyEvent&) override { return takesKeys; }
    void OnFocusGained(const Orvel::GUI::IEvent&) override { m_log->push_back(m_name + " focus gained"); }

    bool takesKeys = false;
    void OnFocusLost(const Orvel::GUI::IEvent&) override { m_log->push_back(m_name + " focus lost"); }

private:
    std::string m_name;
    Log* m_log;
};

class CBox : public Orvel::GUI::CLightWidget
{
public:
    // A null log goes to the graphics unchanged, which then skips its entries, while the targets
    // get the box's own log. That member is constructed after them, which works because their
    // constructors only store its address.
    CBox(const std::string& name, Log* log, Orvel::Core::C2DRectangle rectangle = {0, 0, 10, 10})
        : graphics(name, log), mouse(name, log != nullptr ? log : &m_ownLog),
          keys(name, log != nullptr ? log : &m_ownLog)
    {
        // Called here and not left to a base constructor, where the override of GetWidgetGraphics
        // would not be in effect and `graphics` would not exist yet.
        ConnectGraphics();
        SetPosition({rectangle.x, rectangle.y});
        SetSize({rectangle.width, rectangle.height});
    }
    // Must happen in this destructor: the members are destroyed right after its body, before the
    // base destructor runs.
    ~CBox() override { DisconnectGraphics(); }

    Orvel::Graphics::I2DGraphics* GetWidgetGraphics() override { return &graphics; }
    Orvel::GUI::IMouseTarget& GetInnerMouseTarget() override { return mouse; }
    Orvel::GUI::IKeyboardTarget& GetInnerKeyboardTarget() override { return keys; }

    CBoxGraphics graphics;
    CRecordingMouseTarget mouse;
    CRecordingKeyTarget keys;

private:
    Log m_ownLog;
};

} // namespace Orvel::Tests::LightWidgetTests
