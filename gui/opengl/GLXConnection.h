#pragma once

// The process's OpenGL connection to the X server and the choice of a frame-buffer
// configuration for the 3-D views. GL views draw through a connection of their own,
// apart from the windowing layer's (the layer makes their X child windows with the
// chosen visual; see platform/winui/queue/backend.h), so that GLX never reads events from
// the layer's queue. GUI thread only. X and GLX types stay out of this header.

namespace Orvel::GUI::OpenGL
{

// The GL connection (a Display*), opened on the first call from the GUI thread; null
// when no X display opens. It stays open until the process ends.
void* GetGLDisplay();

struct SGLFrameBufferChoice
{
    void* config = nullptr;        // a GLXFBConfig of the GL connection; null: none suits
    unsigned long visualId = 0;    // its X visual, for the window
    int samples = 0;               // multisample samples per pixel, 0 without multisampling
};

// A double-buffered RGBA window configuration with 8 bits per colour and alpha and a
// depth buffer of at least 16 bits. With `multisample`, when the server names
// "GLX_ARB_multisample" (or speaks GLX 1.4), 4 samples are tried first, then 2, each
// only when not above `maxSamples`, and a configuration counts only when its own
// sample count lies between the tried one and `maxSamples`; else none.
SGLFrameBufferChoice ChooseGLFrameBuffer(bool multisample, int maxSamples);

} // namespace Orvel::GUI::OpenGL
