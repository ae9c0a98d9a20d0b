/*
 * Drives MIDI learners with raw messages and checks what they write into a controller setting or
 * an action trigger. A test ties a learner to a message source and a setting, switches it on, then
 * calls SetMessage; the learner reacts inside that call, so results can be read on the next line.
 * The source and setting are declared before the learner, so the learner is destroyed first, while
 * what it is tied to still exists. Counting commands connected to the changed events show how
 * often something fired.
 */
#include "plugin/midi/MIDILearners.h"

#include <gtest/gtest.h>

#include <vector>

#include "plugin/midi/MIDICCMessage.h"
#include "plugin/midi/MIDICCSetting.h"

namespace
{

using namespace Orvel;
using namespace Orvel::Audio::Plugin;
using Audio::MIDI::CMIDIEvent;

// Event listener that counts its runs. The count is not reset, so later expectations are running
// totals, and it is connected by address, so it has to be disconnected before it is destroyed.
struct CCounts : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

// The size is set before the bytes are written. The low four bits of a channel status byte hold
// the channel minus one, so 0xB2 is a control change on channel 3.
CMIDIEvent Message(std::vector<unsigned char> bytes)
{
    CMIDIEvent event;
    event.SetSize(static_cast<int>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        event.GetData()[i] = bytes[i];
    return event;
}

struct SLearnCase
{
    const char* what;
    IMIDICCSetting::EEventTrigger before;
    std::vector<unsigned char> message;
    int channel;
    IMIDICCSetting::EEventTrigger after;
    int number;
};

TEST(MIDILearner, EachMessageKindFillsTheSettingAsLearningPrescribes)
{
    using S = IMIDICCSetting;
    // In a 14-bit pair the low-order controller lies 32 above its high-order partner, so 39 is
    // learned as 39 - 32 = 7 and 7 stays 7. Pitch bend and channel pressure carry no number and
    // store 0.
    const SLearnCase cases[] = {
        {"CC into CC", S::kCC, {0xB2, 7, 100}, 3, S::kCC, 7},
        {"LSB controller into a 14-bit pair", S::kCC14Bit, {0xB2, 39, 1}, 3, S::kCC14Bit, 7},
        {"MSB controller into a 14-bit pair", S::kCC14Bit, {0xB2, 7, 1}, 3, S::kCC14Bit, 7},
        {"controller 70 into a 14-bit pair is clamped", S::kCC14Bit, {0xB2, 70, 1}, 3, S::kCC14Bit, 31},
        {"CC turns NRPN into CC", S::kNRPN, {0xB0, 99, 1}, 1, S::kCC, 99},
        {"note-on keeps Note", S::kNote, {0x90, 60, 100}, 1, S::kNote, 60},
        {"note-on keeps NoteOnOff", S::kNoteOnOff, {0x90, 61, 100}, 1, S::kNoteOnOff, 61},
        {"note-on makes CC Vel", S::kCC, {0x95, 60, 100}, 6, S::kVelocity, 60},
        {"note-on with velocity 0 counts", S::kCC, {0x90, 62, 0}, 1, S::kVelocity, 62},
        {"pitch bend", S::kCC, {0xE3, 5, 64}, 4, S::kPitchBend, 0},
        {"channel pressure", S::kCC, {0xD1, 40}, 2, S::kChannelTouch, 0},
        {"poly pressure", S::kCC, {0xA0, 64, 9}, 1, S::kPolyTouch, 64},
    };
    for (const SLearnCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMIDICCMessage source;
        CMIDICCSetting setting;
        setting.SetType(c.before);
        // No row expects 5, so a matching number, 0 included, proves that the learner wrote it.
        setting.SetNumber(5);
        CMIDILearner learner(source, setting, true);
        learner.SetEnabled(true);
        source.SetMessage(Message(c.message), true);
        EXPECT_EQ(setting.GetChannel(), c.channel);
        EXPECT_EQ(setting.GetType(), c.after);
        EXPECT_EQ(setting.GetNumber(), c.number);
        EXPECT_FALSE(learner.IsEnabled()) << "stopAfterLearn ends learning";
    }
}

TEST(MIDILearner, IdleOrUnteachableMessagesChangeNothing)
{
    CMIDICCMessage source;
    CMIDICCSetting setting;
    CCounts settingChanged;
    setting.GetChangedEvent().Connect(&settingChanged);
    {
        // A new learner starts switched off, so the first message must leave the setting alone.
        CMIDILearner learner(source, setting, true);
        source.SetMessage(Message({0xB2, 7, 1}), true);
        EXPECT_EQ(settingChanged.count, 0) << "idle";

        for (const auto& bytes :
             {std::vector<unsigned char>{0x82, 60, 0}, std::vector<unsigned char>{0xC4, 3}})
        {
            // With stopAfterLearn each message switches the learner off, so it has to be switched
            // on again for the next one.
            learner.SetEnabled(true);
            source.SetMessage(Message(bytes), true);
            EXPECT_EQ(settingChanged.count, 0);
            EXPECT_FALSE(learner.IsEnabled()) << "a note-off or program change still ends learning";
        }

        // Without stopAfterLearn learning goes on.
        CMIDILearner continuous(source, setting, false);
        // The first learner still exists in this scope but is off, so the numbers 1 and then 2
        // come from this one.
        continuous.SetEnabled(true);
        source.SetMessage(Message({0xB0, 1, 1}), true);
        source.SetMessage(Message({0xB0, 2, 1}), true);
        EXPECT_TRUE(continuous.IsEnabled());
        EXPECT_EQ(setting.GetNumber(), 2);
    }
    // Destroyed learners no longer listen.
    source.SetMessage(Message({0xB0, 9, 1}), true);
    // A learner still listening would have stored 9; the 2 is left from the last learned message.
    EXPECT_EQ(setting.GetNumber(), 2);
    setting.GetChangedEvent().Disconnect(&settingChanged);
}

TEST(MIDITriggerLearner, TakesNoteOnsAndControlChangesOnly)
{
    CMIDICCMessage source;
    CMIDIActionTriggerSetting trigger;
    CMIDITriggerLearner learner(source, trigger, false);
    CCounts enabledChanged;
    learner.GetEnabledChangedEvent().Connect(&enabledChanged);
    learner.SetEnabled(true);
    learner.SetEnabled(true);
    EXPECT_EQ(enabledChanged.count, 1) << "switching on twice fires once";

    source.SetMessage(Message({0x93, 36, 90}), true);
    EXPECT_EQ(trigger.GetType(), IMIDIActionTriggerSetting::kNoteOn);
    EXPECT_EQ(trigger.GetChannel(), 4);
    EXPECT_EQ(trigger.GetNumber(), 36);

    // This message is on channel 1, so an unchanged channel 4 shows that no part of it was taken
    // over.
    source.SetMessage(Message({0xE0, 0, 64}), true);
    EXPECT_EQ(trigger.GetType(), IMIDIActionTriggerSetting::kNoteOn) << "pitch bend is ignored";
    EXPECT_EQ(trigger.GetChannel(), 4);

    source.SetMessage(Message({0xBA, 20, 127}), true);
    EXPECT_EQ(trigger.GetType(), IMIDIActionTriggerSetting::kCC);
    EXPECT_EQ(trigger.GetChannel(), 11);
    EXPECT_EQ(trigger.GetNumber(), 20);
    // The learner was built without stopAfterLearn and is still on, so this call is a real change
    // and fires the second event.
    learner.SetEnabled(false);
    EXPECT_EQ(enabledChanged.count, 2);
    learner.GetEnabledChangedEvent().Disconnect(&enabledChanged);
}

TEST(MIDILearner, SwitchingOnTwiceFiresOnce)
{
    CMIDICCMessage source;
    CMIDICCSetting setting;
    CMIDILearner learner(source, setting, true);
    CCounts enabledChanged;
    learner.GetEnabledChangedEvent().Connect(&enabledChanged);
    learner.SetEnabled(true);
    learner.SetEnabled(true);
    EXPECT_EQ(enabledChanged.count, 1);
    // One event came from switching on; learning this message switches the learner off and brings
    // the total to 2.
    source.SetMessage(Message({0xB0, 1, 1}), true);
    EXPECT_EQ(enabledChanged.count, 2) << "stopping after the message fires too";
    learner.GetEnabledChangedEvent().Disconnect(&enabledChanged);
}

} // namespace
