// The plug-in slot's editor window under Xvfb, beside jalv.gtk3 (jalv) showing the
// same plug-in's LV2 UI on a JACK dummy server:
// - "show": from the slot's show-editor parameter set to 1 to Debian's LSP stereo
//   compressor (lsp-plugins-vst) showing its editor: our top-level mapped (X
//   MapNotify) and the plug-in's own X window (made on the plug-in's own X
//   connection) viewable inside it; the plug-in is
//   loaded beforehand and the editor closed again between runs;
// - "load+show": the same, with the plug-in loaded into the slot inside the timing
//   (what jalv does at every start);
// - jalv.gtk3 started on the same plug-in from lsp-plugins-lv2 until its top-level is
//   mapped (MapNotify on the root) with the plug-in's UI window viewable inside it, found
//   the same way (process start, plug-in load,
//   JACK client and UI).
// Counters are medians of the runs in milliseconds ("show ms", "load+show ms", "jalv
// ms"; "top mapped ms": until our top-level alone is mapped, before the plug-in's editor
// has opened in it) and the ratios to jalv. A second benchmark times one parameter change made by
// the plug-in inside its gesture that the slot mirrors onto a mapped control (argument
// 1), beside the same change of a parameter that no control maps (argument 0).

#include "core/objects/DynamicObject.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"
#include "gui/win32/system/ThreadInvokers.h"
#include "hosting/slot/LoadAudioPluginAction.h"
#include "hosting/vst2/VSTPluginPropertyValue.h"
#include "hosting/windows/PluginEditorWindow.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "pluginhost/ParamsMappingTable.h"

#include "bench/common/BenchDisplay.h"
#include "bench/common/BenchProcesses.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Orvel;
namespace Obj = DataModel::Objects;
using Audio::PluginHost::CLoadAudioPluginAction;
using SlotBenchClock = std::chrono::steady_clock;

constexpr const char* kSlotBenchVST = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";
constexpr const char* kSlotBenchLV2 = "http://lsp-plug.in/plugins/lv2/compressor_stereo";
constexpr int kSlotBenchRuns = 15;

// The skin's objects the slot binds, each behind a dynamic object with the faces asked for.
class CSlotBenchModel : public AppEngine::IAppModelConnect
{
public:
    Obj::CCaptureParam& AddParam(const std::string& id, double value)
    {
        auto param = std::make_unique<Obj::CCaptureParam>();
        param->SetClipValue(false);
        param->SetValue(value);
        Add(id, *param);
        Obj::CCaptureParam& result = *param;
        m_params.push_back(std::move(param));
        return result;
    }
    void AddProperty(const std::string& id, Obj::CCaptureCustomProperty& property)
    {
        auto object = std::make_unique<Runtime::CDynamicObject>();
        object->AddTypedInterface<Obj::ICaptureCustomProperty>(&property, false);
        object->AddTypedInterface<Obj::IConstCaptureCustomProperty>(&property, false);
        m_objects[id] = std::move(object);
    }
    void AddWidget(GUI::IWidget* widget)
    {
        auto object = std::make_unique<Runtime::CDynamicObject>();
        object->AddTypedInterface<GUI::IWidget>(widget, false);
        m_objects["orvelUI.widget"] = std::move(object);
    }
    Runtime::IDynamicObject* GetObject(const char* identifier) override
    {
        auto it = m_objects.find(identifier);
        return it != m_objects.end() ? it->second.get() : nullptr;
    }
    System::IThreadInvoker* GetThreadInvoker() override { return invoker.get(); }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }

    // The GUI thread's invoker: mapped parameters pass the plug-in's changes through it.
    std::unique_ptr<GUI::CMainThreadInvoker> invoker;

private:
    void Add(const std::string& id, Obj::CCaptureParam& param)
    {
        auto object = std::make_unique<Runtime::CDynamicObject>();
        object->AddTypedInterface<Obj::ICaptureParam>(&param, false);
        object->AddTypedInterface<Obj::IConstCaptureParam>(&param, false);
        m_objects[id] = std::move(object);
    }
    std::vector<std::unique_ptr<Obj::CCaptureParam>> m_params;
    std::map<std::string, std::unique_ptr<Runtime::CDynamicObject>> m_objects;
};

class SlotBenchCounter : public virtual Core::ICommand
{
public:
    void Execute() override { ++count; }
    long count = 0;
};

double SlotBenchMedian(std::vector<double> values)
{
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The X client that made a window: the server's base of its resource identifiers
// (the low 21 bits number the client's own resources).
unsigned long SlotBenchClientOf(::Window window)
{
    return window & ~0x1FFFFFul;
}

// True once a viewable window made by another client (the plug-in's own X connection)
// lies inside `top`, at any depth.
bool SlotBenchShowsInside(Display* peer, ::Window top, ::Window window = 0)
{
    if (window == 0)
        window = top;
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(peer, window, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i)
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(peer, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        found = SlotBenchClientOf(children[i]) != SlotBenchClientOf(top) ||
                SlotBenchShowsInside(peer, top, children[i]);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// The slot of the benchmark with its skin window and model, on the X11 backend.
struct SSlotBench
{
    Bench::CBenchTopWindow skin{0x223};
    CSlotBenchModel model;
    Obj::CCaptureCustomProperty property;
    Obj::CCaptureCustomProperty mapping;
    Obj::CCaptureParam* show = nullptr;
    Obj::CCaptureParam* control = nullptr;
    std::unique_ptr<CLoadAudioPluginAction> slot;

    bool Start()
    {
        skin.SetSize({500, 300});
        if (!skin.Create(WinUi::HWND(nullptr)))
            return false;
        skin.SetVisible(true);
        model.invoker = std::make_unique<GUI::CMainThreadInvoker>();
        model.invoker->AttachToCurrentThread();
        model.AddParam("dsp.sample_rate", 48000.0);
        model.AddParam("alive", 1.0);
        show = &model.AddParam("show", 0.0);
        model.AddParam("hpos", 9999999.0);
        model.AddParam("vpos", 9999999.0);
        control = &model.AddParam("control", 0.0);
        control->GetWritableInfo().CopyFrom(Obj::CParamInfo(2, 0.0, 1.0, 0.0, "control"));
        model.AddProperty("dsp.input_property0", property);
        model.AddProperty("mapping", mapping);
        mapping.SetValue(Audio::PluginHost::CParamsMappingTable());
        model.AddWidget(GUI::GetOrCreateWidgetAdapter(skin.GetHandle()));
        Audio::PluginHost::CLoadAudioPluginConfig config;
        config.pluginPropertyId = "dsp.input_property0";
        config.showEditorParamId = "show";
        config.editorHPositionParamId = "hpos";
        config.editorVPositionParamId = "vpos";
        config.paramMappingPropertyId = "mapping";
        config.mappingParametersIds = {"control"};
        slot = std::make_unique<CLoadAudioPluginAction>(nullptr, nullptr);
        slot->Configure(config);
        slot->Connect(model);
        Bench::PumpLayer();
        return true;
    }
    bool Load()
    {
        Audio::VSTHost::CVSTPluginPropertyValue value;
        if (!value.LoadPlugin(kSlotBenchVST, 0))
            return false;
        property.SetValue(value);
        return slot->GetPlugin() != nullptr;
    }
    void Unload() { property.SetValue(Audio::VSTHost::CVSTPluginPropertyValue()); }
    ~SSlotBench()
    {
        if (slot != nullptr)
            slot->Disconnect();
        slot.reset();
        skin.DestroyNative();
        Bench::PumpLayer();
    }
};

// Milliseconds until the slot's editor window shows the plug-in's window (-1 after
// 10 s); `mappedMs` gets those until our top-level alone was mapped.
double SlotBenchWaitShown(SSlotBench& bench, Display* peer, SlotBenchClock::time_point start,
                          double& mappedMs)
{
    const auto deadline = start + std::chrono::seconds(10);
    mappedMs = -1.0;
    while (SlotBenchClock::now() < deadline)
    {
        WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 5);
        Audio::Hosting::CPluginEditorWindow* window = bench.slot->GetEditorWindow();
        if (window == nullptr || !window->IsCreated())
            continue;
        XSync(peer, False);
        const ::Window top = WinUi::X11WindowOf(window->GetHandle());
        const double elapsed =
            std::chrono::duration<double, std::milli>(SlotBenchClock::now() - start).count();
        XWindowAttributes attributes{};
        if (mappedMs < 0.0 && top != 0 && XGetWindowAttributes(peer, top, &attributes) &&
            attributes.map_state == IsViewable)
            mappedMs = elapsed;
        if (SlotBenchShowsInside(peer, top))
            return elapsed;
    }
    return -1.0;
}

// Milliseconds from starting jalv.gtk3 until its window shows the plug-in's UI; -1 on failure.
double SlotBenchJalvOnce(Display* peer)
{
    const ::Window root = DefaultRootWindow(peer);
    XSelectInput(peer, root, SubstructureNotifyMask);
    XSync(peer, True);
    const auto start = SlotBenchClock::now();
    const pid_t jalv = Bench::Spawn({"jalv.gtk3", kSlotBenchLV2}, "/dev/null");
    if (jalv <= 0)
        return -1.0;
    double result = -1.0;
    ::Window top = 0;
    const auto deadline = start + std::chrono::seconds(20);
    while (SlotBenchClock::now() < deadline && result < 0.0)
    {
        while (XPending(peer) > 0)
        {
            XEvent event;
            XNextEvent(peer, &event);
            if (event.type == MapNotify && event.xmap.event == root && top == 0)
                top = event.xmap.window;
        }
        if (top != 0 && SlotBenchShowsInside(peer, top))
            result = std::chrono::duration<double, std::milli>(SlotBenchClock::now() - start).count();
        else
            usleep(500);
    }
    XSelectInput(peer, root, NoEventMask);
    Bench::Finish(jalv);
    return result;
}

void BM_SlotEditorShowBesideJalv(benchmark::State& state)
{
    if (!Bench::UseX11Display(state))
        return;
    Display* peer = XOpenDisplay(nullptr);
    if (peer == nullptr)
    {
        state.SkipWithError("no peer connection to the display");
        return;
    }
    std::vector<double> shows;
    std::vector<double> mapped;
    std::vector<double> loads;
    std::vector<double> jalvs;
    for (auto _ : state)
    {
        SSlotBench bench;
        if (!bench.Start() || !bench.Load())
        {
            state.SkipWithError("lsp-plugins-vst's stereo compressor did not load");
            break;
        }
        for (int run = 0; run < kSlotBenchRuns; ++run)
        {
            const auto start = SlotBenchClock::now();
            bench.show->SetValue(1.0);
            double mappedMs = -1.0;
            shows.push_back(SlotBenchWaitShown(bench, peer, start, mappedMs));
            mapped.push_back(mappedMs);
            bench.show->SetValue(0.0);
            Bench::PumpLayer();
        }
        for (int run = 0; run < kSlotBenchRuns; ++run)
        {
            bench.Unload();
            Bench::PumpLayer();
            const auto start = SlotBenchClock::now();
            bench.show->SetValue(1.0);
            bench.Load();
            double mappedMs = -1.0;
            loads.push_back(SlotBenchWaitShown(bench, peer, start, mappedMs));
            bench.show->SetValue(0.0);
            Bench::PumpLayer();
        }
    }
    {
        Bench::CJackServer jack("slot-editor", 256);
        for (int run = 0; jack.IsRunning() && run < kSlotBenchRuns; ++run)
            jalvs.push_back(SlotBenchJalvOnce(peer));
    }
    XCloseDisplay(peer);
    const double show = SlotBenchMedian(shows);
    const double load = SlotBenchMedian(loads);
    const double jalv = SlotBenchMedian(jalvs);
    state.counters["show ms"] = show;
    state.counters["top mapped ms"] = SlotBenchMedian(mapped);
    state.counters["load+show ms"] = load;
    state.counters["jalv ms"] = jalv;
    state.counters["show/jalv"] = jalv > 0.0 ? show / jalv : -1.0;
    state.counters["load+show/jalv"] = jalv > 0.0 ? load / jalv : -1.0;
}
BENCHMARK(BM_SlotEditorShowBesideJalv)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One change of the plug-in's first parameter inside its gesture, mirrored onto the
// mapped control through the GUI thread's queue (range(0) = 1), or of a parameter no
// control maps (0); each change is followed by running the queue dry.
void BM_SlotMirroredParamChange(benchmark::State& state)
{
    if (!Bench::UseX11Display(state))
        return;
    SSlotBench bench;
    if (!bench.Start() || !bench.Load())
    {
        state.SkipWithError("lsp-plugins-vst's stereo compressor did not load");
        return;
    }
    Audio::Plugin::CParamObjects& params = bench.slot->GetPlugin()->GetAudioProcessor()->GetParams();
    if (params.GetCount() < 2 || !bench.slot->AssignParameter(0) ||
        bench.slot->GetMappedParameterCount() == 0)
    {
        state.SkipWithError("the plug-in's parameter could not be mapped");
        return;
    }
    Audio::Plugin::CParamObject& param = params.GetAt(state.range(0) != 0 ? 0 : 1);
    param.Capture();
    double value = 0.0;
    SlotBenchCounter controlMoves;
    bench.control->GetValueChangedEvent().AddListener(&controlMoves);
    for (auto _ : state)
    {
        value = value > 0.5 ? 0.25 : 0.75;
        const double low = param.GetInfo().GetMin();
        param.SetValue(low + value * (param.GetInfo().GetMax() - low));
        // The change reaches the control through the GUI thread's queue.
        WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 50);
    }
    param.Release();
    bench.control->GetValueChangedEvent().Disconnect(&controlMoves);
    // Share of the changes that moved the control: 1 when every mapped change was mirrored.
    state.counters["control moves"] =
        static_cast<double>(controlMoves.count) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SlotMirroredParamChange)->Arg(1)->Arg(0);

} // namespace
