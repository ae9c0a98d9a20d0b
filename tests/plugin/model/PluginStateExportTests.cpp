/*
 * Checks that ExportPluginState publishes a plug-in's values, objects and MIDI assignments in a
 * skin model under fixed names such as "dsp.latency" or "midi.input0.cc". SPlugin owns the sources
 * and hands out pointers to them in its connections; SExported runs the export on them and looks
 * the results up by name. A value written to a published object goes straight to its source, while
 * a change made at the source shows after a timer tick, so many tests change a source, call
 * TickAll and then read. The sources must outlive the skin model built on them, which is why the
 * plug-in is declared before the export in each test. One test replaces the hand-ticked timers
 * with a running message loop, and the last one takes its connections from a running plug-in
 * model.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/timers/MessageLoop.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/base/Value.h"
#include "datamodel/processing/ProcessInfo.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "plugin/interfaces/EngineControl.h"
#include "plugin/interfaces/PluginGUIConnections.h"
#include "plugin/midi/MIDICCSetting.h"
#include "plugin/midi/MIDIController.h"
#include "plugin/model/AudioPluginInternals.h"
#include "plugin/model/PluginStateExport.h"
#include "plugin/model/PluginWrapperInstances.h"
#include "skin/model/SkinModel.h"
#include "skin/model/SkinModelSubObjects.h"
#include "tests/core/HandDrivenDoubles.h"
#include "tests/datamodel/ThreadTestHelpers.h"
#include "tests/datamodel/capture/wrappers/WrapperCatalogueCheck.h"
#include "tests/plugin/HostEngineFixture.h"
#include "tests/plugin/PluginStateFixture.h"
#include "tests/skin/SkinModelTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::Audio::Plugin;
using namespace Orvel::DataModel::Objects;
using AppEngine::CSkinModel;
using AppEngine::CSkinModelExposure;
using Orvel::Tests::InvokeOrFail;

// The values are atomic because the message-loop test changes the average on its own thread while
// the loop's timer may be reading it. The meter offers no event, so a reader has to poll. The
// starting values 0.25 and 0.5 are the ones the "dsp.load" and "dsp.max_load" rows expect.
class CMeter : public virtual ICpuMeter
{
public:
    double GetAverageLoad() const override { return average.load(); }
    double GetPeakLoad() const override { return peak.load(); }
    std::atomic<double> average{0.25}, peak{0.5};
};

// Each call makes a new object with new and keeps no pointer to it. With this factory connected,
// the export is expected to publish "dsp.state".
class CStateFactory : public virtual ICustomPropertyFactory
{
public:
    ICaptureCustomProperty* CreateCustomProperty() override { return new CCaptureCustomProperty(); }
};

// A collection of objects held by the test.
template <class Interface, class Object>
class TObjects : public virtual Core::IVector<Interface>
{
public:
    // The objects are held through unique_ptr, so a returned reference stays valid when later
    // calls make the vector grow. The object is default-constructed, and the caller fills in its
    // description afterwards.
    Object& Add()
    {
        m_items.push_back(std::make_unique<Object>());
        return *m_items.back();
    }
    int GetCount() const override { return static_cast<int>(m_items.size()); }
    // There is no range check: index must lie between 0 and GetCount() - 1.
    Interface& GetAt(int index) override { return *m_items[static_cast<std::size_t>(index)]; }
    const Interface& GetAt(int index) const override { return *m_items[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::unique_ptr<Object>> m_items;
};

using CIntValue = Core::TValue<int, Core::CEventProvider>;
using CRealValue = Core::TValue<double, Core::CEventProvider>;

// A plug-in with something of every kind: two inputs, one output, one of
// each other DSP object, the processing values, an engine with transport, a
// CPU meter, a DSP state and a MIDI controller.
struct SPlugin
{
    SPlugin()
    {
        // The named and the unnamed alternative give the two text forms, "X (2 in-6 out)" and "1
        // in-2 out". Their larger channel counts, 2 in and 6 out, are the upper limits expected
        // for the connected input and output counts.
        const Audio::DSP::CIOConfiguration alternatives[] = {Audio::DSP::CIOConfiguration(2, 6, "X"),
                                                             Audio::DSP::CIOConfiguration(1, 2, nullptr)};
        process = Audio::DSP::CProcessInfo(2, alternatives, -1);
        // Two inputs go with the two input assignments of the MIDI controller. The first name,
        // "Gain", and the range 0 to 10 come back in the names and limits of "midi.input0".
        for (const char* name : {"Gain", "Tone"})
            inputs.Add().GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 5.0, name));
        outputParams.Add().GetWritableInfo().CopyFrom(CParamInfo(2, -60.0, 0.0, 0.0, "Level"));
        // The view offers the output parameters through their const interface, which is why
        // "dsp.output0" is expected to be readable but not writable.
        outputView.SetSource(&outputParams);
        inputStrings.Add();
        inputCurves.Add();
        inputSurfaces.Add();
        // The first property keeps a plain description and is published writable. The second gets
        // a read-only parameter in its description, which is what makes the export publish it
        // read-only with a writable ".rw" twin.
        properties.Add();
        AppEngine::Testing::Attach(properties.Add().GetWritableInfo())->AddReadOnlyParam();
        // The view gets its source before the string is added, yet "dsp.output_string0" is
        // expected to exist, so the view has to look at the live collection and not at a snapshot.
        outputStringView.SetSource(&outputStrings);
        outputStrings.Add();

        // From here on the connections hold the addresses of this object's own members, so an
        // SPlugin has to stay in place and outlive each export made from it.
        c.processInfo = &process;
        c.ioConfigurationIndex = &ioIndex;
        c.connectedInputsCount = &connectedInputs;
        c.connectedOutputsCount = &connectedOutputs;
        c.inputBusesCount = &inputBuses;
        c.outputBusesCount = &outputBuses;
        c.latency = &latency;
        c.sampleRate = &sampleRate;
        c.maxBlockSize = &maxBlockSize;
        c.inputParams = &inputs;
        c.outputParams = &outputView;
        c.inputStrings = &inputStrings;
        c.outputStrings = &outputStringView;
        c.inputCurves = &inputCurves;
        c.inputSurfaces = &inputSurfaces;
        c.inputProperties = &properties;
        c.midiController = &midi;
        c.dspStateFactory = &stateFactory;
        c.engineControl = &engine;
        c.cpuMeter = &meter;
    }

    Audio::DSP::CProcessInfo process;
    // -1 stands for the automatic choice, shown as "Auto"; 0 and 1 pick one of the two
    // alternatives.
    Core::TValue<int, Core::CEventProvider> ioIndex{-1};
    CIntValue connectedInputs{2}, connectedOutputs{2}, inputBuses{1}, outputBuses{1}, latency{12};
    CRealValue sampleRate{48000.0}, maxBlockSize{512.0};
    // The collections come before the views that point at them, so the views are destroyed first.
    TObjects<ICaptureParam, CCaptureParam> inputs, outputParams;
    TConstObjectsView<IConstCaptureParam, ICaptureParam> outputView;
    TObjects<ICaptureString, CCaptureString> inputStrings, outputStrings;
    TConstObjectsView<IConstCaptureString, ICaptureString> outputStringView;
    TObjects<ICaptureCurve, CCaptureCurve> inputCurves;
    TObjects<ICaptureSurface, CCaptureSurface> inputSurfaces;
    TObjects<ICaptureCustomProperty, CCaptureCustomProperty> properties;
    // Two input assignments and one output assignment, matching the two input parameters and the
    // one output parameter.
    CMIDIController midi{2, 1};
    CStateFactory stateFactory;
    // Declared before the engine, which is constructed with its address. Members are destroyed in
    // reverse order, so the transport also outlives the engine.
    Tests::CHostTransport transport;
    Tests::CHostEngine engine{&transport};
    CMeter meter;
    CGUIConnections c;
};

struct SExported
{
    // The export runs in the constructor body, when the timers and the model declared below have
    // already been constructed. Left at their defaults, the arguments mean no filter and no
    // callbacks for MIDI assignment changes.
    explicit SExported(SPlugin& plugin, CSkinModelExposure* filter = nullptr, Core::ICommand* input = nullptr,
                       Core::ICommand* output = nullptr)
    {
        ExportPluginState(plugin.c, model, filter, input, output, false);
    }
    // Gives null for a name the export did not publish, which the tests use to check that an
    // object is absent.
    Runtime::IDynamicObject* Object(const std::string& id) const
    {
        return model.GetObjects()->GetObject(id.c_str());
    }
    // Works for read-only and writable parameters alike. Writable() below gives null for a
    // read-only one, so comparing the two tells whether a skin may change the value.
    const IConstCaptureParam* Param(const std::string& id) const
    {
        return Runtime::GetInterfaceAs<IConstCaptureParam>(Object(id));
    }
    ICaptureParam* Writable(const std::string& id) const
    {
        return Runtime::GetInterfaceAs<ICaptureParam>(Object(id));
    }
    // The description allocates the text with new[] and the caller frees it, so it is copied into
    // a string first. A null text becomes an empty string, and delete[] accepts null. The
    // parameter is used unchecked, so the name must exist.
    std::string Text(const std::string& id, double value) const
    {
        char* text = nullptr;
        Param(id)->GetInfo().GetValueToText().ValueToText(value, &text);
        std::string result = text != nullptr ? text : "";
        delete[] text;
        return result;
    }

    // Declared before the model, which receives its address, so the timers are still there while
    // the model is being destroyed.
    Orvel::Tests::CHandTickedTimerProvider timers;
    // Mutable so that the const lookups above can use it as a non-const object and return writable
    // interfaces.
    mutable CSkinModel model{&timers, nullptr, nullptr, nullptr};
};

struct FixedRow
{
    const char* id;
    const char* name;
    double min, max, defaultValue;
    bool writable;
    // The value expected directly after the export, before any timer tick.
    double shownValue;
    const char* shownText; // the value's text through the description, or null
};

// Proxies must carry their source's value from the moment they are made: this test compares values
// without ticking the timers once.
TEST(PluginStateExport, EveryFixedObjectHasItsDescription)
{
    // The expected upper limit of the values that have no natural one, such as the sample rate and
    // the position.
    constexpr double kLargest = std::numeric_limits<double>::max();
    // The shown values come from SPlugin and its engine and transport, not from the defaults:
    // "dsp.transport.bpm" has the default 100 but shows 120. The configuration index runs from -1
    // to 1 because there are two alternatives, and the latency's limit is the largest 32-bit int.
    const FixedRow rows[] = {
        {"dsp.sample_rate", "Sample Rate", 0, kLargest, 0, false, 48000, nullptr},
        {"dsp.max_block_size", "Max Block Size", 0, kLargest, 0, false, 512, nullptr},
        {"dsp.audio_io_configuration", "DSP Audio I/O Config", -1, 1, -1, true, -1, "Auto"},
        {"dsp.connected_inputs_count", "Connected Audio Inputs", 0, 2, 0, false, 2, nullptr},
        {"dsp.connected_outputs_count", "Connected Audio Outputs", 0, 6, 0, false, 2, nullptr},
        {"dsp.input_busses_count", "Audio Input Busses", 0, 1, 0, false, 1, nullptr},
        {"dsp.output_busses_count", "Audio Output Busses", 0, 1, 0, false, 1, nullptr},
        {"dsp.latency", "Latency", 0, 2147483647, 0, false, 12, "12"},
        {"dsp.running", "DSP Running", 0, 1, 0, false, 1, nullptr},
        {"dsp.transport.mtc_sync", "MTC Sync", 0, 1, 0, true, 0, nullptr},
        {"dsp.transport.midiclock_sync", "MIDI Clock Sync", 0, 1, 0, true, 0, nullptr},
        {"dsp.transport.mtc_output", "MTC Output", 0, 1, 0, true, 0, nullptr},
        {"dsp.transport.midiclock_output", "MIDI Clock Output", 0, 1, 0, true, 0, nullptr},
        {"dsp.transport.playing", "Play", 0, 1, 0, true, 0, "Paused"},
        {"dsp.transport.recording", "Record", 0, 1, 0, true, 0, "Off"},
        {"dsp.transport.record_on_play", "Record On Play", 0, 1, 0, true, 0, "Off"},
        {"dsp.transport.position", "Position", 0, kLargest, 0, true, 0, nullptr},
        {"dsp.transport.bpm", "BPM", 1, 400, 100, true, 120, nullptr},
        {"dsp.transport.timesig.top", "Time Signature Top", 1, 32, 0, true, 4, nullptr},
        {"dsp.transport.timesig.bottom", "Time Signature Bottom", 1, 32, 0, true, 4, nullptr},
        {"dsp.load", "DSP Load", 0, 4, 0, false, 0.25, nullptr},
        {"dsp.max_load", "Max DSP Load", 0, 4, 0, false, 0.5, nullptr},
    };
    SPlugin plugin;
    SExported e(plugin);
    for (const FixedRow& row : rows)
    {
        SCOPED_TRACE(row.id);
        const IConstCaptureParam* param = e.Param(row.id);
        // The checks below dereference the parameter, so the test stops at the first name that is
        // not there.
        ASSERT_NE(param, nullptr);
        EXPECT_STREQ(param->GetInfo().GetName(), row.name);
        EXPECT_EQ(param->GetInfo().GetMin(), row.min);
        EXPECT_EQ(param->GetInfo().GetMax(), row.max);
        EXPECT_EQ(param->GetInfo().GetDefault(), row.defaultValue);
        EXPECT_EQ(e.Writable(row.id) != nullptr, row.writable);
        EXPECT_EQ(param->GetValue(), row.shownValue);
        // Null means that the row makes no claim about the text; it does not mean that the text
        // should be empty.
        if (row.shownText != nullptr)
        {
            EXPECT_EQ(e.Text(row.id, row.shownValue), row.shownText);
        }
    }
    EXPECT_STREQ(e.Param("dsp.latency")->GetInfo().GetUnit(), "spl");
    EXPECT_STREQ(e.Param("dsp.sample_rate")->GetInfo().GetUnit(), "Hz");
    // The table covers the text of the value shown at the start, here 0 as "Paused" and "Off".
    // These lines cover the other state.
    EXPECT_EQ(e.Text("dsp.transport.playing", 1), "Playing");
    EXPECT_EQ(e.Text("dsp.transport.recording", 1), "Recording");
    EXPECT_NE(Runtime::GetInterfaceAs<ICaptureCustomProperty>(e.Object("dsp.state")), nullptr);

    // The numbered objects, with their pause switches.
    for (const char* id :
         {"dsp.input0", "dsp.input1", "dsp.output0", "dsp.input_string0", "dsp.output_string0",
          "dsp.input_curve0", "dsp.input_surface0", "dsp.input_property0"})
    {
        EXPECT_NE(e.Object(id), nullptr) << id;
        EXPECT_NE(e.Writable(std::string(id) + ".paused"), nullptr) << id;
    }
    // Numbering starts at 0, so with two inputs this is the first number without an object.
    EXPECT_EQ(e.Object("dsp.input2"), nullptr);
    // The object exists, as checked above; null here means that it offers no writable interface.
    EXPECT_EQ(e.Writable("dsp.output0"), nullptr);
    EXPECT_EQ(e.Object("dsp.private_input0"), nullptr) << "no such collection";
}

// Each export lives in a block of its own, so that its model is gone before the process
// information it was built from is replaced.
TEST(PluginStateExport, TheIOConfigurationsAreListedByNameAndChannels)
{
    SPlugin plugin;
    {
        SExported e(plugin);
        EXPECT_EQ(e.Text("dsp.audio_io_configuration", 0), "X (2 in-6 out)");
        EXPECT_EQ(e.Text("dsp.audio_io_configuration", 1), "1 in-2 out");
        // No tick follows: the write has to reach the source index within the call.
        e.Writable("dsp.audio_io_configuration")->SetValue(1);
        EXPECT_EQ(plugin.ioIndex.GetValue(), 1);
    }
    // The connections point at this member, so assigning to it is enough for the next export to
    // see the change. Without listed alternatives "Auto" is the one choice left, and the range
    // shrinks to -1 to -1. The index still holds 1 from the block above, but the checks below look
    // at the description and not at the value.
    plugin.process = Audio::DSP::CProcessInfo(2, 2);
    {
        SExported e(plugin);
        EXPECT_EQ(e.Text("dsp.audio_io_configuration", -1), "Auto");
        EXPECT_EQ(e.Param("dsp.audio_io_configuration")->GetInfo().GetMin(), -1);
        EXPECT_EQ(e.Param("dsp.audio_io_configuration")->GetInfo().GetMax(), -1);
    }
    // Without process information there is nothing to choose from, so the configuration object is
    // not made. The counts have sources of their own and stay, with the largest int as their
    // limit.
    plugin.c.processInfo = nullptr;
    {
        SExported e(plugin);
        EXPECT_EQ(e.Object("dsp.audio_io_configuration"), nullptr);
        EXPECT_EQ(e.Param("dsp.connected_inputs_count")->GetInfo().GetMax(), 2147483647);
        EXPECT_EQ(e.Param("dsp.output_busses_count")->GetInfo().GetMax(), 2147483647);
    }
}

TEST(PluginStateExport, OnlyWhatTheFilterAcceptsIsMadeAndTheLastMessageAlways)
{
    SPlugin plugin;
    // Started with false, the filter is expected to accept just the names added to it.
    CSkinModelExposure filter(false);
    filter.AddName("dsp.input0");
    // The list is compared as a whole, so it also shows that "dsp.input0.paused" and the fields of
    // the last message stay out, as their names were not added.
    SExported e(plugin, &filter);
    EXPECT_EQ(AppEngine::Testing::Names(*e.model.GetObjects()),
              (std::vector<std::string>{"dsp.input0", "midi.last_message"}));
    // One timer for the proxy and one for the last message: nothing else was made.
    EXPECT_EQ(e.timers.TimerCount(), 2u);
}

struct EngineCase
{
    const char* name;
    bool engine;
    bool transport;
    // Compared as a whole vector, so the names must be in the same order as in the full list built
    // by the test.
    std::vector<std::string> present;
};

TEST(PluginStateExport, EngineObjectsFollowWhatTheHostHas)
{
    // These five need an engine but no transport, although four of them have "transport" in their
    // names.
    const std::vector<std::string> sync = {"dsp.running", "dsp.transport.mtc_sync",
                                           "dsp.transport.midiclock_sync", "dsp.transport.mtc_output",
                                           "dsp.transport.midiclock_output"};
    std::vector<std::string> all = sync;
    for (const char* id : {"dsp.transport.playing", "dsp.transport.recording", "dsp.transport.record_on_play",
                           "dsp.transport.position", "dsp.transport.bpm", "dsp.transport.timesig.top",
                           "dsp.transport.timesig.bottom"})
        all.emplace_back(id);
    const EngineCase cases[] = {
        {"no engine", false, false, {}},
        {"engine without transport", true, false, sync},
        {"engine with transport", true, true, all},
    };
    for (const EngineCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SPlugin plugin;
        // The engine gets its transport on construction, so the case without one needs a second
        // engine. It is declared before the export and therefore outlives it.
        Tests::CHostEngine bare(nullptr);
        IAudioEngineControl* engine = &plugin.engine;
        if (!c.transport)
            engine = &bare;
        plugin.c.engineControl = c.engine ? engine : nullptr;
        SExported e(plugin);
        std::vector<std::string> present;
        for (const std::string& id : all)
        {
            // Walking the full list in order gives the found names the order that the final
            // comparison expects.
            if (e.Object(id) != nullptr)
                present.push_back(id);
        }
        // Nothing else under the transport's name either.
        for (const std::string& id : AppEngine::Testing::Names(*e.model.GetObjects()))
        {
            // rfind with start position 0 can match at the beginning of the string alone, so this
            // tests for a prefix. In the case without an engine, the expected list is empty and
            // any name with one of these prefixes fails.
            if (id.rfind("dsp.transport.", 0) == 0 || id.rfind("dsp.running", 0) == 0)
            {
                EXPECT_FALSE(c.present.empty()) << id;
            }
        }
        EXPECT_EQ(present, c.present);
    }
}

// The timers are not ticked anywhere in this test, so a write that waited for the next tick would
// fail it.
TEST(PluginStateExport, SkinWritesReachTheSourceAtOnce)
{
    SPlugin plugin;
    SExported e(plugin);
    e.Writable("dsp.transport.playing")->SetValue(1.0);
    EXPECT_TRUE(plugin.transport.playing);
    // A skin parameter carries a double; the transport stores the position as a whole number.
    e.Writable("dsp.transport.position")->SetValue(44100.0);
    EXPECT_EQ(plugin.transport.position, 44100);
    e.Writable("dsp.transport.bpm")->SetValue(90.0);
    EXPECT_EQ(plugin.transport.tempo, 90.0);
    e.Writable("dsp.transport.midiclock_output")->SetValue(1.0);
    EXPECT_TRUE(plugin.engine.clockSend);
    e.Writable("dsp.input1")->SetValue(7.0);
    EXPECT_EQ(plugin.inputs.GetAt(1).GetValue(), 7.0);
    // A skin cannot start or stop the engine.
    EXPECT_EQ(e.Writable("dsp.running"), nullptr);
}

// Pausing freezes the proxy at its last value. The source goes from 3 to 8 during the pause, the
// proxy still shows 3 after a tick, and the first tick after the pause brings it to 8, so the
// change is caught up and not lost.
TEST(PluginStateExport, APausedProxyStopsFollowingItsSource)
{
    SPlugin plugin;
    SExported e(plugin);
    ICaptureParam* paused = e.Writable("dsp.input0.paused");
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->GetValue(), 0.0);
    plugin.inputs.GetAt(0).SetValue(3.0);
    // A source's change arrives with the timer, so the read below needs this tick.
    e.timers.TickAll();
    EXPECT_EQ(e.Param("dsp.input0")->GetValue(), 3.0);
    paused->SetValue(1.0);
    EXPECT_EQ(paused->GetValue(), 1.0);
    plugin.inputs.GetAt(0).SetValue(8.0);
    e.timers.TickAll();
    EXPECT_EQ(e.Param("dsp.input0")->GetValue(), 3.0);
    paused->SetValue(0.0);
    e.timers.TickAll();
    EXPECT_EQ(e.Param("dsp.input0")->GetValue(), 8.0);
}

// A property that is writable already gets no twin. A read-only one keeps its plain name for the
// const interface and adds a writable object under the same name with ".rw".
TEST(PluginStateExport, AReadOnlyInputPropertyGetsAWritableTwin)
{
    SPlugin plugin;
    SExported e(plugin);
    using Kind = ICaptureCustomProperty;
    EXPECT_NE(Runtime::GetInterfaceAs<Kind>(e.Object("dsp.input_property0")), nullptr);
    EXPECT_EQ(e.Object("dsp.input_property0.rw"), nullptr);
    // Null because the writable interface is absent, not because the object is: the next line
    // finds it through the const interface.
    EXPECT_EQ(Runtime::GetInterfaceAs<Kind>(e.Object("dsp.input_property1")), nullptr);
    EXPECT_NE(Runtime::GetInterfaceAs<IConstCaptureCustomProperty>(e.Object("dsp.input_property1")), nullptr);
    EXPECT_NE(Runtime::GetInterfaceAs<Kind>(e.Object("dsp.input_property1.rw")), nullptr);
    EXPECT_NE(e.Writable("dsp.input_property1.paused"), nullptr);
}

struct CExportCounter : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

TEST(PluginStateExport, EachMIDIAssignmentHasSixObjectsAndItsOwnCallback)
{
    SPlugin plugin;
    // The connections keep a pointer to this description, so it is declared before the export. Its
    // "learn" parameter is expected under "dsp.controller.meta.".
    DataModel::CObjectInfo controller;
    AppEngine::Testing::Attach(controller)->AddWritableParam("learn", CParamInfo(0, 0.0, 1.0, 0.0, "Learn"));
    plugin.c.midiControllerInfo = &controller;
    // Separate counters for the input and output callbacks, so that a change reported to the wrong
    // side shows up.
    CExportCounter inputs, outputs;
    SExported e(plugin, nullptr, &inputs, &outputs);
    EXPECT_NE(e.Writable("dsp.controller.meta.learn"), nullptr);
    // Pairs of the last part of the object name and the expected display name, which begins with
    // the name of the assigned parameter, "Gain" for input 0.
    const char* fields[][2] = {{"channel", "Gain Channel"}, {"type", "Gain Ctrl Type"},
                               {"cc", "Gain Ctrl #"},       {"min", "Gain min"},
                               {"max", "Gain max"},         {"enabled", "Gain Enabled"}};
    for (const auto& field : fields)
    {
        EXPECT_STREQ(e.Param(std::string("midi.input0.") + field[0])->GetInfo().GetName(), field[1]);
        EXPECT_NE(e.Writable(std::string("midi.input1.") + field[0]), nullptr);
        EXPECT_NE(e.Writable(std::string("midi.output0.") + field[0]), nullptr);
    }
    EXPECT_EQ(e.Param("midi.input0.max")->GetInfo().GetMax(), 10.0) << "the parameter's own range";
    EXPECT_STREQ(e.Param("midi.output0.min")->GetInfo().GetName(), "Level min");
    EXPECT_EQ(e.Text("midi.input0.type", 7), "Pitch Bend");
    EXPECT_EQ(e.Object("midi.input2.channel"), nullptr);

    // The double 2.0 arrives at the setting as the enumeration value kNRPN. One write must run the
    // output callback once and leave the input callback alone.
    e.Writable("midi.output0.type")->SetValue(2.0);
    EXPECT_EQ(plugin.midi.GetOutputCCSettings().GetAt(0).GetType(), IMIDICCSetting::kNRPN);
    EXPECT_EQ(outputs.count, 1);
    EXPECT_EQ(inputs.count, 0);
    e.Writable("midi.input1.channel")->SetValue(3.0);
    EXPECT_EQ(plugin.midi.GetInputCCSettings().GetAt(1).GetChannel(), 3);
    EXPECT_EQ(inputs.count, 1);

    // The last message, its refresh period and its two fields.
    auto* refresh = Runtime::GetInterfaceAs<System::IRefreshTime>(e.Object("midi.last_message"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->GetRefreshTime(), 50);
    Audio::MIDI::CMIDIEvent message;
    message.SetSize(3);
    // In a MIDI status byte the high half 0xB marks a control change and the low half is the
    // channel counted from 0. 0xB4 therefore holds channel 4, which the skin shows as 5. The next
    // byte is the controller number, 74.
    message.GetData()[0] = 0xB4;
    message.GetData()[1] = 74;
    plugin.midi.GetLastMIDIMessage().SetMessage(message);
    // The last message is published through a timer proxy, so its two fields show the new message
    // after this tick.
    e.timers.TickAll();
    EXPECT_EQ(e.Param("midi.last_message.channel")->GetValue(), 5.0);
    EXPECT_EQ(e.Param("midi.last_message.cc")->GetValue(), 74.0);
}

// Waits (up to a generous limit) until a value-changed event delivered the wanted value.
class CValueWatch : public Core::ICommand
{
public:
    explicit CValueWatch(const IConstCaptureParam& param) : m_param(param) {}
    // Runs on the thread that fires the event. It stores the value under the mutex, so the waiting
    // thread compares a copy and does not touch the parameter itself.
    void Execute() override
    {
        std::lock_guard lock(m_mutex);
        m_last = m_param.GetValue();
        m_changed.notify_all();
    }
    // The predicate is tested before the first wait, so a value delivered before this call counts
    // too. Returns false if the wanted value has not come within 20 seconds. The comparison is
    // exact, which suits values such as 0.75 that a double holds exactly.
    bool WaitFor(double value)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_last == value; });
    }

private:
    const IConstCaptureParam& m_param;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Differs from the values waited for, so a wait cannot succeed before an event has arrived.
    double m_last = -1.0;
};

TEST(PluginStateExport, SourcesWithoutEventsAreFollowedOnTheTimer)
{
    SPlugin plugin;
    System::CMessageLoop loop;
    ASSERT_TRUE(loop.Start(-1.0f));
    std::unique_ptr<CSkinModel> model;
    std::unique_ptr<CValueWatch> position, load;
    // The model takes its timers from the loop, so it is built, filled and given its listeners in
    // a call handed to that loop.
    InvokeOrFail(
        loop,
        [&]
        {
            model = std::make_unique<CSkinModel>(&loop, &loop, nullptr, nullptr);
            ExportPluginState(plugin.c, *model, nullptr, nullptr, nullptr, false);
            auto param = [&](const char* id)
            { return Runtime::GetInterfaceAs<IConstCaptureParam>(model->GetObjects()->GetObject(id)); };
            // The watches keep a reference to the parameter, so they are meant for use while the
            // model exists.
            position = std::make_unique<CValueWatch>(*param("dsp.transport.position"));
            load = std::make_unique<CValueWatch>(*param("dsp.load"));
            param("dsp.transport.position")->GetValueChangedEvent().AddListener(position.get());
            param("dsp.load")->GetValueChangedEvent().AddListener(load.get());
        });
    // The engine moves the transport and the meter measures, firing nothing.
    plugin.transport.position = 96000;
    plugin.meter.average = 0.75;
    EXPECT_TRUE(position->WaitFor(96000.0));
    EXPECT_TRUE(load->WaitFor(0.75));
    // The model is destroyed through the loop while that still runs, and while both listeners
    // still exist. Left to the end of the scope, the watches, declared after the model, would be
    // destroyed before the parameters that call them.
    InvokeOrFail(loop, [&] { model.reset(); });
    loop.Stop();
}

using DataModel::Testing::EWrapperKind;
using DataModel::Testing::EWrapperProvider;
using DataModel::Testing::SCatalogueEntry;

// Gets the interface first and then casts to the concrete proxy class, which has SetPaused and
// IsPaused. Face must be the interface the object is published with, the const one for outputs.
// Gives null when the object is of another class.
template <class Proxy, class Face>
Proxy* ProxyOf(const SExported& e, const std::string& id)
{
    return dynamic_cast<Proxy*>(Runtime::GetInterfaceAs<Face>(e.Object(id)));
}

// What a skin sees under the published names: engine, transport, meter and
// MIDI assignment rows are timer proxies over wrappers of the host's objects,
// so an owner's change reaches them on the next tick (the position and the
// meter, which fire nothing, by polling); the last message's fields are
// wrappers over its proxy; each proxy's pause switch has only its own event.
TEST(PluginStateExport, PublishedValuesMatchTheirCatalogueEntries)
{
    SPlugin plugin;
    SExported e(plugin);
    IMIDICCSetting& setting = plugin.midi.GetInputCCSettings().GetAt(0);
    // Puts a tick after the owner's change, since a proxy shows it no earlier. The change is
    // copied into the returned function because the parameter is gone by the time that function
    // runs.
    auto tick = [&e](std::function<void()> change) -> std::function<void()>
    {
        return [&e, change]
        {
            change();
            e.timers.TickAll();
        };
    };
    // Reads the flag when the entry is checked, not when the table is built. It holds a reference,
    // so it must be given a variable that outlives the table and not a temporary.
    auto flag = [](const bool& value) -> std::function<double()>
    { return [&value] { return value ? 1.0 : 0.0; }; };
    Audio::MIDI::CMIDIEvent message;
    message.SetSize(3);
    // Status 0xB6 holds channel 6 counted from 0, a different message from the empty one the
    // controller starts with.
    message.GetData()[0] = 0xB6;
    message.GetData()[1] = 20;
    // Each entry gives the name, the kind, whether a skin may write, whose event announces a
    // change, the change itself and a function reading the expected value from the owner. A change
    // has to differ from the present value to prove anything: the tempo goes from 120 to 90.5, the
    // load from 0.25 to 0.75, and the enabled flag is simply inverted.
    std::vector<SCatalogueEntry> entries = {
        {"dsp.running", EWrapperKind::Param, false, EWrapperProvider::Owners,
         tick([&] { plugin.engine.SetRunning(false); }), flag(plugin.engine.running)},
        {"dsp.transport.mtc_sync", EWrapperKind::Param, true, EWrapperProvider::Owners,
         tick([&] { plugin.engine.SetMTCSync(true); }), flag(plugin.engine.mtcSync)},
        {"dsp.transport.playing", EWrapperKind::Param, true, EWrapperProvider::Owners,
         tick([&] { plugin.transport.SetPlaying(true); }), flag(plugin.transport.playing)},
        {"dsp.transport.position", EWrapperKind::Param, true, EWrapperProvider::Owners,
         tick([&] { plugin.transport.position = 96000; }), [&] { return double(plugin.transport.position); }},
        {"dsp.transport.bpm", EWrapperKind::Param, true, EWrapperProvider::Owners,
         tick([&] { plugin.transport.SetTempo(90.5); }), [&] { return plugin.transport.tempo; }},
        {"dsp.transport.timesig.top", EWrapperKind::Param, true, EWrapperProvider::Owners,
         tick([&] { plugin.transport.SetTimeSigTop(7); }), [&] { return double(plugin.transport.top); }},
        {"dsp.load", EWrapperKind::Param, false, EWrapperProvider::Owners,
         tick([&] { plugin.meter.average = 0.75; }), [&] { return plugin.meter.average.load(); }},
        {"midi.last_message.channel", EWrapperKind::Param, false, EWrapperProvider::Owners,
         tick([&] { plugin.midi.GetLastMIDIMessage().SetMessage(message); }),
         [&] { return double(plugin.midi.GetLastMIDIMessage().GetChannel()); }},
        {"midi.input0.channel", EWrapperKind::Param, true, EWrapperProvider::Owners,
         tick([&] { setting.SetChannel(9); }), [&] { return double(setting.GetChannel()); }},
        {"midi.input0.type", EWrapperKind::Param, true, EWrapperProvider::Owners,
         tick([&] { setting.SetType(IMIDICCSetting::kNRPN); }), [&] { return double(setting.GetType()); }},
        {"midi.input0.min", EWrapperKind::Param, true, EWrapperProvider::Owners,
         tick([&] { setting.SetMin(2.5); }), [&] { return setting.GetMin(); }},
        {"midi.input0.enabled", EWrapperKind::Param, true, EWrapperProvider::Owners,
         tick([&] { setting.SetMIDIEnabled(!setting.IsMIDIEnabled()); }),
         [&] { return setting.IsMIDIEnabled() ? 1.0 : 0.0; }},
    };
    // The pause switches of each kind of proxy.
    auto pause = [&](const char* id, auto* proxy)
    {
        // A failed ASSERT leaves just this lambda, so one proxy of an unexpected class drops its
        // own entry and the others are still checked.
        ASSERT_NE(proxy, nullptr) << id;
        // The change is not followed by a tick: the switch belongs to the proxy, which announces
        // it by its own event at once.
        entries.push_back({id, EWrapperKind::Param, true, EWrapperProvider::Own,
                           [proxy] { proxy->SetPaused(true); },
                           [proxy] { return proxy->IsPaused() ? 1.0 : 0.0; }});
    };
    pause("dsp.input0.paused", ProxyOf<CCaptureParamTimerProxy, ICaptureParam>(e, "dsp.input0"));
    pause("dsp.output0.paused", ProxyOf<CConstCaptureParamTimerProxy, IConstCaptureParam>(e, "dsp.output0"));
    pause("dsp.input_curve0.paused", ProxyOf<CCaptureCurveTimerProxy, ICaptureCurve>(e, "dsp.input_curve0"));
    pause("dsp.output_string0.paused",
          ProxyOf<CConstCaptureStringTimerProxy, IConstCaptureString>(e, "dsp.output_string0"));
    pause("dsp.input_surface0.paused",
          ProxyOf<CCaptureSurfaceTimerProxy, ICaptureSurface>(e, "dsp.input_surface0"));
    pause("dsp.input_property0.paused",
          ProxyOf<CCaptureCustomPropertyTimerProxy, ICaptureCustomProperty>(e, "dsp.input_property0"));
    for (const SCatalogueEntry& entry : entries)
        DataModel::Testing::CheckCatalogueEntry(e.Object(entry.id), entry);
    // The message is set by the change in the "midi.last_message.channel" entry, so this check has
    // to come after the loop. 20 is the message's second byte.
    EXPECT_EQ(e.Param("midi.last_message.cc")->GetValue(), 20.0);
}

// The wrappers under those proxies, made as the export makes them: each
// reads its owner at once, writes it through its setter (an enumeration as
// an int), and announces the owner's changes through the owner's event.
TEST(PluginStateExport, WrappersUnderTheProxiesReadAndWriteTheirOwners)
{
    SPlugin plugin;
    SExported e(plugin);
    using T = ITransportControl;
    using E = IAudioEngineControl;
    using S = IMIDICCSetting;
    // Held through their interfaces, because the wrappers are given pointers to the interfaces'
    // own member functions.
    T& transport = plugin.transport;
    E& engine = plugin.engine;
    S& setting = plugin.midi.GetOutputCCSettings().GetAt(0);
    // Writes and reads back before the model gets the wrapper, so this step depends on neither a
    // proxy nor a timer. The object is then added under a "w." name, apart from the exported ones,
    // for the catalogue check below.
    auto add = [&e](const char* id, auto* wrapper, double written)
    {
        wrapper->SetValue(written);
        EXPECT_EQ(wrapper->GetValue(), written) << id << ": written to the owner and read back";
        e.model.AddObject(id, static_cast<ICaptureParam*>(wrapper), nullptr, 1);
    };
    add("w.recording",
        new DataModel::TCaptureValueWrapper<T, IConstParamInfo, CParamInfo, bool, bool>(
            &transport, &T::IsRecording, &T::SetRecording, &transport.GetRecordingChangedEvent()),
        1.0);
    EXPECT_TRUE(plugin.transport.recording);
    // The position has no changed event, so null is passed, and its entry below expects the
    // wrapper's own event instead of the owner's. 5000000000 does not fit in 32 bits but is exact
    // in a double, so a narrower conversion on the way would show.
    add("w.position",
        new DataModel::TCaptureValueWrapper<T, IConstParamInfo, CParamInfo, std::int64_t, std::int64_t>(
            &transport, &T::GetPosition, &T::SetPosition, nullptr),
        5000000000.0);
    EXPECT_EQ(plugin.transport.position, 5000000000) << "a 64-bit position";
    add("w.tempo",
        new DataModel::TCaptureValueWrapper<T, IConstParamInfo, CParamInfo, double, double>(
            &transport, &T::GetTempo, &T::SetTempo, &transport.GetTempoChangedEvent()),
        133.5);
    add("w.bottom",
        new DataModel::TCaptureValueWrapper<T, IConstParamInfo, CParamInfo, int, int>(
            &transport, &T::GetTimeSigBottom, &T::SetTimeSigBottom,
            &transport.GetTimeSignatureChangedEvent()),
        8.0);
    add("w.clock",
        new DataModel::TCaptureValueWrapper<E, IConstParamInfo, CParamInfo, bool, bool>(
            &engine, &E::GetMIDIClockSync, &E::SetMIDIClockSync, &engine.GetSyncSettingsChangedEvent()),
        1.0);
    // The getter returns the enumeration but the setter takes an int, hence two different value
    // types here.
    add("w.type",
        new DataModel::TCaptureValueWrapper<S, IConstParamInfo, CParamInfo, S::EEventTrigger, int>(
            &setting, &S::GetType, &S::SetType, &setting.GetChangedEvent()),
        2.0);
    EXPECT_EQ(setting.GetType(), IMIDICCSetting::kNRPN);
    add("w.max",
        new DataModel::TCaptureValueWrapper<S, IConstParamInfo, CParamInfo, double, double>(
            &setting, &S::GetMax, &S::SetMax, &setting.GetChangedEvent()),
        0.5);
    // No tick in these changes: a wrapper reads its owner directly. Each one moves the owner away
    // from the value written above, for example the tempo from 133.5 to 61 and the type from 2 to
    // 7.
    const SCatalogueEntry entries[] = {
        {"w.recording", EWrapperKind::Param, true, EWrapperProvider::Owners,
         [&] { transport.SetRecording(false); }, [&] { return transport.IsRecording() ? 1.0 : 0.0; }},
        {"w.position", EWrapperKind::Param, true, EWrapperProvider::Own, [&] { transport.SetPosition(-3); },
         [&] { return double(transport.GetPosition()); }},
        {"w.tempo", EWrapperKind::Param, true, EWrapperProvider::Owners, [&] { transport.SetTempo(61.0); },
         [&] { return transport.GetTempo(); }},
        {"w.bottom", EWrapperKind::Param, true, EWrapperProvider::Owners,
         [&] { transport.SetTimeSigBottom(16); }, [&] { return double(transport.GetTimeSigBottom()); }},
        {"w.clock", EWrapperKind::Param, true, EWrapperProvider::Owners,
         [&] { engine.SetMIDIClockSync(false); }, [&] { return engine.GetMIDIClockSync() ? 1.0 : 0.0; }},
        {"w.type", EWrapperKind::Param, true, EWrapperProvider::Owners,
         [&] { setting.SetType(S::EEventTrigger(7)); }, [&] { return double(setting.GetType()); }},
        {"w.max", EWrapperKind::Param, true, EWrapperProvider::Owners, [&] { setting.SetMax(0.25); },
         [&] { return setting.GetMax(); }},
    };
    for (const SCatalogueEntry& entry : entries)
        DataModel::Testing::CheckCatalogueEntry(e.Object(entry.id), entry);
}

// The objects a running plug-in model's own connections give a skin.
class ExportOfAModel : public Tests::PluginStateFixture
{
};

TEST_F(ExportOfAModel, ProcessingRowsAndDSPObjectsFollowTheRunningPlugin)
{
    // Set before Make so that the plug-in is built with these objects. They account for
    // "dsp.input_property0", "dsp.output_string0", "dsp.output_curve0" and the latency of 32
    // expected below.
    shapeCore = [](Orvel::Tests::CTestFilter& core)
    {
        core.AddInputProperty("Preset Data");
        core.AddOutputString("Status");
        core.AddOutputCurve("Response");
        core.SetLatency(32);
    };
    Make();
    CAudioInitSettings setup;
    setup.maxBlockSize = 512;
    // Comes before the export, so the rows are expected to show this set-up from the start,
    // without a tick.
    plugin->Init(48000.0, setup);
    CGUIConnections connections;
    Model().FillGUIConnections(connections);
    Orvel::Tests::CHandTickedTimerProvider timers;
    CSkinModel model(&timers, nullptr, nullptr, nullptr);
    ExportPluginState(connections, model, nullptr, nullptr, nullptr, false);
    auto object = [&model](const char* id) { return model.GetObjects()->GetObject(id); };
    auto row = [&object](const char* id) { return Runtime::GetInterfaceAs<IConstCaptureParam>(object(id)); };

    // The two numbers are the values after the first and after the second Init. Rows with equal
    // numbers check that a new set-up leaves them as they were.
    const struct
    {
        const char* id;
        double first, second;
    } rows[] = {
        {"dsp.sample_rate", 48000, 96000},
        {"dsp.max_block_size", 512, 64},
        {"dsp.connected_inputs_count", 2, 1},
        {"dsp.connected_outputs_count", 2, 2},
        {"dsp.input_busses_count", 1, 1},
        {"dsp.output_busses_count", 1, 1},
        {"dsp.latency", 32, 32},
    };
    for (const auto& r : rows)
    {
        ASSERT_NE(row(r.id), nullptr) << r.id;
        EXPECT_EQ(row(r.id)->GetValue(), r.first) << r.id;
    }
    // The same settings object is used again, so what is not assigned here keeps its earlier
    // value. One input channel is what takes the connected inputs from 2 to 1.
    setup.maxBlockSize = 64;
    setup.inputChannels = 1;
    plugin->Init(96000.0, setup);
    // The export is not repeated: the objects made before the second Init must pick up the new
    // values by themselves on this tick.
    timers.TickAll();
    for (const auto& r : rows)
        EXPECT_EQ(row(r.id)->GetValue(), r.second) << r.id << " after a new set-up";

    for (const char* id : {"dsp.input_string0", "dsp.input_curve0", "dsp.input_property0",
                           "dsp.output_string0", "dsp.output_curve0"})
    {
        EXPECT_NE(object(id), nullptr) << id;
        EXPECT_NE(object((std::string(id) + ".paused").c_str()), nullptr) << id;
    }
    // Names for which the plug-in has no object: a second input string, surfaces in either
    // direction, and an output property.
    for (const char* id :
         {"dsp.input_string1", "dsp.input_surface0", "dsp.output_surface0", "dsp.output_property0"})
        EXPECT_EQ(object(id), nullptr) << id;

    // The skin's string reaches the model's own object, and reads back the model's text.
    auto* label = Runtime::GetInterfaceAs<ICaptureString>(object("dsp.input_string0"));
    ASSERT_NE(label, nullptr);
    // "none" is the text the model already holds, so the proxy has to show it before anything is
    // written.
    EXPECT_STREQ(label->GetValue(), "none");
    // Read back through Label() with no tick between, so the write has to reach the model at once.
    label->SetValue("from the skin");
    EXPECT_EQ(Label(), "from the skin");
}

} // namespace
