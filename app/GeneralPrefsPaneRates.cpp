// The General pane's sample rate list, kept on the rate the engine's session runs at
// (none while no session is open), and the message for a rate or buffer size (or a
// device) that the engine refused.

#include "app/GeneralPrefsPane.h"

#include "engine/AudioMIDIEngine.h"
#include "platform/winui/api/winui_controls.h"

#include <iterator>

namespace Orvel::App
{

void CGeneralPrefsPane::OnSampleRateSelected()
{
    if (m_selectingRate)
        return;
    const int selected = m_sampleRateList.GetSelectedIndex();
    if (selected < 0 || selected >= int(std::size(kSampleRates)))
        return;
    m_sampleRate->SetValue(kSampleRates[selected]);
    // A rate the device did not take goes back to the one it runs at.
    SelectRunningRate();
}

void CGeneralPrefsPane::SelectRunningRate()
{
    if (m_root == nullptr)
        return;
    m_selectingRate = true;
    m_sampleRateList.RemoveAllItems();
    // The open session's rate (a device's or the stand-in's); none without a session.
    Audio::IO::IAudioSession* session = m_engine->GetSession();
    const double running = session != nullptr ? session->GetSampleRate() : 0.0;
    int selected = -1;
    for (std::size_t k = 0; k < std::size(kSampleRates); ++k)
    {
        m_sampleRateList.AddItem(Format("%d Hz", int(kSampleRates[k])).c_str());
        if (selected < 0 && kSampleRates[k] == running)
            selected = int(k);
    }
    // A device that runs at a rate outside the list still shows it (choosing it is not offered).
    if (selected < 0 && running > 0.0)
    {
        m_sampleRateList.AddItem(Format("%d Hz", int(running + 0.5)).c_str());
        selected = int(std::size(kSampleRates));
    }
    m_sampleRateList.SetSelectedIndex(selected);
    m_selectingRate = false;
}

void CGeneralPrefsPane::OnChoiceRefused()
{
    const char* text = m_engine->GetRefusedChoiceText();
    m_lastRefusal = text != nullptr ? text : "";
    SelectRunningRate();
    // One choice can be refused several times over (the driver type, then its device, each
    // restarts the engine); the box already open says it, a second would only repeat it.
    if (m_lastRefusal.empty() || m_showingRefusal)
        return;
    m_showingRefusal = true;
    WinUi::MessageBoxA(GetNativeHandle(), m_lastRefusal.c_str(), "Audio Setting Refused",
                       WinUi::MB_OK | WinUi::MB_ICONWARNING);
    m_showingRefusal = false;
}

} // namespace Orvel::App
