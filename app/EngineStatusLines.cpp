// The General page's status lines: the running state and the estimated latency, as
// texts read from the engine, and the watch on the network device's blocks.

#include "app/EngineStatusLines.h"

#include "audioio/network/NetworkAudioSession.h"
#include "core/timers/TimerProvider.h"
#include "engine/AudioMIDIEngine.h"

#include <charconv>
#include <cmath>

namespace Orvel::App
{

using Audio::Engine::CAudioMIDIEngine;

namespace
{
// What runs, by the engine's running state. The silent stand-in runs the processor but
// nothing is heard: the text says so, and why.
std::string RunningText(int state)
{
    switch (state)
    {
    case CAudioMIDIEngine::kDeviceRunning:
        return "Audio Engine Is Running";
    case CAudioMIDIEngine::kRunningSilently:
        return "Audio Engine Is Running Silently (No Audio Device Is Open)";
    case CAudioMIDIEngine::kRunningWithoutJack:
        return "Audio Engine Is Running Silently (No JACK Server Was Found)";
    default:
        return "Audio Engine Is NOT Running";
    }
}

// Empty when the engine has no figure (not a finite number of 0 ms or more).
std::string LatencyText(double milliseconds)
{
    if (!std::isfinite(milliseconds) || milliseconds < 0.0)
        return {};
    char number[32];
    const auto end = std::to_chars(number, number + sizeof number, milliseconds, std::chars_format::fixed, 2).ptr;
    return "Estimated I/O Latency: " + std::string(number, end) + " ms";
}

// Room for the longest running state, "Audio Engine Is Running Silently (No JACK Server
// Was Found)", and for the latency line.
constexpr int kRunningWidth = 420;
constexpr int kLatencyWidth = 320;
} // namespace

CEngineStatusLines::SLine::SLine(int width)
{
    // A status text sits among controls; the click belongs to them.
    widget.SetMouseSensitive(false);
    widget.SetSize({width, 20});
}

CEngineStatusLines::CEngineStatusLines(CAudioMIDIEngine& engine) : m_engine(engine)
{
    m_engine.GetRunningChangedEvent().AddListener(&m_refreshCommand);
}

CEngineStatusLines::~CEngineStatusLines()
{
    m_engine.GetRunningChangedEvent().Disconnect(&m_refreshCommand);
    Destroy();
}

void CEngineStatusLines::Create(GUI::IWidget& parent, System::ITimerProvider& timers)
{
    Destroy();
    m_running = std::make_unique<SLine>(kRunningWidth);
    m_latency = std::make_unique<SLine>(kLatencyWidth);
    for (SLine* line : {m_running.get(), m_latency.get()})
    {
        line->host.Create(parent);
        line->host.SetVisible(true);
    }
    m_timers = &timers;
    m_timers->AddTimer(kRefreshPeriodMs, &m_refreshCommand);
    Refresh();
}

void CEngineStatusLines::Destroy()
{
    if (m_timers != nullptr)
        m_timers->RemoveTimer(&m_refreshCommand, false);
    m_timers = nullptr;
    m_running.reset();
    m_latency.reset();
}

void CEngineStatusLines::Show(SLine& line, const std::string& text)
{
    const char* shown = line.widget.GetText().GetValue();
    if (shown == nullptr || text != shown)
        line.widget.GetText().SetValue(text.c_str());
}

bool CEngineStatusLines::IsWaitingForStream()
{
    // The network device has no clock of its own: it runs a block for each one a sender
    // streams to it, so a pause in its blocks is a stream that does not come.
    return dynamic_cast<Audio::IO::CNetworkAudioSession*>(m_engine.GetSession()) != nullptr &&
           !m_engine.GetAudioCallback().RanBlockWithin(kStreamGap);
}

void CEngineStatusLines::Refresh()
{
    if (!IsCreated())
        return;
    const int state = m_engine.GetRunningState();
    const bool waiting = state == CAudioMIDIEngine::kDeviceRunning && IsWaitingForStream();
    Show(*m_running, waiting ? kWaitingForStreamText : RunningText(state));
    // A figure only for a device that processes blocks: the stand-in and a device that
    // waits or does not run have no input-to-output path to measure.
    const bool deviceProcesses = state == CAudioMIDIEngine::kDeviceRunning && !waiting;
    Show(*m_latency, deviceProcesses ? LatencyText(m_engine.GetEstimatedIOLatency()) : std::string());
}

std::vector<std::string> CEngineStatusLines::GetTexts() const
{
    std::vector<std::string> texts;
    if (!IsCreated())
        return texts;
    for (SLine* line : {m_running.get(), m_latency.get()})
    {
        const char* value = line->widget.GetText().GetValue();
        texts.emplace_back(value != nullptr ? value : "");
    }
    return texts;
}

GUI::IWidget* CEngineStatusLines::FindText(const std::string& text)
{
    if (!IsCreated())
        return nullptr;
    for (SLine* line : {m_running.get(), m_latency.get()})
    {
        const char* value = line->widget.GetText().GetValue();
        if (value != nullptr && text == value)
            return &line->host;
    }
    return nullptr;
}

} // namespace Orvel::App
