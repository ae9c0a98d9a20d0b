// The viewpoint of a GL view without a GL context (memory backend): degrees stored as
// radians without wrapping, setters that ignore their current value and NaN, the
// Euler angles of a rotation matrix, and the gestures that need no projection: the
// wheel within [-10, 0] and the double click back to the defaults.

#include "../NativeWidgetFixtures.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/opengl/OpenGLWidget.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::GUI::OpenGL::COpenGLWidget;
using Orvel::Tests::WidgetTests::CHostWindow;

// Records which of the six events fired, in order, and the gesture's capture events.
struct SViewpointLog
{
    struct SEntry : Orvel::Core::ICommand
    {
        SViewpointLog* log = nullptr;
        std::string name;
        void Execute() override { log->events.push_back(name); }
    };
    explicit SViewpointLog(COpenGLWidget& view) : m_view(view)
    {
        const char* names[8] = {"tx", "ty", "tz", "rx", "ry", "rz", "capture", "release"};
        for (int i = 0; i < 8; ++i)
        {
            m_entries[i].log = this;
            m_entries[i].name = names[i];
            Event(i).AddListener(&m_entries[i]);
        }
    }
    ~SViewpointLog()
    {
        for (int i = 0; i < 8; ++i)
            Event(i).Disconnect(&m_entries[i]);
    }
    Orvel::Core::IEventProvider& Event(int i)
    {
        switch (i)
        {
        case 0: return m_view.GetTranslationXChangedEvent();
        case 1: return m_view.GetTranslationYChangedEvent();
        case 2: return m_view.GetTranslationZChangedEvent();
        case 3: return m_view.GetRotationXChangedEvent();
        case 4: return m_view.GetRotationYChangedEvent();
        case 5: return m_view.GetRotationZChangedEvent();
        case 6: return m_view.GetCapture().GetCaptureEvent();
        default: return m_view.GetCapture().GetReleaseEvent();
        }
    }
    std::vector<std::string> events;

private:
    COpenGLWidget& m_view;
    SEntry m_entries[8];
};

TEST(OpenGLViewpointTest, RotationsKeepDegreesUnwrappedAndSettersIgnoreTheCurrentValueAndNaN)
{
    COpenGLWidget view;
    view.SetRotationX(190.0f);
    EXPECT_FLOAT_EQ(view.GetRotationRadians(0), 3.3161256f);
    EXPECT_EQ(view.GetRotationX(), 190.0f);

    SViewpointLog log(view);
    using Setter = void (COpenGLWidget::*)(float);
    const struct
    {
        Setter set;
        const char* event;
    } cases[] = {{&COpenGLWidget::SetTranslationX, "tx"}, {&COpenGLWidget::SetTranslationY, "ty"},
                 {&COpenGLWidget::SetTranslationZ, "tz"}, {&COpenGLWidget::SetRotationX, "rx"},
                 {&COpenGLWidget::SetRotationY, "ry"},    {&COpenGLWidget::SetRotationZ, "rz"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.event);
        log.events.clear();
        (view.*c.set)(-2.5f);
        (view.*c.set)(-2.5f);
        (view.*c.set)(std::nanf(""));
        EXPECT_EQ(log.events, std::vector<std::string>{c.event});
    }
    // A stored NaN is left alone too (only a reset moves away from it).
    log.events.clear();
    view.SetDefaultTranslationX(std::nanf(""));
    view.ResetViewpoint();
    log.events.clear();
    view.SetTranslationX(1.0f);
    EXPECT_TRUE(std::isnan(view.GetTranslationX()));
    EXPECT_TRUE(log.events.empty());

    view.SetScaleY(3.0f);
    EXPECT_EQ(view.GetScaleY(), 3.0f);
    view.SetScaleY(std::nanf(""));
    EXPECT_EQ(view.GetScaleY(), 3.0f);
    EXPECT_TRUE(log.events.empty()) << "the scale fires no event";
}

TEST(OpenGLViewpointTest, EulerAnglesComeBackFromTheRotationMatrix)
{
    const float angles[][3] = {{0.3f, -0.7f, 2.0f}, {-2.9f, 1.2f, -0.4f}, {1.0f, 0.0f, -3.0f}, {0, 0, 0}};
    for (const auto& a : angles)
    {
        float m[16], rx = 9, ry = 9, rz = 9;
        OpenGL::MakeViewRotationMatrix(a[0], a[1], a[2], m);
        OpenGL::ViewEulerAnglesFromMatrix(m, rx, ry, rz);
        EXPECT_NEAR(rx, a[0], 1e-5);
        EXPECT_NEAR(ry, a[1], 1e-5);
        EXPECT_NEAR(rz, a[2], 1e-5);
    }
    // The matrix of a rotation about x by 0.3 rad is glRotatef(-0.3 rad) about x.
    float m[16];
    OpenGL::MakeViewRotationMatrix(0.3f, 0.0f, 0.0f, m);
    EXPECT_NEAR(m[6], -std::sin(0.3f), 1e-7);
    EXPECT_NEAR(m[9], std::sin(0.3f), 1e-7);

    // Element 8 exactly 1: the degenerate branch.
    float gimbal[16] = {0, 0.6f, 0.8f, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    float rx = 9, ry = 9, rz = 9;
    OpenGL::ViewEulerAnglesFromMatrix(gimbal, rx, ry, rz);
    EXPECT_EQ(rz, 0.0f);
    EXPECT_EQ(ry, float(1.5707963267948966));
    EXPECT_EQ(rx, std::atan2(0.6f, 0.8f));
}

class OpenGLViewpointGestureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        host.SetSize({400, 300});
        host.SetPosition({100, 100});
        ASSERT_TRUE(host.Create(HWND(nullptr)));
        view.SetPosition({20, 20});
        view.SetSize({200, 150});
        ASSERT_TRUE(view.Create(*GetOrCreateWidgetAdapter(host.GetHandle())));
        Pump();
        Testing::MoveMouse(100 + 60, 100 + 60);
        Pump();
    }
    void TearDown() override
    {
        view.DestroyNative();
        host.DestroyNative();
    }
    static void Pump() { Testing::PumpUntilIdle(LayerNowMs() + 2000); }
    void Wheel(int notches)
    {
        Testing::Wheel(notches);
        Pump();
    }

    CHostWindow host;
    COpenGLWidget view;
};

TEST_F(OpenGLViewpointGestureTest, TheWheelStepsAlongDepthInsideItsLimitsAndAlwaysCaptures)
{
    SViewpointLog log(view);
    Wheel(2);
    EXPECT_FLOAT_EQ(view.GetTranslationZ(), -0.6f);
    Testing::KeyDown(VK_SHIFT);
    Wheel(-1);
    Testing::KeyUp(VK_SHIFT);
    EXPECT_FLOAT_EQ(view.GetTranslationZ(), -0.57f);
    EXPECT_EQ(log.events, (std::vector<std::string>{"capture", "tz", "release", "capture", "tz", "release"}));

    // At either limit: no change and no event, but still a gesture.
    const struct
    {
        float start;
        int notches;
        float end;
    } limits[] = {{-0.1f, -1, 0.0f}, {0.0f, -3, 0.0f}, {-9.9f, 1, -10.0f}, {-10.0f, 40, -10.0f}};
    for (const auto& c : limits)
    {
        view.SetTranslationZ(c.start);
        log.events.clear();
        Wheel(c.notches);
        EXPECT_FLOAT_EQ(view.GetTranslationZ(), c.end);
        std::vector<std::string> expected{"capture", "release"};
        if (c.start != c.end)
            expected = {"capture", "tz", "release"};
        EXPECT_EQ(log.events, expected) << "from " << c.start;
    }
}

TEST_F(OpenGLViewpointGestureTest, ADoubleClickResetsTranslationAndRotationButNotTheScale)
{
    view.SetScaleX(2.0f);
    view.SetDefaultTranslationZ(-4.0f);
    view.SetDefaultRotationY(30.0f);
    view.ResetViewpoint();
    view.SetTranslationX(1.0f);
    view.SetRotationZ(45.0f);
    SViewpointLog log(view);
    for (int click = 0; click < 2; ++click)
    {
        Testing::PressButton(0);
        Testing::ReleaseButton(0);
        Pump();
    }
    EXPECT_EQ(view.GetTranslationX(), 0.0f);
    EXPECT_EQ(view.GetTranslationZ(), -4.0f);
    EXPECT_FLOAT_EQ(view.GetRotationY(), 30.0f);
    EXPECT_EQ(view.GetRotationZ(), 0.0f);
    EXPECT_EQ(view.GetScaleX(), 2.0f);
    // Press and release of the first click; the double click's own gesture with all six
    // events; the last release ends nothing more.
    EXPECT_EQ(log.events, (std::vector<std::string>{"capture", "release", "capture", "tx", "ty", "tz", "rx", "ry",
                                                    "rz", "release"}));

    // Already at the defaults: the six events fire all the same.
    log.events.clear();
    view.ResetViewpoint();
    EXPECT_EQ(log.events, (std::vector<std::string>{"tx", "ty", "tz", "rx", "ry", "rz"}));
}

} // namespace
