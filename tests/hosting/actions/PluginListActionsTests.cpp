// The plug-in helper actions that follow a slot's plug-in as a whole: the
// parameter list, the preset loader and the display-changed callback, over
// the project's VST 2 and VST 3 test plug-ins and a built-in plug-in with presets.

#include "hosting/actions/PluginActionFactories.h"
#include "hosting/actions/PluginLearnActions.h"
#include "hosting/actions/PluginListActions.h"
#include "hosting/actions/PluginParamActions.h"
#include "hosting/slot/LoadAudioPluginAction.h"
#include "platform/vst2/VST2Interface.h"
#include "plugingui/editor/PluginHostActionHook.h"
#include "pluginhost/BuiltInPluginPropertyValue.h"
#include "pluginhost/ParamsMappingTable.h"
#include "skin/factory/ActionFactoryRegistry.h"
#include "tests/hosting/actions/PluginActionTestSupport.h"
#include "tests/plugin/PluginStateFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace
{

using namespace Orvel::Tests;
using namespace Orvel::Tests::PluginActionTest;
using namespace Orvel::Audio::PluginHost;

// A null text is returned as an empty string, because building a std::string from null is
// undefined. The id must name a string object the model already holds, as the interface pointer is
// used at once.
std::string ListText(CModel& model, const char* id)
{
    const char* text =
        Orvel::Runtime::GetInterfaceAs<Obj::IConstCaptureString>(model.GetObject(id))->GetValue();
    return text != nullptr ? text : "";
}

// Counts the value changes of an object while alive.
class CListChanges : public virtual Orvel::Core::ICommand
{
public:
    // Registers itself with the source's event and keeps the source by reference for the
    // destructor. The source must therefore outlive the counter; in the test below the model that
    // holds the list is declared first, so it is destroyed last.
    explicit CListChanges(Orvel::Core::IValueChangedEventProvider& source) : m_source(source)
    {
        m_source.GetValueChangedEvent().AddListener(this);
    }
    ~CListChanges() override { m_source.GetValueChangedEvent().Disconnect(this); }
    void Execute() override { ++count; }
    int count = 0;

private:
    Orvel::Core::IValueChangedEventProvider& m_source;
};

TEST(PluginParameterList, ListsDisplayNamesWithoutTheSeparatorInside)
{
    // Declared before the model, so that at the end of the test the slot lets go of its plug-in
    // while this module object still exists.
    CTestVstModule module("TestVstGain");
    ASSERT_TRUE(module.IsLoaded());
    // The semicolon separates the entries of the list, so one inside a name is written as a blank:
    // "Mix;Dry" is listed as "Mix Dry" and the text still splits into four entries instead of
    // five.
    const struct
    {
        const char* plugin;
        const char* renamedMix; // null: no renaming
        const char* expected;
    } cases[] = {
        {"vst2", "Mix;Dry", "Gain;Mix Dry;Tone;Drive"},
        {"vst2", nullptr, "Gain;Mix;Tone;Drive"},
        {"vst3 one parameter", nullptr, "Gain"},
        {"empty", nullptr, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.plugin);
        CModel model;
        auto& property = model.AddProperty("dsp.input_property0");
        // Starts with a text no case expects. For the "empty" case this shows that the action
        // writes an empty list rather than leaving the old one in place.
        model.AddString("list", "stale");
        // The "empty" case passes both branches, so its slot keeps the value it had when the
        // property was added.
        if (std::string(c.plugin) == "vst2")
            property.SetValue(*LoadTestVst());
        else if (std::string(c.plugin) != "empty")
            property.SetValue(*LoadTestVst3("TestVst3Slot", 0x30));
        // Parameter 1 is "Mix". It is renamed before the action is made, so the name is already in
        // place when the list is written.
        if (c.renamedMix != nullptr)
            ParamItem<Obj::ICaptureString>(*HeldPlugin(property), 1, "display_name")->SetValue(c.renamedMix);
        auto action = MakeAction<CListPluginParametersActionFactory>(
            model, {{"plugin_property_id", "dsp.input_property0"}, {"params_list_string_id", "list"}});
        action->Execute();
        EXPECT_EQ(ListText(model, "list"), c.expected);
        // An empty slot counts as a normal state too: it gives an empty list and no log entry.
        EXPECT_EQ(model.log.GetCount(), 0);
    }
}

// Name changes may arrive on any thread, but the list is written only when the queue of the GUI
// thread runs. The test drives that queue by hand through the model's invoker, which lets it look
// at the list before and after.
TEST(PluginParameterList, WithSyncABurstOfRenamesFromAnotherThreadRewritesTheListOnce)
{
    CTestVstModule module("TestVstGain");
    ASSERT_TRUE(module.IsLoaded());
    CModel model;
    auto& property = model.AddProperty("slot");
    auto& list = model.AddString("list");
    property.SetValue(*LoadTestVst());
    auto action = MakeAction<CListPluginParametersActionFactory>(
        model, {{"plugin_property_id", "slot"}, {"params_list_string_id", "list"}, {"sync", "true"}});
    // There has been no Execute yet: with sync, connecting the action already fills the list.
    EXPECT_EQ(ListText(model, "list"), "Gain;Mix;Tone;Drive");
    // Attached after the first fill, so the count starts at zero for the burst.
    CListChanges changes(list);
    // The test compares against this number, so posts made while the action was connected do not
    // count.
    const int postsBefore = model.invoker.posts;
    std::thread plugin(
        [&]
        {
            auto name = ParamItem<Obj::ICaptureString>(*HeldPlugin(property), 1, "display_name");
            for (int i = 1; i <= 10; ++i)
                name->SetValue(("Mix;" + std::to_string(i)).c_str());
        });
    // Joining first means all ten renames are done, and that the plain counters read next are not
    // shared with a running thread.
    plugin.join();
    EXPECT_EQ(changes.count, 0); // nothing before the GUI thread runs
    // The ten renames share one posted call: while a call is waiting, later renames add no other.
    EXPECT_EQ(model.invoker.posts - postsBefore, 1);
    model.invoker.RunAll();
    EXPECT_EQ(changes.count, 1);
    // The names are read when the call runs, not when it was posted, so only the last rename,
    // "Mix;10", shows, with its separator turned into a blank.
    EXPECT_EQ(ListText(model, "list"), "Gain;Mix 10;Tone;Drive");

    // The effect renames its parameters and tells the host from a thread of its own.
    module.Journal().renameParams = 1;
    // Here no name object is touched by the test. The effect calls the host's callback itself with
    // the update-display code, and that one call has to bring in the new names of all four
    // parameters.
    std::thread effect(
        [&]
        {
            module.Journal().host(module.Journal().effect, Orvel::Platform::VST2::audioMasterUpdateDisplay, 0,
                                  0, nullptr, 0.0f);
        });
    effect.join();
    model.invoker.RunAll();
    EXPECT_EQ(ListText(model, "list"), "Renamed;Renamed;Renamed;Renamed");
}

TEST(PluginParameterList, FollowsANewPluginOnlyWithSync)
{
    CTestVstModule module("TestVstGain");
    ASSERT_TRUE(module.IsLoaded());
    for (const bool sync : {false, true})
    {
        SCOPED_TRACE(sync);
        CModel model;
        auto& property = model.AddProperty("slot");
        model.AddString("list");
        property.SetValue(*LoadTestVst());
        // The flag is given as "1" or "0" here and as "true" in the other tests; both spellings of
        // the true value have to turn sync on.
        auto action = MakeAction<CListPluginParametersActionFactory>(
            model,
            {{"plugin_property_id", "slot"}, {"params_list_string_id", "list"}, {"sync", sync ? "1" : "0"}});
        action->Execute();
        EXPECT_EQ(ListText(model, "list"), "Gain;Mix;Tone;Drive");
        // The slot changes after the action was connected. With sync the list follows at once,
        // with no run of the invoker, because the change is made on the test's own thread. Without
        // sync the four old names stay until the next Execute, which then reads the plug-in now in
        // the slot.
        property.SetValue(*LoadTestVst3("TestVst3Slot", 0x30));
        EXPECT_EQ(ListText(model, "list"), sync ? "Gain" : "Gain;Mix;Tone;Drive");
        action->Execute();
        EXPECT_EQ(ListText(model, "list"), "Gain");
    }
}

TEST(PluginActionLinks, MissingAndWrongObjectsAreLoggedAndConnectFails)
{
    CModel model;
    // "slot" exists but is a string where the action wants a plug-in property, and "none" is never
    // added. This gives one failure of each kind.
    model.AddString("slot");
    auto action = MakeAction<CListPluginParametersActionFactory>(
        model, {{"plugin_property_id", "slot"}, {"params_list_string_id", "none"}}, false);
    // Connect is called by hand because its result is what the test looks at.
    EXPECT_FALSE(action->Connect(model));
    // Both links are looked up even though the first one fails, hence two entries. The check is an
    // ASSERT because the lines after it read both entries by index.
    ASSERT_EQ(model.log.GetCount(), 2);
    EXPECT_STREQ(model.log.GetText(0), "slot: Unknown object identifier (wrong object type).");
    EXPECT_STREQ(model.log.GetText(1), "none: Unknown identifier (object does not exist).");
    EXPECT_EQ(model.log.GetLevel(0), 0);
    action->Execute(); // usable all the same
}

// A slot whose value holds a holder without plug-in: every action that follows
// the plug-in gives its reference back at rebind and at Disconnect.
TEST(PluginActionLinks, AHolderWithoutPluginIsReleasedOnRebindAndDisconnect)
{
    CTestVstModule module("TestVstGain");
    ASSERT_TRUE(module.IsLoaded());
    using Maker = std::function<std::unique_ptr<Orvel::AppEngine::ICustomAction>(CModel&)>;
    // One maker for each action that follows the slot. The options that make an action follow it
    // (sync, sync_path, auto_execute) are switched on where the action takes one, so every case
    // holds on to the plug-in between calls.
    const struct
    {
        const char* name;
        Maker make;
    } cases[] = {
        {"list",
         [](CModel& m)
         {
             return MakeAction<CListPluginParametersActionFactory>(
                 m, {{"plugin_property_id", "dsp.input_property1"},
                     {"params_list_string_id", "text"},
                     {"sync", "true"}});
         }},
        {"preset",
         [](CModel& m)
         {
             return MakeAction<CLoadPluginPresetActionFactory>(m,
                                                               {{"plugin_property_id", "dsp.input_property1"},
                                                                {"preset_path_string_id", "text"},
                                                                {"sync_path", "true"}});
         }},
        {"display",
         [](CModel& m)
         {
             return MakeAction<CPluginParameterDisplayChangedCallbackActionFactory>(
                 m, {{"plugin_property_id", "dsp.input_property1"},
                     {"param_index_param_id", "index"},
                     {"target_action_id", "target"}});
         }},
        {"count",
         [](CModel& m)
         {
             return MakeAction<CPluginParameterGetPositionsCountActionFactory>(
                 m, {{"plugin_property_id", "dsp.input_property1"},
                     {"param_index_param_id", "index"},
                     {"positions_count_param_id", "count"},
                     {"auto_execute", "true"}});
         }},
        {"learn",
         [](CModel& m)
         {
             auto a = MakeAction<CLearnPluginParameterActionFactory>(
                 m, {{"plugin_property_id", "dsp.input_property1"}, {"param_index_param_id", "index"}});
             // Executed once before it is handed over, so the reference counts below are checked
             // for this action after a run and not just after connecting.
             a->Execute();
             return a;
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The model carries the objects of all five makers together, so the same steps can run for
        // each case; an action uses just the ids it was given.
        CModel model;
        auto& property = model.AddProperty("dsp.input_property1");
        model.AddString("text");
        model.AddParam("index");
        model.AddParam("count", -10.0, 100.0);
        model.AddAction("target");
        model.AddAction("gui.BeginCapture");
        model.AddAction("gui.EndCapture");
        CEmptyPluginHolder holder;
        property.SetValue(CUnloadedPluginValue(holder));
        auto action = c.make(model);
        // The one reference is the action's own. The value in the slot adds none, as the last
        // check shows: there the count is zero while the slot still holds that value.
        EXPECT_EQ(holder.refs, 1);
        property.SetValue(*LoadTestVst()); // another plug-in: the empty holder is let go
        EXPECT_EQ(holder.refs, 0);
        // A value that holds no plug-in at all lets the previous plug-in go as well.
        PluginHolder* loaded =
            Orvel::Runtime::GetConstInterfaceAs<IAudioPluginPropertyValue>(&property.GetValue())
                ->GetPluginHolder();
        // The test takes a reference of its own, so that the holder still exists when its count is
        // read after the slot has changed.
        loaded->AddRef();
        // A mapping table is a valid property value but has no plug-in in it. Afterwards the count
        // must be 1, the test's reference: both the slot and the action have let go.
        property.SetValue(CParamsMappingTable());
        EXPECT_EQ(loaded->GetRefCount(), 1);
        loaded->Release();
        // Binds the empty holder a second time, so that Disconnect has a reference to give back.
        property.SetValue(CUnloadedPluginValue(holder));
        EXPECT_EQ(holder.refs, 1);
        action->Disconnect();
        EXPECT_EQ(holder.refs, 0);
    }
}

TEST(PluginDisplayChanged, RunsItsTargetAtConnectOnIndexChangesAndOncePerBurst)
{
    CTestVstModule module("TestVstGain");
    ASSERT_TRUE(module.IsLoaded());
    // The index is rounded before use and the effect has four parameters, 0 to 3. So 2.6 becomes 3
    // and is followed, while -0.6 becomes -1 and 4.0 is one past the end, and neither is.
    const struct
    {
        double index;
        bool follows;
    } cases[] = {{0.0, true}, {2.6, true}, {-0.6, false}, {4.0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        CModel model;
        auto& property = model.AddProperty("slot");
        auto& index = model.AddParam("index", -10.0, 10.0, c.index);
        model.AddAction("target");
        property.SetValue(*LoadTestVst());
        auto action = MakeAction<CPluginParameterDisplayChangedCallbackActionFactory>(
            model, {{"plugin_property_id", "slot"},
                    {"param_index_param_id", "index"},
                    {"target_action_id", "target"}});
        // The run at connect happens for an invalid index as well, so a display starts in a
        // defined state in every case.
        EXPECT_EQ(model.Runs("target"), 1);
        std::thread effect(
            [&]
            {
                // The flag goes 0, 1, 0, 1, 0, so it differs from one call of the burst to the
                // next.
                for (int i = 0; i < 5; ++i)
                {
                    module.Journal().renameParams = i % 2;
                    module.Journal().host(module.Journal().effect,
                                          Orvel::Platform::VST2::audioMasterUpdateDisplay, 0, 0, nullptr,
                                          0.0f);
                }
            });
        effect.join();
        EXPECT_EQ(model.Runs("target"), 1); // not before the GUI thread runs
        model.invoker.RunAll();
        // Five calls from the effect give one run, which takes the count from 1 to 2. With an
        // invalid index no parameter is followed and the count stays at 1.
        EXPECT_EQ(model.Runs("target"), c.follows ? 2 : 1);
        // An index change runs the target whether or not the new index is valid: 4.0 becomes 5.0,
        // still past the end, and the count goes from 1 to 2 all the same.
        index.SetValue(c.index + 1.0);
        EXPECT_EQ(model.Runs("target"), c.follows ? 3 : 2);
    }
}

// A built-in plug-in with its presets manager: the preset action loads files
// through it and keeps the path string in step with its current preset.
class PluginPresetAction : public Orvel::Tests::PluginStateFixture
{
protected:
    void TearDown() override
    {
        model.reset(); // the plug-in goes before the settings it uses
        PluginStateFixture::TearDown();
    }
    // Builds the plug-in with the fixture and hands its ownership to the property value through
    // release(), so from here on the slot and not the fixture keeps it alive.
    void MakeSlot()
    {
        Make();
        model = std::make_unique<CModel>();
        auto& property = model->AddProperty("slot");
        model->AddString("path");
        CBuiltInPluginPropertyValue value;
        value.InstallPlugin(plugin.release(), "test");
        property.SetValue(value);
        held = HeldPlugin(property);
    }
    // Sets parameter 1 and saves the plug-in's state to a file under the fixture's root. The
    // parameter keeps the gain afterwards, so a test that wants to see a load must first set
    // another value. The check is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    std::string SavedPreset(const char* name, double gain)
    {
        PluginParam(*held, 1).SetValue(gain);
        const std::string path = (root / name).string();
        EXPECT_TRUE(held->GetPresetsManager()->SavePreset(path.c_str(), nullptr));
        return path;
    }

    std::unique_ptr<CModel> model;
    // Not owned: it points into the slot and may be used only while the slot still holds the
    // built-in plug-in.
    Orvel::Audio::Plugin::IAudioPlugin* held = nullptr;
};

TEST_F(PluginPresetAction, LoadsTheNamedFileAndWithSyncPathFollowsTheCurrentPresetOnTheGUIThread)
{
    MakeSlot();
    ASSERT_NE(held->GetPresetsManager(), nullptr);
    const std::string first = SavedPreset("First.preset", 5.0);
    const std::string second = SavedPreset("Second.preset", 7.0);
    auto action = MakeAction<CLoadPluginPresetActionFactory>(
        *model, {{"plugin_property_id", "slot"}, {"preset_path_string_id", "path"}, {"sync_path", "true"}});
    // Saving left 7.0 in the parameter. 2.0 is in neither file, so a load of either preset can be
    // told from no load.
    PluginParam(*held, 1).SetValue(2.0);
    // Runs whatever the saves and the new value have posted, so that no late update writes the
    // path string after the test has set it.
    model->invoker.RunAll();

    Orvel::Runtime::GetInterfaceAs<Obj::ICaptureString>(model->GetObject("path"))->SetValue("");
    action->Execute(); // an empty path loads nothing
    EXPECT_EQ(PluginParam(*held, 1).GetValue(), 2.0);

    Orvel::Runtime::GetInterfaceAs<Obj::ICaptureString>(model->GetObject("path"))->SetValue(first.c_str());
    action->Execute();
    EXPECT_EQ(PluginParam(*held, 1).GetValue(), 5.0);

    // A preset loaded elsewhere reaches the string only when the GUI thread runs.
    ASSERT_TRUE(held->GetPresetsManager()->LoadPreset(second.c_str(), nullptr));
    // LoadPreset was called on this very thread, and still the string waits for the invoker: the
    // presets manager's news always takes the posted way.
    EXPECT_EQ(ListText(*model, "path"), first);
    model->invoker.RunAll();
    EXPECT_EQ(ListText(*model, "path"), second);
    EXPECT_EQ(PluginParam(*held, 1).GetValue(), 7.0);
}

TEST_F(PluginPresetAction, LoadsNothingIntoAVST2Plugin)
{
    MakeSlot();
    // A real preset file, written by the built-in plug-in while it is still in the slot. A load
    // that does nothing can then not be put down to a missing file.
    const std::string first = SavedPreset("First.preset", 5.0);
    CTestVstModule module("TestVstGain");
    ASSERT_TRUE(module.IsLoaded());
    auto& property = *Orvel::Runtime::GetInterfaceAs<Obj::ICaptureCustomProperty>(model->GetObject("slot"));
    // Replaces the built-in plug-in, so held must not be used from here on. The action is made
    // afterwards and meets the VST 2 plug-in from the start.
    property.SetValue(*LoadTestVst());
    auto action = MakeAction<CLoadPluginPresetActionFactory>(
        *model, {{"plugin_property_id", "slot"}, {"preset_path_string_id", "path"}, {"sync_path", "true"}});
    Orvel::Runtime::GetInterfaceAs<Obj::ICaptureString>(model->GetObject("path"))->SetValue(first.c_str());
    const float before = PluginParam(*HeldPlugin(property), 0).GetValue();
    action->Execute();
    model->invoker.RunAll();
    // Chunk and program are the two ways a state could have reached the effect, and the effect's
    // own journal counts both calls. The parameter value and the path string are compared as well,
    // after the invoker has run.
    EXPECT_EQ(module.Journal().setChunkCalls, 0);
    EXPECT_EQ(module.Journal().setProgramCalls, 0);
    EXPECT_EQ(PluginParam(*HeldPlugin(property), 0).GetValue(), before);
    EXPECT_EQ(ListText(*model, "path"), first);
}

// The skin's registry takes the slot's two names and the nine helper names once.
TEST(PluginHelperActionFactories, RegistersEveryTypeNameOnce)
{
    // The smallest application model that can take factories: it passes each one with its
    // ownership flag to a real registry and returns the registry's answer, so a name already taken
    // is reported to the caller as it would be in an editor.
    class CRegistry : public virtual Orvel::AppEngine::ICustomAppModel
    {
    public:
        bool RegisterActionFactory(const char* typeName, Orvel::AppEngine::ICustomActionFactory* factory,
                                   bool owned) override
        {
            return registry.Insert(typeName, factory, owned, nullptr);
        }
        void SetDefine(const char*, const char*) override {}
        Orvel::AppEngine::CActionFactoryRegistry registry;
    } target;
    // Through the editors' hook, as an editor runs it when its connections are set.
    InstallPluginHostActionFactoriesHook();
    const Orvel::Audio::Plugin::PluginHostActionFactoriesHook hook =
        Orvel::Audio::Plugin::GetPluginHostActionFactoriesHook();
    ASSERT_NE(hook, nullptr);
    Orvel::DataModel::Objects::CCaptureString skin;
    int changes = 0;
    Orvel::Tests::CFunctionCommand changed([&changes] { ++changes; });
    hook(target, skin, changed);
    // The hook is global to the process, so it is cleared again before other tests run.
    Orvel::Audio::Plugin::SetPluginHostActionFactoriesHook(nullptr);
    // The hook has already registered the helper names, so a second round on the same target adds
    // none and returns 0.
    EXPECT_EQ(RegisterPluginHelperActionFactories(target), 0);
    for (const char* name :
         {"PluginHost::LoadPluginPreset", "PluginHost::ListPluginParameters",
          "PluginHost::PluginParameterDisplayChangedCallback", "PluginHost::GetPluginParameterPositionsCount",
          "PluginHost::PluginParameterStringToPosition", "PluginHost::PluginParameterPositionToString",
          "PluginHost::TogglePluginParamLearn", "PluginHost::TogglePluginParamsAssign", "PluginHost::ScanPlugins",
          "load_plugin_action", "PluginHost::ShowPluginMenu"})
        EXPECT_NE(target.registry.Find(name), nullptr) << name;

    // The slot's host lock is the skin's capture and its notifier the change command.
    Orvel::Audio::PluginHost::CSlotHostObjects host(skin, changed);
    host.GetLock()->Lock();
    EXPECT_TRUE(skin.IsCaptured());
    host.GetLock()->Unlock();
    EXPECT_FALSE(skin.IsCaptured());
    host.GetNotifier()->Notify();
    // Exactly 1 also shows that registering the factories did not itself raise a change.
    EXPECT_EQ(changes, 1);
}

} // namespace
