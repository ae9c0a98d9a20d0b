// The engine's setup record: what a new engine writes, what a record restores,
// and how values that cannot run are refused.

#include "serialization/XmlDataObject.h"
#include "tests/engine/EngineFixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

using namespace Orvel;
using Audio::Engine::CAudioMIDIEngine;
using Orvel::Tests::CEventCounter;
using Orvel::Tests::EngineFixture;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, the same as an empty file. Binary mode
// keeps line ends as written, so comparisons are byte for byte.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class EngineSettings : public EngineFixture
{
protected:
    void SetUp() override
    {
        // The process id and the test's name together keep tests that run at the same time in
        // separate processes out of each other's folder.
        folder =
            fs::temp_directory_path() / ("engine-settings-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so an earlier run may have left a folder of the same name. The
        // test that counts directory entries needs to start from an empty one.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // The base teardown comes first, so the folder is still there while it runs.
        EngineFixture::TearDown();
        std::error_code ignored;
        // One test takes the write permission from the folder, and a failed assertion could leave
        // it that way. Without write permission the entries inside could not be removed. The
        // error_code overloads keep a failure here from throwing out of the teardown.
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }

    // An engine whose processor has a 2x2 main configuration and a 4x2 alternative (index 1).
    void MakeEngineWithAlternatives()
    {
        MakeEngine();
        // The list belongs to the processor, which exists only after MakeEngine. Index 0 is then
        // the stereo alternative and 1 the quad one, while -1 still means the main configuration.
        auto& list = processor->GetInfo().GetAlternatives().GetVector();
        list.SetCount(2, false);
        list[0] = Audio::DSP::CIOConfiguration(2, 2, "Stereo");
        list[1] = Audio::DSP::CIOConfiguration(4, 2, "Quad");
    }

    // Reads a record given as the attributes and children of its root.
    bool Read(const std::string& inner)
    {
        Serialization::CXmlDataObject document(CAudioMIDIEngine::kSettingsRootName);
        // Only the start of the root tag is supplied, so `inner` must end that tag and close the
        // root itself. For example, tempo="50"/> becomes <Config tempo="50"/>.
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config " + inner;
        EXPECT_TRUE(document.LoadFromText(text.c_str())) << text;
        // The result is that of ReadSettings: false when a counted key is absent or a value is
        // refused, even though the other values of the record are applied. A text that does not
        // parse fails the test separately, through the expectation above.
        return engine->ReadSettings(document);
    }

    // The counted plain keys with valid values, but those named in `except`
    // (space-separated), for records that change a few.
    static std::string Counted(const std::string& except = "")
    {
        // Leaving one of these out makes the read return false. Keys not listed here, such as
        // mtcSync or midiInputs, may be absent from a record that still reads as complete.
        const char* keys[][2] = {{"configIndex", "-1"},
                                 {"subSystemName", ""},
                                 {"inputDeviceName", "Input"},
                                 {"outputDeviceName", "Output"},
                                 {"bufferSize", "256"},
                                 {"sampleRate", "48000"},
                                 {"tempo", "100"},
                                 {"timeSigTop", "4"},
                                 {"timeSigBottom", "4"}};
        std::string text;
        // Both sides are padded with spaces so that only a whole name matches: "tempo bufferSize"
        // becomes " tempo bufferSize ", in which " tempo " is found but " sampleRate " is not.
        // Each attribute written ends in a space, so a caller can append its own attributes
        // directly.
        for (const auto& key : keys)
            if ((" " + except + " ").find(" " + std::string(key[0]) + " ") == std::string::npos)
                text += std::string(key[0]) + "=\"" + key[1] + "\" ";
        return text;
    }
    // The defaults map two inputs and two outputs straight through. A single argument replaces the
    // input map and leaves the output map valid, so a failed read can be put down to the inputs.
    static std::string Maps(const std::string& inputs = "itemCount=\"2\" item0=\"0\" item1=\"1\"",
                            const std::string& outputs = "itemCount=\"2\" item0=\"0\" item1=\"1\"")
    {
        return "<audioInputsMap " + inputs + "/><audioOutputsMap " + outputs + "/>";
    }

    fs::path folder;
};

// The whole file is compared, so the order of the attributes, the indentation and the number
// format (120, not 120.0) are all fixed here. The modes are All and None, and no device list key
// is written for them.
TEST_F(EngineSettings, ANewEngineWritesTheGoldenRecord)
{
    MakeEngine();
    const fs::path path = folder / CAudioMIDIEngine::kSettingsFileName;
    ASSERT_EQ(engine->SaveSettingsFile(path.c_str()), CAudioMIDIEngine::kSettingsOK);
    const char* golden =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Config configIndex=\"-1\" subSystemName=\"\" inputDeviceName=\"Input\" outputDeviceName=\"Output\" "
        "bufferSize=\"256\" sampleRate=\"44100\" tempo=\"120\" timeSigTop=\"4\" timeSigBottom=\"4\" "
        "mtcSync=\"0\" "
        "midiClockSync=\"0\" mtcSend=\"0\" midiClockSend=\"0\" midiInputs=\"All\" midiOutputs=\"None\">\n"
        "    <audioInputsMap itemCount=\"2\" item0=\"0\" item1=\"1\"/>\n"
        "    <audioOutputsMap itemCount=\"2\" item0=\"0\" item1=\"1\"/>\n"
        "    <tapTempoSetting channel=\"0\" number=\"0\" midiEnabled=\"0\" type=\"CC\"/>\n"
        "    <playControlSetting channel=\"0\" version=\"3\" number=\"0\" midiEnabled=\"0\" "
        "automationEnabled=\"0\" "
        "curve=\"Linear\" min=\"0\" max=\"1\" type=\"CC\"/>\n"
        "    <recordControlSetting channel=\"0\" version=\"3\" number=\"0\" midiEnabled=\"0\" "
        "automationEnabled=\"0\" curve=\"Linear\" min=\"0\" max=\"1\" type=\"CC\"/>\n"
        "    <rewindControlSetting channel=\"0\" number=\"0\" midiEnabled=\"0\" type=\"CC\"/>\n"
        "</Config>\n";
    EXPECT_EQ(ReadFile(path), golden);
}

// The values set here differ from those a new engine writes, so a key lost on the way out or back
// shows up as a default in the second file.
TEST_F(EngineSettings, EveryKeyRoundTrips)
{
    midi.AddInput("Keys;A");
    midi.AddInput("Pads");
    midi.AddOutput("Synth");
    MakeEngineWithAlternatives();
    // Entry 2 of the input map, set below, belongs to the 4-input configuration, so the index is
    // chosen before the maps are touched.
    engine->SetIOConfigurationIndex(1);
    engine->SetSubSystemName("JACK Audio Connection Kit");
    engine->SetInputDeviceName("in dev");
    engine->SetOutputDeviceName("out dev");
    engine->SetInputChannelMap(2, 5);
    engine->SetOutputChannelMap(1, 3);
    engine->SetBufferSize(512);
    engine->SetSampleRate(96000.0);
    // A third of 100 has no finite binary or decimal form. It takes 17 significant digits to get
    // the same double back, and fewer would make the second record drift from the first.
    engine->SetTempo(100.0 / 3.0);
    engine->SetTimeSigTop(6);
    engine->SetTimeSigBottom(8);
    auto& control = engine->GetEngineControl();
    control.GetTapTempoSetting().SetNumber(20);
    control.GetTapTempoSetting().SetType(Audio::Plugin::IMIDIActionTriggerSetting::kNoteOn);
    control.GetPlayControlSetting().SetMIDIEnabled(true);
    control.GetPlayControlSetting().SetChannel(3);
    control.GetRecordControlSetting().SetNumber(44);
    control.GetRewindControlSetting().SetChannel(16);
    control.SetMTCSync(true);
    control.SetMIDIClockSend(true);
    // Mode 2 is the one written as "List", in which the single device flags count. Input 0 stays
    // active and input 1 is switched off, so the list should hold one name.
    engine->SetMIDIInputsMode(2);
    engine->SetMIDIInputActive(1, false);
    engine->SetMIDIOutputsMode(2);
    engine->SetMIDIOutputActive(0, true);

    const fs::path first = folder / "first.xml";
    const fs::path second = folder / "second.xml";
    ASSERT_EQ(engine->SaveSettingsFile(first.c_str()), CAudioMIDIEngine::kSettingsOK);
    EXPECT_NE(ReadFile(first).find("tempo=\"33.333333333333336\""), std::string::npos) << "17 digits";

    // A second engine on the same devices reads it and writes the same record.
    auto reader = std::make_unique<CAudioMIDIEngine>(audio, midi);
    Tests::CEngineTestProcessor otherProcessor(2, 2);
    // The alternatives have to be in place before the record is read, because its configIndex of 1
    // refers to the second of them.
    otherProcessor.GetInfo().GetAlternatives().GetVector().SetCount(2, false);
    otherProcessor.GetInfo().GetAlternatives().GetVector()[0] = Audio::DSP::CIOConfiguration(2, 2, "Stereo");
    otherProcessor.GetInfo().GetAlternatives().GetVector()[1] = Audio::DSP::CIOConfiguration(4, 2, "Quad");
    reader->SetMessageLog(&log);
    reader->AttachProcessor(&otherProcessor);
    reader->Init();
    EXPECT_EQ(reader->LoadSettingsFile(first.c_str()), CAudioMIDIEngine::kSettingsOK);
    ASSERT_EQ(reader->SaveSettingsFile(second.c_str()), CAudioMIDIEngine::kSettingsOK);
    // Comparing the files covers the keys that have no check of their own below. A key missing
    // from both files would pass here, which is why some values are also asked of the reader
    // directly.
    EXPECT_EQ(ReadFile(second), ReadFile(first));
    EXPECT_EQ(reader->GetInputChannelMap(2), 5);
    EXPECT_EQ(reader->GetTimeSigTop(), 6);
    EXPECT_EQ(reader->GetTimeSigBottom(), 8);
    EXPECT_TRUE(reader->IsMIDIInputActive(0));
    EXPECT_FALSE(reader->IsMIDIInputActive(1));
    // The device is called "Keys;A", but a semicolon separates the names in the list, so it
    // appears there as an underscore.
    EXPECT_STREQ(reader->GetMIDIInputsList(), "Keys_A");
    EXPECT_TRUE(reader->GetEngineControl().GetMTCSync());
    // Locals are destroyed in reverse order, so otherProcessor would go before the engine it is
    // attached to. Resetting the engine here ends it while the processor still exists.
    reader.reset();
}

// "Keys" is the beginning of "Keys_A", so a plain substring search in the list would switch on the
// second input as well.
TEST_F(EngineSettings, ListsActivateWholeNamesOnly)
{
    midi.AddInput("Keys;A");
    midi.AddInput("Keys");
    midi.AddInput("Pads");
    MakeEngine();
    EXPECT_TRUE(
        Read(Counted() + "midiInputs=\"List\" midiInputDevicesList=\"Keys_A;Pads\">" + Maps() + "</Config>"));
    EXPECT_EQ(engine->GetMIDIInputsMode(), 2);
    EXPECT_TRUE(engine->IsMIDIInputActive(0));
    EXPECT_FALSE(engine->IsMIDIInputActive(1)) << "\"Keys\" is not an item of the list";
    EXPECT_TRUE(engine->IsMIDIInputActive(2));
    EXPECT_STREQ(engine->GetMIDIInputsList(), "Keys_A;Pads");

    // An unknown mode name keeps the mode (and is no failure).
    EXPECT_TRUE(Read(Counted() + "midiInputs=\"all\">" + Maps() + "</Config>"));
    // The mode names are matched by case: "all" is not "All", so the List mode of the previous
    // read stays.
    EXPECT_EQ(engine->GetMIDIInputsMode(), 2);
    EXPECT_STREQ(engine->GetMIDIInputsList(), "") << "List mode without a list key empties the text";
    EXPECT_TRUE(engine->IsMIDIInputActive(0)) << "and keeps the flags";
}

TEST_F(EngineSettings, TimeSignatureAndMissingTempo)
{
    MakeEngine();
    CEventCounter tempoChanged;
    CEventCounter signatureChanged;
    engine->GetTempoChangedEvent().Connect(&tempoChanged);
    engine->GetTimeSignatureChangedEvent().Connect(&signatureChanged);
    engine->SetTempo(97.0);
    // SetTempo above raises the event too. Clearing the count leaves just what the read causes,
    // and 97 instead of the default 120 tells a kept tempo from one that was reset.
    tempoChanged.count = 0;

    // The missing tempo makes the read return false, but the time signature that is present must
    // still be applied.
    EXPECT_FALSE(Read(Counted("tempo timeSigTop timeSigBottom") + "timeSigTop=\"6\" timeSigBottom=\"8\">" +
                      Maps() + "</Config>"));
    EXPECT_EQ(tempoChanged.count.load(), 1) << "the kept tempo is set again";
    EXPECT_EQ(engine->GetTempo(), 97.0);
    // Both numbers change, from 4/4 to 6/8, and one read raises the event twice.
    EXPECT_EQ(signatureChanged.count.load(), 2);
    EXPECT_EQ(engine->GetTimeSigTop(), 6);
    EXPECT_EQ(engine->GetTimeSigBottom(), 8);
    // The counters are locals of the test while the engine lives on until the teardown, so they
    // are disconnected before they go.
    engine->GetTempoChangedEvent().Disconnect(&tempoChanged);
    engine->GetTimeSignatureChangedEvent().Disconnect(&signatureChanged);
}

TEST_F(EngineSettings, ChannelMapsFollowTheirCountAndItems)
{
    struct SCase
    {
        const char* what;
        const char* map;
        bool ok;
        // An empty list marks the one case that is checked by its last entry instead of entry by
        // entry.
        std::vector<int> expected;
    };
    const SCase cases[] = {
        {"count 2 with both items", "itemCount=\"2\" item0=\"3\" item1=\"1\"", true, {3, 1}},
        {"count 3, only item 0", "itemCount=\"3\" item0=\"7\"", false, {7, -1, -1}},
        {"no count", "item0=\"7\"", false, {-1, -1, -1, -1}},
        {"a huge count is refused", "itemCount=\"2000000000\" item0=\"7\"", false, {-1, -1, -1, -1}},
        {"a negative count is refused", "itemCount=\"-1\"", false, {-1, -1, -1, -1}},
        {"the largest count taken", "itemCount=\"1024\"", false, {}},
    };
    // One engine serves all the cases. Each read selects index 1 again, which sets the map back to
    // unmapped entries, so the 7 of one case does not show up in the next.
    MakeEngineWithAlternatives();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Index 1 selects the 4-input configuration: its map starts as four unmapped entries.
        EXPECT_EQ(Read(Counted("configIndex") + "configIndex=\"1\">" + Maps(c.map) + "</Config>"), c.ok);
        if (c.expected.empty())
        {
            // The map had four entries and grows to 1024, so entry 1023 is one that the count
            // added. Entry 1024 lies past the end and reads as -1. The missing items make the read
            // return false, but the count is applied.
            EXPECT_EQ(engine->GetInputChannelMap(1023), 0) << "new entries are 0";
            EXPECT_EQ(engine->GetInputChannelMap(1024), -1);
            continue;
        }
        // The loop goes one entry past the expected ones, where -1 must come back: for {3, 1}, k
        // runs to 2.
        for (int k = 0; k < static_cast<int>(c.expected.size()) + 1; ++k)
            EXPECT_EQ(engine->GetInputChannelMap(k),
                      k < static_cast<int>(c.expected.size()) ? c.expected[static_cast<std::size_t>(k)] : -1)
                << "entry " << k;
    }
}

// A device that runs at another rate or buffer size than the engine's is adopted;
// that is said only when the engine's value was the user's (from the settings or a
// setter), never about the written defaults on a first start.
TEST_F(EngineSettings, AdoptingTheDevicesRateOrSizeIsSaidOnlyOverTheUsersOwnValue)
{
    struct SCase
    {
        const char* what;
        std::function<void()> choose;
        int lines; // about the rate, and as many about the size
    };
    // The record's 44100 and 256 equal the written defaults, yet a line is expected for each. What
    // decides is where a value came from, not whether it differs from the default.
    const SCase cases[] = {
        {"a first start", [] {}, 0},
        {"the settings' values",
         [this]
         {
             EXPECT_TRUE(Read(Counted("sampleRate bufferSize subSystemName") +
                              "subSystemName=\"JACK Audio Connection Kit\" sampleRate=\"44100\" "
                              "bufferSize=\"256\">" +
                              Maps() + "</Config>"));
         },
         1},
        {"values set through the setters",
         [this]
         {
             engine->SetSampleRate(96000.0);
             engine->SetBufferSize(1024);
         },
         1},
    };
    Tests::CFakeSubSystem& jack = audio.AddSubSystem("JACK Audio Connection Kit");
    Tests::CFakeDevice& system = jack.AddDevice("system", 2, 2, 48000.0);
    jack.defaultInput = jack.defaultOutput = &system;
    // The fake subsystem takes one rate and one size, and neither matches a value used by the
    // cases, so the engine has to adopt both every time.
    jack.onlyRate = 48000.0;
    jack.onlyFrames = 512;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeEngine();
        c.choose();
        // Lines logged while the engine was made or the values chosen must not be counted.
        log.Clear();
        engine->OpenSession(false);
        ASSERT_NE(engine->GetSession(), nullptr);
        EXPECT_DOUBLE_EQ(engine->GetSampleRate(), 48000.0);
        EXPECT_EQ(engine->GetBufferSize(), 512);
        int rateLines = 0, sizeLines = 0;
        for (int i = 0; i < log.GetCount(); ++i)
        {
            // The comparison yields a bool, which adds 1 for a line that contains the text and 0
            // otherwise.
            rateLines += std::string(log.GetText(i)).find("does not run at") != std::string::npos;
            sizeLines += std::string(log.GetText(i)).find("runs at 512 frames") != std::string::npos;
        }
        EXPECT_EQ(rateLines, c.lines);
        EXPECT_EQ(sizeLines, c.lines);
        // Each case needs an engine with no values chosen by the user, so this one is torn down
        // inside the loop. The base teardown runs once more after the last case.
        EngineFixture::TearDown();
    }
}

TEST_F(EngineSettings, RatesAndTemposThatCannotRunAreRefused)
{
    MakeEngine();
    engine->SetSampleRate(48000.0);
    engine->SetTempo(90.0);
    // Opening the session hands the processor its rate, so lastRate holds 48000 before the first
    // bad value is read.
    engine->OpenSession(false);
    // The last one is a well-formed number too large for a double.
    const char* rates[] = {"0", "-44100", "nan", "inf", "1e400"};
    for (const char* rate : rates)
    {
        SCOPED_TRACE(rate);
        EXPECT_FALSE(Read(Counted("sampleRate tempo bufferSize") + "sampleRate=\"" + rate + "\" tempo=\"" +
                          rate + "\" bufferSize=\"128\">" + Maps() + "</Config>"));
        EXPECT_EQ(engine->GetSampleRate(), 48000.0);
        // Zero is refused as a rate but taken as a tempo, so that pass ends with 48000 and 0.0,
        // while "nan" leaves 48000 and 90.0. The tempo is put back afterwards for the next pass.
        EXPECT_EQ(engine->GetTempo(), std::string(rate) == "0" ? 0.0 : 90.0)
            << "a tempo of 0 is kept as read";
        engine->SetTempo(90.0);
        EXPECT_EQ(engine->GetBufferSize(), 128) << "the valid values are applied";
        EXPECT_EQ(processor->lastRate, 48000.0) << "the processor never saw the value";
        EXPECT_GE(log.GetLevelCount(1), 1) << "the refusal is logged";
        log.Clear();
    }
}

TEST_F(EngineSettings, FilesThatCannotBeReadOrWrittenLoseNothing)
{
    MakeEngine();
    const fs::path path = folder / CAudioMIDIEngine::kSettingsFileName;
    EXPECT_EQ(engine->LoadSettingsFile(path.c_str()), CAudioMIDIEngine::kSettingsMissing);

    // A damaged file is moved aside, whole, before anything can overwrite it; the
    // newest damaged file replaces an older copy.
    const fs::path damaged = path.string() + CAudioMIDIEngine::kDamagedSettingsSuffix;
    // The first text is not well-formed XML. The second is, but has a different root name. Both
    // count as unreadable.
    for (const char* text : {"<Config tempo=", "<Preset tempo=\"50\"/>"})
    {
        SCOPED_TRACE(text);
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the load opens the file.
        std::ofstream(path) << text;
        log.Clear();
        EXPECT_EQ(engine->LoadSettingsFile(path.c_str()), CAudioMIDIEngine::kSettingsUnreadable);
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(ReadFile(damaged), text);
        ASSERT_EQ(log.GetCount(), 1);
        EXPECT_NE(std::string(log.GetText(0)).find(damaged.string()), std::string::npos) << log.GetText(0);
        ASSERT_EQ(engine->SaveSettingsFile(path.c_str()), CAudioMIDIEngine::kSettingsOK);
        EXPECT_EQ(ReadFile(damaged), text) << "the save leaves the kept copy alone";
    }
    EXPECT_EQ(engine->GetTempo(), 120.0);
    // The folder's entries are counted further down, and the damaged copy would add one.
    fs::remove(damaged);
    std::ofstream(path) << "<Config tempo=\"50\"/>";
    // The root is right but the other counted keys are absent, which gives a result of its own.
    // The tempo that was found is applied all the same.
    EXPECT_EQ(engine->LoadSettingsFile(path.c_str()), CAudioMIDIEngine::kSettingsIncomplete);
    EXPECT_EQ(engine->GetTempo(), 50.0);

    // A save that cannot replace its target says so once and leaves nothing behind.
    const fs::path occupied = folder / "occupied";
    // A directory with something in it cannot be replaced by a file, so the save fails at its
    // target even though the folder is writable.
    fs::create_directories(occupied / "inside");
    log.Clear();
    EXPECT_EQ(engine->SaveSettingsFile(occupied.c_str()), CAudioMIDIEngine::kSettingsSaveFailed);
    EXPECT_TRUE(fs::is_directory(occupied / "inside"));
    ASSERT_EQ(log.GetCount(), 1);
    EXPECT_EQ(log.GetLevel(0), 0);
    // The two entries are the settings file and the occupied directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2)
        << "no temporary file left";

    // In a folder it may not write to, the previous file stays as it was.
    ASSERT_EQ(engine->SaveSettingsFile(path.c_str()), CAudioMIDIEngine::kSettingsOK);
    const std::string before = ReadFile(path);
    engine->SetTempo(77.0);
    // Permission bits do not hold root back, so the save below would succeed and the check would
    // mean nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    // Read and execute still allow the folder to be listed and its files opened, but no entry can
    // be created, renamed or removed in it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(engine->SaveSettingsFile(path.c_str()), CAudioMIDIEngine::kSettingsSaveFailed);
    fs::permissions(folder, fs::perms::owner_all);
    // The file must still hold the record saved before the tempo became 77.
    EXPECT_EQ(ReadFile(path), before);
}

} // namespace
