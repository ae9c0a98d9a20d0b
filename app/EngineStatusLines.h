#pragma once

// The engine's status lines at the foot of the General preferences page: what runs
// ("Audio Engine Is Running", or the silent stand-in and why) and the estimated I/O
// latency. Each line is a text in a native host of its own, which the page lays out;
// both read the engine at each Refresh, which the engine's running-changed event also
// calls. GUI thread only.

#include "core/base/Command.h"
#include "gui/controls/text/TextLightWidget.h"
#include "gui/core/light/LightWidgetAdapter.h"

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

namespace Orvel::App
{

class CEngineStatusLines
{
public:
    // The engine is not owned and outlives the lines.
    explicit CEngineStatusLines(Audio::Engine::CAudioMIDIEngine& engine);
    ~CEngineStatusLines();
    CEngineStatusLines(const CEngineStatusLines&) = delete;
    CEngineStatusLines& operator=(const CEngineStatusLines&) = delete;

    // Makes both lines' hosts in `parent` and reads the engine; they live until
    // Destroy (or destruction), and may be made again afterwards.
    void Create(GUI::IWidget& parent);
    void Destroy();
    bool IsCreated() const { return m_running != nullptr; }
    // The lines' hosts, for the page's layout; only between Create and Destroy.
    GUI::IWidget& GetRunningLine() { return m_running->host; }
    GUI::IWidget& GetLatencyLine() { return m_latency->host; }

    // Reads the engine again; nothing before Create.
    void Refresh();
    // The running line's text, then the latency line's, as shown now; none before Create.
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

    Audio::Engine::CAudioMIDIEngine& m_engine;
    std::unique_ptr<SLine> m_running;
    std::unique_ptr<SLine> m_latency;
    Core::TCommand<CEngineStatusLines> m_runningChangedCommand{this, &CEngineStatusLines::Refresh};
};

} // namespace Orvel::App
