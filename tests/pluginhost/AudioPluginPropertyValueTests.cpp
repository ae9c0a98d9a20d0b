/*
 * Checks the property value that holds a built-in plug-in: how it saves and reads back identifier,
 * name and state, when it reloads the plug-in or initialises its processor, and what it takes from
 * host metadata. The later tests cover the reports of missing plug-ins. One group registers a
 * factory so that the value can create its plug-in from an identifier; others install an instance
 * directly. Instance counters and the error reporter are shared by the whole program, so tests
 * note their state first and compare the difference.
 */
#include "core/objects/NamedAttributes.h"
#include "core/objects/ObjectsFactory.h"
#include "core/strings/TextEncoding.h"
#include "core/threads/ThreadInvoker.h"
#include "datamodel/capture/objects/MTCaptureObjects.h"
#include "datamodel/processing/Filter.h"
#include "dsp/composition/AutoAudioIOMapper.h"
#include "pluginhost/AudioPluginWrapper.h"
#include "pluginhost/BuiltInPluginPropertyValue.h"
#include "pluginhost/PluginLoadErrors.h"
#include "serialization/XmlDataObject.h"
#include "tests/pluginhost/TestProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Orvel::Audio::PluginHost;
using Orvel::Serialization::CXmlBaseDataObject;
using Orvel::Serialization::CXmlDataObject;

namespace
{

// A plug-in with one saved value and a state lock, that records what its state
// reader was told.
class CStatePlugin : public Orvel::Tests::CTestPlugin, public virtual Orvel::Audio::Plugin::IObjectStateLock
{
public:
    // Its processor starts from level 0 at every Init.
    CStatePlugin() : CTestPlugin(2, 2)
    {
        // Since an Init wipes the level, a level that survives one must have been put back by the
        // value.
        processor.onInit = [this] { level = 0.0; };
    }
    ~CStatePlugin() override { ++deleted; }

    Orvel::Audio::Plugin::IObjectStateLock* GetStateLock() override { return this; }
    // Locking is just counted, so a test can compare how many calls got through to the plug-in
    // with how many were made on the value.
    void Lock() override { ++locks; }
    void Unlock() override { ++unlocks; }
    bool Serialize(Orvel::Serialization::IWriteDataStream& out) const override
    {
        // With failWrite set the method fails before anything is written, like a plug-in that
        // cannot save its state.
        return !failWrite && out.WriteDouble("level", level);
    }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream& in) override
    {
        const Orvel::Core::IConstNamedAttributes* context = in.GetContext();
        // Without a context, or without this entry in it, the plug-in counts as not locked.
        const char* lock = context != nullptr ? context->GetValue("host_controller_locked") : nullptr;
        // Overwritten at each read, so a test that wants proof of a read sets the opposite value
        // beforehand.
        lastHostLocked = lock != nullptr && std::strcmp(lock, "true") == 0;
        return in.ReadDouble("level", level);
    }

    double level = 0.0;
    bool failWrite = false;
    bool lastHostLocked = false;
    int locks = 0, unlocks = 0;
    // Static because it is read after the instance is gone. It keeps growing over the tests, so
    // they compare it with an earlier reading.
    static inline int deleted = 0;
};

constexpr char kStatePluginId[] = "{5A1D0C3E-7F62-4B8A-9E14-C0FFEE000031}";

// Registers CStatePlugin as a built-in plug-in for the test's duration.
class CStatePluginFactory : public Orvel::Runtime::IObjectFactory
{
public:
    void* CreateObject(const char* classId, const char* categoryId) override
    {
        // Anything but this identifier together with this category gets null.
        if (std::strcmp(classId, kStatePluginId) != 0 ||
            std::strcmp(categoryId, kAudioPluginInterfaceId) != 0)
            return nullptr;
        // The caller takes the instance over; last is a borrowed pointer and dangles once the
        // value drops the plug-in.
        last = new CStatePlugin;
        ++created;
        // The pointer leaves as void*, so it must first be cast to the interface the category
        // stands for. With several base classes another base may lie at another address.
        return static_cast<Orvel::Audio::Plugin::IAudioPlugin*>(last);
    }
    CStatePlugin* last = nullptr;
    // Instances made so far: a replaced plug-in may come back at the freed address.
    int created = 0;
};

class BuiltInValueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Orvel::Runtime::RegisterObjectFactory(kStatePluginId, kAudioPluginInterfaceId, &factory));
    }
    void TearDown() override
    {
        // The registry was given a pointer to a member of this fixture, so the entry has to go
        // before the fixture does.
        Orvel::Runtime::UnregisterObjectFactory(kStatePluginId, kAudioPluginInterfaceId);
    }

    // Gives the saved text of a value. SaveToText allocates the text, so it is copied into a
    // string and freed here.
    static std::string Write(const Orvel::Serialization::ISerialize& value)
    {
        CXmlDataObject data("Value");
        EXPECT_TRUE(value.Serialize(data));
        char* text = nullptr;
        data.SaveToText(text);
        const std::string result = text;
        delete[] text;
        return result;
    }
    // Reads `xml` into `value` with the given applicative context (null: none).
    static bool Read(Orvel::Serialization::IDeSerialize& value, const std::string& xml,
                     const char* context = nullptr, bool partial = false)
    {
        Orvel::Core::CNamedAttributes attributes;
        if (context != nullptr)
            attributes.SetValue("ApplicativeContext", context);
        CXmlDataObject document("Value");
        EXPECT_TRUE(document.LoadFromText(xml.c_str()));
        // A second reader over the element just parsed, needed to add the context and the partial
        // flag. It works on the document's element, so the document stays alive until the read is
        // done.
        CXmlBaseDataObject data(document.GetElement(), Orvel::Serialization::kValuesAsAttributes, &attributes,
                                partial);
        return value.DeSerialize(data);
    }
    // Builds the name under which a state is stored: "plugin" followed by the identifier, encoded
    // so that it can serve as an XML name. An empty identifier leaves the six bytes of "plugin",
    // which give the eight characters "cGx1Z2lu".
    static std::string Key(const std::string& id)
    {
        const std::string text = "plugin" + id;
        std::unique_ptr<char[]> key(Orvel::Core::Base64EncodeNameSafe(text.c_str(), text.size()));
        return key.get();
    }

    CStatePluginFactory factory;
};

TEST_F(BuiltInValueTest, SavedFormHasItsKeysInOrderAndTheStateUnderTheEncodedKey)
{
    CBuiltInPluginPropertyValue value;
    auto* plugin = new CStatePlugin;
    plugin->level = 0.25;
    // Installed without an identifier, so pluginID is saved empty and the state key encodes the
    // bare word "plugin".
    value.InstallPlugin(plugin, nullptr);
    EXPECT_EQ("cGx1Z2lu", value.GetStateKey());
    EXPECT_EQ("Test plug-in-", value.GetPluginUniqueName());
    const std::string xml = Write(value);
    // Values first as attributes, the I/O map after them as an element.
    const char* keys[] = {"oversamplingRatio=\"1\"",
                          "oversamplingQuality=\"1\"",
                          "infiniteTail=\"0\"",
                          "latency=\"-1\"",
                          "type=\"Builtin\"",
                          "pluginID=\"\"",
                          "savedState=\"1\"",
                          "cGx1Z2lu=",
                          "pluginName=\"Test plug-in\"",
                          "<ioMap inputsCount=\"-1\" outputsCount=\"-1\""};
    std::size_t at = 0;
    for (const char* key : keys)
    {
        // Each search starts where the last key was found, so a key that is present but too early
        // in the text counts as missing.
        const std::size_t found = xml.find(key, at);
        ASSERT_NE(std::string::npos, found) << key << " in order in " << xml;
        at = found;
    }
    // The offline oversampling was not set, and the saved form then has no entry for it.
    EXPECT_EQ(std::string::npos, xml.find("offRatio"));
    EXPECT_EQ(std::string::npos, xml.find("offQuality"));
    // The state is an XML text of its own inside an attribute, so its quotes appear escaped.
    EXPECT_NE(std::string::npos, xml.find("level=&quot;0.25&quot;")) << xml;

    // A lost state is left out (and logged) but the value still saves.
    plugin->failWrite = true;
    const std::string lost = Write(value);
    EXPECT_EQ(std::string::npos, lost.find("cGx1Z2lu=")) << lost;
    // The flag still says that a state was to be saved, though the state itself is absent.
    EXPECT_NE(std::string::npos, lost.find("savedState=\"1\""));
}

TEST_F(BuiltInValueTest, AnUnknownPluginKeepsIdNameAndStateAndIsReportedMissing)
{
    const std::string id = "{0BADC0DE-0000-4000-8000-000000000031}";
    const std::string state = "<Root level=\"0.5\"/>";
    // The saved form is built by hand, since no plug-in with this identifier exists that could
    // write it.
    CXmlDataObject source("Value");
    source.WriteString("type", "Builtin");
    source.WriteString("pluginID", id.c_str());
    source.WriteBool("savedState", true);
    source.WriteString(Key(id).c_str(), state.c_str());
    source.WriteString("pluginName", "Ghost Amp");
    char* text = nullptr;
    source.SaveToText(text);
    const std::string xml = text;
    delete[] text;

    // The reporter keeps lines from other tests, so the search below starts after the ones already
    // there.
    const std::size_t shownBefore = ErrorReporter::GetInstance().GetReportLines().size();
    CBuiltInPluginPropertyValue value;
    // A missing plug-in is no read error: the read succeeds and leaves the value without an
    // instance.
    EXPECT_TRUE(Read(value, xml));
    EXPECT_EQ(nullptr, value.GetPlugin());
    EXPECT_EQ("Ghost Amp", value.GetPluginName());
    const auto lines = ErrorReporter::GetInstance().GetReportLines();
    EXPECT_NE(lines.end(), std::find(lines.begin() + long(shownBefore), lines.end(), "Ghost Amp"));

    CBuiltInPluginPropertyValue again;
    // A second round trip, written by a value that has no plug-in. The identifier, the name and
    // the state text have to pass through untouched, so a document opened without the plug-in
    // loses nothing when saved.
    EXPECT_TRUE(Read(again, Write(value)));
    CXmlDataObject written("Value");
    ASSERT_TRUE(again.Serialize(written));
    char* read = nullptr;
    ASSERT_TRUE(written.ReadString(Key(id).c_str(), read));
    EXPECT_EQ(state, read);
    delete[] read;
    EXPECT_EQ(id, again.GetPluginID());
    EXPECT_EQ("Ghost Amp", again.GetPluginName());
    // Asking for the unknown plug-in outright does fail, unlike reading it from a saved form.
    EXPECT_FALSE(again.SetPluginID(id.c_str()));
}

TEST_F(BuiltInValueTest, StateFollowsThePluginAcrossSaveLoadAndReload)
{
    CBuiltInPluginPropertyValue value;
    ASSERT_TRUE(value.SetPluginID(kStatePluginId));
    factory.last->level = 0.75;
    const std::string xml = Write(value);

    CBuiltInPluginPropertyValue loaded;
    EXPECT_TRUE(Read(loaded, xml));
    ASSERT_NE(nullptr, loaded.GetPlugin());
    // The factory's latest instance is now the one the read created for the second value, not the
    // one that was saved.
    CStatePlugin* first = factory.last;
    EXPECT_EQ(0.75, first->level);

    // A reload makes a new instance (which may lie where the old one did) that takes the state.
    first->level = 0.125;
    // Counted because comparing addresses proves nothing when a new instance can land on freed
    // memory.
    const int deletedBefore = CStatePlugin::deleted;
    int created = factory.created;
    EXPECT_TRUE(loaded.Reload());
    EXPECT_EQ(created + 1, factory.created);
    EXPECT_EQ(deletedBefore + 1, CStatePlugin::deleted) << "the replaced instance is gone";
    ASSERT_EQ(factory.last, loaded.GetPlugin());
    // The level is 0.125, set just before the reload, and not the 0.75 from the saved text, so a
    // reload carries over the current state.
    EXPECT_EQ(0.125, factory.last->level);
    // The state was handed to the new instance and is not kept waiting for another.
    EXPECT_FALSE(loaded.HasPendingState());

    // The same identifier again reloads nothing unless a processing setting changed.
    CStatePlugin* current = factory.last;
    created = factory.created;
    EXPECT_TRUE(Read(loaded, Write(loaded)));
    EXPECT_EQ(created, factory.created);
    EXPECT_EQ(current, loaded.GetPlugin());

    // An incremental form with only a name keeps identifier and instance.
    EXPECT_TRUE(Read(loaded, "<Value pluginName=\"Renamed\"/>", nullptr, true));
    EXPECT_EQ(kStatePluginId, loaded.GetPluginID());
    EXPECT_EQ(created, factory.created);
    EXPECT_EQ(current, loaded.GetPlugin());
}

// Whether the plug-in's state outlives an initialisation of its processor: kept
// where the value asks to preserve it (a plug-in (re)installed with its state,
// a reload), left to the processor where the set-up changes.
TEST_F(BuiltInValueTest, AReloadKeepsThePluginsStateAcrossItsInit)
{
    CAudioProcessingSettings settings;
    settings.sampleRate = 48000.0;
    settings.inputChannels = 2;
    settings.outputChannels = 2;
    struct Case
    {
        const char* change;
        // A plain function pointer, so the lambdas capture nothing. The settings come by value,
        // which keeps a changed rate inside its case.
        void (*run)(CBuiltInPluginPropertyValue&, CAudioProcessingSettings);
        double level;
        int newInstances;
    };
    const Case cases[] = {
        {"reload", [](CBuiltInPluginPropertyValue& v, CAudioProcessingSettings) { EXPECT_TRUE(v.Reload()); }, 0.7,
         1},
        {"oversampling", [](CBuiltInPluginPropertyValue& v, CAudioProcessingSettings) { v.SetOversampling(2.0, 1); },
         0.7, 1},
        {"new rate",
         [](CBuiltInPluginPropertyValue& v, CAudioProcessingSettings s)
         {
             // A new rate initialises the processor of the same instance: the level falls to 0.0
             // and no instance is made.
             s.sampleRate = 96000.0;
             v.SetProcessingSettings(s);
         },
         0.0, 0},
    };
    for (const Case& c : cases)
    {
        CBuiltInPluginPropertyValue value;
        value.SetProcessingSettings(settings);
        ASSERT_TRUE(value.SetPluginID(kStatePluginId));
        // Differs from the 0.0 that Init leaves, so the two outcomes can be told apart.
        factory.last->level = 0.7;
        const int created = factory.created;
        c.run(value, settings);
        // An oversampled plug-in is held inside the wrapper.
        auto* wrapper = dynamic_cast<CAudioPluginWrapper*>(value.GetPlugin());
        EXPECT_EQ(wrapper != nullptr, std::strcmp(c.change, "oversampling") == 0) << c.change;
        // The test plug-in is reached through the wrapper when there is one, and directly
        // otherwise.
        auto* plugin = dynamic_cast<CStatePlugin*>(wrapper != nullptr ? &wrapper->GetWrappedPlugin() : value.GetPlugin());
        ASSERT_NE(plugin, nullptr) << c.change;
        // Shows that an Init did take place. Without this check, a level of 0.7 could just mean
        // that nothing was initialised.
        EXPECT_GT(plugin->processor.initCount, 0) << c.change;
        EXPECT_EQ(plugin->level, c.level) << c.change;
        EXPECT_EQ(factory.created, created + c.newInstances) << c.change;
    }
}

// The host's named objects: its "host_controller_locked" parameter only.
class CHostObjects : public Orvel::Runtime::INamedObjectsFactory
{
public:
    explicit CHostObjects(double lockValue) : m_lock(lockValue) {}
    void* GetObject(const char* name, const char* interfaceId, Orvel::System::IThreadInvoker*) const override
    {
        using Orvel::DataModel::Objects::IConstCaptureParam;
        // Both the name and the interface must match, as the result is an untyped pointer that the
        // caller casts by that interface.
        if (std::strcmp(name, "host_controller_locked") != 0 ||
            std::strcmp(interfaceId, Orvel::Runtime::TypeIdOf<IConstCaptureParam>()) != 0)
            return nullptr;
        auto* param = new Orvel::DataModel::Objects::CMTCaptureParam(nullptr);
        // The maximum is set before the value, so a lock value of 1.0 lies inside the range when
        // it is stored.
        param->GetWritableInfo().SetMax(1.0);
        param->SetValue(m_lock);
        return static_cast<IConstCaptureParam*>(param);
    }
    bool ServesInterface(void*, const char*) const override { return false; }
    Orvel::Core::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }

private:
    double m_lock;
};

TEST_F(BuiltInValueTest, OnlyAPresetReadWithTheHostLockOnTellsThePluginItIsLocked)
{
    // The lock parameter comes with the value's metadata; the preferences'
    // objects are not searched for it.
    struct Case
    {
        const char* context;
        // Gives three states with one number: 1.0 locked, 0.0 unlocked, and -1.0 for a host that
        // is not connected at all.
        double lock; // < 0: the host has no lock parameter
        bool throughPreferences;
        bool told;
    };
    const Case cases[] = {
        {"Preset", 1.0, false, true}, {"Preset", 0.0, false, false}, {"Preset", -1.0, false, false},
        {"Undo", 1.0, false, false},  {nullptr, 1.0, false, false},  {"Preset", 1.0, true, false},
    };
    for (const Case& c : cases)
    {
        CBuiltInPluginPropertyValue value;
        ASSERT_TRUE(value.SetPluginID(kStatePluginId));
        CHostObjects host(c.lock);
        if (c.lock >= 0.0 && c.throughPreferences)
            value.ConnectPreferences(&host);
        else if (c.lock >= 0.0)
            value.ConnectMetadata(host);
        const std::string xml = Write(value);
        // Set to the opposite of what is expected, so the check fails if the read never reaches
        // the plug-in.
        factory.last->lastHostLocked = !c.told;
        EXPECT_TRUE(Read(value, xml, c.context));
        EXPECT_EQ(c.told, factory.last->lastHostLocked)
            << (c.context ? c.context : "none") << " " << c.lock << " " << c.throughPreferences;
        // The host object is declared after the value and dies before it, so the value has to let
        // go of it first.
        value.DisconnectMetadata();
    }
}

} // namespace

namespace
{

// Counts reloads and shows the settings reader.
class CProbeValue : public CBuiltInPluginPropertyValue
{
public:
    using CBuiltInPluginPropertyValue::DeSerializeProcessingSettings;
    // Counts the reloads the value starts by itself as well as direct calls, then does the real
    // work.
    bool Reload() override
    {
        ++reloads;
        return CBuiltInPluginPropertyValue::Reload();
    }
    int reloads = 0;
};

TEST(PluginValueSettings, MissingValuesResetOnlyInACompleteFormAndOnlyMapOrOversamplingCountAsChange)
{
    CProbeValue value;
    Orvel::Audio::DSP::CProcessorIOMap map;
    map.SetInputsCount(2);
    value.SetIOMap(map);
    value.SetLatency(64);
    value.SetInfiniteTail(true);
    CXmlDataObject written("Value");
    // A complete form with the map, the latency of 64 and the tail set, kept for the last read
    // below.
    ASSERT_TRUE(value.Serialize(written));

    CXmlDataObject onlyTail("Value");
    onlyTail.WriteBool("infiniteTail", false);
    CXmlBaseDataObject partial(onlyTail.GetElement(), Orvel::Serialization::kValuesAsAttributes, nullptr,
                               true);
    // The tail does change, but that alone is not reported as a change; the result tells whether
    // map or oversampling differ. Latency and map are missing from a partial form and so stay as
    // they were.
    EXPECT_FALSE(value.DeSerializeProcessingSettings(partial));
    EXPECT_FALSE(value.GetInfiniteTail());
    EXPECT_EQ(64, value.GetLatency());
    EXPECT_EQ(2, value.GetIOMap().GetInputsCount());

    // The same reader takes an empty but complete form as a reset: each missing value returns to
    // its default.
    CXmlDataObject empty("Value");
    EXPECT_TRUE(value.DeSerializeProcessingSettings(empty)); // the map went back to unmapped
    EXPECT_FALSE(value.GetIOMap().IsMapped());
    EXPECT_EQ(-1, value.GetLatency());
    EXPECT_EQ(1.0, value.GetOversamplingRatio());
    EXPECT_EQ(-1, value.GetOfflineOversamplingQuality());

    // The map goes from unmapped back to two inputs, so this read reports a change again.
    EXPECT_TRUE(value.DeSerializeProcessingSettings(written));
    EXPECT_EQ(2, value.GetIOMap().GetInputsCount());
    EXPECT_TRUE(value.GetInfiniteTail());
    EXPECT_EQ(64, value.GetLatency());
    // Three reads, two of them with a change, and no reload: the reader tells its caller and
    // leaves the reload to it.
    EXPECT_EQ(0, value.reloads);

    // Ratio 1 and quality 1 are the values already in force, so nothing is reloaded. The two calls
    // after it each change something and cost one reload each.
    value.SetOversampling(1.0, 1);
    EXPECT_EQ(0, value.reloads);
    value.SetOversampling(2.0, 1);
    value.SetOfflineOversampling(4.0, 2);
    EXPECT_EQ(2, value.reloads);
}

TEST(PluginValueSettings, ProcessorInitialisesOncePerChangeOfSettingsOrMap)
{
    CBuiltInPluginPropertyValue value;
    auto* plugin = new Orvel::Tests::CTestPlugin(2, 2);
    value.InstallPlugin(plugin, nullptr);
    EXPECT_EQ(0, plugin->processor.initCount); // no sample rate yet
    CAudioProcessingSettings settings;
    settings.sampleRate = 48000.0;
    settings.maxBlockSize = 256;
    settings.inputChannels = 2;
    value.SetProcessingSettings(settings);
    // The same settings a second time must not start another Init, so the count stays at 1.
    value.SetProcessingSettings(settings);
    EXPECT_EQ(1, plugin->processor.initCount);
    Orvel::Audio::DSP::CProcessorIOMap map = value.GetIOMap();
    // Setting an equal map is no change either. The map with four inputs makes the second Init,
    // the offline flag the third.
    value.SetIOMap(map);
    EXPECT_EQ(1, plugin->processor.initCount);
    map.SetInputsCount(4);
    value.SetIOMap(map);
    EXPECT_EQ(2, plugin->processor.initCount);
    settings.offline = 1;
    value.SetProcessingSettings(settings);
    EXPECT_EQ(3, plugin->processor.initCount);
    // With no init configuration in play, the settings in effect are the ones asked for.
    EXPECT_TRUE(settings == value.GetEffectiveSettings());
}

// A host's init configuration that gives the plug-in one input channel; counts
// the copies alive, which the value owns once it took one.
class COneInputConfig : public Orvel::Audio::DSP::IAudioInitConfig
{
public:
    COneInputConfig() { ++alive; }
    ~COneInputConfig() override { --alive; }
    Orvel::Audio::DSP::CProcessingSettings& AdaptSettings(Orvel::Audio::DSP::CProcessingSettings& result,
                                                          const Orvel::Audio::DSP::IProcessInfo&,
                                                          const Orvel::Audio::DSP::CProcessingSettings& asked) override
    {
        // Starts from what was asked and changes the input channels alone, so a request for two
        // inputs and two outputs ends as one input and two outputs.
        result = asked;
        result.inputChannels = 1;
        return result;
    }
    static inline int alive = 0;
};

// The metadata of a property description: "AudioInitConfig" when asked to hold one.
class CDescriptionMetadata : public Orvel::Runtime::INamedObjectsFactory
{
public:
    explicit CDescriptionMetadata(bool withConfig) : m_withConfig(withConfig) {}
    void* GetObject(const char* name, const char* interfaceId, Orvel::System::IThreadInvoker*) const override
    {
        using Orvel::Audio::DSP::IAudioInitConfig;
        if (!m_withConfig || std::strcmp(name, "AudioInitConfig") != 0 ||
            std::strcmp(interfaceId, Orvel::Runtime::TypeIdOf<IAudioInitConfig>()) != 0)
            return nullptr;
        // A fresh object for each request, which the asking value has to release; the alive
        // counter shows whether it does.
        return static_cast<IAudioInitConfig*>(new COneInputConfig);
    }
    bool ServesInterface(void*, const char*) const override { return false; }
    Orvel::Core::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }

private:
    bool m_withConfig;
};

// A host reaches the value's init and metadata faces by their identifiers alone,
// as it reaches every hosted plug-in value.
TEST(PluginValueSettings, TheHostsInitConfigArrivesThroughTheMetadataFace)
{
    using Orvel::Audio::Plugin::IAudioInit;
    using Orvel::Audio::Plugin::IMetadataConnect;
    struct Case
    {
        bool withConfig;
        bool disconnect;
        int inputs; // effective input channels
        int alive;  // init configurations the value holds
    };
    // With the configuration held, two inputs become one. Once it is disconnected, or when the
    // metadata has none, the two inputs stay and no configuration is left alive.
    const Case cases[] = {{true, false, 1, 1}, {true, true, 2, 0}, {false, false, 2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.withConfig << c.disconnect);
        CBuiltInPluginPropertyValue value;
        value.InstallPlugin(new Orvel::Tests::CTestPlugin(2, 2), nullptr);
        // GetInterface gives an untyped pointer, so the type in each cast has to be the one its
        // identifier stands for.
        auto* init = static_cast<IAudioInit*>(value.GetInterface("{8A9E5CCD-CA2F-4624-9AB6-BFC70768FEBE}"));
        auto* metadata =
            static_cast<IMetadataConnect*>(value.GetInterface("{0C7CC0AC-17AF-464C-B487-4463DAC47516}"));
        ASSERT_NE(init, nullptr);
        ASSERT_NE(metadata, nullptr);
        EXPECT_NE(value.GetInterface("{E00CA5A9-58FA-4e78-B724-556D1F9F9E2D}"), nullptr);

        CDescriptionMetadata description(c.withConfig);
        metadata->ConnectMetadata(description);
        if (c.disconnect)
            metadata->DisconnectMetadata();
        // Checked before any settings are given, so the configuration must be taken when the
        // metadata is connected and dropped when it is disconnected.
        EXPECT_EQ(COneInputConfig::alive, c.alive);
        CAudioProcessingSettings settings;
        settings.sampleRate = 48000.0;
        settings.inputChannels = 2;
        settings.outputChannels = 2;
        init->SetProcessingSettings(settings);
        // The request is kept beside the adapted settings, so the value can still tell what the
        // host asked for.
        EXPECT_EQ(value.GetEffectiveSettings().inputChannels, c.inputs);
        EXPECT_EQ(value.GetRequestedSettings().inputChannels, 2);
    }
    EXPECT_EQ(COneInputConfig::alive, 0) << "each value released its configuration";
}

TEST(PluginValueSettings, CopiesShareThePluginAndEachReleasesOnlyItsOwnLock)
{
    auto value = std::make_unique<CBuiltInPluginPropertyValue>();
    auto* plugin = new CStatePlugin;
    value->InstallPlugin(plugin, nullptr);
    std::unique_ptr<Orvel::DataModel::Objects::IDynamicPropertyValue> copy(value->Clone());
    auto& copied = dynamic_cast<CBuiltInPluginPropertyValue&>(*copy);
    EXPECT_EQ(plugin, copied.GetPlugin());
    EXPECT_EQ(static_cast<Orvel::Audio::Plugin::IObjectStateLock*>(&copied),
              copied.GetInterface("{6F363D38-016B-4C39-9FB4-A18240CE86B9}"));
    // Sharing one plug-in does not make the two values equal.
    EXPECT_FALSE(copied.Equals(*value));
    // Two locks and one unlock on the copy: the plug-in sees the first lock alone, and since one
    // level is still open it sees no unlock yet.
    copied.Lock();
    copied.Lock();
    copied.Unlock();
    EXPECT_EQ(1, plugin->locks);
    EXPECT_EQ(0, plugin->unlocks);
    const int deletedBefore = CStatePlugin::deleted;
    // The original never locked, so its end must not unlock what the copy holds. The plug-in lives
    // on because the copy still uses it.
    value.reset();
    EXPECT_EQ(deletedBefore, CStatePlugin::deleted);
    EXPECT_EQ(0, plugin->unlocks);
    // The last value takes the plug-in with it. From here on the pointer is dead, and just the
    // static counter can be read.
    copy.reset();
    EXPECT_EQ(deletedBefore + 1, CStatePlugin::deleted);
}

// Runs posted commands when the test says so.
class CQueueInvoker : public Orvel::System::IThreadInvoker
{
public:
    // Runs the command at once on the calling thread, while Post leaves it for RunAll.
    bool Invoke(Orvel::Core::ICommand* command, bool) override
    {
        command->Execute();
        return true;
    }
    bool Post(Orvel::Core::ICommand* command, bool) override
    {
        // Reports come from several threads at a time, so the queue is guarded. It stores bare
        // pointers, and the commands must still exist when RunAll gets to them.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_queue.push_back(command);
        return true;
    }
    bool IsTargetThread() override { return true; }
    void RunAll()
    {
        std::vector<Orvel::Core::ICommand*> queue;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            // The queue is emptied under the lock and run outside it. A command that posts again
            // would otherwise block on the same mutex; what it posts waits for the next RunAll.
            queue.swap(m_queue);
        }
        for (Orvel::Core::ICommand* command : queue)
            command->Execute();
    }

private:
    std::mutex m_mutex;
    std::vector<Orvel::Core::ICommand*> m_queue;
};

class CReportDisplay : public IPluginErrorDisplay
{
public:
    Orvel::System::IThreadInvoker& GetInvoker() override { return invoker; }
    void ShowErrorMessage(const char* title, const char* text) override
    {
        // Title and text are joined with a bar, so one comparison covers both.
        message = std::string(title) + "|" + text;
    }
    void ShowReport(const char* title, const char* header, const std::vector<std::string>& lines) override
    {
        // Counts the displays, which is how the test tells one joined report from one per missing
        // plug-in.
        ++shown;
        this->title = title;
        this->header = header;
        this->lines = lines;
    }
    CQueueInvoker invoker;
    int shown = 0;
    std::string message, title, header;
    std::vector<std::string> lines;
};

TEST(MissingPlugins, EntriesNameThePluginAndItsFile)
{
    struct Case
    {
        const char* name;
        const char* path;
        const char* entry;
    };
    // The path is cut to its file name. Without a name the file stands alone and without brackets,
    // and a null path is treated like an empty one.
    const Case cases[] = {
        {"Bass", "/plugins/Bass.so", "Bass (Bass.so)"},
        {"", "/plugins/Bass.so", "Bass.so"},
        {"Bass", nullptr, "Bass"},
        {"Bass", "", "Bass"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.entry, FormatMissingPluginEntry(c.name, c.path)) << c.entry;
    EXPECT_EQ("Could not load \"Bass\"\n\nPlease check that this is a compatible 64-bit Intel VST plug-in.",
              FormatPluginLoadError("Bass", "VST"));
}

TEST(MissingPlugins, ABurstFromSeveralThreadsShowsOnceSortedWithoutRepeats)
{
    ErrorReporter& reporter = ErrorReporter::GetInstance();
    CReportDisplay display;
    reporter.SetDisplay(&display);
    // Lines reported by earlier tests stay at the front of the list, so the count marks where this
    // burst begins.
    const std::size_t before = reporter.GetReportLines().size();
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back(
            [t]
            {
                // Each thread reports 20 times with i % 10 in the name, so each name comes twice:
                // 40 reports over both threads, 20 different names.
                for (int i = 0; i < 20; ++i)
                    ReportMissingPlugin(("Plug " + std::to_string(t) + "-" + std::to_string(i % 10)).c_str(),
                                        nullptr);
            });
    for (std::thread& thread : threads)
        thread.join();
    // Both threads have finished, yet nothing is shown, since the work was posted to the display's
    // invoker and not run.
    EXPECT_EQ(0, display.shown); // nothing until the display thread runs
    display.invoker.RunAll();
    // All 40 reports end in a single display.
    EXPECT_EQ(1, display.shown);
    EXPECT_EQ("Some plug-ins are missing and could not be loaded:", display.header);
    EXPECT_NE(std::string::npos, display.title.find(" Missing Plug-Ins Report"));
    const std::vector<std::string> added(display.lines.begin() + long(before), display.lines.end());
    ASSERT_EQ(20u, added.size());
    EXPECT_TRUE(std::is_sorted(added.begin(), added.end()));
    // Comparing neighbours is enough to find repeats, as the lines were just seen to be sorted.
    EXPECT_EQ(added.end(), std::adjacent_find(added.begin(), added.end()));
    ShowPluginLoadError("Bass", "VST3");
    // The message is there without another RunAll. Position 0 means that it starts with this title
    // and text; what follows is left open.
    EXPECT_EQ(0u, display.message.find("Error Loading the Plug-In|Could not load \"Bass\""));
    // The display is a local of this test, so the shared reporter must forget it before it goes
    // out of scope.
    reporter.SetDisplay(nullptr);
}

} // namespace
