// GL views on a real X server (Xvfb with Mesa's llvmpipe): the frame-buffer
// configuration is chosen before the X child exists and the child has its visual; the
// cap forces 4 samples, 2 or none; one context, announced once; the default scene's
// colours at known pixels, on the server too, also after the layer repaints the
// window around it, and drawn again when the server exposes the child; a window of height 0 keeps a finite projection; drags turn and pan
// the viewpoint. Needs DISPLAY (the X11* suites run under Xvfb); skips without.

#include "../NativeWidgetFixtures.h"
#include "GLTestViews.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/opengl/GLXConnection.h"

#include <gtest/gtest.h>

#include <cmath>

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"
#include "tests/common/WaitFor.h"
#include <GL/glx.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
using namespace Orvel::GUI;
using Orvel::Tests::GLTests::CRecordingGLView;
using Orvel::GUI::OpenGL::COpenGLWidgetBase;
using Orvel::Tests::WidgetTests::CHostWindow;
namespace W = Orvel::WinUi;

constexpr int kViewWidth = 200;
constexpr int kViewHeight = 200;

class X11OpenGLWidget : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        host.SetSize({300, 260});
        host.SetPosition({300, 200});
        host.SetBackgroundColour({20, 160, 60});
        ASSERT_TRUE(host.Create(W::HWND(nullptr)));
        xhost = WaitMapped(host.GetHandle());
        ASSERT_NE(xhost, 0u);
    }
    void TearDown() override
    {
        view.reset();
        host.DestroyNative();
        COpenGLWidgetBase::SetMultisampleCap(4);
        X11PeerFixture::TearDown();
    }
    // A view at (20, 30) of the host, drawn at least once.
    void MakeView()
    {
        view = std::make_unique<CRecordingGLView>();
        view->SetPosition({20, 30});
        view->SetSize({kViewWidth, kViewHeight});
        ASSERT_TRUE(view->Create(*GetOrCreateWidgetAdapter(host.GetHandle())));
        Draw();
    }
    void Draw()
    {
        view->Invalidate();
        for (const Orvel::Tests::CDeadline limit; (view->renders == 0) && !limit.Passed();)
            Settle();
        Settle();
    }
    // Whether the server has a window configuration of exactly that many samples.
    bool ServerHasSamples(int samples)
    {
        int count = 0;
        const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_DOUBLEBUFFER, True, GLX_SAMPLE_BUFFERS,
                                  1,                 GLX_SAMPLES,    samples,          None};
        GLXFBConfig* configs = glXChooseFBConfig(m_peer, DefaultScreen(m_peer), attributes, &count);
        bool found = false;
        for (int i = 0; i < count && !found; ++i)
        {
            int own = 0;
            glXGetFBConfigAttrib(m_peer, configs[i], GLX_SAMPLES, &own);
            found = own == samples;
        }
        if (configs != nullptr)
            XFree(configs);
        return found;
    }
    ::Window ChildOfView() { return W::GetNativeChildWindow(view->GetNativeHandle()); }
    void Move(int x, int y)
    {
        int rx = 0, ry = 0;
        ::Window child = 0;
        XTranslateCoordinates(m_peer, xhost, DefaultRootWindow(m_peer), 20 + x, 30 + y, &rx, &ry, &child);
        XTestFakeMotionEvent(m_peer, -1, rx, ry, 0);
        Settle();
    }
    void Button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(m_peer, button, down ? True : False, 0);
        Settle();
    }
    void Key(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(m_peer, XKeysymToKeycode(m_peer, symbol), down ? True : False, 0);
        Settle();
    }

    CHostWindow host;
    ::Window xhost = 0;
    std::unique_ptr<CRecordingGLView> view;
};

TEST_F(X11OpenGLWidget, TheCapForcesTheSamplesOfAConfigurationChosenBeforeTheChild)
{
    const bool four = ServerHasSamples(4), two = ServerHasSamples(2);
    ASSERT_TRUE(four) << "Mesa's llvmpipe under Xvfb offers 4-sample window configurations";
    const struct
    {
        int cap;
        int samples;
    } cases[] = {{4, 4}, {2, two ? 2 : 0}, {0, 0}, {1, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("cap " + std::to_string(c.cap));
        COpenGLWidgetBase::SetMultisampleCap(c.cap);
        MakeView();
        EXPECT_EQ(view->GetSamples(), c.samples);
        EXPECT_NE(view->GetPixelFormat(), -1);
        EXPECT_EQ(view->driverSamples, c.samples) << "the context draws with the chosen configuration";
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(m_peer, ChildOfView(), &attributes));
        EXPECT_EQ(XVisualIDFromVisual(attributes.visual), static_cast<VisualID>(view->GetPixelFormat()))
            << "the X child was made with the configuration's visual";
        view.reset();
        Pump();
    }
}

TEST_F(X11OpenGLWidget, OneContextDrawsTheDefaultSceneThatTheLayerNeverPaintsOver)
{
    view = std::make_unique<CRecordingGLView>();
    view->SetTranslationZ(-6.0f);
    // Centre: between pyramid and cube; (172, 100): the cube's red front face; top
    // middle: background.
    view->probes = {{100, 100}, {172, 100}, {100, 190}};
    view->SetPosition({20, 30});
    view->SetSize({kViewWidth, kViewHeight});
    ASSERT_TRUE(view->Create(*GetOrCreateWidgetAdapter(host.GetHandle())));
    Draw();
    EXPECT_EQ(view->created, 1);
    EXPECT_NE(view->GetRenderingContext(), nullptr);
    EXPECT_FALSE(view->GetVendor().empty());
    EXPECT_FALSE(view->GetRenderer().empty());
    EXPECT_FALSE(view->GetVersion().empty());
    EXPECT_EQ(view->GetDeviceContext(), nullptr) << "no context stays current between messages";
    ASSERT_EQ(view->probed.size(), 3u);
    EXPECT_EQ(view->probed[0], 0x000000u);
    EXPECT_EQ(view->probed[1], 0xFF0000u);
    EXPECT_EQ(view->probed[2], 0x000000u);

    // The server shows the swapped frame (X rows run downwards), also after the layer
    // repainted the whole top-level around the view.
    const ::Window child = ChildOfView();
    EXPECT_EQ(PixelAt(child, 172, kViewHeight - 1 - 100), 0xFF0000u);
    W::InvalidateRect(host.GetHandle(), nullptr, W::TRUE);
    Settle();
    EXPECT_EQ(PixelAt(child, 172, kViewHeight - 1 - 100), 0xFF0000u);
    EXPECT_EQ(PixelAt(xhost, 5, 5), 0x14A03Cu) << "the layer still paints its own window";

    // The server exposing the child (here by a clear, which its lack of background makes
    // harmless) has the view draw again.
    const int renders = view->renders;
    XClearArea(m_peer, child, 0, 0, 0, 0, True);
    XFlush(m_peer);
    Settle();
    EXPECT_GT(view->renders, renders);
    EXPECT_EQ(PixelAt(child, 172, kViewHeight - 1 - 100), 0xFF0000u);

    // More paints and a resize keep the one context.
    void* context = view->GetRenderingContext();
    view->SetSize({160, 120});
    Draw();
    EXPECT_EQ(view->created, 1);
    EXPECT_EQ(view->GetRenderingContext(), context);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(m_peer, child, &attributes));
    EXPECT_EQ(attributes.width, 160);
    EXPECT_EQ(attributes.height, 120);

    view->DestroyNative();
    EXPECT_EQ(view->destroying, 1);
    EXPECT_EQ(view->GetRenderingContext(), nullptr);
}

TEST_F(X11OpenGLWidget, AWindowOfHeightZeroKeepsAFiniteProjection)
{
    MakeView();
    view->SetSize({kViewWidth, 0});
    Draw();
    const int resizes = view->resizes;
    EXPECT_GE(resizes, 2);
    for (double element : view->projection)
        EXPECT_TRUE(std::isfinite(element));
    EXPECT_NEAR(view->projection[0], 2.4142135 / kViewWidth, 1e-6) << "aspect taken over a height of 1";
}

TEST_F(X11OpenGLWidget, ADragTurnsTheSceneAndACtrlDragPansIt)
{
    MakeView();
    view->SetTranslationZ(-6.0f);
    int captures = 0, releases = 0;
    struct SCount : Orvel::Core::ICommand
    {
        int* n;
        explicit SCount(int* counter) : n(counter) {}
        void Execute() override { ++*n; }
    } onCapture(&captures), onRelease(&releases);
    view->GetCapture().GetCaptureEvent().AddListener(&onCapture);
    view->GetCapture().GetReleaseEvent().AddListener(&onRelease);

    // A long trackball drag over the whole view and beyond, with any button.
    for (unsigned button : {1u, 3u})
    {
        Move(100, 100);
        Button(button, true);
        const int path[][2] = {{190, 30}, {10, 190}, {150, 10}, {60, 160}, {195, 100}, {5, 5}};
        for (const auto& p : path)
            Move(p[0], p[1]);
        Button(button, false);
        const float rx = view->GetRotationX(), ry = view->GetRotationY(), rz = view->GetRotationZ();
        EXPECT_TRUE(rx != 0.0f || ry != 0.0f || rz != 0.0f);
        EXPECT_GE(rx, -180.0f);
        EXPECT_LE(rx, 180.0f);
        EXPECT_GE(ry, -90.0f);
        EXPECT_LE(ry, 90.0f);
        EXPECT_GE(rz, -180.0f);
        EXPECT_LE(rz, 180.0f);
    }
    EXPECT_EQ(captures, 2);
    EXPECT_EQ(releases, 2);

    // Ctrl-drag: right raises tx, down lowers ty; the rotation stays.
    const float rx = view->GetRotationX();
    const float tx = view->GetTranslationX(), ty = view->GetTranslationY();
    Move(100, 100);
    Key(XK_Control_L, true);
    Button(1, true);
    Move(130, 100);
    EXPECT_GT(view->GetTranslationX(), tx);
    EXPECT_FLOAT_EQ(view->GetTranslationY(), ty);
    Move(130, 140);
    EXPECT_LT(view->GetTranslationY(), ty);
    Button(1, false);
    Key(XK_Control_L, false);
    EXPECT_FLOAT_EQ(view->GetRotationX(), rx);
    view->GetCapture().GetCaptureEvent().Disconnect(&onCapture);
    view->GetCapture().GetReleaseEvent().Disconnect(&onRelease);
}

} // namespace
