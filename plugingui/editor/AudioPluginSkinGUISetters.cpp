// The setters behind the editor's values in skins ("gui.zoom",
// "gui.follow_host_zoom", "gui.skin_file") and the plug-in host's preset skin.

#include "plugingui/editor/AudioPluginSkinGUI.h"

#include "gui/win32/messages/WindowHelpers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "plugin/history/IncrementalHistoryManager.h"

namespace Orvel::Audio::Plugin
{

namespace
{

constexpr double kMinSkinZoomPercent = 70.0;
constexpr double kMaxSkinZoomPercent = 200.0;

} // namespace

// The skin's window grows with the zoom from its size at the zoom it was built at (a
// zoom set since may wait for its rebuild); what the top-level holds around it keeps
// its size. No window or no skin: no limit.
double CAudioPluginSkinGUI::GetFittingSkinZoomPercent() const
{
    WinUi::HWND window = m_skinWidget->GetNativeHandle();
    const Core::C2DSize size = GetWindowSize();
    const double built = m_skinWidget->GetLoadedZoom();
    if (window == nullptr || size.width <= 0 || size.height <= 0 || built <= 0.0)
        return kMaxSkinZoomPercent;
    const Core::C2DSize room = GUI::GetWorkAreaRoom(window);
    const double fit = std::min(double(room.width) / size.width, double(room.height) / size.height);
    // The skin is built at the skin zoom times the host's, when that is followed.
    const double skinPerBuilt = GetSkinZoom() / EffectiveZoomFactor();
    // Whole percents, never above the fit (the margin keeps an exact fit from rounding down a step).
    return std::floor(fit * built * skinPerBuilt * 100.0 + 1e-6);
}

// A skin may write anything into its zoom value: outside the value's range, or
// not a number, the skin would be built at a zero or NaN zoom, so the value is
// held to the range (NaN is taken as no change). A zoom whose window would not fit
// the work area is limited to the largest that does: placed anywhere, a larger
// window leaves part of the face (the meters, the preset bar's buttons) where the
// pointer cannot reach it.
void CAudioPluginSkinGUI::SetSkinZoomPercent(double percent)
{
    if (std::isnan(percent))
        return;
    const double largest = std::clamp(GetFittingSkinZoomPercent(), kMinSkinZoomPercent, kMaxSkinZoomPercent);
    const double zoom = std::clamp(percent, kMinSkinZoomPercent, largest) * 0.01;
    {
        Core::CLockGuard guard(m_lock);
        if (zoom == m_skinZoom)
            return;
        m_skinZoom = zoom;
    }
    // The zoom is no part of a preset: it neither marks the preset nor makes an undo
    // step (the same for following the host's zoom).
    QueueZoomUpdate();
    m_skinZoomChangedEvent.Notify();
}

void CAudioPluginSkinGUI::SetFollowHostZoomValue(bool on)
{
    {
        Core::CLockGuard guard(m_lock);
        if (on == m_followHostZoom)
            return;
        m_followHostZoom = on;
    }
    m_followHostZoomChangedEvent.Notify();
    QueueZoomUpdate();
}

void CAudioPluginSkinGUI::SetSkinFilePath(const char* path)
{
    const std::string file = path != nullptr ? path : "";
    {
        Core::CLockGuard guard(m_lock);
        if (file == m_skinFile)
            return;
        m_skinFile = file;
    }
    QueueZoomUpdate();
    PostHistoryStep();
    m_stateChangedEvent.Notify();
}

void CAudioPluginSkinGUI::SetPresetSkinFile(const char* path)
{
    const std::string given = path != nullptr ? path : "";
    const std::string normalised =
        given.empty() ? given : std::filesystem::path(given).lexically_normal().string();
    {
        Core::CLockGuard guard(m_lock);
        if (normalised == m_skinFile)
            return;
        m_skinFile = given;
        m_useDefaultSkin = false;
    }
    SetModified(true);
    if (Serialization::IHistoryManager* history = m_connections.GetHistoryManager())
        history->SaveState();
}

} // namespace Orvel::Audio::Plugin
