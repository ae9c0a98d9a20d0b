#pragma once

// The engine's status lines at the foot of the General preferences page: what runs,
// and the estimated I/O latency of the device that runs. Each line is a text in a
// native host of its own, which the page lays out.
//
// What the running line says:
// - "Audio Engine Is Running": an audio device's session processes blocks; only then
//   does the latency line show a figure (and only when the engine has one);
// - "Audio Engine Is Waiting for a Network Stream": the "Network Audio" device runs
//   but no stream reaches it (it has no clock of its own: it processes only the blocks
//   a sender streams to it), before the first block and once blocks stopped coming;
// - "Audio Engine Is Running Silently (...)": the timer-driven stand-in runs, and why;
// - "Audio Engine Is NOT Running": nothing runs (a device that did not start, a
//   stopped engine, no session).
// The lines read the engine at each Refresh: on the engine's running-changed event,
// on a timer while they exist, and when the page asks. GUI thread only.

#include "core/base/Command.h"
#include "gui/controls/text/TextLightWidget.h"
#include "gui/core/light/LightWidgetAdapter.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Audio::Engine
{
class CAudioMIDIEngine;
}

namespace Orvel::GUI
{
class IWidget;
}

namespace Orvel::System
{
class ITimerProvider;
}

namespace Orvel::App
{

class CEngineStatusLines
{
public:
    static constexpr const char* kWaitingForStreamText = "Audio Engine Is Waiting for a Network Stream";
    // How often the lines read the engine while they exist, in ms.
    static constexpr int kRefreshPeriodMs = 250;
    // How long the network device may go without a block and still count as
    // receiving a stream: a sender's blocks come every few milliseconds.
    static constexpr std::chrono::milliseconds kStreamGap{1000};

    // The engine is not owned and outlives the lines.
    explicit CEngineStatusLines(Audio::Engine::CAudioMIDIEngine& engine);
    ~CEngineStatusLines();
    CEngineStatusLines(const CEngineStatusLines&) = delete;
    CEngineStatusLines& operator=(const CEngineStatusLines&) = delete;

    // Makes both lines' hosts in `parent`, reads the engine and refreshes on `timers`
    // (the parent's); the lines live until Destroy (or destruction), and may be made
    // again afterwards.
    void Create(GUI::IWidget& parent, System::ITimerProvider& timers);
    void Destroy();
    bool IsCreated() const { return m_running != nullptr; }
    // The lines' hosts, for the page's layout; only between Create and Destroy.
    GUI::IWidget& GetRunningLine() { return m_running->host; }
    GUI::IWidget& GetLatencyLine() { return m_latency->host; }

    // Reads the engine again; nothing before Create.
    void Refresh();
    // The running line's text, then the latency line's (empty while no device runs),
    // as shown now; none before Create.
    std::vector<std::string> GetTexts() const;
    // The host of the line that reads `text`; null when none does (or before Create).
    GUI::IWidget* FindText(const std::string& text);

private:
    // A line: a text of a fixed size, centred, in its own native host.
    struct SLine
    {
        explicit SLine(int width);
        SLine(const SLine&) = delete;
        SLine& operator=(const SLine&) = delete;

        GUI::LightWidgets::CTextLightWidget widget{true, false};
        GUI::CLightWidgetAdapter host{&widget, false};
    };
    static void Show(SLine& line, const std::string& text);
    // Whether the open session is the network device's and no stream feeds it: no
    // block since it opened, or none for kStreamGap.
    bool IsWaitingForStream();

    Audio::Engine::CAudioMIDIEngine& m_engine;
    std::unique_ptr<SLine> m_running;
    std::unique_ptr<SLine> m_latency;
    System::ITimerProvider* m_timers = nullptr;
    Core::TCommand<CEngineStatusLines> m_refreshCommand{this, &CEngineStatusLines::Refresh};
};

} // namespace Orvel::App
