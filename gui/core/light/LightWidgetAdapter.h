#pragma once

// The native widget that shows a tree of light widgets and makes each of them behave
// like a window of its own: it hands mouse, touch and keyboard input to the right
// light widget in that widget's coordinates, keeps the keyboard focus, the mouse
// capture, the hovered widget and the capture of each touch, paints the tree through
// the root's recursive graphics, and carries drag and drop between the system layer
// and the tree. Its size and enabled state follow its root light widget both ways.
// There is no tab order inside the tree. GUI thread only.

#include "core/base/Ownership.h"
#include "gui/core/light/LightWidget.h"
#include "gui/core/native/Widget.h"
#include "gui/core/events/WidgetEventsTarget.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Orvel::GUI
{

class CLightWidgetAdapterDragSource;
class CLightWidgetAdapterDropTarget;

class CLightWidgetAdapter : public CWidget
{
public:
    class CInputManager;
    class CMouseTarget;
    class CKeyboardTarget;

    // The content becomes the tree's root; owned, it is deleted with the host.
    CLightWidgetAdapter(ILightWidget* content, bool owned);
    ~CLightWidgetAdapter() override;

    virtual ILightWidget* GetContent() { return m_content.GetObject(); }
    // Takes the focus away (with its notice) and empties the content.
    void ClearContent();
    CInputManager& GetInputManager() { return *m_inputManager; }

    bool CreateNative(const IWidget& parent) override;
    Graphics::I2DGraphics* GetDrawSurface() override;
    IMouseTarget& GetMouseTarget() override;
    IKeyboardTarget& GetKeyboardTarget() override;
    bool HitTestClient(const Core::C2DPoint& clientPoint) override;
    void OnCaptureLost() override;
    IWidgetEventsTarget& GetEventsTarget() override;

    void SetMouseSensitive(bool sensitive) override;
    // Its own flag, or whether any shown, enabled light widget of the tree is sensitive.
    bool GetMouseSensitive() override;
    bool GetYieldsFocus() override;
    void SetCursor(const CCursor* cursor) override;
    // The cursor of the light widget under the mouse.
    CCursor* GetCursor() override;

private:
    class CEventsTarget;

    void FollowSize();
    void FollowEnabled();

    Core::TOwnership<ILightWidget> m_content;
    std::unique_ptr<CInputManager> m_inputManager;
    std::unique_ptr<CMouseTarget> m_mouseTarget;
    std::unique_ptr<CKeyboardTarget> m_keyboardTarget;
    std::unique_ptr<CEventsTarget> m_eventsTarget;
    Core::TCommand<CLightWidgetAdapter> m_sizeFollower;
    Core::TCommand<CLightWidgetAdapter> m_enabledFollower;
    bool m_ownMouseSensitive = true;
};

class CLightWidgetAdapter::CInputManager : public virtual IInputManager
{
public:
    CInputManager(CLightWidgetAdapter* host, ILightWidget* content);
    ~CInputManager() override;

    ILightWidget* SetFocus(ILightWidget* widget) override;
    ILightWidget* GetFocus() override { return m_focus; }
    void UpdateAutoFocus() override;
    ILightWidget* SetMouseCapture(ILightWidget* widget) override;
    ILightWidget* GetMouseCapture() override { return m_capture; }
    bool HasMouseCapture(ILightWidget* widget) override { return widget == m_capture; }
    void EnableDragSources(bool used) override;
    void EnableDropType(const char* type, bool used) override;
    // Forgets the widget and every widget below it everywhere: focus (with its notice),
    // capture, hovered, touches and the drag-and-drop objects' current widgets.
    void ForgetWidget(ILightWidget* widget) override;

    // Returns the previous widget of the touch; null erases the entry.
    ILightWidget* SetTouchCapture(ILightWidget* widget, std::uint64_t touchId);
    ILightWidget* GetTouchCapture(std::uint64_t touchId);

    // Auto focus at a point of the host's client area.
    void ApplyAutoFocus(const Core::C2DPoint& point);
    // Auto focus where the pointer is, unless the host holds the mouse capture.
    void ApplyAutoFocusAtPointer();
    // The widget a wheel notch turns (null: none). See OnMouseWheel.
    ILightWidget* WheelTarget();
    // For inspection.
    int GetDragSourceUsers() const { return m_dragSourceUsers; }
    int GetDropTypeUsers() const { return m_dropTypeUsers; }
    CLightWidgetAdapterDragSource* GetDragSource() { return m_dragSource.get(); }
    CLightWidgetAdapterDropTarget* GetDropTarget() { return m_dropTarget.get(); }
    std::size_t GetTouchCaptureCount() const { return m_touchCaptures.size(); }

private:
    ILightWidget* m_focus = nullptr;
    ILightWidget* m_capture = nullptr;
    CLightWidgetAdapter* m_host;
    ILightWidget* m_content;
    std::int32_t m_dragSourceUsers = 0;
    std::int32_t m_dropTypeUsers = 0;
    std::unique_ptr<CLightWidgetAdapterDragSource> m_dragSource;
    std::unique_ptr<CLightWidgetAdapterDropTarget> m_dropTarget;
    std::map<std::uint64_t, ILightWidget*> m_touchCaptures;

    friend class CLightWidgetAdapter;
};

class CLightWidgetAdapter::CMouseTarget : public virtual IMouseTarget, public virtual IMultiTouchTarget
{
public:
    CMouseTarget(ILightWidget* content, CInputManager* inputManager)
        : m_content(content), m_inputManager(inputManager)
    {
    }

    void OnLeftButtonDown(const IMouseEvent& event) override { Press(event, true); }
    void OnLeftButtonUp(const IMouseEvent& event) override { Release(event, true); }
    void OnLeftClick(const IMouseEvent&) override {}
    void OnLeftDoubleClick(const IMouseEvent& event) override;
    void OnRightButtonDown(const IMouseEvent& event) override { Press(event, false); }
    void OnRightButtonUp(const IMouseEvent& event) override { Release(event, false); }
    void OnRightClick(const IMouseEvent&) override {}
    void OnRightDoubleClick(const IMouseEvent& event) override;
    void OnMouseEnter(const IMouseEvent& event) override;
    void OnMouseMove(const IMouseEvent& event) override;
    void OnMouseHover(const IMouseEvent& event) override;
    void OnMouseLeave(const IEvent& event) override;
    bool OnMouseDrag(const IMouseEvent& event) override;
    void OnMouseWheel(const IMouseWheelEvent& event) override;
    IMultiTouchTarget* GetMultiTouchTarget() override { return this; }

    void OnTouchDown(const IMultiTouchEvent& event) override;
    bool OnTouchMove(const IMultiTouchEvent& event) override;
    void OnTouchUp(const IMultiTouchEvent& event) override;
    void OnTouchCancel(const IMultiTouchBaseEvent& event) override;

    ILightWidget* GetHovered() const { return m_hovered; }
    void ForgetHovered() { m_hovered = nullptr; }
    void ForgetWidget(ILightWidget* widget);

private:
    void Press(const IMouseEvent& event, bool left);
    void Release(const IMouseEvent& event, bool left);
    void FocusAfterPress(ILightWidget* pressed, const Core::C2DPoint& point);

    ILightWidget* m_content;
    ILightWidget* m_hovered = nullptr;
    CInputManager* m_inputManager;
};

class CLightWidgetAdapter::CKeyboardTarget : public virtual IKeyboardTarget
{
public:
    explicit CKeyboardTarget(CInputManager* inputManager) : m_inputManager(inputManager) {}

    void OnKeyDown(const IKeyEvent& event) override;
    void OnKeyUp(const IKeyEvent& event) override;
    void OnHotKey(const IHotKeyEvent& event) override;
    bool IsKeyHandled(const IKeyEvent& event) override;
    void OnFocusGained(const IEvent& event) override;
    void OnFocusLost(const IEvent& event) override;

private:
    IKeyboardTarget* Focused();

    CInputManager* m_inputManager;
};

} // namespace Orvel::GUI
