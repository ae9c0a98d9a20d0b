#pragma once

// A hosted VST 2 effect's own editor as an IPluginEditor. The editor opens
// inside the native X child window of the layer window it is given; idle
// time is forwarded on the GUI thread, and the editor's size is polled on
// idle until the effect shows that it reports resizes itself (it asked
// "sizeWindow" or sent a size request).

#include "core/threads/EventProvider.h"
#include "core/base/Geometry.h"
#include "plugin/interfaces/PluginEditor.h"
#include "platform/vst2/VST2Interface.h"

#include <atomic>
#include <mutex>

namespace Orvel::Audio::VSTHost
{

class CVSTEditorAdapter : public virtual Plugin::IPluginEditor
{
public:
    CVSTEditorAdapter(Platform::VST2::AEffect* effect, int extensionsVersion);
    ~CVSTEditorAdapter() override;
    CVSTEditorAdapter(const CVSTEditorAdapter&) = delete;
    CVSTEditorAdapter& operator=(const CVSTEditorAdapter&) = delete;

    // Closes first; false when the parent has no native child window.
    bool Open(WinGdi::HWND__* parent) override;
    void Close() override;
    // Only through the maker's extensions; false without them.
    bool SetScaleFactor(double factor) override;
    // The effect's idle, then the editor's idle; then a size update while polling.
    void Idle() override;
    Core::C2DSize GetSize() const override;
    Core::IEventProvider& GetSizeChangedEvent() const override { return m_sizeChanged; }

    // From the host callback, on any thread.
    void SetSize(int width, int height);
    void StopSizePolling() { m_pollSize = false; }
    bool IsPollingSize() const { return m_pollSize.load(); }
    bool IsOpen() const { return m_parent != nullptr; }
    // The X window the editor lives in, 0 while closed.
    unsigned long GetNativeWindow() const { return m_nativeWindow; }

private:
    // Asks the effect for its rectangle; a null answer keeps the last size.
    void UpdateSize();
    // Stores the size, resizes the native window and fires the event when it changed.
    void StoreSize(int width, int height);

    std::atomic<bool> m_pollSize{true};
    Platform::VST2::AEffect* m_effect;
    mutable System::CMTEventProvider m_sizeChanged;
    mutable std::mutex m_sizeLock;
    Core::C2DSize m_size{0, 0};
    WinGdi::HWND__* m_parent = nullptr;
    unsigned long m_nativeWindow = 0;
    int m_extensionsVersion;
};

} // namespace Orvel::Audio::VSTHost
