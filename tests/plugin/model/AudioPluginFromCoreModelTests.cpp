/*
 * Tests a plug-in built from a processing core: how values, settings and events travel between
 * host, model, bridge and core. Most tests prepare a core, hand it over in a settings record and
 * then drive the plug-in through Init, blocks, idle calls or Close, reading the effect from the
 * core or the bridge. Raw pointers to the core are kept for that reading after ownership has moved
 * on. Several tests depend on timing or on the calling thread, because replaced values are retired
 * and purged later. Two small property values record what the model does to them.
 */
#include "tests/plugin/PluginFromCoreFixture.h"

#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/description/StringInfo.h"
#include "plugin/midi/LinkFunctions.h"

using namespace Orvel::Tests::PluginFromCore;
using namespace std::chrono_literals;

namespace
{

// A custom property value that runs at a sample rate and takes the processing
// set-up; copies keep what the original was given.
class CRateValue : public Orvel::Runtime::CDynamicObject,
                   public virtual Orvel::DataModel::Objects::IDynamicPropertyValue,
                   public ISampleRateSettings,
                   public IAudioInit
{
public:
    explicit CRateValue(int marker = 0) : marker(marker)
    {
        // Registering the interfaces lets code that holds just the base value find them by type
        // id; a later test uses the lack of ISampleRateSettings to recognise an empty value.
        AddTypedInterface<ISampleRateSettings>(this, false);
        AddTypedInterface<IAudioInit>(this, false);
    }
    bool Serialize(Orvel::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return nullptr; }
    IDynamicPropertyValue* Clone() const override
    {
        auto* copy = new CRateValue(marker);
        copy->sampleRate = sampleRate;
        copy->received = received;
        return copy;
    }
    // Equality is identity, so a copy with the same marker and rate still counts as a different
    // value.
    bool Equals(const IDynamicPropertyValue& other) const override { return &other == this; }
    void SetSampleRate(double rate) override { sampleRate = rate; }
    double GetSampleRate() const override { return sampleRate; }
    void SetProcessingSettings(const CProcessingSettings& settings) override { received = settings; }

    int marker;
    // The start value differs from the 0.0 seen when a rate is handed over before Init, so the two
    // cases can be told apart.
    double sampleRate = -1.0;
    CProcessingSettings received;
};

// A custom property value that takes metadata from its context and counts
// how often it was told to let go of it; copies count on their own.
class CContextValue : public Orvel::Runtime::CDynamicObject,
                      public virtual Orvel::DataModel::Objects::IDynamicPropertyValue,
                      public Orvel::Audio::Plugin::IMetadataConnect
{
public:
    CContextValue() { AddTypedInterface<Orvel::Audio::Plugin::IMetadataConnect>(this, false); }
    bool Serialize(Orvel::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return nullptr; }
    // A clone starts again at zero disconnects, so a count read from a held value belongs to that
    // object alone.
    IDynamicPropertyValue* Clone() const override { return new CContextValue; }
    bool Equals(const IDynamicPropertyValue& other) const override { return &other == this; }
    void ConnectMetadata(const Orvel::Runtime::INamedObjectsFactory&) override {}
    void DisconnectMetadata() override { ++disconnects; }

    int disconnects = 0;
};

} // namespace

TEST_F(PluginFromCoreTest, CustomPropertyValuesFollowTheProcessingSetUp)
{
    auto owned = std::make_unique<CBlockCore>(2, 2);
    owned->AddInputParam("Gain", 0.0, 10.0, 1.0);
    owned->AddInputProperty("Impulse");
    // The raw pointer is taken before release() empties the unique_ptr; the test needs it later to
    // install and remove the onInputs hook.
    core = owned.get();
    PluginFromCoreSettings record;
    record.core = owned.release();
    CAudioPluginFromCore plugin(std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App"));
    auto& model = plugin.GetModel();
    auto& element = model.GetBridge().GetInputProperties().GetElement(0);
    // Looks at the property's present value through a fresh copy. CreateValue hands over an object
    // that the caller frees, and the result is a second copy of the right type. It is null when
    // the property holds something other than a CRateValue, which is how the empty value after
    // Close shows up.
    auto current = [&]
    {
        std::unique_ptr<Orvel::DataModel::Objects::IDynamicPropertyValue> copy(element.CreateValue());
        auto* value = dynamic_cast<CRateValue*>(copy.get());
        return value != nullptr ? std::make_unique<CRateValue>(*value) : nullptr;
    };

    // The core takes its inputs at Init with the values already prepared for
    // the new set-up, not one block later.
    double rateAtCore = -2.0;
    core->onInputs = [&rateAtCore](const Orvel::Audio::DSP::IConstFilterProperties& inputs)
    {
        // Input sets without a property value, or with one not marked as changed, are skipped.
        // rateAtCore therefore stays at -2.0 if no changed value arrives, and becomes -1.0 if one
        // arrives with another type or without a rate.
        if (inputs.GetPropertiesValues().GetCount() < 1 || !inputs.GetChanged(Orvel::Audio::DSP::kInputProperties).GetAt(0).IsDirty())
            return;
        const auto* value = dynamic_cast<const CRateValue*>(&inputs.GetPropertiesValues().GetAt(0).GetItem());
        rateAtCore = value != nullptr ? value->sampleRate : -1.0;
    };

    element.SetValue(CRateValue(1)); // every new value is prepared for the model
    auto before = current();
    ASSERT_NE(before, nullptr);
    // 0.0 rather than the constructor's -1.0 shows that the model did hand over its rate, which is
    // still zero before Init.
    EXPECT_EQ(before->sampleRate, 0.0) << "made before processing was initialised";
    EXPECT_EQ(before->received.maxBlockSize, 0);
    EXPECT_EQ(before->received.inputChannels, -1);

    plugin.Init(kRate, Init(64));
    // No new value was set since the last look, so the rate and block size found here were given
    // to the value already in the property.
    auto after = current();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->sampleRate, kRate);
    EXPECT_EQ(after->received.maxBlockSize, 64);
    EXPECT_EQ(after->received.inputChannels, 2);
    EXPECT_EQ(after->received.outputChannels, 2);
    EXPECT_EQ(model.GetProcessingSettings().sampleRate, kRate);
    EXPECT_EQ(rateAtCore, kRate) << "the core's Init already sees the prepared value";
    // The hook writes to a local that is destroyed before the plug-in is, so it is removed while
    // both still exist.
    core->onInputs = nullptr;

    // A value whose load completes later reaches the property through its handler.
    model.GetDelayLoadHandler(0).Execute(new CRateValue(7));
    EXPECT_TRUE(model.GetDelayLoadHandler(0).HasAppliedValue());
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->marker, 7);

    std::unique_ptr<Orvel::DataModel::Objects::ICaptureCustomProperty> state(model.CreateCustomProperty());
    // The returned object belongs to the caller and is dropped before the model closes.
    EXPECT_NE(dynamic_cast<CDSPStateProperty*>(state.get()), nullptr);
    state.reset();

    model.Close();
    EXPECT_EQ(current(), nullptr) << "closing leaves the property an empty value";
}

TEST_F(PluginFromCoreTest, UpdateTriggersOfACustomPropertyResendTheInputs)
{
    using namespace Orvel::DataModel::Objects;
    auto owned = std::make_unique<CBlockCore>(2, 2);
    owned->AddInputParam("Gain", 0.0, 10.0, 1.0);
    owned->AddInputProperty("Impulse");
    // The two writable parameters differ just in whether update_triggers names them. The list
    // "missing;;trigger" splits into an unknown name, an empty one and "trigger", so a change of
    // "other" must not resend the inputs.
    auto* metadata = new CMTSharedMetadata;
    CMTCaptureParam* trigger = metadata->AddWritableParam("trigger", CParamInfo(2, 0.0, 10.0, 0.0, "trigger"));
    CMTCaptureParam* other = metadata->AddWritableParam("other", CParamInfo(2, 0.0, 10.0, 0.0, "other"));
    // Empty and unknown names are passed over.
    metadata->AddString("update_triggers", CStringInfo("update_triggers", nullptr, "missing;;trigger"));
    ASSERT_NE(trigger, nullptr);
    ASSERT_NE(other, nullptr);
    // The core gives out its property descriptions as const, hence the cast. The metadata has to
    // be attached before the plug-in is built over the core. The pointers to both parameters stay
    // in use in the loop below.
    const_cast<CCustomPropertyInfo&>(dynamic_cast<const CCustomPropertyInfo&>(owned->GetInputProperties().GetAt(0)))
        .AttachUserData(metadata, true);
    core = owned.get();
    PluginFromCoreSettings record;
    record.core = owned.release();
    CAudioPluginFromCore plugin(std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App"));
    plugin.Init(kRate, Init(64));
    CHostStreams in(2, 64, 0.0f), out(2, 64, 0.0f);
    Run(plugin, &in, &out, 64); // the first block sends everything
    // A second block lets the start-up traffic settle, so the counts taken in the loop contain
    // just what each case causes.
    Run(plugin, &in, &out, 64);

    const struct
    {
        CMTCaptureParam* changed;
        int updates; // blocks with a new input set: the change's, not the one after
    } cases[] = {{other, 0}, {trigger, 1}, {nullptr, 0}};
    for (const auto& c : cases)
    {
        if (c.changed != nullptr)
            c.changed->SetValue(c.changed->GetValue() + 1.0);
        // Read after the parameter changed but before a block ran. For "trigger" the first of the
        // two blocks adds 1 and the second adds 0, giving 1; with no change both add 0.
        const int before = core->inputUpdates;
        Run(plugin, &in, &out, 64);
        Run(plugin, &in, &out, 64);
        EXPECT_EQ(core->inputUpdates - before, c.updates) << (c.changed == trigger ? "trigger" : "other/none");
    }
}

TEST_F(PluginFromCoreTest, ChoosingAnIOConfigurationReinitialisesProcessing)
{
    PluginModelOptions options;
    options.ioConfigurationChoice = true;
    auto plugin = Make(1, 0, 2, 2, "App", nullptr, options);
    CCount resets;
    plugin->GetModel().GetProcessingResetEvent().AddListener(&resets);
    // A choice made before Init is accepted without initialising the core or raising the reset
    // event.
    plugin->GetModel().GetSelectedIOConfig().SetValue(0);
    EXPECT_EQ(resets.count, 0) << "nothing to re-initialise before processing ran";
    EXPECT_EQ(core->initCount, 0);

    plugin->Init(kRate, Init(64));
    // The core's count goes from 1, from Init above, to 2 through this choice alone, while the
    // reset event fires once: Init itself does not raise it.
    plugin->GetModel().GetSelectedIOConfig().SetValue(-1);
    EXPECT_EQ(core->initCount, 2);
    EXPECT_EQ(resets.count, 1);
    CHostStreams in(2, 64, 0.5f), out(2, 64, 0.0f);
    Run(*plugin, &in, &out, 64);
    EXPECT_FLOAT_EQ(out.streams.GetAt(1).GetConstBuffer()[3], 0.5f) << "the re-mapped plug-in processes";
    plugin->GetModel().GetProcessingResetEvent().Disconnect(&resets);
}

TEST_F(PluginFromCoreTest, WithoutAnInvokerTheGUITickRunsProgramChanges)
{
    PluginModelOptions options;
    options.flag12 = true;
    // The probe records how many program changes it received and on which thread. The test keeps
    // the raw pointer for reading after passing it to Make.
    auto* probe = new CPresetsProbe;
    auto plugin = Make(1, 0, 2, 2, "App", nullptr, options, probe);
    plugin->Init(kRate, Init(64));
    SendProgramChange(*plugin, 3);
    // The wait gives the worker time to act, so a count still at zero means that it left the
    // program change pending rather than that it had not run yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(probe->programChanges, 0) << "the worker leaves them to the GUI thread";
    plugin->GetModel().GetGUITickCommand().Execute();
    EXPECT_EQ(probe->programChanges, 1);
    // The change runs inside the tick command, on the thread that executes it, which here is the
    // test's own.
    EXPECT_EQ(probe->thread.load(), std::this_thread::get_id());
}

TEST_F(PluginFromCoreTest, ThePostCreateCallbackPreparesValuesAndKeepsRows)
{
    auto plugin = Make(1, 0);
    plugin->Init(kRate, Init(128));
    // Remembers the last pointer it was given without owning it; the value passed in is a local of
    // the test.
    struct CHolder : IPropertyValueHolder
    {
        void Hold(Orvel::DataModel::Objects::IDynamicPropertyValue* value) override { held = value; }
        Orvel::DataModel::Objects::IDynamicPropertyValue* held = nullptr;
    } holder0, holder1;
    std::vector<IPropertyValueHolder*> holders{&holder0, &holder1};
    std::vector<void*> rows;
    // The callback receives pointers to both vectors, so they are declared first and outlive it.
    // The type id selects which interface of a value is stored in a row.
    auto callback = plugin->GetModel().MakeCustomPropertyPostCreate(
        &holders, &rows, Orvel::Runtime::TypeIdOf<ISampleRateSettings>());

    CRateValue value;
    callback->Execute(&value);
    // Null is accepted and does nothing to the value prepared just before.
    callback->Execute(nullptr);
    EXPECT_EQ(value.sampleRate, kRate);
    EXPECT_EQ(value.received.maxBlockSize, 128);

    callback->OnRowAdded(2, &value);
    // Adding row 2 to an empty list grows it to three entries, so the row number can be used
    // directly as an index.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], static_cast<ISampleRateSettings*>(&value)) << "the row keeps the value's row facet";
    callback->OnRowRemoved(2);
    // Removing a row clears its entry instead of shortening the list, which keeps index 2
    // readable.
    EXPECT_EQ(rows[2], nullptr);

    callback->OnValueCreated(1, &value);
    callback->OnValueCreated(5, &value); // no holder for that index
    // Index 1 reaches the second holder alone, and index 5 lies beyond the two holders and is
    // passed over.
    EXPECT_EQ(holder0.held, nullptr);
    EXPECT_EQ(holder1.held, &value);
}

TEST_F(PluginFromCoreTest, ModelObjectsInsideMetadataCountAsChanges)
{
    auto plugin = Make(1, 0);
    CCount changes, undos;
    plugin->GetModel().GetParamsChangedEvent().AddListener(&changes);
    plugin->GetModel().GetUndoEvent().AddListener(&undos);
    // Parameter 0 is Bypass. Its user data is a metadata collection whose "locked" item is itself
    // a parameter, so an edit there has to be reported by the model as its own change and undo
    // step.
    auto* metadata = dynamic_cast<const Orvel::DataModel::Objects::CMTSharedMetadata*>(
        plugin->GetInputParams().GetAt(0).GetInfo().GetUserData());
    ASSERT_NE(metadata, nullptr);
    // The collection returns a general object; the wanted interface is queried from it, and null
    // would mean that no such parameter is there.
    auto* locked = Orvel::Runtime::GetInterfaceAs<Orvel::DataModel::Objects::ICaptureParam>(
        metadata->GetItems().GetObject("locked"));
    ASSERT_NE(locked, nullptr) << "the user can unlock the bypass";
    locked->SetValue(0.0); // unlocking Bypass for preset loads is an edit of the model
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(undos.count, 1);
    plugin->GetModel().GetParamsChangedEvent().Disconnect(&changes);
    plugin->GetModel().GetUndoEvent().Disconnect(&undos);
}

TEST_F(PluginFromCoreTest, RetiredInputValuesArePurgedOnTheirThread)
{
    for (const bool onGUIThread : {false, true})
    {
        SCOPED_TRACE(onGUIThread ? "custom properties live on the GUI thread" : "purged by the worker");
        // Declared outside the plug-in's scope, because the model is given its address in one of
        // the two passes and must be gone before the thread stops.
        Orvel::System::CMessageLoopThread gui;
        PluginModelOptions options;
        options.flag11 = onGUIThread;
        auto owned = std::make_unique<CBlockCore>(2, 2);
        owned->AddInputProperty("Impulse");
        owned->AddInputString("Name", "a");
        PluginFromCoreSettings record;
        record.core = owned.release();
        record.modelOptions = options;
        {
            CAudioPluginFromCore plugin(std::make_unique<CAudioPluginInternalsBase>(
                record, *settings, "App", onGUIThread ? &gui : nullptr));
            auto& bridge = plugin.GetModel().GetBridge();
            auto& property = bridge.GetInputProperties().GetElement(0);
            auto& text = bridge.GetInputStrings().GetElement(0);
            property.SetValue(CRateValue(1));
            {
                // Values a reader still holds are retired, not freed, when replaced.
                auto heldProperty = property.GetCurrentItem();
                auto heldText = text.GetCurrentItem();
                // The old value is still held by heldProperty, so the replacement has to keep it
                // alive as retired. Both retired counts are checked inside this scope, before the
                // holders let go.
                property.SetValue(CRateValue(2));
                text.SetValue("b");
                EXPECT_GT(property.GetRetiredCount(), 0);
                EXPECT_GT(text.GetRetiredCount(), 0);
            }
            // Leaving the scope above released both holders. The purge then happens in the
            // background at a time the test cannot know, so it polls for up to ten seconds.
            EXPECT_TRUE(WaitFor(
                [&] { return property.GetRetiredCount() == 0 && text.GetRetiredCount() == 0; }, 10000ms));

            // The purge rests with nothing retired; the next replacement starts it again.
            std::this_thread::sleep_for(300ms);
            {
                auto heldText = text.GetCurrentItem();
                text.SetValue("c");
                // Checked while the reader still holds "b": the value must be retired even though
                // the earlier purge had already brought the count to zero.
                EXPECT_GT(text.GetRetiredCount(), 0);
            }
            EXPECT_TRUE(WaitFor([&] { return text.GetRetiredCount() == 0; }, 10000ms));
        }
        // Reached after the inner scope has destroyed the plug-in, so no model still refers to the
        // loop when it ends.
        gui.Stop();
    }
}

// Input custom properties bound to the thread that built the model: closing on
// another thread still frees the values no reader holds any more.
TEST_F(PluginFromCoreTest, CloseOnAnotherThreadPurgesThreadBoundProperties)
{
    PluginModelOptions options;
    options.flag11 = true;
    auto owned = std::make_unique<CBlockCore>(2, 2);
    owned->AddInputProperty("Impulse");
    PluginFromCoreSettings record;
    record.core = owned.release();
    record.modelOptions = options;
    // Built on the test's thread, which thereby becomes the one that the input property is bound
    // to.
    CAudioPluginFromCore plugin(std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App"));
    auto& property = plugin.GetModel().GetBridge().GetInputProperties().GetElement(0);
    property.SetValue(CRateValue(1));
    {
        // The holder ends with this scope. From then on the first value has no reader, so its
        // remaining in the retired list is a matter of the thread alone.
        auto held = property.GetCurrentItem();
        property.SetValue(CRateValue(2));
    }
    // A purge from a foreign thread returns without freeing anything. This sets the scene for
    // Close, which runs on a foreign thread as well and yet brings the count to zero.
    std::thread([&] { property.Purge(); }).join();
    ASSERT_GT(property.GetRetiredCount(), 0) << "only the bound thread purges";
    std::thread([&] { plugin.GetModel().Close(); }).join();
    EXPECT_EQ(property.GetRetiredCount(), 0);
    std::unique_ptr<Orvel::DataModel::Objects::IDynamicPropertyValue> left(property.CreateValue());
    ASSERT_NE(left, nullptr);
    // CRateValue registers this interface in its constructor, so its absence shows that the second
    // value has gone too.
    EXPECT_EQ(left->GetInterface(Orvel::Runtime::TypeIdOf<ISampleRateSettings>()), nullptr)
        << "an empty value is left";
}

// Closing: every value of the input custom properties a reader still holds,
// the current one and those replaced before, and the core's output values let
// go of their context.
TEST_F(PluginFromCoreTest, CloseClearsTheContextOfHeldAndOutputValues)
{
    // Declared before the plug-in because the core is given its address; it must still exist when
    // the model closes and lets go of it.
    CContextValue coreOutput;
    auto owned = std::make_unique<CBlockCore>(2, 2);
    owned->AddInputProperty("Impulse");
    owned->AddOutputProperty("Analysis", &coreOutput);
    PluginFromCoreSettings record;
    record.core = owned.release();
    CAudioPluginFromCore plugin(std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App"));
    auto& bridge = plugin.GetModel().GetBridge();
    auto& input = bridge.GetInputProperties().GetElement(0);
    auto& output = bridge.GetOutputProperties().GetElement(0);
    input.SetValue(CContextValue());
    // Both holders stay alive across Close. One keeps the first value after its replacement and
    // the other keeps the second, so each object's count can be read afterwards.
    auto replaced = input.GetCurrentItem();
    input.SetValue(CContextValue());
    auto current = input.GetCurrentItem();
    auto disconnects = [](const Orvel::DataModel::Objects::IDynamicPropertyValue& value)
    { return dynamic_cast<const CContextValue&>(value).disconnects; };
    // Being replaced does not by itself disconnect a value; the count moves to 1 at Close.
    ASSERT_EQ(disconnects(replaced.Get()->GetItem()), 0);

    plugin.GetModel().Close();
    EXPECT_EQ(disconnects(replaced.Get()->GetItem()), 1) << "replaced before closing";
    EXPECT_EQ(disconnects(current.Get()->GetItem()), 1) << "current when closing";
    EXPECT_EQ(coreOutput.disconnects, 1) << "the core's output value";
    std::unique_ptr<Orvel::DataModel::Objects::IDynamicPropertyValue> left(output.CreateValue());
    // Unlike the input property, which is left with an empty value, the output one yields null, so
    // the caller must expect that.
    EXPECT_EQ(left, nullptr) << "the output property no longer holds the core's value";
}

TEST_F(PluginFromCoreTest, GlobalSettingsReachTheModelsThatFollowThem)
{
    auto following = Make(1, 0);
    auto own = Make(1, 0);
    // Giving up the default makes this model keep its own MIDI input settings, while the other
    // keeps following the global ones.
    own->GetModel().GetMIDIInputDefault().SetValue(false);
    CAudioPluginDefaultSettings& defaults = settings->GetDefaultSettings();

    Orvel::Core::TDynamicCollection<CMIDICCSetting, IMIDICCSetting> assignments;
    assignments.GetVector().SetCount(2, false);
    assignments.GetAt(1).SetNumber(20);
    const int ownNumber = own->GetModel().GetMIDIController().GetInputCCSettings().GetAt(1).GetNumber();
    // If the model already used 20, the check that it was left alone would pass without proving
    // anything.
    ASSERT_NE(ownNumber, 20);
    defaults.SetInputCCSettings(assignments);
    EXPECT_EQ(following->GetModel().GetMIDIController().GetInputCCSettings().GetAt(1).GetNumber(), 20);
    EXPECT_EQ(own->GetModel().GetMIDIController().GetInputCCSettings().GetAt(1).GetNumber(), ownNumber);

    // Flipping the flag guarantees a real change, whatever the default was. As it has two states,
    // differing from the new one below means that the second model kept the old one.
    defaults.SetMIDIOutForInputParamsEnabled(!defaults.IsMIDIOutForInputParamsEnabled());
    EXPECT_EQ(following->GetModel().GetMIDIController().IsMIDIOutForInputParamsEnabled(),
              defaults.IsMIDIOutForInputParamsEnabled());
    EXPECT_NE(own->GetModel().GetMIDIController().IsMIDIOutForInputParamsEnabled(),
              defaults.IsMIDIOutForInputParamsEnabled());

    defaults.SetOutputRefreshRate(25.0);
    for (auto* plugin : {following.get(), own.get()})
        EXPECT_EQ(plugin->GetModel().GetBridge().GetOutputDataSync().GetRefreshRate(), 25.0)
            << "the refresh rate is every model's";
}

// A core with its own output pacing: the model hands it the refresh rate and
// the block path and the idle work use it; the model's own counts nothing.
TEST_F(PluginFromCoreTest, ACoresOwnOutputSyncIsTheOneInUse)
{
    CAudioPluginDefaultSettings& defaults = settings->GetDefaultSettings();
    for (const bool own : {false, true})
    {
        SCOPED_TRACE(own ? "the core's own" : "the model's");
        // Outlives the plug-in, since the core may hold its address. In the first pass it is not
        // connected and its refresh rate has to stay at 0.0.
        Orvel::Audio::DSP::COutputDataSync coreSync;
        auto owned = std::make_unique<CBlockCore>(2, 2);
        if (own)
            owned->ownOutputSync = &coreSync;
        PluginFromCoreSettings record;
        record.core = owned.release();
        CAudioPluginFromCore plugin(std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App"));
        auto& bridge = plugin.GetModel().GetBridge();
        EXPECT_EQ(&bridge.GetOutputDataSync(),
                  own ? static_cast<Orvel::Audio::DSP::IOutputDataSync*>(&coreSync)
                      : &bridge.GetModelOutputDataSync());
        const double global = defaults.GetOutputRefreshRate();
        // The later change to 25.0 would be invisible if the global rate were already that.
        ASSERT_NE(global, 25.0);
        EXPECT_EQ(bridge.GetModelOutputDataSync().GetRefreshRate(), global);
        EXPECT_EQ(coreSync.GetRefreshRate(), own ? global : 0.0);

        defaults.SetOutputRefreshRate(25.0);
        EXPECT_EQ(bridge.GetOutputDataSync().GetRefreshRate(), 25.0);
        EXPECT_EQ(bridge.GetModelOutputDataSync().GetRefreshRate(), own ? global : 25.0)
            << "a change goes to the pacing in use";
        // The settings are shared by both passes. Without putting the old rate back, the second
        // pass would start at 25.0 and stop at the assertion above.
        defaults.SetOutputRefreshRate(global);

        const int before = bridge.GetModelOutputDataSync().GetCounter();
        bridge.EndProcessBlock(256);
        // The model's pacing advances by the block length, 256 samples, when it is in use. With a
        // core's own pacing it must not move at all.
        EXPECT_EQ(bridge.GetModelOutputDataSync().GetCounter() - before, own ? 0 : 256);
    }
}

TEST_F(PluginFromCoreTest, HostsReachTheInputStrings)
{
    auto owned = std::make_unique<CBlockCore>(2, 2);
    owned->AddInputParam("Gain", 0.0, 10.0, 1.0);
    owned->AddInputString("Name", "abc");
    core = owned.get();
    PluginFromCoreSettings record;
    record.core = owned.release();
    CAudioPluginFromCore plugin(std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App"));
    ASSERT_NE(plugin.GetStrings(), nullptr);
    ASSERT_EQ(plugin.GetStrings()->GetCount(), 1);
    // The reference is taken before Init and used after it, so the string object has to stay the
    // same one throughout.
    CStringObject& name = plugin.GetStrings()->GetAt(0);
    EXPECT_STREQ(name.GetInfo().GetName(), "Name");
    EXPECT_STREQ(name.GetValue(), "abc");

    CCount changed;
    name.GetValueChangedEvent().AddListener(&changed);
    plugin.Init(kRate, Init(64));
    name.SetValue("host text");
    // The listener was attached before Init, so a count of 1 also shows that initialising raised
    // no change event.
    EXPECT_EQ(changed.count, 1);
    EXPECT_STREQ(name.GetValue(), "host text");
    CHostStreams in(2, 64, 0.5f), out(2, 64, 0.0f);
    Run(plugin, &in, &out, 64);
    EXPECT_STREQ(core->received.strings[0].data(), "host text") << "the core gets it with the next block";
    plugin.GetModel().GetBridge().GetInputStrings().GetElement(0).SetValue("gui text");
    // The host's string object and the bridge's element show the same value, so a write to either
    // side is seen by the other at once.
    EXPECT_STREQ(name.GetValue(), "gui text");
    name.GetValueChangedEvent().Disconnect(&changed);
}

TEST_F(PluginFromCoreTest, SuspendingAndIdleCallsOfTheCore)
{
    for (const bool hasState : {false, true})
    {
        SCOPED_TRACE(hasState ? "a core with an internal state object" : "a core without one");
        auto owned = std::make_unique<CBlockCore>(2, 2);
        owned->hasState = hasState;
        owned->SetLatency(12);
        core = owned.get();
        PluginFromCoreSettings record;
        record.core = owned.release();
        CAudioPluginFromCore plugin(std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App"));
        auto& model = plugin.GetModel();
        EXPECT_EQ(model.HasCoreInternalState(), hasState);
        plugin.Init(kRate, Init(64));

        plugin.Stop();
        // Stop and Start reach the core as a suspended flag and do not touch the bridge's running
        // flag.
        EXPECT_TRUE(core->lastSuspended);
        EXPECT_TRUE(model.GetBridge().IsProcessingRunning()) << "suspending leaves the processing flag set";
        EXPECT_EQ(plugin.GetLatency(), 12);
        plugin.Start();
        EXPECT_FALSE(core->lastSuspended);

        // Taken after Init, Stop and Start, so that idle calls made by those do not enter the
        // comparisons.
        const int idles = core->idles;
        model.RunCoreIdle();
        EXPECT_EQ(core->idles, idles + (hasState ? 1 : 0));
        {
            // The idle call comes from another thread while this one holds the lock until the
            // scope ends. If it waited for the lock, join() would not return.
            Orvel::Core::CLockGuard busy(model.GetCoreStateLock());
            std::thread([&] { model.RunCoreIdle(); }).join();
        }
        EXPECT_EQ(core->idles, idles + (hasState ? 1 : 0)) << "never waits for the core state lock";

        // With a state object the idle count goes from n to n+1 at the first call, stays there
        // while the lock is busy and while a loaded state is pending, and reaches n+2 after the
        // block. That block also delivers the pending state, seen as one editor change. Without a
        // state object both counts stay where they were.
        model.SetCoreStateLoaded();
        model.RunCoreIdle();
        EXPECT_EQ(core->idles, idles + (hasState ? 1 : 0)) << "a loaded state is handed on before idling";
        CHostStreams in(2, 64, 0.5f), out(2, 64, 0.0f);
        Run(plugin, &in, &out, 64);
        EXPECT_EQ(core->editorChanges, hasState ? 1 : 0);
        EXPECT_EQ(core->idles, idles + (hasState ? 2 : 0)) << "the block's own idle call follows";
    }
}
