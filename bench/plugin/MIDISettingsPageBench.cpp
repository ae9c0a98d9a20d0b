// The first MIDI page of the plug-in settings dialog on a real X display (Xvfb),
// beside GtkBuilder in the same run:
// - an output page of 43 parameters (13 columns: about 300 native controls, check
//   boxes, drop-down lists, edit boxes and Learn toggles, and 130 labels and value
//   fields) built into a 750x600 window and drawn, timed until the server has drawn
//   it;
// - GTK builds a GtkGrid of the same rows and control kinds (GtkCheckButton,
//   GtkComboBoxText with the same items, GtkEntry, GtkToggleButton, GtkLabel) in a
//   GtkScrolledWindow from a .ui text and shows it, timed the same way.
// Aims: the page in 300 ms or less, and within 3x of GTK. Needs DISPLAY (Xvfb);
// without one the benchmarks skip.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/capture/objects/CaptureObjects.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"
#include "plugin/midi/MIDICCMessage.h"
#include "plugingui/settings/MIDICCSettingsPane.h"

#include "bench/common/BenchTiming.h"

#include "bench/common/BenchDisplay.h"
// After the layer: GLib's TRUE and FALSE would clash with its names.
#include "bench/common/BenchGtk.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

// After the layer and GTK: Xlib's macros would clash with their names.
#include <X11/Xlib.h>

namespace
{

using namespace Orvel;

constexpr int kParameters = 43;

class CPageParameters : public virtual Audio::Plugin::CSettingsParameters
{
public:
    CPageParameters()
    {
        for (int i = 0; i < kParameters; ++i)
        {
            m_params.push_back(std::make_unique<DataModel::Objects::CCaptureParam>());
            const std::string name = "Parameter " + std::to_string(i + 1);
            m_params.back()->GetWritableInfo().CopyFrom(
                DataModel::Objects::CParamInfo(2, 0.0, 100.0, 50.0, name.c_str(), "%"));
        }
    }
    int GetCount() const override { return int(m_params.size()); }
    const DataModel::Objects::IConstCaptureParam& GetAt(int index) const override
    {
        return *m_params[std::size_t(index)];
    }

private:
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> m_params;
};

class CPageSettings : public virtual Core::IVector<Audio::Plugin::IMIDICCSetting>
{
public:
    CPageSettings()
    {
        for (int i = 0; i < kParameters; ++i)
            m_settings.push_back(std::make_unique<Audio::Plugin::CMIDICCSetting>());
    }
    int GetCount() const override { return int(m_settings.size()); }
    const Audio::Plugin::IMIDICCSetting& GetAt(int index) const override { return *m_settings[std::size_t(index)]; }
    Audio::Plugin::IMIDICCSetting& GetAt(int index) override { return *m_settings[std::size_t(index)]; }

private:
    std::vector<std::unique_ptr<Audio::Plugin::CMIDICCSetting>> m_settings;
};

class CPageWindow : public GUI::CWindow
{
public:
    bool CreateStep(WinUi::HWND owner) override
    {
        return CreateNative(owner, GUI::kWindowClosable | GUI::kWindowOverlapped);
    }
};

void FirstMIDIPage_Settings(benchmark::State& state)
{
    if (!Bench::UseX11Display(state))
        return;
    CPageParameters parameters;
    CPageSettings settings;
    Audio::Plugin::CMIDICCMessage source;
    Audio::Plugin::CSettingsBoolValue useGlobal{false};
    Display* peer = XOpenDisplay(nullptr);
    double building = 0.0;
    int controls = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto window = std::make_unique<CPageWindow>();
        window->SetSize({750, 600});
        window->Create(WinUi::HWND(nullptr));
        window->SetVisible(true);
        Bench::PumpLayer();
        GUI::IWidget* client = GUI::GetOrMakeWindowContent(*window);
        auto pane = std::make_unique<Audio::Plugin::CMIDICCSettingsPane>(source, parameters, settings, &useGlobal,
                                                                         0, -1);
        pane->SetOutput(true);
        pane->SetSize({750, 600});
        state.ResumeTiming();

        const double start = Bench::Now();
        pane->Create(*client);
        pane->SetVisible(true);
        building += Bench::Now() - start;
        Bench::PumpLayer();
        // Drawn once the server has handled the frame: a round trip on a second
        // connection comes back after it.
        XSync(peer, False);

        state.PauseTiming();
        controls = int(pane->GetNativeControls().size());
        pane.reset();
        window->DestroyNative();
        Bench::PumpLayer();
        state.ResumeTiming();
    }
    XCloseDisplay(peer);
    state.counters["build_ms"] = benchmark::Counter(building * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["native_controls"] = controls;
}
BENCHMARK(FirstMIDIPage_Settings)->Unit(benchmark::kMillisecond);

std::string GtkObject(const char* kind, const std::string& properties, const std::string& inner = "")
{
    return "<object class='" + std::string(kind) + "'>" + properties + inner + "</object>";
}

std::string GtkCell(int row, int column, const std::string& object)
{
    return "<child>" + object + "<packing><property name='left_attach'>" + std::to_string(column) +
           "</property><property name='top_attach'>" + std::to_string(row) + "</property></packing></child>";
}

std::string GtkLabel(const std::string& text)
{
    return GtkObject("GtkLabel", "<property name='label'>" + text + "</property><property name='xalign'>0</property>");
}

std::string GtkCombo(const std::vector<std::string>& items, int width)
{
    std::string inner = "<items>";
    for (const std::string& item : items)
        inner += "<item>" + item + "</item>";
    inner += "</items>";
    return GtkObject("GtkComboBoxText",
                     "<property name='active'>0</property><property name='width_request'>" + std::to_string(width) +
                         "</property>",
                     inner);
}

std::string GtkEntry(int width)
{
    return GtkObject("GtkEntry", "<property name='text'>0</property><property name='width_chars'>" +
                                     std::to_string(width) + "</property>");
}

// The same rows and control kinds as the settings page: headers, the All
// Parameters row and one row per parameter.
std::string GtkPageText()
{
    const std::vector<std::string> types = {"CC",   "CC 14-bit",  "NRPN",       "Note Velocity",   "Note On/Off",
                                            "Note", "Aftertouch", "Pitch Bend", "Channel Pressure"};
    std::vector<std::string> curves;
    for (int i = 0; i < 13; ++i)
        curves.push_back(Audio::Plugin::CMIDICCSettingsPane::GetCurveName(i, true));
    std::string grid;
    const char* headers[] = {"Parameter Name", "", "Enable\nAutom.", "Enable\nMIDI", "MIDI Control\nType",
                             "Channel\n(1-16)", "MIDI\nCtrl #", "", "", "", "Control\nResponse",
                             "Control\nMin", "Control\nMax"};
    for (int c = 0; c < 13; ++c)
        grid += GtkCell(0, c, GtkLabel(headers[c]));
    grid += GtkCell(1, 0, GtkLabel("All Parameters "));
    grid += GtkCell(1, 2, GtkObject("GtkCheckButton", ""));
    grid += GtkCell(1, 3, GtkObject("GtkCheckButton", ""));
    grid += GtkCell(1, 4, GtkCombo(types, 100));
    grid += GtkCell(1, 5, GtkEntry(3));
    grid += GtkCell(1, 10, GtkCombo(curves, 72));
    for (int i = 0; i < kParameters; ++i)
    {
        const int row = i + 2;
        grid += GtkCell(row, 0, GtkLabel("Parameter " + std::to_string(i + 1)));
        grid += GtkCell(row, 2, GtkObject("GtkCheckButton", ""));
        grid += GtkCell(row, 3, GtkObject("GtkCheckButton", ""));
        grid += GtkCell(row, 4, GtkCombo(types, 100));
        grid += GtkCell(row, 5, GtkEntry(3));
        grid += GtkCell(row, 6, GtkEntry(5));
        grid += GtkCell(row, 7, GtkObject("GtkToggleButton", "<property name='label'>Learn</property>"));
        grid += GtkCell(row, 10, GtkCombo(curves, 72));
        grid += GtkCell(row, 11, GtkLabel("0.00 %"));
        grid += GtkCell(row, 12, GtkLabel("100.00 %"));
    }
    return "<interface><object class='GtkWindow' id='top'><property name='default_width'>750</property>"
           "<property name='default_height'>600</property><child><object class='GtkScrolledWindow'><child>"
           "<object class='GtkGrid'><property name='row_spacing'>3</property><property name='column_spacing'>3"
           "</property>" +
           grid + "</object></child></object></child></object></interface>";
}

void FirstMIDIPage_GtkBuilder(benchmark::State& state)
{
    if (!Bench::UseGtk(state))
        return;
    const std::string text = GtkPageText();
    for (auto _ : state)
        Bench::GtkBuildShowAndDraw(state, text);
}
BENCHMARK(FirstMIDIPage_GtkBuilder)->Unit(benchmark::kMillisecond);

} // namespace
