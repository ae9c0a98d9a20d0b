// The General page's status lines: the running state and the estimated latency, as
// texts read from the engine.

#include "app/EngineStatusLines.h"

#include "engine/AudioMIDIEngine.h"

#include <charconv>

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

std::string LatencyText(double milliseconds)
{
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
    m_engine.GetRunningChangedEvent().AddListener(&m_runningChangedCommand);
}

CEngineStatusLines::~CEngineStatusLines()
{
    m_engine.GetRunningChangedEvent().Disconnect(&m_runningChangedCommand);
    Destroy();
}

void CEngineStatusLines::Create(GUI::IWidget& parent)
{
    m_running = std::make_unique<SLine>(kRunningWidth);
    m_latency = std::make_unique<SLine>(kLatencyWidth);
    for (SLine* line : {m_running.get(), m_latency.get()})
    {
        line->host.Create(parent);
        line->host.SetVisible(true);
    }
    Refresh();
}

void CEngineStatusLines::Destroy()
{
    m_running.reset();
    m_latency.reset();
}

void CEngineStatusLines::Show(SLine& line, const std::string& text)
{
    const char* shown = line.widget.GetText().GetValue();
    if (shown == nullptr || text != shown)
        line.widget.GetText().SetValue(text.c_str());
}

void CEngineStatusLines::Refresh()
{
    if (!IsCreated())
        return;
    Show(*m_running, RunningText(m_engine.GetRunningState()));
    Show(*m_latency, LatencyText(m_engine.GetEstimatedIOLatency()));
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
