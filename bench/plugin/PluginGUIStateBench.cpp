// The editor's state with 500 named skin values: written into the in-memory
// data object (aim: 1 ms) and into the XML data object (aim: 5 ms), beside
// tinyxml2's XMLPrinter writing the same elements, the floor of any XML store
// (the XML write should stay within 3x of it). A second pair measures a skin
// rebuild after a zoom change through the editor and the same load done by the
// skin widget alone: the difference is the editor's share (aim: at most 5 %).

#include <benchmark/benchmark.h>

#include <tinyxml2.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/testing.h"
#include "plugingui/editor/AudioPluginSkinGUI.h"
#include "serialization/MemDataObject.h"
#include "serialization/XmlDataObject.h"

namespace
{

using namespace Orvel;

// Shared by the state the editor is filled with and by the tinyxml2 floor, so a change here moves
// both sides of the comparison together. The time aims hold for 500.
constexpr int kValues = 500;

// Supplies the nested skin object that Editor() feeds to DeSerialize. It builds a model state in
// memory and writes it under "state", so the editor gets its values by the loading path and no
// skin file is needed.
struct CSkinWriter : public Serialization::ISerialize
{
    bool Serialize(Serialization::IWriteDataStream& out) const override
    {
        out.WriteInt("version", 2);
        AppEngine::CModelState state;
        for (int i = 0; i < kValues; ++i)
        {
            // Entry i pairs the name with i / 1000, so the last one is skin.value499 with 0.499.
            // BM_XmlPrinterFloor repeats this formula, which keeps the text lengths alike.
            state.Params().emplace_back();
            state.Params().back().name = "skin.value" + std::to_string(i);
            state.Params().back().value = i * 0.001;
        }
        state.SortEntries();
        return out.WriteObject("state", state);
    }
};

// One editor shared by both serialize benchmarks. The static initializer of filled runs the load
// once, on the first call. Both callers fetch the editor before their loop, so the load stays out
// of the measured time.
Audio::Plugin::CAudioPluginSkinGUI& Editor()
{
    static Audio::Plugin::CAudioPluginSkinGUI editor;
    static const bool filled = []
    {
        Serialization::CMemDataObject state;
        state.WriteInt("version", 1);
        state.WriteBool("useDefault", true);
        state.WriteObject("skin", CSkinWriter{});
        return editor.DeSerialize(state);
    }();
    (void)filled;
    return editor;
}

void BM_SerializeToMemory(benchmark::State& run)
{
    Audio::Plugin::CAudioPluginSkinGUI& gui = Editor();
    for (auto _ : run)
    {
        // A fresh object for each pass: entries do not pile up from one pass to the next, and
        // building and freeing the object count in the time.
        Serialization::CMemDataObject out;
        benchmark::DoNotOptimize(gui.Serialize(out));
    }
}
BENCHMARK(BM_SerializeToMemory)->Unit(benchmark::kMicrosecond);

void BM_SerializeToXml(benchmark::State& run)
{
    Audio::Plugin::CAudioPluginSkinGUI& gui = Editor();
    for (auto _ : run)
    {
        Serialization::CXmlDataObject out("GUI");
        benchmark::DoNotOptimize(gui.Serialize(out));
    }
}
BENCHMARK(BM_SerializeToXml)->Unit(benchmark::kMicrosecond);

// The same elements with the same attributes, printed straight into a buffer.
void BM_XmlPrinterFloor(benchmark::State& run)
{
    for (auto _ : run)
    {
        // With a null file the printer writes to its own memory buffer; true selects compact
        // output, without line breaks or indentation.
        tinyxml2::XMLPrinter printer(nullptr, true);
        printer.OpenElement("GUI");
        // tinyxml2 takes attributes only while the start tag is still open, so they are all pushed
        // before the next OpenElement.
        printer.PushAttribute("version", 1);
        printer.PushAttribute("useDefault", true);
        printer.PushAttribute("skinZoom", 1.0);
        printer.PushAttribute("followHostZoom", true);
        printer.PushAttribute("changedSincePresetLoaded", false);
        printer.OpenElement("skin");
        printer.PushAttribute("version", 2);
        printer.OpenElement("state");
        printer.PushAttribute("version", 5);
        printer.OpenElement("params");
        printer.PushAttribute("pCount", kValues);
        for (int i = 0; i < kValues; ++i)
        {
            printer.OpenElement(("p" + std::to_string(i)).c_str());
            printer.PushAttribute("name", ("skin.value" + std::to_string(i)).c_str());
            printer.PushAttribute("value", i * 0.001);
            printer.CloseElement();
        }
        // Closes params, state, skin and GUI, innermost first; each p element was closed in the
        // loop.
        printer.CloseElement();
        printer.CloseElement();
        printer.CloseElement();
        printer.CloseElement();
        benchmark::DoNotOptimize(printer.CStrSize());
    }
}
BENCHMARK(BM_XmlPrinterFloor)->Unit(benchmark::kMicrosecond);

// Skin rebuilds on zoom ---------------------------------------------------------------------------

class CHostWindow : public GUI::CWindow
{
public:
    bool CreateStep(WinUi::HWND owner) override
    {
        return CreateNative(owner, GUI::kWindowClosable | GUI::kWindowOverlapped);
    }
};

// Writes the skin on the first call and returns the same path afterwards, so both zoom benchmarks
// load identical content: 50 persistent parameters and 50 small widgets. The process id in the
// name keeps parallel runs apart.
std::string SkinFile()
{
    static const std::string path = []
    {
        const auto file = std::filesystem::temp_directory_path() / ("orvel-gui-bench-" + std::to_string(::getpid()) + ".xml");
        std::string skin = "<SKIN width='400' height='300'><MODEL>";
        for (int i = 0; i < 50; ++i)
            skin += "<PARAM id='p" + std::to_string(i) + "' persistent='true'/>";
        skin += "</MODEL>";
        for (int i = 0; i < 50; ++i)
            skin += "<WIDGET width='20' height='20' background_color='#336699'/>";
        skin += "</SKIN>";
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is handed out.
        std::ofstream(file) << skin;
        return file.string();
    }();
    return path;
}

void BM_EditorRebuildOnZoom(benchmark::State& run)
{
    // The backend is chosen before the first window of this benchmark is created.
    WinUi::Testing::UseMemoryBackend();
    CHostWindow host;
    host.SetSize({800, 600});
    host.Create(WinUi::HWND(nullptr));
    Audio::Plugin::CAudioPluginSkinGUI gui;
    gui.SetUseDefaultSkin(false);
    gui.SetSkinFile(SkinFile().c_str());
    gui.Open(host.GetHandle(), nullptr);
    bool big = false;
    for (auto _ : run)
    {
        // Starts at false, so the passes run at 1.5, 1.0, 1.5 and so on: each one differs from the
        // zoom before it.
        big = !big;
        gui.SetSkinZoom(big ? 1.5 : 1.0);
        benchmark::DoNotOptimize(gui.LoadSkinWithFallback(false));
    }
    gui.Close();
    host.DestroyNative();
}
BENCHMARK(BM_EditorRebuildOnZoom)->Unit(benchmark::kMillisecond);

// The baseline for BM_EditorRebuildOnZoom: same host size, skin file and zoom sequence, but save,
// unload and load are called directly on the widget.
void BM_WidgetLoadOnZoom(benchmark::State& run)
{
    WinUi::Testing::UseMemoryBackend();
    CHostWindow host;
    host.SetSize({800, 600});
    host.Create(WinUi::HWND(nullptr));
    AppEngine::CGUISkinWidget widget;
    widget.Create(*GUI::GetOrCreateWidgetAdapter(host.GetHandle()));
    bool big = false;
    AppEngine::CModelState state;
    for (auto _ : run)
    {
        big = !big;
        // Saved before UnloadSkin, while the model is still loaded, then handed to the load below
        // so that the values carry over to the rebuilt skin.
        widget.SaveModelState(state, nullptr);
        widget.UnloadSkin();
        benchmark::DoNotOptimize(widget.LoadSkinFile(SkinFile().c_str(), &state, big ? 1.5 : 1.0));
    }
    widget.UnloadSkin();
    widget.DestroyNative();
    host.DestroyNative();
}
BENCHMARK(BM_WidgetLoadOnZoom)->Unit(benchmark::kMillisecond);

} // namespace
