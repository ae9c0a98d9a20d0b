/*
 * Checks the defaults, the saved file and the change events of CAudioPluginDefaultSettings, using
 * real files in the fixture's temporary user folders. A test builds its settings through Make,
 * which sizes the input and output mapping lists and attaches the fixture's log, then changes,
 * saves or loads them and compares values, file text and message counts. The settings file's path
 * comes from the fixture's paths object, so a test can write a file by hand, load it and look at
 * it afterwards. All settings objects of one test share the log, so its count adds up until it is
 * cleared.
 */
#include "plugin/settings/AudioPluginDefaultSettings.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/objects/MessageLog.h"
#include "datamodel/description/PackageInfo.h"
#include "datamodel/description/ParamInfo.h"
#include "plugin/settings/AudioPluginFilePaths.h"
#include "tests/plugin/TempUserFolders.h"

namespace
{

using namespace Orvel;
using namespace Orvel::Audio::Plugin;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;
namespace fs = std::filesystem;

using CParams = Core::TCollection<CParamInfo, IConstParamInfo, Core::IConstVector<IConstParamInfo>>;
using CSettingsList = Core::TDynamicCollection<CMIDICCSetting, IMIDICCSetting>;

// `count` parameters of the range -12 to 12 (type 1: integer steps).
CParams Params(int count)
{
    // The entries are copies of one description, so a test can tell parameters apart by index
    // alone. A count of 0 gives an empty vector and an empty collection, which the tests use for a
    // plug-in without inputs or outputs.
    std::vector<CParamInfo> infos(static_cast<std::size_t>(count), CParamInfo(1, -12.0, 12.0, 0.0));
    return CParams(count, infos.data());
}

std::string ReadFile(const std::string& path)
{
    // Binary mode leaves line ends as they are, so texts compare byte for byte. A file that cannot
    // be opened yields an empty string rather than an error, so a caller that depends on the file
    // must check for that.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct CDefaultsCounter : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

class DefaultSettingsTest : public Orvel::Tests::TempUserFolders
{
protected:
    void SetUp() override
    {
        // The base goes first because the paths object is built on the user folders that it
        // prepares.
        TempUserFolders::SetUp();
        paths = std::make_unique<CAudioPluginDllFilePaths>(&package);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the paths object goes before the folders it names.
        paths.reset();
        TempUserFolders::TearDown();
    }

    // The settings keep the address of the fixture's log and report to it later, in Load and Save,
    // so the returned object must not outlive the fixture.
    std::unique_ptr<CAudioPluginDefaultSettings> Make(int inputs, int outputs)
    {
        auto settings = std::make_unique<CAudioPluginDefaultSettings>(*paths);
        settings->InitParams(Params(inputs), Params(outputs));
        settings->SetMessageLog(&log);
        return settings;
    }

    void WriteSettingsFile(const std::string& text)
    {
        // The unnamed stream closes at the end of this statement, so the whole text is on disk
        // before a following Load. An existing file is replaced, but a missing folder is not
        // created.
        std::ofstream(paths->GetGlobalSettingsFile(), std::ios::binary) << text;
    }

    // Declared before paths, which receives its address, so the package is destroyed after it.
    CPackageInfo package{"Zentrik", "Gritbox", ""};
    std::unique_ptr<CAudioPluginDllFilePaths> paths;
    CoreUtilities::CMemMessageLog log;
};

TEST_F(DefaultSettingsTest, FirstStartTakesTheDefaults)
{
    auto settings = Make(3, 2);
    settings->Load();
    char* skin = nullptr;
    settings->GetSkinFile(skin);
    EXPECT_EQ(Take(skin), D + "/Skins/default.xml");
    EXPECT_EQ(settings->GetOutputRefreshRate(), 50.0);
    EXPECT_EQ(settings->GetProgramChangeChannel(), -1);
    EXPECT_FALSE(settings->IsMIDIOutForInputParamsEnabled());
    EXPECT_EQ(log.GetCount(), 0) << "a missing file is not an error";
    EXPECT_FALSE(fs::exists(paths->GetGlobalSettingsFile())) << "loading never writes";
}

TEST_F(DefaultSettingsTest, DefaultAssignments)
{
    // A short list uses channel 0 and the index as number. A long one starts at channel 1 and
    // moves on every 128 numbers: input 199 is 128 + 71, so channel 2, number 71. Output numbers
    // run one ahead of the index: output 127 counts as 128, which is channel 2, number 0, and
    // output 129 becomes channel 2, number 2. The rows do not pin down the length at which a list
    // counts as long.
    struct Case
    {
        int inputs;
        int outputs;
        bool checkInputs;
        int index;
        int channel;
        int number;
    } cases[] = {
        {10, 0, true, 0, 0, 0},     {10, 0, true, 9, 0, 9},      {200, 0, true, 0, 1, 0},
        {200, 0, true, 127, 1, 127}, {200, 0, true, 128, 2, 0},   {200, 0, true, 199, 2, 71},
        {0, 130, false, 0, 1, 1},    {0, 130, false, 126, 1, 127}, {0, 130, false, 127, 2, 0},
        {0, 130, false, 129, 2, 2},
    };
    for (const Case& c : cases)
    {
        auto settings = Make(c.inputs, c.outputs);
        CSettingsList list;
        list.GetVector().SetCount(c.checkInputs ? c.inputs : c.outputs, false);
        // Type and MIDI flag start out different from what is expected below, so the checks prove
        // that the call overwrote them and did not merely leave them alone.
        list.GetAt(c.index).SetType(IMIDICCSetting::kNRPN);
        list.GetAt(c.index).SetMIDIEnabled(true);
        if (c.checkInputs)
            settings->GetInputCCSettings(list);
        else
            settings->GetOutputCCSettings(list);
        const IMIDICCSetting& setting = list.GetAt(c.index);
        EXPECT_EQ(setting.GetChannel(), c.channel) << c.inputs << "/" << c.outputs << " #" << c.index;
        EXPECT_EQ(setting.GetNumber(), c.number) << c.inputs << "/" << c.outputs << " #" << c.index;
        EXPECT_FALSE(setting.IsMIDIEnabled());
        // Automation is on by default for inputs and off for outputs, so the flag that picks the
        // list is also the expected value.
        EXPECT_EQ(setting.IsAutomationEnabled(), c.checkInputs);
        EXPECT_EQ(setting.GetType(), IMIDICCSetting::kCC) << "the settings' own type is copied";
        // The range is the one that Params gives its parameters.
        EXPECT_EQ(setting.GetMin(), -12.0);
        EXPECT_EQ(setting.GetMax(), 12.0);
    }

    // The defaults keep the type and curve a list already has.
    auto settings = Make(2, 0);
    CSettingsList list;
    list.GetVector().SetCount(2, false);
    list.GetAt(1).SetType(IMIDICCSetting::kNote);
    list.GetAt(1).SetCurve(DataModel::Objects::kCurveExp);
    // GetInputCCSettings above replaces the type with kCC; this call fills in the number and
    // leaves type and curve alone.
    settings->GetDefaultInputCCSettings(list);
    EXPECT_EQ(list.GetAt(1).GetType(), IMIDICCSetting::kNote);
    EXPECT_EQ(list.GetAt(1).GetCurve(), DataModel::Objects::kCurveExp);
    EXPECT_EQ(list.GetAt(1).GetNumber(), 1);
}

TEST_F(DefaultSettingsTest, SavedFileMatchesTheGoldenFileAndReadsBack)
{
    auto settings = Make(2, 1);
    CSettingsList inputs;
    inputs.GetVector().SetCount(2, false);
    // Starting from the current list means that only entry 1 differs, and entry 0 goes into the
    // file with its defaults.
    settings->GetInputCCSettings(inputs);
    inputs.GetAt(1).SetType(IMIDICCSetting::kCC14Bit);
    inputs.GetAt(1).SetChannel(3);
    inputs.GetAt(1).SetMIDIEnabled(true);
    inputs.GetAt(1).SetMin(-6.0);
    inputs.GetAt(1).SetCurve(DataModel::Objects::kCurveSquare);
    settings->SetInputCCSettings(inputs);
    settings->SetSkinFile((D + "/Skins/dark.xml").c_str());
    settings->SetOutputRefreshRate(25.0);
    // Channel 0 is a real choice and must not be confused with the default of -1.
    settings->SetProgramChangeChannel(0);
    settings->SetMIDIOutForInputParamsEnabled(true);
    ASSERT_TRUE(settings->Save());

    const std::string golden = ReadFile((fs::path(__FILE__).parent_path() / "golden" / "global.pref").string());
    // ReadFile gives an empty string for a missing golden file, so this stops the test with a
    // clear cause instead of a text mismatch. The path comes from __FILE__, so the sources must
    // still be in place when the test runs.
    ASSERT_FALSE(golden.empty());
    // The comparison covers the exact text, so a change in attribute order, number format or white
    // space also needs a new golden file.
    EXPECT_EQ(ReadFile(paths->GetGlobalSettingsFile()), golden);

    // A second object of the same sizes: what it returns can only have come from the file.
    auto loaded = Make(2, 1);
    loaded->Load();
    char* skin = nullptr;
    loaded->GetSkinFile(skin);
    EXPECT_EQ(Take(skin), D + "/Skins/dark.xml") << "relative in the file, absolute again once read";
    EXPECT_EQ(loaded->GetOutputRefreshRate(), 25.0);
    EXPECT_EQ(loaded->GetProgramChangeChannel(), 0);
    EXPECT_TRUE(loaded->IsMIDIOutForInputParamsEnabled());
    CSettingsList read;
    read.GetVector().SetCount(2, false);
    loaded->GetInputCCSettings(read);
    EXPECT_EQ(read.GetAt(1).GetType(), IMIDICCSetting::kCC14Bit);
    EXPECT_EQ(read.GetAt(1).GetCurve(), DataModel::Objects::kCurveSquare);
    EXPECT_EQ(read.GetAt(1).GetMin(), -6.0);
    EXPECT_TRUE(read.GetAt(1).IsMIDIEnabled());
    // Both objects report to this log, so neither the save nor the load had anything to say.
    EXPECT_EQ(log.GetCount(), 0);

    // A skin outside the data folder stays absolute.
    loaded->SetSkinFile("/srv/skins/other.xml");
    ASSERT_TRUE(loaded->Save());
    EXPECT_NE(ReadFile(paths->GetGlobalSettingsFile()).find("skinFile=\"/srv/skins/other.xml\""), std::string::npos);
}

TEST_F(DefaultSettingsTest, OlderVersionsAndOtherSizesRead)
{
    auto settings = Make(1, 0);
    // Set away from the default so that the -1 expected below shows a reset by Load and not an
    // untouched value.
    settings->SetProgramChangeChannel(5);
    // The refresh rate of 10 and the channel of 7 are there to be ignored, since version 2 did not
    // define them. The root is also named Settings here, while the version 4 text further down
    // uses GlobalSettings; both must load.
    WriteSettingsFile(R"(<?xml version="1.0" encoding="UTF-8"?>
<Settings version="2" skinFile="Skins/old.xml" outputRefreshRate="10" programChangeChannel="7" midiOutForInputParamsEnabled="1">
    <inputCCSettings itemCount="3">
        <item0 channel="4" version="3" number="9" midiEnabled="1" automationEnabled="1" curve="Linear" min="0" max="1" type="CC"/>
        <item1 channel="5" version="3" number="9" midiEnabled="1" automationEnabled="1" curve="Linear" min="0" max="1" type="CC"/>
        <item2 channel="6" version="3" number="9" midiEnabled="1" automationEnabled="1" curve="Linear" min="0" max="1" type="CC"/>
    </inputCCSettings>
    <outputCCSettings itemCount="0"/>
</Settings>
)");
    settings->Load();
    EXPECT_EQ(settings->GetOutputRefreshRate(), 50.0) << "version 2 has no refresh rate";
    EXPECT_EQ(settings->GetProgramChangeChannel(), -1) << "nor a program change channel";
    EXPECT_TRUE(settings->IsMIDIOutForInputParamsEnabled());
    CSettingsList list;
    list.GetVector().SetCount(1, false);
    settings->GetInputCCSettings(list);
    EXPECT_EQ(list.GetAt(0).GetChannel(), 4) << "extra items are ignored";
    char* skin = nullptr;
    settings->GetSkinFile(skin);
    EXPECT_EQ(Take(skin), D + "/Skins/old.xml");
    EXPECT_EQ(log.GetCount(), 0);

    // More parameters than items: the missing ones keep their defaults.
    auto larger = Make(3, 0);
    // With version 4 the same two attributes count. One stored item meets three parameters: index
    // 0 takes channel 9 from the file and index 2 keeps its default number 2.
    WriteSettingsFile(R"(<GlobalSettings version="4" skinFile="a.xml" outputRefreshRate="30" programChangeChannel="2"
        midiOutForInputParamsEnabled="0"><inputCCSettings itemCount="1"><item0 channel="9" version="3" number="9"
        midiEnabled="1" automationEnabled="1" curve="Linear" min="0" max="1" type="CC"/></inputCCSettings>
        <outputCCSettings itemCount="0"/></GlobalSettings>)");
    larger->Load();
    CSettingsList three;
    three.GetVector().SetCount(3, false);
    larger->GetInputCCSettings(three);
    EXPECT_EQ(three.GetAt(0).GetChannel(), 9);
    EXPECT_EQ(three.GetAt(2).GetNumber(), 2);
    EXPECT_EQ(larger->GetOutputRefreshRate(), 30.0);
    EXPECT_EQ(larger->GetProgramChangeChannel(), 2);
}

TEST_F(DefaultSettingsTest, UnreadableFileKeepsTheDefaultsAndLogsOnce)
{
    // The first text breaks off after valid attributes, so a reader that applied values as it went
    // would leave a rate of 5 and the skin x.xml behind. The empty file counts as unreadable and
    // is logged, unlike a missing one.
    const char* texts[] = {
        "<GlobalSettings version=\"4\" skinFile=\"x.xml\" outputRefreshRate=\"5\"><inputCCSettings itemCount=\"1\">",
        "not xml at all",
        "",
    };
    for (const char* text : texts)
    {
        log.Clear();
        auto settings = Make(2, 0);
        // Neither this 12 nor the 5 in the first text may survive: a failed load returns to the
        // default of 50.
        settings->SetOutputRefreshRate(12.0);
        WriteSettingsFile(text);
        settings->Load();
        EXPECT_EQ(settings->GetOutputRefreshRate(), 50.0) << text;
        char* skin = nullptr;
        settings->GetSkinFile(skin);
        EXPECT_EQ(Take(skin), D + "/Skins/default.xml") << text;
        EXPECT_EQ(log.GetCount(), 1) << text;
        EXPECT_EQ(ReadFile(paths->GetGlobalSettingsFile()), text) << "the file is left as it is";
    }
}

TEST_F(DefaultSettingsTest, FailedSaveIsReportedAndTouchesNothing)
{
    auto settings = Make(1, 1);
    // A folder where the file should be: the rename cannot replace it.
    fs::create_directories(fs::path(paths->GetGlobalSettingsFile()) / "keep");
    EXPECT_FALSE(settings->Save());
    EXPECT_EQ(log.GetCount(), 1);
    EXPECT_TRUE(fs::is_directory(fs::path(paths->GetGlobalSettingsFile()) / "keep"));
    std::size_t leftovers = 0;
    // The folder that blocks the save is itself named global.pref, so an entry with another name
    // can only be a remnant of the failed save.
    for (const auto& entry : fs::directory_iterator(paths->GetUserSettingsFolder()))
        leftovers += entry.path().filename() != "global.pref" ? 1 : 0;
    EXPECT_EQ(leftovers, 0u) << "no temporary file is left behind";
}

TEST_F(DefaultSettingsTest, SaveThatCannotWriteKeepsThePreviousFile)
{
    // Eight mappings make the text much longer than the 64 bytes allowed below, so the second save
    // is sure to hit the limit.
    auto settings = Make(4, 4);
    settings->SetOutputRefreshRate(30.0);
    ASSERT_TRUE(settings->Save());
    const std::string previous = ReadFile(paths->GetGlobalSettingsFile());

    // Writes beyond 64 bytes fail (EFBIG) while the limit holds.
    settings->SetOutputRefreshRate(20.0);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the write return an error that Save
    // can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, so the old value can be put back without special rights.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = settings->Save();
    // The limit holds for the whole process, so it is lifted before an expectation can write
    // output or a file is touched again. The signal handler follows last, so the limit is never
    // active with the default action in place.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(paths->GetGlobalSettingsFile()), previous);
    EXPECT_EQ(log.GetCount(), 1);
}

TEST_F(DefaultSettingsTest, EventsFireOnRealChangesOnly)
{
    auto settings = Make(2, 1);
    CDefaultsCounter rate, midiOut;
    settings->GetOutputRefreshRateChangedEvent().AddListener(&rate);
    settings->GetMIDIOutForInputParamsEnabledChangedEvent().AddListener(&midiOut);

    settings->SetOutputRefreshRate(50.0);
    // NaN compares unequal even to itself, so a plain "differs from the current value" test would
    // take it for a change. Of the three calls, only the step from 50 to 60 may notify.
    settings->SetOutputRefreshRate(std::nan(""));
    settings->SetOutputRefreshRate(60.0);
    settings->SetProgramChangeChannel(3);
    settings->SetMIDIOutForInputParamsEnabled(false);
    settings->SetMIDIOutForInputParamsEnabled(true);
    EXPECT_EQ(rate.count, 1);
    EXPECT_EQ(midiOut.count, 1);

    // A listener reads the list back from inside the notification.
    struct CReader : Core::ICommand
    {
        void Execute() override
        {
            CSettingsList list;
            list.GetVector().SetCount(2, false);
            // This works only if the new list is stored before the listeners run; otherwise the
            // reader would not see channel 11.
            settings->GetInputCCSettings(list);
            channel = list.GetAt(1).GetChannel();
        }
        CAudioPluginDefaultSettings* settings = nullptr;
        int channel = -1;
    } reader;
    reader.settings = settings.get();
    settings->GetInputCCSettingsChangedEvent().AddListener(&reader);
    CSettingsList changed;
    changed.GetVector().SetCount(2, false);
    changed.GetAt(1).SetChannel(11);
    settings->SetInputCCSettings(changed);
    EXPECT_EQ(reader.channel, 11);

    // The events hold the addresses of these locals, which are destroyed before settings because
    // they were declared after it.
    settings->GetOutputRefreshRateChangedEvent().Disconnect(&rate);
    settings->GetMIDIOutForInputParamsEnabledChangedEvent().Disconnect(&midiOut);
    settings->GetInputCCSettingsChangedEvent().Disconnect(&reader);
}

} // namespace
