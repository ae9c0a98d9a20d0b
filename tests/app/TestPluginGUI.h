/*
 * Implements the editor interface with just enough behaviour for a host to be tested against it.
 * Open creates the window under the host's parent at the current size, Resize changes that size
 * and raises the size event, and Close destroys the window, after which Open may be called again.
 * Preset requests depend on SetConnections having supplied a manager first. The public counters
 * and flags are there for tests to read, while the remaining interface methods do nothing or give
 * fixed answers.
 */
#pragma once

// A plug-in editor of the tests' own: a real native child window of the editor
// window's, 320 x 200, that paints colour bands, so that the window shows something
// that is not one colour. It counts its opens and closes; Resize changes its size. The
// presets it is asked to load go to the plug-in's presets manager, counted.

#include "core/threads/EventProvider.h"
#include "datamodel/capture/gestures/Capture.h"
#include "platform/winui/api/winui.h"
#include "plugin/interfaces/PluginGUI.h"
#include "plugin/interfaces/PluginGUIConnections.h"
#include "plugin/interfaces/PresetsManager.h"

#include <string>

namespace Orvel::Tests
{

class CTestPluginGUI : public virtual Audio::Plugin::IPluginGUI,
                       public virtual Audio::Plugin::IPluginGUIPresetLoader
{
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;

    // Close does nothing without a window, so an editor that was already closed is not counted
    // twice.
    ~CTestPluginGUI() override { Close(); }

    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
    void SetConnections(const Audio::Plugin::IPluginGUIConnections* connections) override
    {
        connected = connections != nullptr;
        // Borrowed, not owned: the manager has to outlive its use here, or be dropped by passing
        // null connections.
        m_presets = connections != nullptr ? connections->GetPresetsManager() : nullptr;
    }
    bool LoadPresetFromFile(const char* path, const char* context, char** refusal) override
    {
        // Counted before the manager is looked at, so a request that fails is counted too.
        ++presetLoads;
        // A null context is recorded as an empty string, but the manager still receives the
        // original pointer.
        lastPresetContext = context != nullptr ? context : "";
        return m_presets != nullptr && m_presets->TryLoadPreset(path, context, refusal);
    }
    bool Open(WinUi::HWND parent, void*) override
    {
        if (parent == nullptr)
            return false;
        // The initialiser of the static runs once per process, so the window class is registered a
        // single time and shared by all editors.
        static const char* cls = [] {
            WinUi::WNDCLASSEXA description{};
            description.lpfnWndProc = &Procedure;
            description.lpszClassName = "OrvelTestPluginEditor";
            WinUi::RegisterClassExA(&description);
            return "OrvelTestPluginEditor";
        }();
        // Uses m_size rather than the constants, so a Resize made before opening already counts.
        m_window = WinUi::CreateWindowExA(0, cls, "", WinUi::WS_CHILD | WinUi::WS_VISIBLE, 0, 0, m_size.width, m_size.height,
                                          parent, nullptr, nullptr, nullptr);
        if (m_window == nullptr)
            return false;
        // Reached only with a real window; a null parent or a failed creation leaves the counter
        // alone.
        ++opens;
        return true;
    }
    void SetVisible(bool) override {}
    void SetPosition(const Core::C2DPoint&) override {}
    void Close() override
    {
        if (m_window == nullptr)
            return;
        // Destroying the parent destroys its child windows as well. The handle may therefore be
        // stale here, and then it is only forgotten, though the close still counts.
        if (WinUi::IsWindow(m_window))
            WinUi::DestroyWindow(m_window);
        m_window = nullptr;
        ++closes;
    }
    bool SetHostZoom(double) override { return true; }
    // The host cannot impose a size; GetWindowSize changes only through Resize.
    void SetSize(const Core::C2DSize&) override {}
    Core::C2DSize GetWindowSize() const override { return m_size; }
    // The editor's own resize (a skin reloaded or zoomed): its window follows and
    // the host hears of it.
    void Resize(const Core::C2DSize& size)
    {
        // Stored before the notification, so a listener that asks GetWindowSize gets the new size.
        // Without a window the size is still kept and announced.
        m_size = size;
        if (m_window != nullptr)
            WinUi::SetWindowPos(m_window, nullptr, 0, 0, size.width, size.height,
                                WinUi::SWP_NOMOVE | WinUi::SWP_NOZORDER | WinUi::SWP_NOACTIVATE);
        m_sizeChanged.Notify();
    }
    Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChanged; }
    WinUi::HWND GetNativeWindow() const override { return m_window; }
    Core::IEventProvider& GetStateChangedEvent() override { return m_stateChanged; }
    Core::IEventProvider& GetUndoEvent() override { return m_undo; }
    const Core::IConstCapture& GetEditCapture() override { return m_editCapture; }
    Core::IEventProvider& GetSkinModelEvent() override { return m_skinModel; }
    void* GetSkinData() override { return nullptr; }
    void SuspendSkinModel() override {}
    void ResumeSkinModel() override {}

    int opens = 0;
    int closes = 0;
    bool connected = false;
    int presetLoads = 0;
    std::string lastPresetContext;

private:
    static WinUi::LRESULT Procedure(WinUi::HWND window, WinUi::UINT message, WinUi::WPARAM wParam,
                                    WinUi::LPARAM lParam)
    {
        if (message != WinUi::WM_PAINT)
            return WinUi::DefWindowProcA(window, message, wParam, lParam);
        WinUi::PAINTSTRUCT paint;
        // BeginPaint also validates the update region; without it the window would keep being
        // asked to paint.
        WinUi::HDC dc = WinUi::BeginPaint(window, &paint);
        const unsigned colours[] = {0x2040C0, 0x20C040, 0xC04020, 0xE0E0E0};
        for (int band = 0; band < 4; ++band)
        {
            // Multiplying before dividing keeps neighbouring edges equal: band 1 runs from 80 to
            // 160 and band 2 starts at 160.
            WinUi::RECT rect{band * kWidth / 4, 0, (band + 1) * kWidth / 4, kHeight};
            WinUi::HBRUSH brush = WinUi::CreateSolidBrush(colours[band]);
            WinUi::FillRect(dc, &rect, brush);
            // FillRect does not take the brush over, so each one is released within its own pass.
            WinGdi::DeleteObject(brush);
        }
        WinUi::EndPaint(window, &paint);
        return 0;
    }

    WinUi::HWND m_window = nullptr;
    Core::CEventProvider m_sizeChanged;
    Core::C2DSize m_size{kWidth, kHeight};
    Core::CEventProvider m_stateChanged;
    Core::CEventProvider m_undo;
    DataModel::CCapture m_editCapture;
    Core::CEventProvider m_skinModel;
    Audio::Plugin::IPresetsManager* m_presets = nullptr;
};

} // namespace Orvel::Tests
