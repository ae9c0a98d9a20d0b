/*
 * Turns a stored viewpoint into GL transforms, and mouse gestures back into a viewpoint. OnResize
 * sets the projection and the lasting GL state; OnRender builds the model-view matrix from
 * translation, rotation and scale, then calls DrawScene. The nested mouse target hands pairs of
 * pixel positions to Drag, which reads the viewport and projection back from the context to pan or
 * turn the scene. A change is stored first, then the view is invalidated, and only then do events
 * fire, so listeners read the new values.
 */
#include "gui/opengl/OpenGLWidget.h"

#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/messages/WindowHelpers.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace Orvel::GUI::OpenGL
{

namespace
{

// Below this length a trackball vector or axis counts as zero (float epsilon x 366).
constexpr float kViewTinyLength = 4.37114e-05f;

// Computes out = a x b, so that b acts on a vector first. The result is written while the inputs
// are still being read: out must not be the same array as a or b.
void MultiplyViewMatrices(const float a[16], const float b[16], float out[16])
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + row] * b[4 * column + k];
            out[4 * column + row] = sum;
        }
}

void IdentityViewMatrix(float m[16])
{
    // The diagonal elements are 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

int RoundViewPixel(double value)
{
    // The conversion to int cuts towards zero, so half a pixel is added away from zero first: 2.5
    // gives 3 and -2.5 gives -3.
    return int(value + (value < 0 ? -0.5 : 0.5));
}

struct SViewPoint3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// The window point on the plane z = depth (window y as given, not flipped).
SViewPoint3 UnprojectOntoDepth(double x, double y, float depth, const double projection[16], const int viewport[4])
{
    static const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double nx = 0, ny = 0, nz = 0, fx = 0, fy = 0, fz = 0;
    // With the identity as model-view matrix the results are in eye space. Window depths 0 and 1
    // give the points where the pixel's ray meets the near and far planes.
    gluUnProject(x, y, 0.0, identity, projection, viewport, &nx, &ny, &nz);
    gluUnProject(x, y, 1.0, identity, projection, viewport, &fx, &fy, &fz);
    SViewPoint3 point;
    point.z = depth;
    // Equal depths give no ray to follow and would divide by zero below; the point then stays at x
    // = y = 0.
    if (nz == fz)
        return point;
    // The fraction of the way from the near to the far point. With planes at -0.1 and -100, a
    // depth of -10 gives 9.9 / 99.9, about 0.099.
    const float t = float((nz - depth) / (nz - fz));
    point.x = float(nx) + float(fx - nx) * t;
    point.y = float(ny) + float(fy - ny) * t;
    return point;
}

// Maps a pixel to a unit vector on a ball around (cx, cy), with y turned to point up. With width
// 201 and cx = 100, the pixel x = 150 at the height of the centre gives x = 0.5 and z = 0.866.
SViewPoint3 OntoTrackball(float x, float y, float cx, float cy, float width, float height)
{
    SViewPoint3 v;
    v.x = 2.0f * (x - cx) / (width - 1.0f);
    v.y = -2.0f * (y - cy) / (height - 1.0f);
    const float rest = 1.0f - v.x * v.x - v.y * v.y;
    // Outside the ball z is 0, and the division by the length below pulls the point back to the
    // rim.
    v.z = rest > 0.0f ? std::sqrt(rest) : 0.0f;
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated comparison so that a NaN length also ends here, with the zero vector.
    if (!(length > kViewTinyLength))
        return SViewPoint3{};
    v.x /= length;
    v.y /= length;
    v.z /= length;
    return v;
}

} // namespace

void MakeViewRotationMatrix(float rx, float ry, float rz, float out[16])
{
    float x[16], y[16], z[16], xy[16];
    IdentityViewMatrix(x);
    IdentityViewMatrix(y);
    IdentityViewMatrix(z);
    x[5] = std::cos(rx);
    x[6] = -std::sin(rx);
    x[9] = std::sin(rx);
    x[10] = std::cos(rx);
    y[0] = std::cos(ry);
    y[2] = std::sin(ry);
    y[8] = -std::sin(ry);
    y[10] = std::cos(ry);
    z[0] = std::cos(rz);
    z[1] = -std::sin(rz);
    z[4] = std::sin(rz);
    z[5] = std::cos(rz);
    // The order X, Y, Z matters: ViewEulerAnglesFromMatrix takes this very product apart, and
    // relies on element 8 being -sin(ry).
    MultiplyViewMatrices(x, y, xy);
    MultiplyViewMatrices(xy, z, out);
}

void ViewEulerAnglesFromMatrix(const float m[16], float& rx, float& ry, float& rz)
{
    // Elements 9 and 10 are cos(ry) times the sine and cosine of rx, elements 4 and 0 the same for
    // rz, so atan2 cancels the common factor. For ry = 30 degrees element 8 is -0.5, and -asin
    // gives 30 degrees back. At exactly -1 or 1 the factor cos(ry) is zero, and these four
    // elements no longer tell the angles.
    if (m[8] != -1.0f && m[8] != 1.0f && !std::isnan(m[8]))
    {
        ry = -std::asin(m[8]);
        // A NaN cosine counts as negative.
        const float s = std::cos(ry) >= 0.0f ? 1.0f : -1.0f;
        rx = std::atan2(s * m[9], s * m[10]);
        rz = std::atan2(s * m[4], s * m[0]);
        return;
    }
    rz = 0.0f;
    ry = float(double(m[8]) * 1.5707963267948966);
    rx = std::atan2(m[1], m[2]);
}

float COpenGLWidget::ToViewDegrees(float radians)
{
    // The last factor is 1 / pi. Degrees that went through radians and back can differ from the
    // given value in the last digits.
    return float(double(radians * 180.0f) * 0.3183098861837907);
}

float COpenGLWidget::ToViewRadians(float degrees)
{
    return float(double(degrees) * 0.017453292519943295);
}

COpenGLWidget::COpenGLWidget() : COpenGLWidgetBase(true) {}

COpenGLWidget::~COpenGLWidget()
{
    // The window goes while this class still draws and hears it.
    if (IsCreated())
        DestroyNative();
}

void COpenGLWidget::SetTranslation(int axis, float value)
{
    // The equality test also ends the round trip when a listener sets the same value again.
    if (std::isnan(value) || std::isnan(m_translation[axis]) || value == m_translation[axis])
        return;
    m_translation[axis] = value;
    Invalidate();
    m_changed[axis].Notify();
}

void COpenGLWidget::SetRotation(int axis, float degrees)
{
    const float radians = ToViewRadians(degrees);
    if (std::isnan(radians) || radians == m_rotation[axis])
        return;
    m_rotation[axis] = radians;
    Invalidate();
    // Events 0 to 2 belong to the translation, 3 to 5 to the rotation.
    m_changed[3 + axis].Notify();
}

void COpenGLWidget::SetScale(int axis, float value)
{
    if (std::isnan(value) || value == m_scale[axis])
        return;
    m_scale[axis] = value;
    Invalidate();
}

void COpenGLWidget::ResetViewpoint()
{
    // Both arrays are complete before the first event, so no listener sees a half-reset viewpoint.
    std::copy(std::begin(m_defaultRotation), std::end(m_defaultRotation), std::begin(m_rotation));
    std::copy(std::begin(m_defaultTranslation), std::end(m_defaultTranslation), std::begin(m_translation));
    Invalidate();
    for (const auto& event : m_changed)
        event.Notify();
}

void COpenGLWidget::MoveAlongDepth(int notches, bool fine)
{
    const float step = fine ? 0.03f : 0.3f;
    // Positive notches push the scene away from the eye: from -1.0, two coarse notches lead to
    // -1.6. At a limit nothing changes and no event fires. A depth set outside the range through
    // the setter is pulled back in by the next notch, for example from -12 to -10.
    const float z = std::clamp(m_translation[2] - float(notches) * step, -10.0f, 0.0f);
    if (z != m_translation[2])
    {
        m_translation[2] = z;
        Invalidate();
        m_changed[2].Notify();
    }
}

// Needs a current context, which MakeCurrent of the base provides when it calls this. What is set
// here stays in the context, so OnRender does not set it again.
void COpenGLWidget::OnResize()
{
    const Core::C2DSize size = Win32GetWindowSize(m_handle);
    // A window of height 0 would give an infinite aspect and a NaN projection.
    const int height = std::max(size.height, 1);
    glViewport(0, 0, size.width, size.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(float(size.width) / float(height)), double(0.1f), 100.0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_BLEND);
    // The source's alpha acts as opacity. Line, point and polygon smoothing also deliver their
    // edge coverage through alpha, so they depend on this blending.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glEnable(0x809D); // GL_MULTISAMPLE
}

void COpenGLWidget::OnRender()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // GL applies the last transform to a vertex first: scale, then rotation, then translation. The
    // scene therefore turns about its own origin, and that origin lies at the translation, which
    // Drag uses as the centre of its trackball.
    glTranslatef(m_translation[0], m_translation[1], m_translation[2]);
    float rotation[16];
    MakeViewRotationMatrix(m_rotation[0], m_rotation[1], m_rotation[2], rotation);
    glMultMatrixf(rotation);
    glScalef(m_scale[0], m_scale[1], m_scale[2]);
    DrawScene();
    glPopMatrix();
}

void COpenGLWidget::DrawScene()
{
    glTranslatef(-1.5f, 0.0f, 0.0f);
    glBegin(GL_TRIANGLES);
    const float corners[4][3] = {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}};
    for (int side = 0; side < 4; ++side)
    {
        glColor3f(1, 0, 0);
        glVertex3f(0, 1, 0);
        for (int k = 0; k < 2; ++k)
        {
            // The modulo closes the ring: side 3 uses corners 3 and 0. Neighbouring sides share a
            // corner and its colour.
            const int corner = (side + k) % 4;
            if (corner % 2 == 0)
                glColor3f(0, 1, 0);
            else
                glColor3f(0, 0, 1);
            glVertex3fv(corners[corner]);
        }
    }
    glEnd();
    // Adds to the shift of -1.5 above, which puts the cube at x = 1.5. OnRender's glPopMatrix
    // undoes both shifts.
    glTranslatef(3.0f, 0.0f, 0.0f);
    struct SCubeFace
    {
        float color[3];
        float corners[4][3];
    };
    static const SCubeFace faces[6] = {
        {{0, 1, 0}, {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}}},         // top
        {{1, 0.5f, 0}, {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}}},  // bottom
        {{1, 0, 0}, {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}},         // front
        {{1, 1, 0}, {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}},     // back
        {{0, 0, 1}, {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}},     // left
        {{1, 0, 1}, {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}}},         // right
    };
    glBegin(GL_QUADS);
    for (const SCubeFace& face : faces)
    {
        glColor3fv(face.color);
        for (const auto& corner : face.corners)
            glVertex3fv(corner);
    }
    glEnd();
}

// ---- mouse navigation

COpenGLWidget::CViewMouseTarget::CViewMouseTarget(COpenGLWidget& view)
    : CMouseTarget(&view.CWidget::GetMouseTarget()), m_view(view)
{
}

Core::C2DPoint COpenGLWidget::CViewMouseTarget::ScaledPosition(const IMouseEvent& event) const
{
    const Core::C2DPoint at = const_cast<IMouseEvent&>(event).GetPosition();
    const double scale = GetWindowScaleFactor(m_view.GetNativeHandle());
    // Scales the event's position by the window's factor and rounds it: 101 at a factor of 1.5 is
    // 151.5 and becomes 152.
    return {RoundViewPixel(at.x * scale), RoundViewPixel(at.y * scale)};
}

void COpenGLWidget::CViewMouseTarget::Press(const IMouseEvent& event)
{
    m_view.m_capture.Capture();
    // The first move is measured from here. Pressing a second button during a drag starts again
    // from the new position, without a jump.
    m_last = ScaledPosition(event);
    m_dragging = true;
}

void COpenGLWidget::CViewMouseTarget::Release()
{
    // Releasing either button ends the drag, even if the other one is still held.
    m_dragging = false;
    m_view.m_capture.Release();
}

void COpenGLWidget::CViewMouseTarget::OnLeftButtonUp(const IMouseEvent&)
{
    Release();
}

void COpenGLWidget::CViewMouseTarget::OnRightButtonUp(const IMouseEvent&)
{
    Release();
}

void COpenGLWidget::CViewMouseTarget::ResetOnDoubleClick()
{
    // The capture encloses the reset, so that its six events fall inside one gesture; the wheel
    // does the same for its step.
    m_view.m_capture.Capture();
    m_view.ResetViewpoint();
    m_view.m_capture.Release();
}

void COpenGLWidget::CViewMouseTarget::OnLeftDoubleClick(const IMouseEvent&)
{
    ResetOnDoubleClick();
}

void COpenGLWidget::CViewMouseTarget::OnRightDoubleClick(const IMouseEvent&)
{
    ResetOnDoubleClick();
}

void COpenGLWidget::CViewMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    auto& wheel = const_cast<IMouseWheelEvent&>(event);
    m_view.m_capture.Capture();
    m_view.MoveAlongDepth(wheel.GetWheelDelta(), wheel.IsModifierDown(kModifierShift));
    m_view.m_capture.Release();
}

bool COpenGLWidget::CViewMouseTarget::OnMouseDrag(const IMouseEvent&)
{
    // The view takes every move: a drag never becomes drag and drop.
    return true;
}

void COpenGLWidget::CViewMouseTarget::OnMouseMove(const IMouseEvent& event)
{
    if (!m_dragging)
        return;
    const Core::C2DPoint position = ScaledPosition(event);
    m_view.Drag(event, position, m_last);
    // Each move is measured from the one before, also when Drag returned without changing
    // anything.
    m_last = position;
}

void COpenGLWidget::Drag(const IMouseEvent& event, const Core::C2DPoint& to, const Core::C2DPoint& from)
{
    const Core::C2DSize window = Win32GetWindowSize(m_handle);
    if (window.width <= 1 || window.height <= 1)
        return;
    int viewport[4] = {0, 0, 0, 0};
    double projection[16] = {};
    // MakeCurrent runs a pending OnResize first, so the values read below fit the present window
    // size. The context is needed only for reading them; gluProject and gluUnProject work on the
    // copies.
    if (!MakeCurrent())
        return;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    ReleaseCurrent();

    auto& mouse = const_cast<IMouseEvent&>(event);
    if (mouse.IsModifierDown(kModifierControl) || (mouse.IsButtonDown(0) && mouse.IsButtonDown(1)))
    {
        // Both pixels are projected onto the plane of the scene's origin, so that the scene keeps
        // up with the pointer at its depth.
        const SViewPoint3 a = UnprojectOntoDepth(from.x, from.y, m_translation[2], projection, viewport);
        const SViewPoint3 b = UnprojectOntoDepth(to.x, to.y, m_translation[2], projection, viewport);
        SetTranslationX(m_translation[0] + (b.x - a.x));
        // Window y grows downwards and GL's y upwards, hence the minus: dragging down lowers the
        // scene.
        SetTranslationY(m_translation[1] - (b.y - a.y));
        return;
    }

    static const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double wx = 0, wy = 0, wz = 0;
    gluProject(m_translation[0], m_translation[1], m_translation[2], identity, projection, viewport, &wx, &wy, &wz);
    const float cx = float(wx);
    // gluProject counts y from the bottom edge, mouse positions from the top.
    const float cy = float(window.height - wy);
    const Core::C2DSize size = GetSize();
    const SViewPoint3 s1 = OntoTrackball(float(from.x), float(from.y), cx, cy, float(size.width), float(size.height));
    const SViewPoint3 s2 = OntoTrackball(float(to.x), float(to.y), cx, cy, float(size.width), float(size.height));
    // Rounding can push the product of two unit vectors just past 1, where acos would return NaN.
    const float dot = std::clamp(s1.x * s2.x + s1.y * s2.y + s1.z * s2.z, -1.0f, 1.0f);
    const float degrees = ToViewDegrees(std::acos(dot));
    // The cross product is the axis that turns s1 into s2. From (0, 0, 1) to (0.5, 0, 0.866) it is
    // (0, 0.5, 0), with an angle of 30 degrees: a drag to the right turns the scene about the
    // upward axis.
    SViewPoint3 axis{s1.y * s2.z - s1.z * s2.y, s1.z * s2.x - s1.x * s2.z, s1.x * s2.y - s1.y * s2.x};
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // Equal or opposite points give no axis. MakeCurrent stands second, so the context is taken
    // only when the turn goes ahead and reaches the ReleaseCurrent below.
    if (!(length > kViewTinyLength) || !MakeCurrent())
        return;
    float rotation[16], composed[16];
    MakeViewRotationMatrix(m_rotation[0], m_rotation[1], m_rotation[2], rotation);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The GL matrix stack serves as a calculator here. The new turn is multiplied on the left of
    // the old rotation, so it acts about the screen's axes, however the scene already stands.
    glRotatef(degrees, axis.x / length, axis.y / length, axis.z / length);
    glMultMatrixf(rotation);
    glGetFloatv(GL_MODELVIEW_MATRIX, composed);
    // The three angles are written together, past SetRotation, because only as a set do they
    // describe the new rotation. They come back in atan2's and asin's ranges: a stored rx of 190
    // degrees reappears as -170 after a tiny drag, with ry and rz near 0.
    ViewEulerAnglesFromMatrix(composed, m_rotation[0], m_rotation[1], m_rotation[2]);
    glPopMatrix();
    ReleaseCurrent();
    Invalidate();
    m_changed[3].Notify();
    m_changed[4].Notify();
    m_changed[5].Notify();
}

} // namespace Orvel::GUI::OpenGL
