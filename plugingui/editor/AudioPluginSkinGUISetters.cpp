// The setters behind the editor's values in skins ("gui.zoom",
// "gui.follow_host_zoom", "gui.skin_file") and the plug-in host's preset skin.

#include "plugingui/editor/AudioPluginSkinGUI.h"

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

// A skin may write anything into its zoom value: outside the value's range, or
// not a number, the skin would be built at a zero or NaN zoom, so the value is
// held to the range (NaN is taken as no change).
void CAudioPluginSkinGUI::SetSkinZoomPercent(double percent)
{
    if (std::isnan(percent))
        return;
    const double zoom = std::clamp(percent, kMinSkinZoomPercent, kMaxSkinZoomPercent) * 0.01;
    {
        Core::CLockGuard guard(m_lock);
        if (zoom == m_skinZoom)
            return;
        m_skinZoom = zoom;
    }
    QueueZoomUpdate();
    PostHistoryStep();
    m_skinZoomChangedEvent.Notify();
    m_stateChangedEvent.Notify();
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
    PostHistoryStep();
    m_stateChangedEvent.Notify();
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
