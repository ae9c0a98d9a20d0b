/*
 * Opens one X connection for GL and searches its frame-buffer configurations for the views.
 * ChooseGLFrameBuffer tries sample ranges from the best down, and FindGLXConfig answers each try,
 * writing the choice only on success. A failed try therefore leaves the defaults in place for the
 * next one or for the caller.
 */
#include "gui/opengl/GLXConnection.h"

#include <GL/glx.h>

#include <cstring>
#include <initializer_list>

namespace Orvel::GUI::OpenGL
{

namespace
{

// Multisampling is part of GLX itself from 1.4 on; an older server has to list the extension by
// name.
bool GLXNamesMultisample(Display* display)
{
    int major = 0, minor = 0;
    if (glXQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 4)))
        return true;
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    return extensions != nullptr && std::strstr(extensions, "GLX_ARB_multisample") != nullptr;
}

// The best configuration whose sample count lies in [low, high], preferring the
// server's order and the default depth (a child of the layer's top-level).
bool FindGLXConfig(Display* display, int low, int high, SGLFrameBufferChoice& choice)
{
    // GLX takes the sizes and sample counts here as minimums, so the list can hold configurations
    // with more samples than asked for. The upper limit is checked by hand in the loop below.
    const int attributes[] = {GLX_X_RENDERABLE,  True,         GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE,   GLX_RGBA_BIT, GLX_DOUBLEBUFFER,  True,
                              GLX_RED_SIZE,      8,            GLX_GREEN_SIZE,    8,
                              GLX_BLUE_SIZE,     8,            GLX_ALPHA_SIZE,    8,
                              GLX_DEPTH_SIZE,    16,           GLX_SAMPLE_BUFFERS, low > 0 ? 1 : 0,
                              GLX_SAMPLES,       low,          None};
    const int screen = DefaultScreen(display);
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
    if (configs == nullptr)
        return false;
    bool found = false;
    // The first pass accepts only visuals of the screen's default depth, the second accepts others
    // too. If a 32-bit visual comes before a 24-bit one on a 24-bit screen, the first pass still
    // picks the 24-bit one.
    for (int pass = 0; pass < 2 && !found; ++pass)
        for (int i = 0; i < count && !found; ++i)
        {
            int samples = 0, visualId = 0;
            glXGetFBConfigAttrib(display, configs[i], GLX_SAMPLES, &samples);
            glXGetFBConfigAttrib(display, configs[i], GLX_VISUAL_ID, &visualId);
            if (samples < low || samples > high || visualId == 0)
                continue;
            XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[i]);
            if (visual == nullptr)
                continue;
            const bool defaultDepth = visual->depth == DefaultDepth(display, screen);
            XFree(visual);
            if (pass == 0 && !defaultDepth)
                continue;
            // The handle stays valid after XFree(configs), which releases just the array that
            // listed it.
            choice.config = configs[i];
            choice.visualId = static_cast<unsigned long>(visualId);
            choice.samples = samples;
            found = true;
        }
    XFree(configs);
    return found;
}

} // namespace

void* GetGLDisplay()
{
    // Never closed: views may draw until the process ends, and Xlib keeps the
    // connection's own tables.
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

SGLFrameBufferChoice ChooseGLFrameBuffer(bool multisample, int maxSamples)
{
    SGLFrameBufferChoice choice;
    auto* display = static_cast<Display*>(GetGLDisplay());
    if (display == nullptr)
        return choice;
    // A cap of 4 searches the ranges [4, 4] and then [2, 4]; a cap of 2 skips the first try and
    // searches [2, 2].
    if (multisample && GLXNamesMultisample(display))
        for (int samples : {4, 2})
            if (samples <= maxSamples && FindGLXConfig(display, samples, maxSamples, choice))
                return choice;
    // The range [0, 0] accepts only configurations without multisampling. If this fails too, the
    // config stays null.
    FindGLXConfig(display, 0, 0, choice);
    return choice;
}

} // namespace Orvel::GUI::OpenGL
