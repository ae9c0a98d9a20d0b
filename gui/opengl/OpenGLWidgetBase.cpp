/*
 * Gives a child window a GLX context and drives its life from the window's messages. CreateNative
 * picks the configuration, WM_CREATE makes the context, and WM_DESTROY frees it. GL work runs
 * between a successful MakeCurrent and ReleaseCurrent; the first MakeCurrent also reports the new
 * context to the subclass, and a later one delivers any pending resize. Painting, resizing and
 * teardown all follow this path.
 */
#include "gui/opengl/OpenGLWidgetBase.h"

#include "gui/opengl/GLXConnection.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "platform/winui/queue/backend.h"

// After the layer's headers: Xlib's macros would break them.
#include <GL/glx.h>

namespace Orvel::GUI::OpenGL
{

using namespace WinUi;

namespace
{

// Shared by all views and read when a window is created, so a change does not affect windows that
// already exist.
int g_glMultisampleCap = 4;
// CS_OWNDC: every layer window keeps a DC of its own anyway; the style is only stored.
constexpr UINT kGLOwnDCClassStyle = 0x20;

Display* GLWidgetDisplay()
{
    return static_cast<Display*>(GetGLDisplay());
}

std::string GLWidgetString(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    // glGetString returns null on failure, from which a std::string must not be built.
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

COpenGLWidgetBase::COpenGLWidgetBase(bool checkExtensions) : m_checkExtensions(checkExtensions)
{
    // GL owns the window's pixels: an offscreen copy would hide what it draws.
    SetOffscreenMode(0);
}

COpenGLWidgetBase::~COpenGLWidgetBase()
{
    // While this class still answers the window's messages: its WM_DESTROY frees the
    // context (the base destructor would destroy the window after this part is gone).
    if (IsCreated())
        DestroyNative();
    DestroyContext();
}

void COpenGLWidgetBase::SetMultisampleCap(int maxSamples)
{
    g_glMultisampleCap = maxSamples;
}

int COpenGLWidgetBase::GetMultisampleCap()
{
    return g_glMultisampleCap;
}

bool COpenGLWidgetBase::CreateNative(const IWidget& parent)
{
    // GLX fixes the visual of a window when it is made: the configuration comes first.
    const SGLFrameBufferChoice choice = ChooseGLFrameBuffer(m_checkExtensions, g_glMultisampleCap);
    m_config = choice.config;
    m_visualId = choice.visualId;
    m_samples = choice.samples;
    // -1 marks that no configuration suits. The window is still created, but it gets no context,
    // so MakeCurrent fails and painting draws nothing.
    m_pixelFormat = choice.config != nullptr ? int(choice.visualId) : -1;
    return CreateGenericChildWindowIn(parent, true, true, kGLOwnDCClassStyle);
}

void COpenGLWidgetBase::CreateContext()
{
    Display* display = GLWidgetDisplay();
    if (display == nullptr || m_config == nullptr)
        return;
    m_renderingContext =
        glXCreateNewContext(display, static_cast<GLXFBConfig>(m_config), GLX_RGBA_TYPE, nullptr, True);
    // GL calls need a current context, so the strings, OnContextCreated and the first OnResize
    // wait for the first successful MakeCurrent.
    m_announced = false;
    m_resizePending = true;
}

void COpenGLWidgetBase::DestroyContext()
{
    if (m_renderingContext == nullptr)
        return;
    Display* display = GLWidgetDisplay();
    // OnContextDestroying runs only if OnContextCreated did, and with the context current, so that
    // a subclass can free its GL objects there.
    if (m_announced && m_lastDrawable != 0 &&
        glXMakeCurrent(display, m_lastDrawable, static_cast<GLXContext>(m_renderingContext)))
    {
        m_deviceContext = reinterpret_cast<void*>(m_lastDrawable);
        OnContextDestroying();
        ReleaseCurrent();
    }
    glXDestroyContext(display, static_cast<GLXContext>(m_renderingContext));
    // Makes a second call do nothing, such as the destructor's after WM_DESTROY.
    m_renderingContext = nullptr;
    m_lastDrawable = 0;
    m_announced = false;
}

bool COpenGLWidgetBase::MakeCurrent()
{
    if (m_renderingContext == nullptr || m_handle == nullptr)
        return false;
    const unsigned long drawable = GetNativeChildWindow(m_handle, m_visualId);
    if (drawable == 0)
        return false;
    if (!glXMakeCurrent(GLWidgetDisplay(), drawable, static_cast<GLXContext>(m_renderingContext)))
        return false;
    m_lastDrawable = drawable;
    m_deviceContext = reinterpret_cast<void*>(drawable);
    if (!m_announced)
    {
        // Set before the hook, so that a MakeCurrent from inside OnContextCreated does not
        // announce the context again. The resize flag below is cleared before OnResize for the
        // same reason.
        m_announced = true;
        m_vendor = GLWidgetString(GL_VENDOR);
        m_renderer = GLWidgetString(GL_RENDERER);
        m_version = GLWidgetString(GL_VERSION);
        OnContextCreated();
        m_resizePending = true;
    }
    if (m_resizePending)
    {
        m_resizePending = false;
        OnResize();
    }
    return true;
}

void COpenGLWidgetBase::ReleaseCurrent()
{
    // Detaches whatever context is current, so the pairs do not nest: a MakeCurrent and
    // ReleaseCurrent inside OnRender would leave the rest of the drawing without a context.
    if (Display* display = GLWidgetDisplay())
        glXMakeCurrent(display, 0, nullptr);
    m_deviceContext = nullptr;
}

void COpenGLWidgetBase::Paint(INativeEvent& message)
{
    PAINTSTRUCT paint;
    // Runs even without a context, because BeginPaint marks the window as painted; otherwise
    // WM_PAINT would keep coming.
    BeginPaint(m_handle, &paint);
    if (MakeCurrent())
    {
        OnRender();
        const Core::C2DSize size = Win32GetWindowSize(m_handle);
        OnRenderDone({0, 0, size.width, size.height});
        // Swapped while the context is still current, so that GLX flushes the pending drawing
        // first.
        glXSwapBuffers(GLWidgetDisplay(), m_lastDrawable);
        ReleaseCurrent();
    }
    EndPaint(m_handle, &paint);
    message.SetResult(0);
}

void COpenGLWidgetBase::DispatchNativeMessage(INativeEvent& message)
{
    switch (message.GetMessageCode())
    {
    case WM_CREATE:
        CWidget::DispatchNativeMessage(message);
        // A result of -1 refuses the window, so no context is made for it.
        if (message.GetResult() != -1)
            CreateContext();
        return;
    case WM_DESTROY:
        // The context goes first, while its window still exists for OnContextDestroying.
        DestroyContext();
        CWidget::DispatchNativeMessage(message);
        return;
    case WM_SIZE:
        CWidget::DispatchNativeMessage(message);
        m_resizePending = true;
        // Delivers OnResize at once. If no context can be made current yet, the flag stays set for
        // the next MakeCurrent that succeeds.
        if (MakeCurrent())
            ReleaseCurrent();
        return;
    case WM_PAINT:
        Paint(message);
        return;
    default:
        CWidget::DispatchNativeMessage(message);
        return;
    }
}

} // namespace Orvel::GUI::OpenGL
