#pragma once

// The native child widget that hosts an OpenGL 1.1 rendering context through GLX.
//
// Creation chooses the frame-buffer configuration first (4 samples, else 2, else
// none, when multisampling is wanted; `SetMultisampleCap` limits it), then makes the
// layer window; its WM_CREATE makes the context from that configuration. The X child
// window the context draws into is the layer's native child of the widget's window,
// made with the configuration's visual when the widget first draws (the top-level
// needs an X window of its own by then). On the first successful binding the driver
// texts are read and `OnContextCreated` runs, once per native window, followed by
// `OnResize`. Size changes and paints bind the context, call the hooks and release it
// again, so that no context stays current between messages. On the memory backend, or
// without an X display, the window exists and nothing is drawn.
//
// GL views are X subwindows above their layer siblings: skin content placed over a
// 3-D view is hidden by it. Buffered drawing is off: GL owns the window's pixels.
// GUI thread only.

#include "gui/core/native/Widget.h"

#include <string>

namespace Orvel::GUI::OpenGL
{

class COpenGLWidgetBase : public CWidget
{
public:
    // `checkExtensions`: whether creation looks for the driver's multisample support
    // and tries multisampled configurations.
    explicit COpenGLWidgetBase(bool checkExtensions);
    // The window (when there is one) goes first, and with it the context.
    ~COpenGLWidgetBase() override;

    // Process-wide upper limit of the samples per pixel a new view asks for (4 at
    // first): 4 allows 4 or 2, 2 allows only 2, below 2 no multisampling.
    static void SetMultisampleCap(int maxSamples);
    static int GetMultisampleCap();

    // The GLX context (a GLXContext), null while there is none.
    void* GetRenderingContext() const { return m_renderingContext; }
    // The X drawable the context is current on while in use, null else.
    void* GetDeviceContext() const { return m_deviceContext; }
    // The chosen configuration's X visual id; -1 while none is chosen.
    int GetPixelFormat() const { return m_pixelFormat; }
    // Samples per pixel of the chosen configuration (0 without multisampling).
    int GetSamples() const { return m_samples; }
    // GL_VENDOR, GL_VERSION and GL_RENDERER as the driver gave them; empty until read.
    const std::string& GetVendor() const { return m_vendor; }
    const std::string& GetVersion() const { return m_version; }
    const std::string& GetRenderer() const { return m_renderer; }
    // The same as texts, for read-only string objects (valid until the next context).
    const char* GetVendorText() const { return m_vendor.c_str(); }
    const char* GetVersionText() const { return m_version.c_str(); }
    const char* GetRendererText() const { return m_renderer.c_str(); }
    bool GetCheckExtensions() const { return m_checkExtensions; }

    // Binds the context to the widget's X child on this thread; false when there is no
    // context or no X child yet. Each successful call is paired with ReleaseCurrent.
    bool MakeCurrent();
    void ReleaseCurrent();

    bool CreateNative(const IWidget& parent) override;
    void DispatchNativeMessage(INativeEvent& message) override;

protected:
    // Once per native window, with the context current, before the first OnResize.
    virtual void OnContextCreated() {}
    // When the window goes, with the context current (only when it was ever bound).
    virtual void OnContextDestroying() {}
    // After each size change and after the first binding, with the context current.
    virtual void OnResize() = 0;
    // For every paint, with the context current; the buffers are swapped afterwards.
    virtual void OnRender() = 0;
    // After OnRender, with {0, 0, width, height} of the window in pixels.
    virtual void OnRenderDone(const Core::C2DRectangle& area) { (void)area; }

    void* m_renderingContext = nullptr;
    void* m_deviceContext = nullptr;
    int m_pixelFormat = -1;
    std::string m_vendor;
    std::string m_version;
    std::string m_renderer;
    bool m_checkExtensions = false;
    // Free for the 3-D views (their shared display lists and font data, a redraw count).
    void* m_viewData = nullptr;
    void* m_fontData = nullptr;
    int m_counter = 0;

private:
    void CreateContext();
    void DestroyContext();
    void Paint(INativeEvent& message);

    void* m_config = nullptr; // the chosen GLXFBConfig
    unsigned long m_visualId = 0;
    unsigned long m_lastDrawable = 0;
    int m_samples = 0;
    bool m_announced = false;
    bool m_resizePending = false;
};

} // namespace Orvel::GUI::OpenGL
