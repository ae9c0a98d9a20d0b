#pragma once

// The native child widget that hosts an OpenGL 1.1 rendering context through GLX.
// This base fixes what construction establishes: no context, no drawable, no visual
// chosen, empty driver texts, and buffered drawing off, so that GL draws straight into
// the widget's X child window and no offscreen copy is kept. Choosing the visual,
// making and using the context and filling the driver texts belong to the 3-D views,
// which derive from it. Destruction does not release a context: that happens when the
// native window goes away. GUI thread only.

#include "gui/core/Widget.h"

#include <string>

namespace Orvel::GUI::OpenGL
{

class COpenGLWidgetBase : public CWidget
{
public:
    // Whether the derived view examines the driver's extension list.
    explicit COpenGLWidgetBase(bool checkExtensions);
    ~COpenGLWidgetBase() override;

    // The GLX context (a GLXContext), null until the views make one.
    void* GetRenderingContext() const { return m_renderingContext; }
    // The drawable the context is current on while in use (an X drawable), null else.
    void* GetDeviceContext() const { return m_deviceContext; }
    // The chosen visual's id; -1 while none is chosen.
    int GetPixelFormat() const { return m_pixelFormat; }
    // GL_VENDOR, GL_VERSION and GL_RENDERER as the driver gave them; empty until read.
    const std::string& GetVendor() const { return m_vendor; }
    const std::string& GetVersion() const { return m_version; }
    const std::string& GetRenderer() const { return m_renderer; }
    bool GetCheckExtensions() const { return m_checkExtensions; }

protected:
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
};

} // namespace Orvel::GUI::OpenGL
