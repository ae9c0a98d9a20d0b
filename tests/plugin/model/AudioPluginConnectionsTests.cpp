/*
 * Checks the set of pointers that a plug-in model hands to its editor: which entries exist, that
 * they reach the model's own objects, and that they follow set-ups, configuration choices and
 * values published by the core. A test first sets the fixture's fields (core shape, package,
 * engine, state), because Make builds the plug-in from them; FillGUIConnections then fills the
 * connections, and Init, Stop or a write through an entry drives the changes. Entries lead to
 * objects of the plug-in, so they are of no use once it is reset. The last test needs no plug-in
 * and exercises an output view by itself.
 */
#include <gtest/gtest.h>

#include "core/base/CollectionViews.h"
#include "core/threads/EventProvider.h"
#include "core/strings/ValueVector.h"
#include "datamodel/description/PackageInfo.h"
#include "datamodel/processing/ProcessInfo.h"
#include "math/functions/ConstantFunction.h"
#include "plugin/bridge/ModelObjectViews.h"
#include "plugin/interfaces/PluginGUIConnections.h"
#include "tests/core/HandDrivenDoubles.h"
#include "tests/plugin/HostEngineFixture.h"
#include "tests/plugin/PluginStateFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Orvel;
using namespace Orvel::Audio::Plugin;

// Nonzero, so that the first set-up is a visible change from 0 to 64, and even, so that half of it
// is a distinct whole number.
constexpr int kLatency = 64;

// The fixture's plug-in with one of every kind its test core can have: an
// input custom property, an output string and curve, and a latency.
class ModelConnections : public Tests::PluginStateFixture
{
protected:
    // Overwrites shapeCore and package, so a test that needs other values for them calls Make
    // itself. The engine and coreWithState are left alone and can be set before this call.
    void MakeFull(PluginModelOptions options = {})
    {
        shapeCore = [](Orvel::Tests::CTestFilter& core)
        {
            core.AddInputProperty("Preset Data");
            core.AddOutputString("Status");
            core.AddOutputCurve("Response");
            core.SetLatency(kLatency);
        };
        package = &packageInfo;
        Make(true, options, "App");
        Model().FillGUIConnections(c);
    }

    // A channel count of -1 leaves the core's own count in force, which gives 2 and 2 below; 0 is
    // a real request for no channels.
    static CAudioInitSettings Setup(int maxBlock, int inputs = -1, int outputs = -1)
    {
        CAudioInitSettings settings;
        settings.maxBlockSize = maxBlock;
        settings.inputChannels = inputs;
        settings.outputChannels = outputs;
        return settings;
    }

    CPackageInfo packageInfo{"Maker", "Package", "Product"};
    CGUIConnections c;
};

TEST_F(ModelConnections, AnswerEveryFieldTheModelHas)
{
    PluginModelOptions options;
    options.cpuMeter = true;
    options.ioConfigurationChoice = true;
    options.undoHistorySize = 40;
    // Differs on purpose from the true expected in the editor options below: the editor's flag1
    // follows cpuMeter, not this field of the same name.
    options.flag1 = false;
    MakeFull(options);
    // Entries of unrelated types share one table as const void*, since only null or not null
    // matters here. Checks of identity further down compare typed pointers instead.
    const struct
    {
        const char* field;
        const void* got;
        bool present;
    } fields[] = {
        {"product info", c.GetProductInfo(), true},
        {"package info", c.GetPackageInfo(), true},
        {"process info", c.GetProcessInfo(), true},
        {"I/O configuration index", c.GetIOConfigurationIndex(), true},
        {"connected inputs", c.GetConnectedInputsCount(), true},
        {"connected outputs", c.GetConnectedOutputsCount(), true},
        {"input buses", c.GetInputBusesCount(), true},
        {"output buses", c.GetOutputBusesCount(), true},
        {"latency", c.GetLatency(), true},
        {"sample rate", c.GetSampleRate(), true},
        {"max block size", c.GetMaxBlockSize(), true},
        {"input params", c.GetInputParams(), true},
        {"private input params", c.GetPrivateInputParams(), true},
        {"input strings", c.GetInputStrings(), true},
        {"input curves", c.GetInputCurves(), true},
        {"input surfaces", c.GetInputSurfaces(), true},
        {"input properties", c.GetInputProperties(), true},
        {"output params", c.GetOutputParams(), true},
        {"private output params", c.GetPrivateOutputParams(), true},
        {"output strings", c.GetOutputStrings(), true},
        {"output curves", c.GetOutputCurves(), true},
        {"output surfaces", c.GetOutputSurfaces(), true},
        {"output properties", c.GetOutputProperties(), true},
        {"MIDI controller", c.GetMIDIController(), true},
        {"MIDI controller info", c.GetMIDIControllerInfo(), true},
        {"global input mappings", c.GetUseGlobalInputMappings(), true},
        {"global output mappings", c.GetUseGlobalOutputMappings(), true},
        {"program change channel", c.GetProgramChangeChannel(), true},
        {"cycle presets in bank", c.GetCyclePresetsInBank(), true},
        {"serializable", c.GetSerializable(), true},
        {"history", c.GetHistoryManager(), true},
        {"params changed event", c.GetParamsChangedEvent(), true},
        {"undo event", c.GetUndoEvent(), true},
        {"default settings", c.GetDefaultSettings(), true},
        {"presets manager", c.GetPresetsManager(), true},
        {"data path", c.GetDataPath(), true},
        {"global model", c.GetGlobalModel(), true},
        {"custom property init factory", c.GetCustomPropInitFactory(), true},
        {"connect notify", c.GetConnectNotify(), true},
        {"CPU meter", c.GetCpuMeter(), true},
        {"periodic command", c.GetPeriodicCommand(), true},
        // The test core has no internal state object, the record no engine;
        // the editor's own services are not the model's.
        {"DSP state factory", c.GetDSPStateFactory(), false},
        {"engine control", c.GetEngineControl(), false},
        {"model state factory", c.GetModelStateFactory(), false},
        {"editor state listener", c.GetEditorStateListener(), false},
    };
    // Expectations that do not stop the test let a single run name every wrong field.
    for (const auto& f : fields)
        EXPECT_EQ(f.got != nullptr, f.present) << f.field;

    // Building this table dereferences the collections, so it comes after the loop that reports a
    // missing one by name. A kind the core has none of is an empty collection with count 0, not a
    // null entry.
    const struct
    {
        const char* collection;
        int count;
        int expected;
    } counts[] = {
        {"input strings", c.GetInputStrings()->GetCount(), 1},
        {"input curves", c.GetInputCurves()->GetCount(), 1},
        {"input surfaces", c.GetInputSurfaces()->GetCount(), 0},
        {"input properties", c.GetInputProperties()->GetCount(), 1},
        {"output strings", c.GetOutputStrings()->GetCount(), 1},
        {"output curves", c.GetOutputCurves()->GetCount(), 1},
        {"output surfaces", c.GetOutputSurfaces()->GetCount(), 0},
        {"output properties", c.GetOutputProperties()->GetCount(), 0},
    };
    for (const auto& n : counts)
        EXPECT_EQ(n.count, n.expected) << n.collection;
    // The input string comes from the fixture, as MakeFull adds none; the output curve is the one
    // MakeFull added.
    EXPECT_STREQ(c.GetInputStrings()->GetAt(0).GetInfo().GetName(), "Label");
    EXPECT_STREQ(c.GetOutputCurves()->GetAt(0).GetInfo().GetName(), "Response");

    // The model's own objects, not stand-ins.
    EXPECT_EQ(c.GetUndoEvent(), &Model().GetUndoEvent());
    EXPECT_EQ(c.GetPeriodicCommand(), &Model().GetGUITickCommand());
    EXPECT_NE(c.GetPackageInfo(), &packageInfo) << "the model keeps its own copy";
    EXPECT_STREQ(c.GetPackageInfo()->GetPackageName(), "Package");
    // Calls through the entry and reads the result on the model, which shows that the two are
    // linked and not merely that the pointer is set.
    c.GetConnectNotify()->SetConnected(true);
    EXPECT_TRUE(Model().IsConnected());

    // undoHistorySize is carried over from the model options. presetSaving and defaultPresetMode
    // were not touched in this test, so 0 and 2 fix what the editor gets by default.
    const CPluginGUIOptions editor = c.GetOptions();
    EXPECT_EQ(editor.presetSaving, 0);
    EXPECT_EQ(editor.undoHistorySize, 40);
    EXPECT_TRUE(editor.flag1) << "the CPU meter option";
    EXPECT_EQ(editor.defaultPresetMode, 2);
}

// The three entries a plug-in may lack (DSP state, engine, CPU meter) are the
// model's own objects when it has them, and they answer.
TEST_F(ModelConnections, TheOptionalEntriesArePresentAndWorkWhenThePluginHasThem)
{
    Tests::CHostEngine host(nullptr);
    // Set to true so that the answer of IsRunning below can be traced to this host.
    host.running = true;
    // Engine and state must be chosen before MakeFull builds the plug-in; the model receives the
    // engine's address, not a copy.
    engine = &host;
    coreWithState = true;
    PluginModelOptions options;
    options.cpuMeter = true;
    MakeFull(options);

    ASSERT_NE(c.GetEngineControl(), nullptr);
    EXPECT_EQ(c.GetEngineControl(), &host);
    EXPECT_TRUE(c.GetEngineControl()->IsRunning());

    ASSERT_NE(c.GetCpuMeter(), nullptr);
    // The model itself is the meter. The cast yields the address of its ICpuMeter base, which is
    // what the entry holds and need not equal the model's own address.
    EXPECT_EQ(c.GetCpuMeter(), static_cast<ICpuMeter*>(&Model()));
    // No audio has been processed, so no particular load can be expected; what must hold is 0 <=
    // average <= peak.
    EXPECT_GE(c.GetCpuMeter()->GetAverageLoad(), 0.0);
    EXPECT_GE(c.GetCpuMeter()->GetPeakLoad(), c.GetCpuMeter()->GetAverageLoad());

    ASSERT_NE(c.GetDSPStateFactory(), nullptr);
    // The factory returns a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<DataModel::Objects::ICaptureCustomProperty> state(
        c.GetDSPStateFactory()->CreateCustomProperty());
    ASSERT_NE(state, nullptr) << "a property over the core's state object";
    std::unique_ptr<DataModel::Objects::ICaptureCustomProperty> second(
        c.GetDSPStateFactory()->CreateCustomProperty());
    // The first property is still alive here, so its address cannot have been reused and different
    // pointers really mean two objects.
    EXPECT_NE(second.get(), state.get()) << "one new property per call, owned by the caller";
    // Both properties stand over the core's state object, so they are released before the plug-in
    // that holds the core.
    state.reset();
    second.reset();
    // host is local to this test while plugin is a fixture member, which would otherwise be
    // destroyed only after host is gone.
    plugin.reset(); // the model goes before the engine it was handed
    engine = nullptr;
}

TEST_F(ModelConnections, ARecordWithoutPackageLeavesItOut)
{
    // Calls Make directly because MakeFull would set a package.
    Make();
    Model().FillGUIConnections(c);
    EXPECT_EQ(c.GetPackageInfo(), nullptr);
    EXPECT_NE(c.GetProductInfo(), nullptr);
}

TEST_F(ModelConnections, ProcessingValuesFollowEverySetUp)
{
    MakeFull();
    // Before any set-up: the core's own channel counts, nothing else yet.
    EXPECT_EQ(c.GetConnectedInputsCount()->GetValue(), 2);
    EXPECT_EQ(c.GetConnectedOutputsCount()->GetValue(), 2);
    EXPECT_EQ(c.GetSampleRate()->GetValue(), 0.0);
    // The core already reports 64 at this point; the model takes the latency over only when it is
    // set up.
    EXPECT_EQ(c.GetLatency()->GetValue(), 0);

    // Pairs the event side of a value with a way to read it. Reading as double lets rates and
    // counts share one table, and the numbers used here are exact in a double, so comparing with
    // == holds.
    struct SWatched
    {
        const char* value;
        Core::IValueChangedEventProvider* source;
        std::function<double()> read;
    };
    const std::vector<SWatched> watched = {
        {"sample rate", c.GetSampleRate(), [this] { return c.GetSampleRate()->GetValue(); }},
        {"max block size", c.GetMaxBlockSize(), [this] { return c.GetMaxBlockSize()->GetValue(); }},
        {"connected inputs", c.GetConnectedInputsCount(),
         [this] { return c.GetConnectedInputsCount()->GetValue(); }},
        {"connected outputs", c.GetConnectedOutputsCount(),
         [this] { return c.GetConnectedOutputsCount()->GetValue(); }},
        {"input buses", c.GetInputBusesCount(), [this] { return c.GetInputBusesCount()->GetValue(); }},
        {"output buses", c.GetOutputBusesCount(), [this] { return c.GetOutputBusesCount()->GetValue(); }},
        {"latency", c.GetLatency(), [this] { return c.GetLatency()->GetValue(); }},
    };
    // Runs parallel to watched: the listener at index i belongs to the value at index i. The
    // events keep plain addresses, so each listener is allocated separately and stays put when the
    // vector grows.
    std::vector<std::unique_ptr<Orvel::Tests::CRunCountingCommand>> listeners;
    for (const SWatched& w : watched)
    {
        listeners.push_back(std::make_unique<Orvel::Tests::CRunCountingCommand>());
        w.source->GetValueChangedEvent().AddListener(listeners.back().get());
    }

    // The steps build on each other, since an event is expected only where a value differs from
    // the step before; reordering them changes the fired columns. In the first step the channel
    // counts stay at 2 and are silent, while the bus counts go from 0 to 1 and fire. In the last
    // one the inputs drop to 0 and so does their bus, but the outputs go from 2 to 1 and still
    // fill one bus, so the output bus count is silent.
    const struct
    {
        const char* step;
        double rate;
        CAudioInitSettings settings;
        // In the order of `watched`, then whether each value fired its event.
        double values[7];
        int fired[7];
    } steps[] = {
        {"first set-up", 44100.0, Setup(256), {44100, 256, 2, 2, 1, 1, kLatency}, {1, 1, 0, 0, 1, 1, 1}},
        {"new rate and block size",
         96000.0,
         Setup(1024),
         {96000, 1024, 2, 2, 1, 1, kLatency},
         {1, 1, 0, 0, 0, 0, 0}},
        {"fewer channels",
         96000.0,
         Setup(1024, 0, 1),
         {96000, 1024, 0, 1, 0, 1, kLatency},
         {0, 0, 1, 1, 1, 0, 0}},
    };
    for (const auto& s : steps)
    {
        // Cleared before Init so that the counts cover this step alone.
        for (auto& listener : listeners)
            listener->runs = 0;
        plugin->Init(s.rate, s.settings);
        for (std::size_t i = 0; i < watched.size(); ++i)
        {
            EXPECT_EQ(watched[i].read(), s.values[i]) << s.step << ": " << watched[i].value;
            // Checks whether the event fired, not how often, so a set-up that passes through an
            // intermediate value still passes.
            EXPECT_EQ(listeners[i]->runs > 0, s.fired[i] != 0) << s.step << ": " << watched[i].value;
        }
    }

    // A core whose latency changes is heard at the next suspension.
    listeners.back()->runs = 0;
    // The last listener belongs to the latency, so that entry has to stay last in watched.
    // Changing the core alone is not enough; Stop is what makes the model read the new 64 / 2 =
    // 32, with exactly one event.
    TestCore().SetLatency(kLatency / 2);
    plugin->Stop();
    EXPECT_EQ(c.GetLatency()->GetValue(), kLatency / 2);
    EXPECT_EQ(listeners.back()->runs.load(), 1);

    // The listeners are locals and die before the fixture's model, so the events must let go of
    // them here.
    for (std::size_t i = 0; i < watched.size(); ++i)
        watched[i].source->GetValueChangedEvent().Disconnect(listeners[i].get());
}

TEST_F(ModelConnections, ChoosingAnIOConfigurationUpdatesTheCounts)
{
    shapeCore = [](Orvel::Tests::CTestFilter& core)
    {
        // The main configuration takes the larger count on each side: max(2, 1) = 2 inputs and
        // max(6, 2) = 6 outputs. Index 1, chosen below, is the second entry with 1 input and 2
        // outputs.
        const Audio::DSP::CIOConfiguration alternatives[] = {Audio::DSP::CIOConfiguration(2, 6, "Wide"),
                                                             Audio::DSP::CIOConfiguration(1, 2, "Mono")};
        core.EditProcessInfo() = Audio::DSP::CProcessInfo(2, alternatives, -1);
    };
    PluginModelOptions options;
    options.ioConfigurationChoice = true;
    Make(true, options);
    Model().FillGUIConnections(c);
    plugin->Init(48000.0, Setup(64));
    EXPECT_EQ(c.GetConnectedOutputsCount()->GetValue(), 6) << "the main configuration spans the widest";

    Orvel::Tests::CRunCountingCommand inputsChanged;
    // Connected after Init, so the single run counted below comes from the choice alone, as the
    // inputs go from 2 to 1.
    c.GetConnectedInputsCount()->GetValueChangedEvent().AddListener(&inputsChanged);
    // The choice takes effect within this call; the test makes no further Init before reading the
    // new counts.
    c.GetIOConfigurationIndex()->SetValue(1);
    EXPECT_EQ(c.GetConnectedInputsCount()->GetValue(), 1);
    EXPECT_EQ(c.GetConnectedOutputsCount()->GetValue(), 2);
    EXPECT_EQ(c.GetInputBusesCount()->GetValue(), 1);
    EXPECT_EQ(c.GetOutputBusesCount()->GetValue(), 1);
    EXPECT_EQ(c.GetSampleRate()->GetValue(), 48000.0) << "the rate of the running set-up is kept";
    EXPECT_EQ(inputsChanged.runs.load(), 1);
    c.GetConnectedInputsCount()->GetValueChangedEvent().Disconnect(&inputsChanged);
}

TEST_F(ModelConnections, ObjectViewsReadAndWriteTheModelObjects)
{
    MakeFull();
    CInputStringCollection& strings = *c.GetInputStrings();
    EXPECT_STREQ(strings.GetAt(0).GetValue(), "none");
    strings.GetAt(0).SetValue("edited");
    // Label reads from the plug-in's side, so this shows that the write went through the view; the
    // next line shows that the view reads it back.
    EXPECT_EQ(Label(), "edited");
    EXPECT_STREQ(strings.GetAt(0).GetValue(), "edited");

    // Output objects read what the core last published, or the description's default before.
    const COutputStringCollection& status = *c.GetOutputStrings();
    EXPECT_STREQ(status.GetAt(0).GetValue(), "");
    plugin->Init(48000.0, Setup(64));
    TestCore().SetOutputString(0, "ready");
    TestCore().SetOutputCurve(0, 0.25);
    // Core outputs reach the views through this call. The assertion stops the test if nothing was
    // transferred, as the reads below would then be meaningless.
    ASSERT_TRUE(Model().GetBridge().SyncCoreOutputs(true));
    EXPECT_STREQ(status.GetAt(0).GetValue(), "ready");
    // The published curve is constant, so the point 3.0 is arbitrary and any other would give
    // 0.25.
    EXPECT_EQ(c.GetOutputCurves()->GetAt(0).GetValue().Evaluate(3.0), 0.25);
}

TEST(ModelObjectViews, AnOutputViewReadsACopyOrTheDefaultBeforeTheCorePublished)
{
    using namespace DataModel::Objects;
    CCurveInfo info("out");
    info.SetDefaultCurve(Math::CConstantFunction(0.75));
    Core::TCollection<CCurveInfo, IConstCurveInfo, Core::IConstVector<IConstCurveInfo>> infos(1, &info);
    // An empty list of sources: the output starts unbound, which is what makes the view fall back
    // to the description's default curve.
    const Core::ValueVector<const Math::IFunction&, Core::WrappedPtr<const Math::IFunction>> none(0);
    // Declared before outputs, which receives its address, so that it is destroyed after them.
    System::CCriticalSection lock;
    TConstMTCaptureObjectFactories<IConstCurveInfo, CCurveInfo> outputs(infos, none, &lock);
    const COutputCurveView view(outputs.GetElement(0));
    EXPECT_EQ(view.GetValue().Evaluate(0.0), 0.75);

    Math::CConstantFunction core(2.0);
    // Binding refers to the object rather than taking its present value, as the last check shows
    // by reading the 3.0 set afterwards.
    outputs.GetElement(0).Bind(&core);
    const Math::IFunction& read = view.GetValue();
    core.SetValue(3.0);
    // Evaluated before GetValue is called again, so the check does not depend on what a second
    // read does to the copy behind this reference.
    EXPECT_EQ(read.Evaluate(0.0), 2.0) << "a read holds its own copy, not the core's live object";
    EXPECT_EQ(view.GetValue().Evaluate(0.0), 3.0);
}

} // namespace
