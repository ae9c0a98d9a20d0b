#pragma once

// A GL view with a viewpoint: a translation, a rotation held as three Euler angles
// and a scale per axis, applied before the scene. The user moves it with the mouse:
// a drag with any button turns the scene like a trackball, Ctrl-drag or a drag with
// the left and right buttons held pans in the plane z = tz, the wheel moves along
// the depth axis inside [-10, 0] (0.3 per notch, 0.03 with Shift), a double click
// goes back to the defaults. Each translation and rotation component fires its own
// changed event after a change; the capture marks the start and end of each mouse
// gesture, so that bound model parameters follow the gestures. GUI thread only.

#include "core/EventProvider.h"
#include "datamodel/capture/gestures/Capture.h"
#include "gui/core/InputTargets.h"
#include "gui/opengl/OpenGLWidgetBase.h"

namespace Orvel::GUI::OpenGL
{

// Column-major 4 x 4 matrices (element 4 x column + row), single precision.
// R(rx, ry, rz) = X(rx) x Y(ry) x Z(rz), the product of glRotatef(-rx, 1, 0, 0),
// glRotatef(-ry, 0, 1, 0) and glRotatef(-rz, 0, 0, 1); radians.
void MakeViewRotationMatrix(float rx, float ry, float rz, float out[16]);
// The Euler angles (radians) of a rotation matrix as OpenGL stores it; element 8 at
// exactly -1 or 1 gives rz = 0, ry = m8 x pi / 2 and rx = atan2f(m1, m2).
void ViewEulerAnglesFromMatrix(const float m[16], float& rx, float& ry, float& rz);

class COpenGLWidget : public COpenGLWidgetBase
{
public:
    COpenGLWidget();
    ~COpenGLWidget() override;

    // Translation: setting the current value, or a NaN (given or stored), does nothing; else the
    // value is stored, the view redrawn and the component's event fired.
    float GetTranslationX() const { return m_translation[0]; }
    float GetTranslationY() const { return m_translation[1]; }
    float GetTranslationZ() const { return m_translation[2]; }
    void SetTranslationX(float value) { SetTranslation(0, value); }
    void SetTranslationY(float value) { SetTranslation(1, value); }
    void SetTranslationZ(float value) { SetTranslation(2, value); }
    // Rotation in degrees, stored in radians without wrapping (190 stays 190).
    float GetRotationX() const { return ToViewDegrees(m_rotation[0]); }
    float GetRotationY() const { return ToViewDegrees(m_rotation[1]); }
    float GetRotationZ() const { return ToViewDegrees(m_rotation[2]); }
    void SetRotationX(float degrees) { SetRotation(0, degrees); }
    void SetRotationY(float degrees) { SetRotation(1, degrees); }
    void SetRotationZ(float degrees) { SetRotation(2, degrees); }
    // The stored radians.
    float GetRotationRadians(int axis) const { return m_rotation[axis]; }
    // Per-axis scale of the scene: redraws on a change, fires no event.
    float GetScaleX() const { return m_scale[0]; }
    float GetScaleY() const { return m_scale[1]; }
    float GetScaleZ() const { return m_scale[2]; }
    void SetScaleX(float value) { SetScale(0, value); }
    void SetScaleY(float value) { SetScale(1, value); }
    void SetScaleZ(float value) { SetScale(2, value); }
    // Defaults only; ResetViewpoint moves there.
    void SetDefaultTranslationX(float value) { m_defaultTranslation[0] = value; }
    void SetDefaultTranslationY(float value) { m_defaultTranslation[1] = value; }
    void SetDefaultTranslationZ(float value) { m_defaultTranslation[2] = value; }
    void SetDefaultRotationX(float degrees) { m_defaultRotation[0] = ToViewRadians(degrees); }
    void SetDefaultRotationY(float degrees) { m_defaultRotation[1] = ToViewRadians(degrees); }
    void SetDefaultRotationZ(float degrees) { m_defaultRotation[2] = ToViewRadians(degrees); }
    // Translation and rotation back to the defaults (the scale stays); redraws and
    // fires the six events in the order tx, ty, tz, rx, ry, rz, changed or not.
    void ResetViewpoint();

    Core::IEventProvider& GetTranslationXChangedEvent() { return m_changed[0]; }
    Core::IEventProvider& GetTranslationYChangedEvent() { return m_changed[1]; }
    Core::IEventProvider& GetTranslationZChangedEvent() { return m_changed[2]; }
    Core::IEventProvider& GetRotationXChangedEvent() { return m_changed[3]; }
    Core::IEventProvider& GetRotationYChangedEvent() { return m_changed[4]; }
    Core::IEventProvider& GetRotationZChangedEvent() { return m_changed[5]; }
    DataModel::CCapture& GetCapture() { return m_capture; }

    IMouseTarget& GetMouseTarget() override { return m_viewMouse; }

    static float ToViewDegrees(float radians);
    static float ToViewRadians(float degrees);

protected:
    // Draws the scene in model coordinates; here a test scene (a pyramid at x = -1.5
    // and a cube at x = 1.5, each 2 wide).
    virtual void DrawScene();
    // Viewport and a 45 degree perspective over the window (a height of 0 counts as
    // 1), depth test, blending and smoothing.
    void OnResize() override;
    // Clears, applies the viewpoint and draws the scene.
    void OnRender() override;

private:
    class CViewMouseTarget : public CMouseTarget
    {
    public:
        explicit CViewMouseTarget(COpenGLWidget& view);
        void OnLeftButtonDown(const IMouseEvent& event) override { Press(event); }
        void OnRightButtonDown(const IMouseEvent& event) override { Press(event); }
        void OnLeftButtonUp(const IMouseEvent& event) override;
        void OnRightButtonUp(const IMouseEvent& event) override;
        void OnLeftDoubleClick(const IMouseEvent& event) override;
        void OnRightDoubleClick(const IMouseEvent& event) override;
        void OnMouseMove(const IMouseEvent& event) override;
        bool OnMouseDrag(const IMouseEvent& event) override;
        void OnMouseWheel(const IMouseWheelEvent& event) override;

    private:
        void Press(const IMouseEvent& event);
        void Release();
        void ResetOnDoubleClick();
        Core::C2DPoint ScaledPosition(const IMouseEvent& event) const;

        COpenGLWidget& m_view;
        bool m_dragging = false;
        Core::C2DPoint m_last{0, 0};
    };

    void SetTranslation(int axis, float value);
    void SetRotation(int axis, float degrees);
    void SetScale(int axis, float value);
    void MoveAlongDepth(int notches, bool fine);
    void Drag(const IMouseEvent& event, const Core::C2DPoint& to, const Core::C2DPoint& from);

    float m_translation[3] = {0.0f, 0.0f, 0.0f};
    float m_defaultTranslation[3] = {0.0f, 0.0f, 0.0f};
    float m_scale[3] = {1.0f, 1.0f, 1.0f};
    float m_rotation[3] = {0.0f, 0.0f, 0.0f};
    float m_defaultRotation[3] = {0.0f, 0.0f, 0.0f};
    CViewMouseTarget m_viewMouse{*this};
    // tx, ty, tz, rx, ry, rz
    mutable Core::CEventProvider m_changed[6];
    DataModel::CCapture m_capture;
};

} // namespace Orvel::GUI::OpenGL
