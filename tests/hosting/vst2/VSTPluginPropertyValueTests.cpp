/*
 * Checks how a plug-in property value writes a VST2 effect to a record and finds the effect again
 * from it. The fixture builds a temporary root with folders A and B, names them in VST_PATH, and
 * offers helpers that place effect modules, compose records and pass them through XML. A test
 * typically places a module, reads a record, then looks at the path, a parameter value and the
 * number of reported errors. The error reporter and the relocation cache are shared by the whole
 * process, so tests compare counts taken before and after. The last test exercises a relocation
 * cache of its own.
 */
#include "core/objects/NamedAttributes.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "hosting/vst2/VSTPluginPropertyValue.h"
#include "pluginhost/PluginLoadErrors.h"
#include "serialization/XmlDataObject.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::Tests;
using namespace Orvel::Audio::VSTHost;
using Orvel::Audio::Hosting::CModuleRelocationCache;
using Orvel::Audio::PluginHost::ErrorReporter;
using Orvel::Serialization::CXmlDataObject;
namespace fs = std::filesystem;

// In decimal this is 1413961265, the number found in the records below and in the state key
// "plugin1413961265".
constexpr int kGainID = 0x54475631;

// Plug-in folders of the test's own, given to the values through $VST_PATH.
class VSTPluginValue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/orvel-vstvalue-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        // The old value is copied at once, because the setenv in SetFolders may invalidate the
        // pointer. An empty optional means the variable was not set, which TearDown restores with
        // unsetenv, as distinct from set but empty.
        const char* old = std::getenv("VST_PATH");
        m_oldPath = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        SetFolders({"A", "B"});
    }
    void TearDown() override
    {
        if (m_oldPath)
            setenv("VST_PATH", m_oldPath->c_str(), 1);
        else
            unsetenv("VST_PATH");
        fs::remove_all(m_root);
    }

    // Creates the folders and joins them with semicolons, for example root/A;root/B. The order
    // counts as the order of the folders in the search path.
    void SetFolders(const std::vector<std::string>& names)
    {
        std::string text;
        for (const std::string& name : names)
        {
            fs::create_directories(m_root / name);
            text += (text.empty() ? "" : ";") + (m_root / name).string();
        }
        setenv("VST_PATH", text.c_str(), 1);
    }
    // Copies a test effect to root/relative; returns the full path.
    std::string Place(const char* effect, const std::string& relative)
    {
        // Missing parent folders are created, so a test can name a deep path directly. An existing
        // target is overwritten, so placing to the same path twice does not throw.
        const fs::path target = m_root / relative;
        fs::create_directories(target.parent_path());
        fs::copy_file(TestVstPath(effect), target, fs::copy_options::overwrite_existing);
        return target.string();
    }
    std::string Full(const std::string& relative) const { return (m_root / relative).string(); }

    // The attribute layout is the compact form that Read takes back in these tests; the typed
    // elements serve to show the order of the keys.
    static std::string
    Write(const Orvel::Serialization::ISerialize& value,
          Orvel::Serialization::EXmlValuesLayout layout = Orvel::Serialization::kValuesAsAttributes)
    {
        CXmlDataObject data("Value", layout);
        EXPECT_TRUE(value.Serialize(data));
        char* text = nullptr;
        data.SaveToText(text);
        const std::string result = text;
        delete[] text;
        return result;
    }
    static bool Read(Orvel::Serialization::IDeSerialize& value, const std::string& xml,
                     const Orvel::Core::IConstNamedAttributes* context = nullptr)
    {
        CXmlDataObject data("Value");
        EXPECT_TRUE(data.LoadFromText(xml.c_str()));
        // The context has to be set before DeSerialize, which consults it while reading. The
        // result returned is that of DeSerialize; malformed XML is reported separately by the
        // expectation above.
        data.SetContext(context);
        return value.DeSerialize(data);
    }
    // A record of the gain effect at the stored path, with a state of one value.
    static std::string Record(const char* storedPath, double p0, const char* stateKey = "plugin1413961265")
    {
        // std::to_string writes six decimals, so 0.125 is stored as 0.125000. The tests use
        // fractions such as 0.125 and 0.375 that survive this exactly and can be compared with
        // EXPECT_EQ. The "extra" key is one the state does not know, and the name "Old Gain"
        // differs from the effect's own "Test Gain", so it shows where a name came from.
        return std::string("<Value type=\"vst\" path=\"") + storedPath +
               "\" pluginID=\"1413961265\" "
               "savedState=\"1\" pluginName=\"Old Gain\"><" +
               stateKey +
               " version=\"2\" bypassed=\"0\" uniqueID=\"1413961265\" programNumber=\"0\" "
               "programName=\"Init\" p0=\"" +
               std::to_string(p0) + "\" p1=\"0.5\" p2=\"0.5\" p3=\"0.5\" extra=\"7\"/></Value>";
    }
    // Needs a loaded effect, as the plug-in pointer is used unchecked.
    static double Param(const CVSTPluginPropertyValue& value, int index)
    {
        return value.GetPlugin()->GetAudioProcessor()->GetParams().GetAt(index).GetValue();
    }
    static std::size_t ReportedLines() { return ErrorReporter::GetInstance().GetReportLines().size(); }

    fs::path m_root;
    std::optional<std::string> m_oldPath;
};

TEST_F(VSTPluginValue, RecordKeepsItsKeyOrderAndLoadsTheEffectBack)
{
    CTestVstModule module("TestVstGain");
    const std::string path = Place("TestVstGain", "A/Synths/Bass.so");
    CVSTPluginPropertyValue value;
    // No particular ID is asked for with 0; the value then takes the one the effect reports.
    ASSERT_TRUE(value.LoadPlugin(path, 0));
    EXPECT_EQ(value.GetVSTPluginID(), kGainID);
    EXPECT_EQ(value.GetPluginID(), "1413961265");
    // Only p0 is changed, so p1 to p3 in the expected text are the effect's own starting values.
    value.GetPlugin()->GetAudioProcessor()->GetParams().GetAt(0).SetValue(0.25);

    // Elements per value show the order in which the keys are written.
    EXPECT_EQ(
        Write(value, Orvel::Serialization::kValuesAsTypedElements),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Value>"
        "<OBJECT name=\"ioMap\"><INTEGER name=\"inputsCount\">-1</INTEGER>"
        "<INTEGER name=\"outputsCount\">-1</INTEGER><BOOL name=\"muteUnusedChannels\">0</BOOL></OBJECT>"
        "<DOUBLE name=\"oversamplingRatio\">1</DOUBLE><INTEGER name=\"oversamplingQuality\">1</INTEGER>"
        "<BOOL name=\"infiniteTail\">0</BOOL><INTEGER name=\"latency\">-1</INTEGER>"
        "<STRING name=\"type\">vst</STRING><STRING name=\"path\">Synths/Bass</STRING>"
        "<INTEGER name=\"pluginID\">1413961265</INTEGER><BOOL name=\"savedState\">1</BOOL>"
        "<OBJECT name=\"plugin1413961265\"><INTEGER name=\"version\">2</INTEGER>"
        "<BOOL name=\"bypassed\">0</BOOL><INTEGER name=\"uniqueID\">1413961265</INTEGER>"
        "<DOUBLE name=\"p0\">0.25</DOUBLE><DOUBLE name=\"p1\">0.3125</DOUBLE>"
        "<DOUBLE name=\"p2\">0.375</DOUBLE><DOUBLE name=\"p3\">0.4375</DOUBLE>"
        "<INTEGER name=\"programNumber\">0</INTEGER><STRING name=\"programName\">Init</STRING></OBJECT>"
        "<STRING name=\"pluginName\">Test Gain</STRING><BOOL name=\"autoScaleEditor\">0</BOOL></Value>");

    const std::string xml = Write(value);
    CVSTPluginPropertyValue read;
    ASSERT_TRUE(Read(read, xml));
    ASSERT_NE(read.GetPlugin(), nullptr);
    // The full path is rebuilt from the relative one, the folder list and the extension.
    EXPECT_EQ(read.GetPluginPath(), path);
    EXPECT_EQ(read.GetVSTPluginID(), kGainID);
    EXPECT_EQ(Param(read, 0), 0.25);
}

TEST_F(VSTPluginValue, StoredPathIsFoundInTheFoldersOrByName)
{
    CTestVstModule module("TestVstGain");
    struct SCase
    {
        const char* placed; // "" for none
        const char* expected;
        bool loaded;
        const char* stored; // as saved again
    } cases[] = {
        {"B/Synths/Bass.so", "B/Synths/Bass.so", true, "Synths/Bass"}, // the second folder holds it
        {"B/Moved/Deep/Bass.so", "B/Moved/Deep/Bass.so", true, "Moved/Deep/Bass"}, // found by name
        {"", "Synths/Bass.so", false, "Synths/Bass"}, // nowhere: stays relative, reported missing
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // Folder B is emptied for each case so that a module from the previous one cannot be
        // found. A location remembered from the second case would also point to a file that is
        // gone by the third.
        fs::remove_all(m_root / "B");
        fs::create_directories(m_root / "B");
        if (c.placed[0] != '\0')
            Place("TestVstGain", c.placed);
        const std::size_t reported = ReportedLines();
        CVSTPluginPropertyValue value;
        EXPECT_EQ(Read(value, Record("Synths/Bass", 0.125)), true);
        EXPECT_EQ(value.GetPlugin() != nullptr, c.loaded);
        // A module that was not found leaves the relative path with its extension, not a guess at
        // a full one.
        EXPECT_EQ(value.GetPluginPath(), c.loaded ? Full(c.expected) : std::string(c.expected));
        EXPECT_EQ(value.GetVSTPluginID(), kGainID);
        EXPECT_EQ(ReportedLines() > reported, !c.loaded);
        // Saving again uses the place where the module was found: a record of Synths/Bass that led
        // to B/Moved/Deep/Bass.so is stored as Moved/Deep/Bass.
        EXPECT_EQ(value.GetStoredPath(), c.stored);
        if (c.loaded)
        {
            EXPECT_EQ(Param(value, 0), 0.125);
        }
    }
}

TEST_F(VSTPluginValue, RenamedModuleMustHoldTheStoredEffect)
{
    CTestVstModule module("TestVstGain");
    Place("TestVstSynth", "B/x/Bas1.so"); // right name, another effect
    Place("TestVstGain", "B/y/Bas2.so");
    CVSTPluginPropertyValue value;
    EXPECT_TRUE(Read(value, Record("Bass", 0.5)));
    ASSERT_NE(value.GetPlugin(), nullptr);
    // Bas1 and Bas2 are equally close to Bass, so the name cannot decide; Bas1 holds the synth and
    // fails the ID check.
    EXPECT_EQ(value.GetPluginPath(), Full("B/y/Bas2.so"));
    // The cache key is the path as the record gave it, with the extension added, and the value is
    // the full path that was found.
    EXPECT_EQ(CVSTPluginPropertyValue::GetRelocationCache().Find("Bass.so"),
              std::optional<std::string>(Full("B/y/Bas2.so")));

    // The name rules alone decide which files are ever loaded.
    struct SName
    {
        const char* missing;
        const char* candidate;
        bool qualifies;
    } names[] = {
        {"/a/Bass.so", "Bas2.so", true},           {"/a/Bass.so", "Ba.so", false},
        {"/a/Bass.so", "Bass.vst", false},         {"/a/Bass.so", "Bass.so", true},
        {"/a/MyPlugin.so", "MyPlugin64.so", true}, {"/a/MyPlugin.so", "MyPlu.so", true},
        {"/a/MyPlugin.so", "MyPl.so", false},      {"/a/MyPlugin.so", "MyPlugin.SO", false},
    };
    // In these cases a name passes when it is fewer letters off than the threshold. For Bass, Bas2
    // is one off and passes, Ba is two off and fails. For MyPlugin, MyPlu is three off and passes,
    // MyPl is four off and fails. The extension must match exactly, including its case.
    for (const SName& n : names)
    {
        CVSTPluginFileChecker checker(n.missing, kGainID);
        EXPECT_EQ(checker.NameQualifies(n.candidate), n.qualifies) << n.missing << " / " << n.candidate;
    }
    // The threshold is half the length of the name without folder and extension: 2 for the four
    // letters of Bass, 4 for the eight of MyPlugin.
    EXPECT_EQ(CVSTPluginFileChecker("/a/Bass.so", 0).GetThreshold(), 2u);
    EXPECT_EQ(CVSTPluginFileChecker("/a/MyPlugin.so", 0).GetThreshold(), 4u);
}

TEST_F(VSTPluginValue, ReadingWithoutExternalResourcesNeitherSearchesNorLoads)
{
    CTestVstModule module("TestVstGain");
    Place("TestVstGain", "B/Moved/Bass.so"); // a search by name would find it
    Orvel::Core::CNamedAttributes context;
    // With this setting the record is still read in full, so the ID, name and state are kept, but
    // no module is looked for.
    context.SetValue("loadExternalResources", "false");
    const std::size_t reported = ReportedLines();
    const std::size_t cached = CVSTPluginPropertyValue::GetRelocationCache().GetSize();
    CVSTPluginPropertyValue value;
    EXPECT_TRUE(Read(value, Record("Synths/Bass", 0.75), &context));
    EXPECT_EQ(value.GetPlugin(), nullptr);
    EXPECT_EQ(value.GetPluginPath(), "Synths/Bass.so");
    EXPECT_EQ(value.GetVSTPluginID(), kGainID);
    // The name comes from the record, since no effect was loaded that could give its own.
    EXPECT_EQ(value.GetPluginName(), "Old Gain");
    EXPECT_TRUE(value.HasSavedState());
    // A module left unloaded on purpose is no error, and since no search took place, nothing was
    // added to the cache either.
    EXPECT_EQ(ReportedLines(), reported);
    EXPECT_EQ(CVSTPluginPropertyValue::GetRelocationCache().GetSize(), cached);
}

TEST_F(VSTPluginValue, MissingEffectKeepsItsStateAndIsReportedEachTime)
{
    const std::string record = Record("Gone/Bass", 0.375);
    CVSTPluginPropertyValue value;
    const std::size_t first = ReportedLines();
    EXPECT_TRUE(Read(value, record));
    EXPECT_EQ(value.GetPlugin(), nullptr);
    // Other code may add lines as well, so only growth is checked, not an exact number.
    EXPECT_GT(ReportedLines(), first);
    const std::size_t second = ReportedLines();
    EXPECT_TRUE(Read(value, record)); // same identity: no second load, reported again
    EXPECT_GT(ReportedLines(), second);

    // Saved again with the values the state record kept; unknown keys dropped.
    CXmlDataObject written("Value");
    ASSERT_TRUE(value.Serialize(written));
    bool saved = false;
    EXPECT_TRUE(written.ReadBool("savedState", saved));
    EXPECT_TRUE(saved);
    CVSTStateData state;
    // The state is stored under a key built from the ID, which therefore has to survive although
    // the effect was never loaded.
    ASSERT_TRUE(written.ReadObject("plugin1413961265", state));
    double p0 = 0.0;
    int extra = 0;
    EXPECT_TRUE(state.GetValues().ReadDouble("p0", p0));
    EXPECT_EQ(p0, 0.375);
    EXPECT_FALSE(state.GetValues().ReadInt("extra", extra));

    // Once the module is back, the kept state reaches the effect.
    CTestVstModule module("TestVstGain");
    // The record names Gone/Bass, so placing the module under A makes the plain folder lookup
    // succeed.
    Place("TestVstGain", "A/Gone/Bass.so");
    CVSTPluginPropertyValue back;
    EXPECT_TRUE(Read(back, Write(value)));
    ASSERT_NE(back.GetPlugin(), nullptr);
    EXPECT_EQ(Param(back, 0), 0.375);
}

TEST_F(VSTPluginValue, OlderStateKeyAndRecordsWithoutID)
{
    CTestVstModule module("TestVstGain");
    Place("TestVstGain", "A/Bass.so");
    CVSTPluginPropertyValue old;
    // Here the state sits under "plugin" without the ID, and it must still reach the effect.
    EXPECT_TRUE(Read(old, Record("Bass", 0.625, "plugin")));
    ASSERT_NE(old.GetPlugin(), nullptr);
    EXPECT_EQ(Param(old, 0), 0.625);

    // Without "pluginID" the ID the effect reports is taken.
    CVSTPluginPropertyValue noID;
    EXPECT_TRUE(Read(noID, "<Value path=\"Bass\" savedState=\"0\"/>"));
    ASSERT_NE(noID.GetPlugin(), nullptr);
    EXPECT_EQ(noID.GetVSTPluginID(), kGainID);
    // Without "path" the complete record is refused but loads nothing else.
    CVSTPluginPropertyValue noPath;
    // The result is false because a required key is missing; the XML itself is well formed.
    EXPECT_FALSE(Read(noPath, "<Value savedState=\"0\"/>"));
    EXPECT_EQ(noPath.GetPlugin(), nullptr);
}

TEST_F(VSTPluginValue, SettersReloadOnlyOnChangeAndKeepTheState)
{
    CTestVstModule module("TestVstGain");
    CVSTPluginPropertyValue value;
    ASSERT_TRUE(value.LoadPlugin(Place("TestVstGain", "A/Bass.so"), 0));
    value.GetPlugin()->GetAudioProcessor()->GetParams().GetAt(1).SetValue(0.875);
    // The address of the holder tells whether a reload took place: the same holder means the same
    // loaded effect.
    const auto* holder = value.GetPluginHolder();
    // Setting the values already in force must not reload; false is the initial setting for the
    // editor scaling.
    value.SetOversampling(value.GetOversamplingRatio(), value.GetOversamplingQuality());
    value.SetAutoScaleEditor(false);
    EXPECT_EQ(value.GetPluginHolder(), holder);

    // A copy keeps the first holder alive, so that the reload's new one cannot
    // take its address.
    const CVSTPluginPropertyValue before(value);
    value.SetAutoScaleEditor(true);
    EXPECT_TRUE(value.GetAutoScaleEditor());
    EXPECT_NE(value.GetPluginHolder(), holder);
    EXPECT_EQ(before.GetPluginHolder(), holder);
    ASSERT_NE(value.GetPlugin(), nullptr);
    // The value set before the reload was carried over to the new instance.
    EXPECT_EQ(Param(value, 1), 0.875);
    // The state used for the reload is not left behind as a pending saved state.
    EXPECT_FALSE(value.HasSavedState());

    // A copy is the same effect; a path differing in case is not.
    CVSTPluginPropertyValue copy(value);
    // Copying shares the loaded effect and does not load it a second time.
    EXPECT_EQ(copy.GetPluginHolder(), value.GetPluginHolder());
    EXPECT_EQ(copy.GetVSTPluginID(), kGainID);
    EXPECT_TRUE(value.Equals(value));
    EXPECT_FALSE(value.Equals(copy)) << "distinct values are never equal";
    // Relocation is accepted only if the new file holds an effect with the same ID. After a
    // refusal the old path stays, as the next line checks.
    EXPECT_FALSE(value.Relocate(Place("TestVstSynth", "A/Other.so"))) << "another effect";
    EXPECT_EQ(value.GetPluginPath(), Full("A/Bass.so"));
    EXPECT_TRUE(value.Relocate(Place("TestVstGain", "A/Elsewhere.so")));
    EXPECT_EQ(value.GetPluginPath(), Full("A/Elsewhere.so"));
}

TEST(ModuleRelocationCache, DropsTheLeastRecentlyUsedPair)
{
    CModuleRelocationCache cache(100);
    // Fills the cache exactly to its limit, with pair 0 the oldest.
    for (int i = 0; i < 100; ++i)
        cache.Insert("/stale/" + std::to_string(i), "/found/" + std::to_string(i));
    EXPECT_EQ(cache.Find("/stale/0"), std::optional<std::string>("/found/0")); // now the most recent
    // Looking up pair 0 made it recent, so pair 1 is now the oldest and is the one that gives way
    // to this insertion.
    cache.Insert("/stale/100", "/found/100");
    EXPECT_EQ(cache.GetSize(), 100u);
    EXPECT_TRUE(cache.Find("/stale/0"));
    EXPECT_FALSE(cache.Find("/stale/1"));
    EXPECT_TRUE(cache.Find("/stale/2"));
    cache.Insert("/stale/2", "/found/again"); // an update is no new pair
    EXPECT_EQ(cache.GetSize(), 100u);
    EXPECT_EQ(cache.Find("/stale/2"), std::optional<std::string>("/found/again"));
}

} // namespace
