#pragma once

// What the benchmarks that draw on a real X display (Xvfb) share: the layer on its
// X11 backend, a pump that runs its queue dry, a borderless top-level window, a
// skin shown in one, and the wait until the server has drawn a frame.

#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"
#include "platform/winui/api/winui.h"
#include "skinui/loader/GUISkinWidget.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

// After the layer: Xlib's macros would clash with its names.
#include <X11/Xlib.h>

namespace Orvel::Bench
{

// False, with the benchmark skipped, without a display or when the layer cannot use it.
inline bool UseX11Display(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
    {
        state.SkipWithError("no X display: run under Xvfb (DISPLAY)");
        return false;
    }
    std::string error;
    if (!WinUi::UseX11Backend(&error))
    {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

// Runs the layer's queue until it is empty, for at most `limitMs`.
inline void PumpLayer(int limitMs = 2000)
{
    WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + limitMs);
}

// A top-level window with the given style flags (borderless and self-painted by default).
class CBenchTopWindow : public GUI::CWindow
{
public:
    explicit CBenchTopWindow(unsigned flags = GUI::kWindowCustomBackground | GUI::kWindowNoBorder)
        : m_flags(flags)
    {
    }
    bool CreateStep(WinUi::HWND owner) override { return CreateNative(owner, m_flags); }

private:
    unsigned m_flags;
};

// A skin widget filling a top-level window of the given size.
struct SBenchShownSkin
{
    CBenchTopWindow window;
    AppEngine::CGUISkinWidget widget;

    bool Show(const std::string& text, Core::C2DSize size)
    {
        window.SetSize(size);
        if (!window.Create(WinUi::HWND(nullptr)))
            return false;
        GUI::CWidgetBase* host = GUI::GetOrCreateWidgetAdapter(window.GetHandle());
        widget.SetSize(size);
        if (host == nullptr || !widget.Create(*host))
            return false;
        const bool loaded = widget.LoadSkinText(text.c_str(), nullptr, 1.0);
        window.SetVisible(true);
        return loaded;
    }
    ~SBenchShownSkin()
    {
        widget.UnloadSkin();
        widget.DestroyNative();
        window.DestroyNative();
    }
};

// Returns once the X server has handled everything sent so far: a round trip on a
// second connection comes back after it.
class CServerDrawn
{
public:
    CServerDrawn() : m_peer(XOpenDisplay(nullptr)) {}
    ~CServerDrawn()
    {
        if (m_peer != nullptr)
            XCloseDisplay(m_peer);
    }
    CServerDrawn(const CServerDrawn&) = delete;
    CServerDrawn& operator=(const CServerDrawn&) = delete;
    void Wait()
    {
        if (m_peer != nullptr)
            XSync(m_peer, False);
    }

private:
    Display* m_peer;
};

} // namespace Orvel::Bench
