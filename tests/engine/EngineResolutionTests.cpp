// Which sub-system and devices the engine opens, with how many channels, and
// what it does when nothing resolves or the device refuses.

#include "engine/DummyAudioSession.h"
#include "tests/engine/EngineFixture.h"

#include <limits>
#include <string>
#include <vector>

namespace
{

using namespace Orvel;
using Orvel::Tests::CEventCounter;
using Orvel::Tests::CFakeSubSystem;
using Orvel::Tests::EngineFixture;

// The tests fill a fake audio system with sub-systems and devices, store a choice through the
// engine's setters, and open a session. The outcome is read from the requests the fake sub-system
// recorded, from the session the engine holds, and from what the processor and the log received. A
// lookup may write its result back into the settings, so table tests either build a new engine for
// each row or clear the recorded state before the next one.
class EngineResolution : public EngineFixture
{
};

// The position in a case's list is the device's index in the sub-system, because the devices are
// added in list order.
struct SDevice
{
    const char* name;
    int inputs;
    int outputs;
};

struct SNameCase
{
    const char* what;
    std::vector<SDevice> devices;
    // -1 stores no index, so the name decides; 7 lies beyond the two devices of its row and forces
    // the fall back to the name.
    int storedIndex;
    const char* storedName;
    int expectedInput; // index into the devices, -1 for none
};

TEST_F(EngineResolution, InputDevicesResolveByIndexThenExactNameThenPartOfAName)
{
    // In the first row "USB Audio" is also part of the device at index 0, so the result 1 proves
    // that the whole list is searched for an exact name before a partial match counts. In the
    // third row "Out" matches index 0 exactly, but that device has 0 inputs, so the partial match
    // "Out 2" is taken. The valid index 0 returns "A" although it has no inputs and the stored
    // name says "Card".
    const SNameCase cases[] = {
        {"exact name before an earlier partial match",
         {{"USB Audio Pro", 2, 2}, {"USB Audio", 2, 2}},
         -1,
         "USB Audio",
         1},
        {"part of a longer name", {{"Line", 2, 2}, {"USB Audio Pro", 2, 2}}, -1, "Audio P", 1},
        {"a device without inputs is never the input by name",
         {{"Out", 0, 2}, {"Out 2", 2, 2}},
         -1,
         "Out",
         1},
        {"no device with inputs by that name", {{"Out", 0, 2}}, -1, "Out", -1},
        {"a stale index falls back to the name", {{"A", 2, 2}, {"Card", 2, 2}}, 7, "Card", 1},
        {"a valid index wins without further checks", {{"A", 0, 2}, {"Card", 2, 2}}, 0, "Card", 0},
        {"an empty name resolves nothing", {{"A", 2, 2}}, -1, "", -1},
    };
    for (const SNameCase& c : cases)
    {
        Tests::CFakeAudioSystem system;
        CFakeSubSystem& subSystem = system.AddSubSystem("Host");
        for (const SDevice& device : c.devices)
            subSystem.AddDevice(device.name, device.inputs, device.outputs);
        Tests::CFakeMIDISystem noMIDI;
        Audio::Engine::CAudioMIDIEngine resolver(system, noMIDI);
        // The index has to be stored before the name, since choosing a device by index empties the
        // stored name. In the other order the row with the stale index 7 would lose "Card" and
        // have nothing to fall back to.
        resolver.SetInputDeviceIndex(c.storedIndex);
        resolver.SetInputDeviceName(c.storedName);
        // No sub-system is chosen here: "Host" is the only one, and that is enough for it to be
        // found.
        Audio::IO::IAudioDevice* found = resolver.FindInputDevice(resolver.FindSubSystem());
        Audio::IO::IAudioDevice* expected =
            c.expectedInput >= 0 ? &subSystem.GetDevices().GetAt(c.expectedInput) : nullptr;
        EXPECT_EQ(found, expected) << c.what;
        // Only rows that began with -1 are checked, because there an index equal to the expected
        // one can only have been written by the lookup.
        if (expected != nullptr && c.storedIndex < 0)
        {
            EXPECT_EQ(resolver.GetInputDeviceIndex(), c.expectedInput) << c.what << ": the index is stored";
        }
    }
}

TEST_F(EngineResolution, SubSystemsResolveByIndexThenNameAndStoreTheOther)
{
    // The order matters: "Network" is part of "Network Audio" at index 1, so a search that took
    // the first partial match would stop there instead of reaching the exact name at index 2.
    // "ALSA-like" must not pass for ALSA when the engine looks for a default.
    audio.AddSubSystem("ALSA-like");
    audio.AddSubSystem("Network Audio");
    audio.AddSubSystem("Network");
    MakeEngine();
    EXPECT_STREQ(engine->GetSubSystemName(), "JACK Audio Connection Kit")
        << "the written default while two or more exist";
    EXPECT_EQ(engine->FindSubSystem(), nullptr) << "no JACK, no other Linux host API: none";

    engine->SetSubSystemName("Network");
    EXPECT_EQ(engine->FindSubSystem(), &audio.subSystems.GetAt(2))
        << "the exact name, not the first partial one";
    // The lookup by name above wrote this index; the setter alone stored just the name.
    EXPECT_EQ(engine->GetSubSystemIndex(), 2);
    // Choosing by index empties the stored name until the next lookup fills it in from the
    // sub-system found, so the two never name different sub-systems in between.
    engine->SetSubSystemIndex(1);
    EXPECT_STREQ(engine->GetSubSystemName(), "");
    EXPECT_EQ(engine->FindSubSystem(), &audio.subSystems.GetAt(1));
    EXPECT_STREQ(engine->GetSubSystemName(), "Network Audio") << "taken by index, its name is stored";
}

TEST_F(EngineResolution, WithoutSeparateDevicesTheOutputIsTheInput)
{
    // Passing false makes a sub-system whose input and output cannot be chosen separately. "B" is
    // stored as the output below, yet the request carries device 0, "A", for both directions.
    CFakeSubSystem& subSystem = audio.AddSubSystem("Driver", false);
    subSystem.AddDevice("A", 2, 2);
    subSystem.AddDevice("B", 2, 2);
    MakeEngine();
    engine->SetInputDeviceName("A");
    engine->SetOutputDeviceName("B");
    engine->OpenSession(false);
    ASSERT_EQ(subSystem.requests.size(), 1u);
    EXPECT_EQ(subSystem.requests[0].input, &subSystem.GetDevices().GetAt(0));
    EXPECT_EQ(subSystem.requests[0].output, &subSystem.GetDevices().GetAt(0));
    // Choosing an input there chooses the output too.
    engine->SetSubSystemIndex(0);
    engine->SetInputDeviceIndex(1);
    EXPECT_EQ(engine->GetOutputDeviceIndex(), 1);
}

TEST_F(EngineResolution, OpensChannelsUpToTheHighestMappedOne)
{
    struct SCase
    {
        int mapped;       // device channel of processor input 0 (-1: unmapped)
        int deviceInputs; // channels the device has
        int opened;
    };
    // The count is the highest mapped channel plus one, at least 1 and at most what the device
    // has. Channel 5 needs 6 of 8 channels; with 4 channels it is cut to 4; an unmapped input
    // gives 0, which is raised to 1.
    const SCase cases[] = {{5, 8, 6}, {5, 4, 4}, {-1, 8, 1}, {0, 8, 1}};
    for (const SCase& c : cases)
    {
        Tests::CFakeAudioSystem system;
        CFakeSubSystem& subSystem = system.AddSubSystem("Host");
        subSystem.AddDevice("Card", c.deviceInputs, 2);
        Tests::CFakeMIDISystem noMIDI;
        // With a single input, entry 0 is the whole input map, so c.mapped alone decides the
        // highest mapped channel.
        Tests::CEngineTestProcessor oneInput(1, 2);
        Audio::Engine::CAudioMIDIEngine resolver(system, noMIDI);
        resolver.AttachProcessor(&oneInput);
        resolver.SetInputDeviceName("Card");
        resolver.SetOutputDeviceName("Card");
        resolver.SetInputChannelMap(0, c.mapped);
        resolver.OpenSession(false);
        ASSERT_EQ(subSystem.requests.size(), 1u);
        EXPECT_EQ(subSystem.requests[0].inputs, c.opened)
            << "mapped " << c.mapped << " of " << c.deviceInputs;
        // The output map is left alone, so processor outputs 0 and 1 go to device channels 0 and 1
        // and two channels are opened in each row.
        EXPECT_EQ(subSystem.requests[0].outputs, 2);
        EXPECT_STREQ(resolver.GetInputDeviceName(), "Card");
        resolver.CloseSession();
    }
}

TEST_F(EngineResolution, NothingResolvedRunsTheDummySessionWithTheProcessorsMainCounts)
{
    // Two sub-systems are needed: a lone one would be used without being chosen. With two, no
    // choice stored and neither of them JACK or ALSA, none resolves.
    audio.AddSubSystem("One").AddDevice("Card", 2, 2);
    audio.AddSubSystem("Two");
    MakeEngine(3, 5);
    engine->OpenSession(false);
    auto* dummy = dynamic_cast<Audio::Engine::CDummyAudioSession*>(engine->GetSession());
    ASSERT_NE(dummy, nullptr);
    // 3 and 5 come from the processor made above; the device "Card" has 2 and 2, so its counts
    // would show up here if it had been used.
    EXPECT_EQ(dummy->GetInputChannelsCount(), 3);
    EXPECT_EQ(dummy->GetOutputChannelsCount(), 5);
    EXPECT_DOUBLE_EQ(dummy->GetSampleRate(), 44100.0);
    EXPECT_EQ(dummy->GetBufferSize(), 256);
    EXPECT_EQ(processor->lastInit.maxBlockSize, 256);
    EXPECT_EQ(processor->lastInit.inputChannels, 3);
    EXPECT_EQ(OpenCount(), 0);

    // Without a processor there is nothing to run: no session at all.
    engine->AttachProcessor(nullptr);
    engine->OpenSession(false);
    EXPECT_EQ(engine->GetSession(), nullptr);
    engine->Start();
    EXPECT_FALSE(engine->IsSessionRunning());
}

TEST_F(EngineResolution, AFailedOpenLeavesNoSession)
{
    CFakeSubSystem& subSystem = audio.AddSubSystem("Host");
    subSystem.AddDevice("Card", 2, 2);
    subSystem.failOpen = true;
    MakeEngine();
    engine->SetInputDeviceName("Card");
    engine->SetOutputDeviceName("Card");
    engine->OpenSession(false);
    // Here the devices resolve and the opening itself fails. On this first opening that leaves no
    // session at all, unlike devices that do not resolve, which give the dummy session.
    EXPECT_EQ(engine->GetSession(), nullptr);
    EXPECT_EQ(subSystem.requests.size(), 1u) << "a device without a rate of its own is not retried";
    EXPECT_EQ(processor->lastInit.maxBlockSize, -1);
    EXPECT_EQ(processor->lastInit.inputSetSizing, 2);
    EXPECT_EQ(processor->lastInit.inputChannels, 0);
    EXPECT_EQ(log.GetLevelCount(0), 1);
    engine->Start();
    EXPECT_EQ(processor->startCount, 1) << "Start still starts the processor";
    EXPECT_FALSE(engine->IsSessionRunning());
}

TEST_F(EngineResolution, ADeviceThatRefusesTheRateIsOpenedAtItsOwnRate)
{
    CFakeSubSystem& subSystem = audio.AddSubSystem("Host");
    // The last argument is the device's own rate. The engine first asks for its stored 44100,
    // which onlyRate refuses, and then asks once more with 48000.
    subSystem.AddDevice("Card", 2, 2, 48000.0);
    subSystem.onlyRate = 48000.0;
    MakeEngine();
    engine->SetInputDeviceName("Card");
    engine->SetOutputDeviceName("Card");
    engine->OpenSession(false);
    ASSERT_EQ(subSystem.requests.size(), 2u);
    EXPECT_DOUBLE_EQ(subSystem.requests[0].rate, 44100.0);
    EXPECT_DOUBLE_EQ(subSystem.requests[1].rate, 48000.0);
    ASSERT_NE(engine->GetSession(), nullptr);
    EXPECT_EQ(engine->GetSession(), subSystem.last);
    // The rate that worked replaces the stored one and reaches the processor, and the change is
    // announced once although two requests were made.
    EXPECT_DOUBLE_EQ(engine->GetSampleRate(), 48000.0);
    EXPECT_DOUBLE_EQ(processor->lastRate, 48000.0);
    EXPECT_EQ(sampleRateChanged.count, 1);

    // When the own rate is refused too, the dummy session keeps the program running.
    subSystem.onlyRate = 96000.0;
    // 44100 differs from the adopted 48000, so the setter reopens; an equal value would do
    // nothing. Both 44100 and the device's own 48000 are now refused, as only 96000 is accepted.
    engine->SetSampleRate(44100.0);
    EXPECT_NE(dynamic_cast<Audio::Engine::CDummyAudioSession*>(engine->GetSession()), nullptr);
}

TEST_F(EngineResolution, WhileNobodyChoseJackOrElseAlsaDefaultDevicesRun)
{
    // ALSA is added first, at index 0, so that JACK being preferred later cannot come from the
    // order of the list.
    CFakeSubSystem& alsa = audio.AddSubSystem("ALSA");
    Tests::CFakeDevice& alsaDefault = alsa.AddDevice("default", 2, 2);
    alsa.defaultInput = alsa.defaultOutput = &alsaDefault;
    CFakeSubSystem& jack = audio.AddSubSystem("JACK Audio Connection Kit");
    MakeEngine();

    // JACK lists no device (no server): ALSA's defaults.
    engine->OpenSession(false);
    ASSERT_EQ(alsa.requests.size(), 1u);
    EXPECT_EQ(alsa.requests[0].input, &alsaDefault);
    EXPECT_EQ(alsa.requests[0].output, &alsaDefault);

    // The device appears after the engine has already opened on ALSA. The next opening has to look
    // at the device lists afresh to find it.
    Tests::CFakeDevice& system = jack.AddDevice("system", 2, 2);
    jack.defaultInput = jack.defaultOutput = &system;
    engine->OpenSession(false);
    ASSERT_EQ(jack.requests.size(), 1u);
    EXPECT_EQ(jack.requests[0].input, &system);

    // The settings name the default, JACK, which now runs; the devices stay the defaults.
    EXPECT_STREQ(engine->GetSubSystemName(), "JACK Audio Connection Kit");
    EXPECT_EQ(engine->GetActiveSubSystemIndex(), 1);
    EXPECT_EQ(engine->GetActiveInputDeviceIndex(), 0) << "the pane shows the device that runs";
    // The defaults that run are not written into the settings: the names keep their initial
    // values, and only the active indexes tell which device is open.
    EXPECT_STREQ(engine->GetInputDeviceName(), "Input");
    EXPECT_STREQ(engine->GetOutputDeviceName(), "Output");

    // A choice of the user's wins over the defaults.
    engine->SetSubSystemIndex(0);
    engine->SetInputDeviceIndex(0);
    engine->SetOutputDeviceIndex(0);
    EXPECT_EQ(jack.requests.size(), 1u);
    // Each setter above may reopen the session on its own, so the test asks for a minimum count
    // and looks at the last request, which was made with the full choice in place.
    ASSERT_GE(alsa.requests.size(), 2u);
    EXPECT_EQ(alsa.requests.back().input, &alsaDefault);
    EXPECT_EQ(alsa.requests.back().output, &alsaDefault);
}

TEST_F(EngineResolution, AStoredDriverTypeThatIsNotHereRunsTheDefault)
{
    struct SCase
    {
        const char* stored;
        const char* keptName; // what the settings say afterwards
        int logLines;         // lines about the name
    };
    const SCase cases[] = {
        {"ASIO", "JACK Audio Connection Kit", 1},          // a Windows name: replaced, said once
        {"Windows WASAPI", "JACK Audio Connection Kit", 1},
        {"OSS", "OSS", 0}, // a Linux host API absent now: kept for the next start
    };
    CFakeSubSystem& alsa = audio.AddSubSystem("ALSA");
    Tests::CFakeDevice& alsaDefault = alsa.AddDevice("default", 2, 2);
    alsa.defaultInput = alsa.defaultOutput = &alsaDefault;
    audio.AddSubSystem("JACK Audio Connection Kit"); // no server: no device
    MakeEngine();
    for (const SCase& c : cases)
    {
        log.Clear();
        alsa.requests.clear();
        engine->SetSubSystemName(c.stored);
        // Opening twice shows that the message is not repeated: the first opening has already
        // replaced a foreign name, so the second finds nothing to report. For "OSS" it shows that
        // a kept name still leads to ALSA each time.
        engine->OpenSession(false);
        engine->OpenSession(false);
        ASSERT_EQ(alsa.requests.size(), 2u) << c.stored;
        EXPECT_EQ(alsa.requests[1].input, &alsaDefault) << c.stored;
        EXPECT_STREQ(engine->GetSubSystemName(), c.keptName) << c.stored;
        EXPECT_EQ(engine->GetActiveSubSystemIndex(), 0) << c.stored << ": the pane shows ALSA";
        int lines = 0;
        // Only lines containing the stored name count, each match adding 1, so other messages do
        // not disturb the result.
        for (int i = 0; i < log.GetCount(); ++i)
            lines += std::string(log.GetText(i)).find(c.stored) != std::string::npos;
        EXPECT_EQ(lines, c.logLines) << c.stored;
    }
}

TEST_F(EngineResolution, ARateOrBufferSizeTheDeviceDoesNotRunAtIsRefusedWithAText)
{
    CFakeSubSystem& jack = audio.AddSubSystem("JACK Audio Connection Kit");
    Tests::CFakeDevice& system = jack.AddDevice("system", 2, 2, 48000.0);
    jack.defaultInput = jack.defaultOutput = &system;
    jack.onlyRate = 48000.0;
    jack.onlyFrames = 256;
    audio.AddSubSystem("ALSA");
    MakeEngine();
    CEventCounter refused;
    engine->GetChoiceRefusedEvent().Connect(&refused);
    engine->OpenSession(false);
    engine->Start();
    EXPECT_DOUBLE_EQ(engine->GetSampleRate(), 48000.0);
    EXPECT_EQ(engine->GetBufferSize(), 256) << "the session's size is adopted";
    EXPECT_EQ(refused.count, 0) << "adopting at opening refuses no choice";

    struct SCase
    {
        double rate;
        int frames;
        const char* text; // "" for a choice that is taken
    };
    // Each row differs from the running 48000 Hz and 256 samples in one value at most, so one
    // refusal is the most a row can cause. For 88200 the rate goes back to 48000, and setting 256
    // afterwards changes nothing.
    const SCase cases[] = {
        {88200.0, 256, "The audio device does not run at 88200 Hz. It stays at 48000 Hz."},
        {48000.0, 512, "The audio device does not run with a buffer of 512 samples. It stays at 256 samples."},
        {48000.0, 256, ""},
    };
    for (const SCase& c : cases)
    {
        refused.count = 0;
        engine->SetSampleRate(c.rate);
        engine->SetBufferSize(c.frames);
        EXPECT_DOUBLE_EQ(engine->GetSampleRate(), 48000.0);
        EXPECT_EQ(engine->GetBufferSize(), 256);
        EXPECT_EQ(refused.count, *c.text != '\0' ? 1 : 0) << c.text;
        if (*c.text != '\0')
        {
            EXPECT_STREQ(engine->GetRefusedChoiceText(), c.text);
        }
        EXPECT_TRUE(engine->IsRunningFlag()) << "the engine runs on";
    }

    // A device that opens but does not start (a network port another receiver holds) says so too.
    refused.count = 0;
    engine->Stop();
    ASSERT_NE(jack.last, nullptr);
    // The flag is set on the session that is already open, so Start must use that session; a
    // reopened one would not carry it.
    jack.last->startSucceeds = false;
    engine->Start();
    EXPECT_EQ(refused.count, 1);
    EXPECT_NE(std::string(engine->GetRefusedChoiceText()).find("could not start"), std::string::npos);
    EXPECT_EQ(engine->GetSampleRate(), 48000.0) << "nothing of the settings is lost";
    // The counter is a local variable while the engine belongs to the fixture and outlives it, so
    // it must be disconnected before the test returns.
    engine->GetChoiceRefusedEvent().Disconnect(&refused);
}

TEST_F(EngineResolution, ABufferSizeOfZeroOpensAUsableSizeAndKeepsTheStoredValue)
{
    CFakeSubSystem& subSystem = audio.AddSubSystem("Host");
    Tests::CFakeDevice& card = subSystem.AddDevice("Card", 2, 2);
    MakeEngine();
    engine->SetBufferSize(0);

    // No device: the dummy session runs 256-frame blocks.
    engine->SetInputDeviceName("none");
    engine->SetOutputDeviceName("none");
    engine->OpenSession(false);
    ASSERT_NE(engine->GetSession(), nullptr);
    EXPECT_EQ(engine->GetSession()->GetBufferSize(), 256);
    EXPECT_EQ(engine->GetBufferSize(), 0);

    // A device: its preferred size when it has one.
    card.preferredBufferSize = 128;
    engine->SetInputDeviceName("Card");
    engine->SetOutputDeviceName("Card");
    engine->OpenSession(false);
    // One request in total: the dummy session asked the sub-system for nothing, and storing device
    // names does not reopen by itself.
    ASSERT_EQ(subSystem.requests.size(), 1u);
    EXPECT_EQ(subSystem.requests[0].frames, 128);
    EXPECT_EQ(engine->GetBufferSize(), 0);
    // Both openings met the stored 0 and replaced it, yet only one line at level 1 is logged.
    EXPECT_EQ(log.GetLevelCount(1), 1) << "reported once";
}

// A stored size too large to allocate streams for (a settings file may hold
// anything) opens like a size below 1; the largest usable size opens as it is.
TEST_F(EngineResolution, ABufferSizeAboveTheLargestOpensAUsableSize)
{
    struct SCase
    {
        int stored;
        int opened; // without a device, and with a device preferring 128 frames
        int openedOnDevice;
    } cases[] = {
        {Audio::Engine::CAudioMIDIEngine::kMaxBufferSize, 32768, 32768},
        {Audio::Engine::CAudioMIDIEngine::kMaxBufferSize + 1, 256, 128},
        {1 << 30, 256, 128},
        {std::numeric_limits<int>::max(), 256, 128},
    };
    CFakeSubSystem& subSystem = audio.AddSubSystem("Host");
    Tests::CFakeDevice& card = subSystem.AddDevice("Card", 2, 2);
    card.preferredBufferSize = 128;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored);
        MakeEngine();
        log.Clear();
        // The sub-system lives on across the rows while the engine is made anew, so its requests
        // have to be emptied for the count of 1 below to hold.
        subSystem.requests.clear();
        engine->SetBufferSize(c.stored);
        engine->SetInputDeviceName("none");
        engine->SetOutputDeviceName("none");
        engine->OpenSession(false);
        ASSERT_NE(engine->GetSession(), nullptr);
        EXPECT_EQ(engine->GetSession()->GetBufferSize(), c.opened);
        EXPECT_EQ(processor->lastInit.maxBlockSize, c.opened);

        engine->SetInputDeviceName("Card");
        engine->SetOutputDeviceName("Card");
        engine->OpenSession(false);
        ASSERT_EQ(subSystem.requests.size(), 1u);
        EXPECT_EQ(subSystem.requests[0].frames, c.openedOnDevice);
        EXPECT_EQ(processor->lastInit.maxBlockSize, c.openedOnDevice);
        EXPECT_EQ(engine->GetBufferSize(), c.stored) << "the stored value is kept";
        EXPECT_EQ(log.GetLevelCount(1), c.opened == c.stored ? 0 : 1) << "reported once";
        // Ends this row's engine before the next MakeEngine. GoogleTest calls TearDown again after
        // the test body, so it must bear being run twice in a row.
        TearDown();
    }
}

} // namespace
