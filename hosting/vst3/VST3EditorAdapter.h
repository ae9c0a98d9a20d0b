#pragma once

// A hosted VST 3 plug-in's editor view as an IPluginEditor, and the frame
// around it. The view is attached with the platform type "X11EmbedWindowID"
// to the native X child window of the layer window it is opened in, which
// takes the view's size. The view's resize requests become onSize, a native
// window of the new size and one size-changed event; a request for the size it
// has changes nothing.
//
// On Linux the frame is also the view's run loop: descriptors and timers that
// the view registers are served on the GUI thread through the windowing
// layer's descriptor watches and thread timers, and a handler may unregister
// itself from inside its own callback. Registrations from any other thread are
// refused (their callbacks would never run on the GUI thread). The DPI switch
// around resizes is the identity here (96 DPI everywhere).
//
// Threads: GUI thread only, except the size, which any thread may read.
// Reference counted: made with one reference (its maker's, who calls Shutdown
// before releasing it); the view does not count its frame.

#include "core/threads/EventProvider.h"
#include "core/base/Geometry.h"
#include "plugin/interfaces/PluginEditor.h"
#include "platform/vst3/VST3View.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Orvel::Audio::VST3Host
{

class IZentrikExtensions;
// A descriptor or a timer of the view's run loop (VST3EditorAdapter.cpp).
struct SVST3RunLoopEvent;
struct SVST3RunLoopTimer;

class CVST3EditorAdapter final : public Platform::VST3::IPlugFrame,
                                 public Platform::VST3::Linux::IRunLoop,
                                 public virtual Plugin::IPluginEditor
{
public:
    // Takes a reference of each (the extension interface may be null) and
    // becomes the view's frame. Made on the GUI thread.
    CVST3EditorAdapter(Platform::VST3::IPlugView* view, IZentrikExtensions* extensions);

    // Answers FUnknown and IPlugFrame with the frame, IRunLoop with the run loop.
    Platform::VST3::tresult queryInterface(const Platform::VST3::TUID iid, void** obj) override;
    Platform::VST3::uint32 addRef() override;
    Platform::VST3::uint32 release() override;

    // Closes first. False without a view, for a view that does not take X
    // windows, for a parent without a native child window (null included), and
    // when the view refuses to attach.
    bool Open(WinGdi::HWND__* parent) override;
    // Removes the view from its window; the size becomes 0 x 0.
    void Close() override;
    // Only through the maker's extensions; false without them.
    bool SetScaleFactor(double factor) override;
    // The view runs on the run loop: nothing to do.
    void Idle() override {}
    Core::C2DSize GetSize() const override;
    Core::IEventProvider& GetSizeChangedEvent() const override { return m_sizeChanged; }

    // kInvalidArgument for another view or no size.
    Platform::VST3::tresult resizeView(Platform::VST3::IPlugView* view, Platform::VST3::ViewRect* newSize) override;

    // kInvalidArgument for a null handler or a negative descriptor, kResultFalse
    // off the GUI thread; the same handler may watch several descriptors.
    Platform::VST3::tresult registerEventHandler(Platform::VST3::Linux::IEventHandler* handler,
                                                 Platform::VST3::Linux::FileDescriptor fd) override;
    // Every descriptor of the handler; kInvalidArgument when it has none.
    Platform::VST3::tresult unregisterEventHandler(Platform::VST3::Linux::IEventHandler* handler) override;
    // Periods below 10 ms run every 10 ms.
    Platform::VST3::tresult registerTimer(Platform::VST3::Linux::ITimerHandler* handler,
                                          Platform::VST3::Linux::TimerInterval milliseconds) override;
    Platform::VST3::tresult unregisterTimer(Platform::VST3::Linux::ITimerHandler* handler) override;

    // Closes, drops what the view left registered, leaves the view's frame and
    // releases view and extension interface (the plug-in adapter calls it
    // before it releases its reference).
    void Shutdown();
    bool IsOpen() const { return m_parent != nullptr; }

private:
    ~CVST3EditorAdapter();
    // Stores the size and fires the event when it changed; true then.
    bool StoreSize(int width, int height);
    // The view's own size, when it tells it.
    void ReadViewSize();
    bool OnOwnThread() const;

    Platform::VST3::CVST3RefCount m_refs;
    Platform::VST3::IPlugView* m_view = nullptr;  // one reference
    IZentrikExtensions* m_extensions = nullptr;    // one reference
    unsigned long m_thread = 0;                    // the GUI thread (the layer's id)
    mutable System::CMTEventProvider m_sizeChanged;
    mutable std::mutex m_sizeLock;
    Core::C2DSize m_size{0, 0};
    WinGdi::HWND__* m_parent = nullptr;
    std::vector<std::unique_ptr<SVST3RunLoopEvent>> m_eventHandlers;
    std::vector<std::unique_ptr<SVST3RunLoopTimer>> m_timers;
};

} // namespace Orvel::Audio::VST3Host
