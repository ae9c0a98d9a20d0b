/*
 * Tests how a plug-in finds, loads, shares, saves and switches off the models described by
 * global.model, shared.model and model.model in its data folder. Each test first writes the model
 * files it needs, then calls Make(), because the models are loaded when the plug-in is built. The
 * global and shared models are common to the plug-ins of a product, while each plug-in has its own
 * instance model, whose state is stored inside the plug-in's state. Model objects are read and
 * written through the model's thread invoker, so the helpers Get, Set and Has wrap that hop.
 * Changes are watched through small listeners that connect on construction and disconnect on
 * destruction.
 */
#include <gtest/gtest.h>

#include "core/objects/MessageLog.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "plugin/midi/LinkFunctions.h"
#include "plugin/model/AudioPluginModel.h"
#include "skin/model/SkinModel.h"
#include "tests/datamodel/ThreadTestHelpers.h"
#include "tests/plugin/PluginStateFixture.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace Orvel;
using Audio::Plugin::CAudioPluginModel;

namespace
{

// A given model name wins over the file path, which serves only when the name is empty or null:
// "Amp" gives Amp.xml, no name gives global.model.xml from the last part of the path. Both kinds
// of slash turn into an underscore, so "a/b" cannot name a subfolder. A name with two dots in a
// row is refused as a whole with an empty result, even the harmless looking "x..y".
TEST(GlobalModelStateFile, NameStaysInsideTheSettingsFolder)
{
    const struct
    {
        const char* modelName;
        const char* modelFile;
        const char* expected;
    } cases[] = {
        {"", "/data/Model/global.model", "global.model.xml"},
        {nullptr, "/data/Model/global.model", "global.model.xml"},
        {"Amp", "/data/Model/global.model", "Amp.xml"},
        {"a/b", "/data/Model/global.model", "a_b.xml"},
        {"a\\b", "/data/Model/global.model", "a_b.xml"},
        {"..", "/data/Model/global.model", ""},
        {"../../.bashrc", "/data/Model/global.model", ""},
        {"x..y", "/data/Model/global.model", ""},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Audio::Plugin::GlobalModelStateFileName(c.modelName, c.modelFile), c.expected)
            << (c.modelName != nullptr ? c.modelName : "(null)");
}

// Counts the firings of an event (any thread) while it lives.
struct CEventCount : public virtual Core::ICommand
{
    // The event keeps a pointer to this listener until the destructor disconnects it, so the event
    // has to outlive the counter. In the tests the counters are locals, which go before the
    // fixture drops the plug-in.
    explicit CEventCount(Core::IEventProvider& event) : event(event) { event.AddListener(this); }
    ~CEventCount() override { event.Disconnect(this); }
    void Execute() override { ++count; }
    Core::IEventProvider& event;
    // Atomic because the event may fire on the models' thread while the test compares the count on
    // its own.
    std::atomic<int> count{0};
};

// Plug-ins of one product over model files written into the fixture's data folder.
class ProductModels : public Tests::PluginStateFixture
{
protected:
    // The second plug-in was built on the fixture's settings, so it goes before the base class
    // tears down. The state file log is static and a test may have pointed it at a local that no
    // longer exists here, so it is cleared before the base class does its own teardown, and no
    // later test inherits it.
    void TearDown() override
    {
        second.reset();
        CAudioPluginModel::SetStateFileLog(nullptr);
        PluginStateFixture::TearDown();
    }

    void WriteModel(const char* file, const std::string& text)
    {
        WriteText(base + "/data/Model/" + file, text);
    }
    std::string SettingsFile(const char* name) const { return base + "/settings/" + name; }

    // Runs on the models' thread, where the models live.
    static void OnModelThread(AppEngine::ISkinModel& model, std::function<void()> function)
    {
        // The callers capture locals by reference and read them straight afterwards, so they rely
        // on the function having finished by the time this returns.
        Orvel::Tests::InvokeOrFail(*model.GetThreadInvoker(), std::move(function));
    }
    static double Get(AppEngine::ISkinModel& model, const char* id)
    {
        // Stays at -1.0 if the object is missing or is not a parameter. The tests expect positive
        // values, so a failed lookup shows up as a mismatch rather than passing unnoticed.
        double value = -1.0;
        OnModelThread(model,
                      [&]
                      {
                          if (auto* param = Runtime::GetInterfaceAs<DataModel::Objects::ICaptureParam>(
                                  model.GetObjects()->GetObject(id)))
                              value = param->GetValue();
                      });
        return value;
    }
    static void Set(AppEngine::ISkinModel& model, const char* id, double value)
    {
        OnModelThread(model,
                      [&]
                      {
                          auto* param = Runtime::GetInterfaceAs<DataModel::Objects::ICaptureParam>(
                              model.GetObjects()->GetObject(id));
                          // An ASSERT leaves only the enclosing function, here the lambda. A wrong
                          // id therefore marks the test as failed and skips the null access, but
                          // the test body carries on after Set.
                          ASSERT_NE(param, nullptr) << id;
                          param->SetValue(value);
                      });
    }
    static bool Has(AppEngine::ISkinModel& model, const char* id)
    {
        bool found = false;
        OnModelThread(model, [&] { found = model.GetObjects()->GetObject(id) != nullptr; });
        return found;
    }

    // Asked for anew on each call, since several tests replace the plug-in halfway; a reference
    // kept across plugin.reset() or Make() would belong to the old one.
    CAudioPluginModel& Models() { return Model().GetGlobalModel(); }

    // A second plug-in of the same product, beside the fixture's.
    void MakeSecond()
    {
        // Held by a unique_ptr while parameters are added, then released into the record, which
        // carries the raw pointer on to the plug-in's model.
        auto core = std::make_unique<Orvel::Tests::CTestFilter>(2, 2);
        core->AddInputParam("Gain", 0.0, 10.0, 1.0);
        Audio::Plugin::PluginFromCoreSettings record;
        record.core = core.release();
        // Using the fixture's settings object gives both plug-ins the same data and settings
        // folders, which is what lets them meet at the same global and shared models.
        auto model = std::make_unique<Audio::Plugin::CAudioPluginInternalsBase>(record, *settings, "App");
        second = std::make_unique<Audio::Plugin::CAudioPluginFromCore>(std::move(model));
    }

    std::unique_ptr<Audio::Plugin::CAudioPluginFromCore> second;
};

// Missing model files are a normal case, not an error: the three getters return null, and the
// enabled switch still works and starts as on.
TEST_F(ProductModels, WithoutModelFilesThereAreNoModels)
{
    Make();
    EXPECT_EQ(Models().GetGlobalModel(), nullptr);
    EXPECT_EQ(Models().GetSharedModel(), nullptr);
    EXPECT_EQ(Models().GetModel(), nullptr);
    EXPECT_TRUE(Models().IsEnabled());
}

// The model's id decides both the file name and the name of the element inside it. With 'Amp/Bass'
// the slash is replaced in both places, giving Amp_Bass.xml and an Amp_Bass entry; without an id
// both come from the file name global.model.
TEST_F(ProductModels, GlobalStateIsRewrittenOnChangeAndRestoredAfterARestart)
{
    const struct
    {
        const char* header;
        const char* file;
        const char* entry;
    } cases[] = {{"<MODEL>", "global.model.xml", "global.model"},
                 {"<MODEL id='Amp'>", "Amp.xml", "Amp"},
                 {"<MODEL id='Amp/Bass'>", "Amp_Bass.xml", "Amp_Bass"}};
    for (const auto& c : cases)
    {
        // Clears what the case before has saved, so the check that no state file exists yet starts
        // from an empty folder.
        std::filesystem::remove_all(base + "/settings");
        WriteModel("global.model",
                   std::string(c.header) + "<PARAM id='level' max='10' persistent='true'/></MODEL>");
        Make();
        AppEngine::ISkinModel* global = Models().GetGlobalModel();
        ASSERT_NE(global, nullptr) << c.file;
        // Loading a model writes nothing; the file appears with the first change of a persistent
        // parameter.
        EXPECT_FALSE(std::filesystem::exists(SettingsFile(c.file)));
        Set(*global, "level", 7.0);
        // Read without any waiting, so the test also requires the file to be written by the time
        // Set returns.
        const std::string saved = ReadText(SettingsFile(c.file));
        EXPECT_NE(saved.find("<Global"), std::string::npos) << saved;
        EXPECT_NE(saved.find(std::string("<") + c.entry), std::string::npos) << saved;

        plugin.reset();
        // With no users left the global model is gone from memory. The 7.0 read after the next
        // Make() can then come only from the file, not from a model that was still alive.
        EXPECT_EQ(CAudioPluginModel::GetThreadUserCount(), 0);
        Make();
        ASSERT_NE(Models().GetGlobalModel(), nullptr);
        EXPECT_EQ(Get(*Models().GetGlobalModel(), "level"), 7.0) << c.file;
        // Ends the last use of this case's global model, so that the next case loads its own
        // global.model instead of meeting the one in memory.
        plugin.reset();
    }
}

TEST_F(ProductModels, AFailedStateWriteIsLoggedAndRetriedAtTheNextChange)
{
    CoreUtilities::CMemMessageLog log;
    CAudioPluginModel::SetStateFileLog(&log);
    WriteModel("global.model", "<MODEL><PARAM id='level' max='10' persistent='true'/></MODEL>");
    Make();
    AppEngine::ISkinModel* global = Models().GetGlobalModel();
    ASSERT_NE(global, nullptr);
    // A folder in the file's place: the rename cannot replace it.
    std::filesystem::create_directories(SettingsFile("global.model.xml") + "/blocked");
    // The folder in the file's place is not empty, so a rename onto it fails; the change itself
    // still goes through, and the failure is reported once in the log.
    Set(*global, "level", 3.0);
    ASSERT_EQ(log.GetLevelCount(1), 1);
    EXPECT_NE(std::string(log.GetText(0)).find("cannot be saved"), std::string::npos) << log.GetText(0);

    std::filesystem::remove_all(SettingsFile("global.model.xml"));
    // A different value than before, because it is a change that sets off the next write. The
    // error count staying at 1 and a regular file in place together show that this write
    // succeeded.
    Set(*global, "level", 4.0);
    EXPECT_EQ(log.GetLevelCount(1), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(SettingsFile("global.model.xml")));
}

TEST_F(ProductModels, TwoPluginsShareTheGlobalAndSharedModels)
{
    // The files refer to each other by model id and object id: the shared model asks for 'g.level'
    // from the global model, and the instance model asks for 's.own' and 'g.level'. This works
    // only if the global model is loaded first, then the shared one, then the instance model.
    WriteModel("global.model", "<MODEL id='g'><PARAM id='level' max='10' persistent='true'/></MODEL>");
    WriteModel("shared.model",
               "<MODEL id='s'><REQUIRED_OBJECTS object_ids='g.level;own'/><PARAM id='own'/></MODEL>");
    WriteModel("model.model", "<MODEL id='inst'><REQUIRED_OBJECTS object_ids='s.own;g.level'/></MODEL>");
    Make();
    MakeSecond();
    CAudioPluginModel& other = second->GetModel().GetGlobalModel();
    ASSERT_NE(Models().GetGlobalModel(), nullptr);
    ASSERT_NE(Models().GetSharedModel(), nullptr);
    ASSERT_NE(Models().GetModel(), nullptr);
    EXPECT_EQ(other.GetGlobalModel(), Models().GetGlobalModel());
    EXPECT_EQ(other.GetSharedModel(), Models().GetSharedModel());
    // Instance models are made per plug-in, so the two pointers must differ even though both come
    // from the same model.model.
    EXPECT_NE(other.GetModel(), Models().GetModel());
    EXPECT_TRUE(Has(*Models().GetSharedModel(), "g.level"));
    EXPECT_TRUE(Has(*Models().GetModel(), "s.own"));
    EXPECT_TRUE(Has(*Models().GetModel(), "g.level"));

    AppEngine::ISkinModel* global = other.GetGlobalModel();
    // Drops the plug-in that loaded the shared models first. They must survive on the second one's
    // use alone, with the same address as before.
    plugin.reset();
    EXPECT_EQ(other.GetGlobalModel(), global);
    Set(*global, "level", 5.0);
    // Written through the global model and read through the shared one: the import leads to the
    // same parameter, not to a copy taken at load time.
    EXPECT_EQ(Get(*other.GetSharedModel(), "g.level"), 5.0);
    // The count follows the plug-ins, not the models: one plug-in is left here although it still
    // holds three models, and zero are left after it goes.
    EXPECT_EQ(CAudioPluginModel::GetThreadUserCount(), 1);
    second.reset();
    EXPECT_EQ(CAudioPluginModel::GetThreadUserCount(), 0);
}

TEST_F(ProductModels, AModelThatLogsAnErrorIsDiscarded)
{
    // A link with only one end is an error when the file is parsed, and a model with an error is
    // dropped whole, leaving a null pointer. The instance model below fails the same way with the
    // other end missing.
    WriteModel("global.model", "<MODEL id='g'><PARAM_LINK from='a'/></MODEL>");
    WriteModel("shared.model",
               "<MODEL id='s'><PARAM id='own'/><REQUIRED_OBJECTS object_ids='g.level'/></MODEL>");
    WriteModel("model.model", "<MODEL id='inst'><PARAM_LINK to='a'/></MODEL>");
    Make();
    EXPECT_EQ(Models().GetGlobalModel(), nullptr);
    ASSERT_NE(Models().GetSharedModel(), nullptr);
    // A reference to an object that cannot be found does not count as such an error: the shared
    // model loads without 'g.level' although the global model that would supply it was discarded.
    EXPECT_FALSE(Has(*Models().GetSharedModel(), "g.level"));
    EXPECT_EQ(Models().GetModel(), nullptr);
    const std::string state = StateText(nullptr);
    // A discarded instance model must leave no entry in the plug-in's saved state either.
    EXPECT_EQ(state.find("<inst"), std::string::npos) << state;
}

TEST_F(ProductModels, InstanceChangesAndSwitchesReachThePlugin)
{
    // 'loose' is listed under REQUIRED_OBJECTS because a parameter that is neither persistent nor
    // referred to may not be created at all. 'kept' needs no listing as it is persistent.
    WriteModel("model.model", "<MODEL id='inst'><PARAM id='kept' max='10' persistent='true'/>"
                              "<REQUIRED_OBJECTS object_ids='loose'/><PARAM id='loose' max='10'/></MODEL>");
    Make();
    AppEngine::ISkinModel* instance = Models().GetModel();
    ASSERT_NE(instance, nullptr);
    CEventCount stateChanges(Models().GetStateChangedEvent());
    CEventCount enabledChanges(Models().GetEnabledChangedEvent());
    Set(*instance, "loose", 3.0);
    // A parameter that is not persistent is no part of the saved state, so changing it must not
    // announce a state change; the same change to 'kept' announces exactly one.
    EXPECT_EQ(stateChanges.count, 0);
    Set(*instance, "kept", 3.0);
    EXPECT_EQ(stateChanges.count, 1);

    Models().SetEnabled(false);
    EXPECT_FALSE(Models().IsEnabled());
    Models().SetEnabled(true);
    EXPECT_TRUE(Models().IsEnabled());
    EXPECT_EQ(enabledChanges.count, 2);
}

// Notes the plug-in's "Gain" at every switch of the models: what the reset had done by then.
struct CGainAtSwitch : public virtual Core::ICommand
{
    CGainAtSwitch(Core::IEventProvider& event, Audio::Plugin::CParamObject& gain) : event(event), gain(gain)
    {
        event.AddListener(this);
    }
    ~CGainAtSwitch() override { event.Disconnect(this); }
    void Execute() override
    {
        // The event may fire on another thread than the one that calls Seen(), so both take the
        // lock, and Seen() returns a copy that can be compared after it is released.
        std::lock_guard<std::mutex> guard(lock);
        seen.push_back(gain.GetValue());
    }
    std::vector<double> Seen()
    {
        std::lock_guard<std::mutex> guard(lock);
        return seen;
    }
    Core::IEventProvider& event;
    Audio::Plugin::CParamObject& gain;
    std::mutex lock;
    std::vector<double> seen;
};

TEST_F(ProductModels, AResetToDefaultsRunsWhileTheModelsAreOff)
{
    WriteModel("model.model", "<MODEL id='inst'><PARAM id='kept' max='10' persistent='true'/></MODEL>");
    const struct
    {
        // When the models start switched on, the gain is still 6.0 as they go off and already 1.0
        // as they come back, which places the reset between the two switches. When they are off
        // beforehand, nothing is switched and the list stays empty.
        bool offBefore;
        std::vector<double> gainAtSwitches; // off, then on again
    } cases[] = {{false, {6.0, 1.0}}, {true, {}}};
    for (const auto& c : cases)
    {
        Make();
        ASSERT_NE(Models().GetModel(), nullptr);
        // Moves the gain away from its default of 1.0; otherwise the values before and after the
        // reset could not be told apart.
        Params().GetAt(1).SetValue(6.0);
        if (c.offBefore)
            Models().SetEnabled(false);
        // Connected after the optional SetEnabled(false), so that this preparatory switch is not
        // recorded. It is destroyed at the end of each pass, before the next Make() replaces the
        // plug-in it listens to.
        CGainAtSwitch switches(Models().GetEnabledChangedEvent(), Params().GetAt(1));
        ASSERT_TRUE(presets->LoadInitialPreset()); // no "Default" preset: a reset
        EXPECT_EQ(Param(1), 1.0);
        EXPECT_EQ(switches.Seen(), c.gainAtSwitches) << c.offBefore;
        EXPECT_EQ(Models().IsEnabled(), !c.offBefore);
    }
}

// The plug-in's state lock switches the instance model off for its outermost
// bracket only; one switched off from outside stays off afterwards.
TEST_F(ProductModels, TheStateLockSwitchesTheInstanceModelOffForItsOutermostBracket)
{
    WriteModel("model.model", "<MODEL id='inst'><PARAM id='kept' max='10' persistent='true'/></MODEL>");
    const struct
    {
        bool offBefore;
        int depth;
    } cases[] = {{false, 1}, {false, 2}, {true, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "off before " << c.offBefore << ", depth " << c.depth);
        Make();
        ASSERT_NE(Models().GetModel(), nullptr);
        if (c.offBefore)
            Models().SetEnabled(false);
        for (int i = 0; i < c.depth; ++i)
            Model().LockState();
        EXPECT_FALSE(Models().IsEnabled());
        // Starts at 1 to leave one lock held. At depth 1 nothing is unlocked here; at depth 2 one
        // of the two locks is released and the model must still be off.
        for (int i = 1; i < c.depth; ++i)
            Model().UnlockState();
        EXPECT_FALSE(Models().IsEnabled()) << "inner unlocks leave it off";
        Model().UnlockState();
        EXPECT_EQ(Models().IsEnabled(), !c.offBefore);
    }
}

TEST_F(ProductModels, InstanceStateTravelsWithThePluginState)
{
    WriteModel("model.model",
               "<MODEL id='inst'><PARAM id='mine' max='10' default='2' persistent='true'/></MODEL>");
    Make();
    AppEngine::ISkinModel* instance = Models().GetModel();
    ASSERT_NE(instance, nullptr);
    Set(*instance, "mine", 6.0);
    const std::string state = StateText(nullptr);
    EXPECT_NE(state.find("<inst"), std::string::npos) << state;

    // Moves the value away from the saved 6.0, so that finding 6.0 again proves the load put it
    // back.
    Set(*instance, "mine", 1.0);
    Load(state, nullptr);
    EXPECT_EQ(Get(*instance, "mine"), 6.0);
    EXPECT_TRUE(Models().IsEnabled());

    // Without the model's entry: a complete state resets it, a partial one leaves it.
    const struct
    {
        bool partial;
        double expected;
    } cases[] = {{true, 6.0}, {false, 2.0}};
    // The order of the cases matters: the partial load must find the 6.0 restored above and leave
    // it, and only then does the complete load reset it to the default of 2. The other way round
    // the partial load would find 2.
    for (const auto& c : cases)
    {
        Load("<Preset version='4'/>", nullptr, c.partial);
        EXPECT_EQ(Get(*instance, "mine"), c.expected) << c.partial;
    }
}

// A custom property value that records what its set-up after creation hands it.
class CPreferencesValue : public DataModel::Objects::CEmptyDynamicPropertyValue,
                          public virtual Audio::Plugin::IPreferencesConnect
{
public:
    // The result travels as a void pointer, so the cast to the interface has to happen here: with
    // several base classes the interface's address can differ from that of the object. Other ids
    // are passed on to the base class.
    void* GetInterface(const char* interfaceId) override
    {
        if (interfaceId != nullptr &&
            std::strcmp(interfaceId, Runtime::TypeIdOf<Audio::Plugin::IPreferencesConnect>()) == 0)
            return static_cast<Audio::Plugin::IPreferencesConnect*>(this);
        return CEmptyDynamicPropertyValue::GetInterface(interfaceId);
    }
    void ConnectPreferences(const Runtime::INamedObjectsFactory* factory) override
    {
        // Set before the lookup, so a value that was connected but found no "level" reads as
        // connected with -1.0, distinct from one that was never connected.
        connected = true;
        const char* id = Runtime::TypeIdOf<DataModel::Objects::ICaptureParam>();
        void* proxy = factory->GetObject("level", id, nullptr);
        if (proxy == nullptr)
            return;
        // The pointer was asked for under the id of ICaptureParam and comes back as void*, so that
        // is the one type it may be cast to.
        level = static_cast<DataModel::Objects::ICaptureParam*>(proxy)->GetValue();
        factory->ServesInterface(proxy, id);
    }

    bool connected = false;
    double level = -1.0;
};

// Custom property values made by the global model see its objects; so do those
// of the shared model, which draws on the global model. Without a global model
// the shared model's values get no objects at all.
TEST_F(ProductModels, NewCustomPropertyValuesSeeTheGlobalModel)
{
    const struct
    {
        bool globalFile;
        bool shared; // the shared model's factory, else the global model's
        bool connected;
    } cases[] = {{true, false, true}, {true, true, true}, {false, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.globalFile << c.shared);
        // Removes the model files of the case before; a global.model left over would spoil the
        // case that must run without one.
        std::filesystem::remove_all(base + "/data/Model");
        if (c.globalFile)
            WriteModel("global.model",
                       "<MODEL id='g'><PARAM id='level' max='10' default='5' persistent='true'/></MODEL>");
        WriteModel("shared.model", "<MODEL id='s'><PARAM id='own'/></MODEL>");
        Make();
        AppEngine::ISkinModel* model = c.shared ? Models().GetSharedModel() : Models().GetGlobalModel();
        ASSERT_NE(model, nullptr);
        DataModel::Objects::ICustomPropertyInitFactory* factory = model->GetCustomPropertyInitFactory();
        // The factory exists even when there is no global model; what differs then is that its
        // set-up step leaves the value unconnected.
        ASSERT_NE(factory, nullptr);
        CPreferencesValue value;
        OnModelThread(*model,
                      [&]
                      {
                          std::unique_ptr<DataModel::Objects::ICustomPropertyInit> init(
                              factory->CreateInit());
                          ASSERT_NE(init, nullptr);
                          // A null value has to be tolerated, and must not disturb the set-up of
                          // the real value that follows with the same object.
                          init->Execute(nullptr);
                          init->Execute(&value);
                      });
        EXPECT_EQ(value.connected, c.connected);
        EXPECT_EQ(value.level, c.connected ? 5.0 : -1.0);
        plugin.reset();
    }
}

// The plug-in's own custom property values reach the global model's objects
// while there is one; without a global model file they get none.
TEST_F(ProductModels, ThePluginsCustomPropertyValuesSeeTheGlobalModel)
{
    const struct
    {
        bool globalFile;
        bool connected;
        double level;
    } cases[] = {{true, true, 5.0}, {false, false, -1.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.globalFile);
        std::filesystem::remove_all(base + "/data/Model");
        if (c.globalFile)
            WriteModel("global.model",
                       "<MODEL id='g'><PARAM id='level' max='10' default='5' persistent='true'/></MODEL>");
        Make();
        EXPECT_EQ(Models().GetGlobalModel() != nullptr, c.globalFile);
        CPreferencesValue value;
        std::unique_ptr<DataModel::Objects::ICustomPropertyInit> init(
            Model().GetCustomPropInitFactory().CreateInit());
        // Called directly on the test's thread, unlike the set-up of the models' own factories in
        // the test before.
        init->Execute(&value);
        EXPECT_EQ(value.connected, c.connected);
        EXPECT_EQ(value.level, c.level);

        // Once the plug-in has closed, new values no longer reach the global model.
        Model().Close();
        CPreferencesValue late;
        // Uses the init object made before Close(), so it must remain callable afterwards while no
        // longer leading to the global model.
        init->Execute(&late);
        EXPECT_FALSE(late.connected);
        // Came from the plug-in's factory, so it is released before the plug-in.
        init.reset();
        plugin.reset();
    }
}

} // namespace

namespace
{

TEST_F(ProductModels, LoadingAStateWhoseInstanceModelDrivesAPluginInputCompletes)
{
    // The link makes the instance model write into the plug-in's input 1 whenever 'gain' changes,
    // so restoring the model during a load calls back into the plug-in that is being loaded.
    WriteModel("model.model", "<MODEL id='inst'><PARAM id='gain' max='10' default='1' persistent='true'/>"
                              "<PARAM_LINK from='gain' to='dsp.input1'/></MODEL>");
    Make();
    AppEngine::ISkinModel* instance = Models().GetModel();
    ASSERT_NE(instance, nullptr);
    Set(*instance, "gain", 4.0);
    EXPECT_EQ(LockedParam(1), 4.0);
    const std::string state = StateText(nullptr);
    // Moves both the model's parameter and the linked input to 9.0, so the 4.0 found after the
    // load must come from the saved state.
    Set(*instance, "gain", 9.0);
    EXPECT_EQ(LockedParam(1), 9.0);

    // The load holds the plug-in's state lock while the models' thread reads the
    // instance model, whose link writes to the plug-in's input.
    auto load = std::async(std::launch::async, [&] { Load(state, nullptr); });
    // The load runs on its own thread so that a deadlock between the state lock and the models'
    // thread is reported after 20 seconds by this check.
    ASSERT_EQ(load.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the state load hangs";
    // Passes on an exception thrown by the load, which waiting alone would not show.
    load.get();
    EXPECT_EQ(Get(*instance, "gain"), 4.0);
    EXPECT_EQ(LockedParam(1), 4.0);
    EXPECT_TRUE(Models().IsEnabled());
}

} // namespace
