/*
 * Tests the processor that ties MIDI messages to parameters in both directions. Incoming events
 * are matched against learned settings and written to capturable parameters, or kept as program
 * changes and preset steps; outgoing values are encoded and handed to a target that records them
 * as hex text. A shared fixture builds the controller, its parameters and the processor, and most
 * tests drive it by feeding raw bytes. Much of the behaviour depends on earlier calls, such as the
 * NRPN selection, the values already sent and the running edit timeouts, so the order of the calls
 * inside a test matters.
 */
#include "plugin/midi/MIDIController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/threads/CriticalSection.h"
#include "core/strings/ValueVector.h"
#include "datamodel/capture/objects/MTCaptureObjects.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/processing/MIDIEvent.h"
#include "serialization/XmlDataObject.h"

namespace
{

using namespace Orvel;
using namespace Orvel::Audio::Plugin;
using Audio::MIDI::CMIDIEvent;
using Audio::MIDI::IConstMIDIEvent;
using DataModel::Objects::CMTCaptureParam;
using DataModel::Objects::ICaptureParam;
using DataModel::Objects::IConstParamInfo;

// Takes ints so that computed bytes such as 0xB0 + block % 16 can stand in the list without a
// cast. Each is cut to its low eight bits.
CMIDIEvent Bytes(std::initializer_list<int> bytes)
{
    CMIDIEvent event;
    event.SetSize(static_cast<int>(bytes.size()));
    int i = 0;
    for (int b : bytes)
        event.GetData()[i++] = static_cast<unsigned char>(b);
    return event;
}

// Writes two upper-case digits per byte with single spaces between them, so {0xB0, 7, 100} becomes
// "B0 07 64". An event of size 0 gives an empty string.
std::string Hex(const IConstMIDIEvent& event)
{
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < event.GetSize(); ++i)
    {
        if (i > 0)
            text += ' ';
        text += digits[event.GetData()[i] >> 4];
        text += digits[event.GetData()[i] & 15];
    }
    return text;
}

// Keeps every event it takes, up to an optional capacity.
class CRecordingTarget : public Audio::MIDI::IMIDITarget
{
public:
    explicit CRecordingTarget(int capacity = 1 << 20) : m_capacity(capacity) {}
    bool AddEvent(const IConstMIDIEvent& event) override
    {
        // A full target refuses the event and stores nothing, which lets a test play an output
        // buffer with little room.
        if (static_cast<int>(events.size()) >= m_capacity)
            return false;
        events.push_back(Hex(event));
        EXPECT_EQ(event.GetTime(), 0.0);
        return true;
    }
    bool AddEvents(const Core::IConstVector<IConstMIDIEvent>& list) override
    {
        bool all = true;
        // AddEvent stands before the && so that it is called for each entry. The other way round,
        // one refusal would stop the remaining events from being offered.
        for (int i = 0; i < list.GetCount(); ++i)
            all = AddEvent(list.GetAt(i)) && all;
        return all;
    }
    std::vector<std::string> events;

private:
    int m_capacity;
};

// A model's worth of thread-safe parameters (range 0 to 1) under one
// controller, and four output parameters of the same range.
struct CControllerFixture
{
    explicit CControllerFixture(int inputs = 4, int outputs = 4)
        : controller(inputs, outputs), outputInfo(2, 0.0, 1.0, 0.0)
    {
        // The parameters share the fixture's one lock and keep their addresses, since the
        // processor is given plain pointers to them.
        for (int i = 0; i < inputs; ++i)
        {
            params.push_back(std::make_unique<CMTCaptureParam>(&lock));
            params.back()->GetWritableInfo().SetMax(1.0);
            paramPointers.push_back(params.back().get());
            IMIDICCSetting& setting = controller.GetInputCCSettings().GetAt(i);
            setting.SetMin(0.0);
            setting.SetMax(1.0);
        }
        for (int i = 0; i < outputs; ++i)
        {
            // One description serves all the outputs, so the same address is entered several
            // times.
            outputPointers.push_back(&outputInfo);
            controller.GetOutputCCSettings().GetAt(i).SetMax(1.0);
        }
        // The processor comes last because it needs the finished controller and pointer lists.
        // InitProcessing sets the block length and sample rate, from which the edit timeout
        // follows.
        processor = std::make_unique<CMIDIControlProcessor>(controller);
        processor->SetInputParams(paramPointers.data(), inputs);
        processor->SetOutputParamInfos(outputPointers.data(), outputs);
        processor->InitProcessing(512, 48000.0);
    }

    // Assigns a message to one input parameter and switches the assignment on. The type goes
    // before the number, which is limited by the type: NRPN 261 set under CC would end as 127.
    // Channel 0 stands for any channel, and the returned setting lets a test refine the range or
    // curve.
    IMIDICCSetting& Learn(int index, IMIDICCSetting::EEventTrigger type, int number, int channel = 0)
    {
        IMIDICCSetting& setting = controller.GetInputCCSettings().GetAt(index);
        setting.SetType(type);
        setting.SetNumber(number);
        setting.SetChannel(channel);
        setting.SetMIDIEnabled(true);
        return setting;
    }

    // The result tells whether the event could be parsed, not whether a setting matched it. On
    // success the event is also found in last.
    bool Feed(const CMIDIEvent& event) { return processor->ProcessMIDIInputEvent(event, last); }

    // The lock and the controller are declared first because the parameters and the processor use
    // them. Destruction runs in reverse, so the processor goes before the things it was built on.
    System::CCriticalSection lock;
    CMIDIController controller;
    DataModel::Objects::CParamInfo outputInfo;
    std::vector<std::unique_ptr<CMTCaptureParam>> params;
    std::vector<ICaptureParam*> paramPointers;
    std::vector<const IConstParamInfo*> outputPointers;
    std::unique_ptr<CMIDIControlProcessor> processor;
    CMIDIEvent last;
};

TEST(MIDIController, NineLearnTypesMatchAndNormalise)
{
    using T = IMIDICCSetting;
    // Marks the cases that must not match. Pitch bend centre is 8192 / 16383, about 0.50003, which
    // the tolerance of 1e-12 still tells apart from it.
    const double kUnchanged = 0.5;
    struct Case
    {
        const char* name;
        T::EEventTrigger type;
        int number;
        int channel;
        CMIDIEvent message;
        double expected;
    } cases[] = {
        {"CC", T::kCC, 7, 0, Bytes({0xB4, 7, 100}), 100 / 127.0},
        {"CC other controller", T::kCC, 7, 0, Bytes({0xB4, 8, 100}), kUnchanged},
        {"CC channel differs", T::kCC, 7, 2, Bytes({0xB0, 7, 100}), kUnchanged},
        {"CC channel equal", T::kCC, 7, 1, Bytes({0xB0, 7, 127}), 1.0},
        {"Vel", T::kVelocity, 60, 0, Bytes({0x90, 60, 64}), 64 / 127.0},
        {"Vel ignores note off", T::kVelocity, 60, 0, Bytes({0x80, 60, 64}), kUnchanged},
        {"Vel note on velocity 0", T::kVelocity, 60, 0, Bytes({0x90, 60, 0}), 0.0},
        {"NoteOnOff on", T::kNoteOnOff, 60, 0, Bytes({0x90, 60, 1}), 1.0},
        {"NoteOnOff velocity 0", T::kNoteOnOff, 60, 0, Bytes({0x90, 60, 0}), 0.0},
        {"NoteOnOff off", T::kNoteOnOff, 60, 0, Bytes({0x80, 60, 64}), 0.0},
        {"Note on", T::kNote, 60, 0, Bytes({0x90, 60, 32}), 32 / 127.0},
        {"Note off", T::kNote, 60, 0, Bytes({0x80, 60, 90}), 0.0},
        {"Note other note", T::kNote, 60, 0, Bytes({0x90, 61, 90}), kUnchanged},
        {"PolyTouch", T::kPolyTouch, 60, 0, Bytes({0xA0, 60, 20}), 20 / 127.0},
        {"PitchB centre", T::kPitchBend, 0, 0, Bytes({0xE0, 0x00, 0x40}), 8192 / 16383.0},
        {"PitchB top", T::kPitchBend, 0, 0, Bytes({0xE0, 0x7F, 0x7F}), 1.0},
        {"ChannelTouch", T::kChannelTouch, 0, 0, Bytes({0xD3, 80}), 80 / 127.0},
        {"ChannelTouch ignores poly", T::kChannelTouch, 0, 0, Bytes({0xA3, 80, 1}), kUnchanged},
    };
    for (const Case& c : cases)
    {
        // A new fixture for each case keeps a capture or value from one message out of the next.
        CControllerFixture f;
        f.params[1]->SetValue(kUnchanged);
        f.Learn(1, c.type, c.number, c.channel);
        EXPECT_TRUE(f.Feed(c.message)) << c.name;
        EXPECT_NEAR(f.params[1]->GetValue(), c.expected, 1e-12) << c.name;
        // A matching message captures the parameter as well as setting it; a message that matches
        // nothing leaves it free.
        EXPECT_EQ(f.params[1]->IsCaptured(), c.expected != kUnchanged) << c.name;
        EXPECT_EQ(Hex(f.last), Hex(c.message)) << c.name;
    }

    CControllerFixture f;
    f.Learn(0, T::kCC, 5);
    f.controller.GetInputCCSettings().GetAt(0).SetMIDIEnabled(false);
    EXPECT_TRUE(f.Feed(Bytes({0xB0, 5, 127})));
    EXPECT_EQ(f.params[0]->GetValue(), 0.0) << "a disabled setting never matches";
    EXPECT_FALSE(f.Feed(Bytes({0xC0, 5}))) << "program changes do not parse";
    EXPECT_FALSE(f.Feed(Bytes({0xF8})));
}

TEST(MIDIController, CurveAndRangeShapeTheValue)
{
    CControllerFixture f;
    IMIDICCSetting& setting = f.Learn(0, IMIDICCSetting::kCC, 1);
    // With min above max the range runs backwards, so the full value 127 lands on 0.2.
    setting.SetMin(0.8);
    setting.SetMax(0.2);
    f.Feed(Bytes({0xB0, 1, 127}));
    EXPECT_NEAR(f.params[0]->GetValue(), 0.2, 1e-12);
    setting.SetMin(0.0);
    setting.SetMax(1.0);
    setting.SetCurve(DataModel::Objects::kCurveSquare);
    // The value 64 is first scaled to about 0.504 and then squared to about 0.254. The conversion
    // back undoes the curve and returns 64, so a value received and sent again does not drift.
    f.Feed(Bytes({0xB0, 1, 64}));
    EXPECT_NEAR(f.params[0]->GetValue(), (64 / 127.0) * (64 / 127.0), 1e-12);
    EXPECT_EQ(f.processor->InputParamToMIDIValue(0, f.params[0]->GetValue()), 64);
}

TEST(MIDIController, FourteenBitControllersMergeHalves)
{
    CControllerFixture f;
    f.Learn(0, IMIDICCSetting::kCC14Bit, 1);
    f.controller.GetInputCCSettings().GetAt(0).SetType(IMIDICCSetting::kCC14Bit);
    // A number stored as 33 (an older file) still means the pair 1 / 33.
    Serialization::CXmlDataObject xml("R");
    ASSERT_TRUE(xml.LoadFromText(R"(<R channel="0" version="3" number="33" midiEnabled="1" automationEnabled="1"
        curve="Linear" min="0" max="1" type="CC14Bit"/>)"));
    // The number goes in through the XML because SetNumber would cut 33 to 31. The cast to a
    // reference throws if the entry is of another class, so a wrong assumption cannot pass
    // unnoticed.
    dynamic_cast<CMIDICCSetting&>(f.controller.GetInputCCSettings().GetAt(0)).DeSerialize(xml);
    ASSERT_EQ(f.controller.GetInputCCSettings().GetAt(0).GetNumber(), 33);

    // The half that a message does not carry is taken from the parameter's present value. Starting
    // at 5, the high half 64 gives 64 * 128 + 5 = 8197, and the low half 16 then gives 8208.
    f.params[0]->SetValue(5 / 16383.0); // MSB 0, LSB 5
    f.Feed(Bytes({0xB0, 1, 64}));
    EXPECT_NEAR(f.params[0]->GetValue() * 16383.0, 64 * 128 + 5, 1e-6) << "the MSB keeps the current LSB";
    f.Feed(Bytes({0xB0, 33, 16}));
    EXPECT_NEAR(f.params[0]->GetValue() * 16383.0, 64 * 128 + 16, 1e-6);
    f.Feed(Bytes({0xB0, 2, 0}));
    EXPECT_NEAR(f.params[0]->GetValue() * 16383.0, 64 * 128 + 16, 1e-6) << "controller 2 is not the pair";
}

TEST(MIDIController, NRPNDataEntryAndSteps)
{
    struct Case
    {
        const char* name;
        int start;
        CMIDIEvent message;
        int expected;
    } cases[] = {
        {"increment clamps", 16380, Bytes({0xB0, 96, 5}), 16383},
        {"decrement clamps", 2, Bytes({0xB0, 97, 5}), 0},
        {"data entry MSB", 3 * 128 + 9, Bytes({0xB0, 6, 100}), 100 * 128 + 9},
        {"data entry LSB", 3 * 128 + 9, Bytes({0xB0, 38, 100}), 3 * 128 + 100},
        {"other controller keeps it", 777, Bytes({0xB0, 7, 1}), 777},
    };
    for (const Case& c : cases)
    {
        CControllerFixture f;
        // The NRPN number is 2 * 128 + 5 = 261. Controller 99 selects its high part 2 and
        // controller 98 its low part 5 before a data message can take effect.
        f.Learn(2, IMIDICCSetting::kNRPN, 2 * 128 + 5);
        f.Feed(Bytes({0xB1, 99, 2})); // selection on another channel still counts
        f.Feed(Bytes({0xB0, 98, 5}));
        // The start value shows which half is replaced. Data entry on controller 6 turns 3 * 128 +
        // 9 into 100 * 128 + 9 = 12809, while controller 38 gives 3 * 128 + 100 = 484. Steps stop
        // at the ends: 16380 + 5 becomes 16383.
        f.params[2]->SetValue(c.start / 16383.0);
        f.Feed(c.message);
        EXPECT_NEAR(f.params[2]->GetValue() * 16383.0, c.expected, 1e-6) << c.name;
    }

    CControllerFixture f;
    f.Learn(2, IMIDICCSetting::kNRPN, 5);
    f.Feed(Bytes({0xB0, 99, 0}));
    f.Feed(Bytes({0xB0, 98, 6}));
    f.Feed(Bytes({0xB0, 6, 127}));
    EXPECT_EQ(f.params[2]->GetValue(), 0.0) << "another NRPN number is selected";
    // Only controller 98 is sent after this. Had the earlier high part 0 survived, the selection
    // would now be complete as number 5 and the value would jump to 1.
    f.processor->InitProcessing(512, 48000.0);
    f.Feed(Bytes({0xB0, 98, 5}));
    f.Feed(Bytes({0xB0, 6, 127}));
    EXPECT_EQ(f.params[2]->GetValue(), 0.0) << "initialising forgets the selection";
}

TEST(MIDIController, ProgramAndBankCapture)
{
    CControllerFixture f;
    // Off: a bank select is not captured but still drives a learned CC 0.
    f.Learn(0, IMIDICCSetting::kCC, 0);
    f.Feed(Bytes({0xB2, 0, 127}));
    f.Feed(Bytes({0xC2, 5}));
    // The exchange returns the pending flag and stores the given value, so reading it with 0 also
    // clears it.
    EXPECT_EQ(f.processor->ExchangeProgramChangePending(0), 0);
    EXPECT_EQ(f.params[0]->GetValue(), 1.0);

    // Program changes are taken from channel 3 alone from here on, which is the status byte ending
    // in 2. The two bank halves combine to 1 * 128 + 2 = 130 once the program change arrives.
    f.processor->SetProgramChangeChannel(3);
    f.Feed(Bytes({0xB2, 0, 1}));
    f.Feed(Bytes({0xB2, 32, 2}));
    f.Feed(Bytes({0xC1, 9})); // channel 2: not ours
    EXPECT_EQ(f.processor->GetReceivedProgram(), -1);
    f.Feed(Bytes({0xC2, 5}));
    EXPECT_EQ(f.processor->GetCurrentBank(), 130);
    EXPECT_EQ(f.processor->GetReceivedProgram(), 5);
    EXPECT_EQ(f.processor->GetReceivedProgramChannel(), 3);
    EXPECT_EQ(f.processor->ExchangeProgramChangePending(0), 1);

    // This program change sets the pending flag again, which gives the next bank select something
    // to clear.
    f.Feed(Bytes({0xC2, 6}));
    EXPECT_EQ(f.processor->GetCurrentBank(), 130) << "no bank select: the bank stays";
    f.Feed(Bytes({0xB2, 32, 4}));
    EXPECT_EQ(f.processor->ExchangeProgramChangePending(0), 0) << "a bank select clears the pending program change";
    // The missing high half counts as 0 and is not carried over from before, so the bank is 4 and
    // not 132.
    f.Feed(Bytes({0xC2, 7}));
    EXPECT_EQ(f.processor->GetCurrentBank(), 4) << "only the LSB came";

    // Channel 0 accepts program changes from all channels, and the received one is reported
    // counting from 1, so 0xCF gives 16.
    f.processor->SetProgramChangeChannel(0);
    f.Feed(Bytes({0xCF, 8}));
    EXPECT_EQ(f.processor->GetReceivedProgramChannel(), 16);
}

TEST(MIDIController, TriggersCountSteps)
{
    CControllerFixture f;
    IMIDIActionTriggerSetting& next = f.controller.GetNextPresetTrigger();
    next.SetNumber(20);
    next.SetMIDIEnabled(true);
    IMIDIActionTriggerSetting& previous = f.controller.GetPrevPresetTrigger();
    previous.SetType(IMIDIActionTriggerSetting::kNoteOn);
    previous.SetNumber(30);
    previous.SetChannel(2);
    previous.SetMIDIEnabled(true);
    IMIDIActionTriggerSetting& nextBank = f.controller.GetNextBankTrigger();
    nextBank.SetNumber(21); // not enabled

    // Two matches of the next trigger and one of the previous trigger add up to 2 - 1 = 1. A
    // controller value of 0 counts as a step too, so a button that sends both 127 and 0 would step
    // twice.
    f.Feed(Bytes({0xB5, 20, 0}));
    f.Feed(Bytes({0xB0, 20, 127}));
    f.Feed(Bytes({0x91, 30, 0}));   // channel 2, any velocity
    f.Feed(Bytes({0x90, 30, 100})); // channel 1: not this trigger
    f.Feed(Bytes({0x81, 30, 100})); // note off
    f.Feed(Bytes({0xB0, 21, 1}));
    EXPECT_EQ(f.processor->TakePresetSteps(), 1);
    // Taking the steps empties the counter, so a second call finds none.
    EXPECT_EQ(f.processor->TakePresetSteps(), 0);
    EXPECT_EQ(f.processor->TakeBankSteps(), 0);
}

TEST(MIDIController, EditGestureEndsAfterTheTimeout)
{
    CControllerFixture f;
    f.processor->InitProcessing(512, 48000.0);
    const int timeout = f.processor->GetEditTimeout();
    // The timeout is one block plus half a second: 512 + 48000 / 2 = 24512 samples.
    EXPECT_EQ(timeout, 512 + 24000);
    f.Learn(1, IMIDICCSetting::kCC, 7);
    int releases = 0;
    struct CCount : Core::ICommand
    {
        explicit CCount(int& n) : count(n) {}
        void Execute() override { ++count; }
        int& count;
    } counter(releases);
    f.params[1]->GetReleaseEvent().AddListener(&counter);

    f.Feed(Bytes({0xB0, 7, 10}));
    ASSERT_TRUE(f.params[1]->IsCaptured());
    f.processor->AdvanceMIDIEditTimeouts(timeout / 2);
    // The two advances add up to 24511, one sample short of the end, so the parameter is still
    // held.
    f.processor->AdvanceMIDIEditTimeouts(timeout / 2 - 1);
    EXPECT_TRUE(f.params[1]->IsCaptured());
    f.Feed(Bytes({0xB0, 7, 11})); // a matching message restarts the count
    f.processor->AdvanceMIDIEditTimeouts(timeout - 1);
    EXPECT_TRUE(f.params[1]->IsCaptured());
    f.processor->AdvanceMIDIEditTimeouts(1);
    EXPECT_FALSE(f.params[1]->IsCaptured());
    EXPECT_EQ(releases, 1);
    // The gesture is over, so further time must not fire a second release.
    f.processor->AdvanceMIDIEditTimeouts(timeout);
    EXPECT_EQ(releases, 1);
    // A gesture after one has ended counts down again.
    f.Feed(Bytes({0xB0, 7, 12}));
    ASSERT_TRUE(f.params[1]->IsCaptured());
    f.processor->AdvanceMIDIEditTimeouts(timeout - 1);
    EXPECT_TRUE(f.params[1]->IsCaptured());
    f.processor->AdvanceMIDIEditTimeouts(1);
    EXPECT_FALSE(f.params[1]->IsCaptured());
    EXPECT_EQ(releases, 2);
    // The counter is destroyed before the fixture and must not stay connected to a parameter that
    // still exists.
    f.params[1]->GetReleaseEvent().Disconnect(&counter);
}

TEST(MIDIController, OutputEncodingsAreByteExact)
{
    using T = IMIDICCSetting;
    struct Case
    {
        T::EEventTrigger type;
        int number;
        int value;
        std::vector<std::string> messages;
    } cases[] = {
        {T::kCC, 7, 100, {"B0 07 64"}},
        {T::kCC14Bit, 1, 64 * 128 + 16, {"B0 01 40", "B0 21 10"}},
        {T::kNRPN, 300, 1000, {"B0 63 02", "B0 62 2C", "B0 06 07", "B0 26 68"}},
        {T::kVelocity, 60, 90, {"90 3C 5A"}},
        {T::kNoteOnOff, 60, 64, {"90 3C 7F"}},
        {T::kNoteOnOff, 60, 63, {"80 3C 7F"}},
        {T::kNote, 60, 5, {"90 3C 05"}},
        {T::kNote, 60, 0, {"80 3C 00"}},
        {T::kPolyTouch, 61, 20, {"A0 3D 14"}},
        {T::kPitchBend, 0, 0, {"E0 00 00"}},
        {T::kPitchBend, 0, 16383, {"E0 7F 7F"}},
        {T::kPitchBend, 0, 8192, {"E0 00 40"}},
        {T::kChannelTouch, 0, 5, {"D0 05"}},
    };
    for (const Case& c : cases)
    {
        CMIDICCSetting setting;
        setting.SetType(c.type);
        setting.SetNumber(c.number);
        // The event starts longer than the messages to be written, so the encoder has to set the
        // size as well as the bytes.
        CMIDIEvent event = Bytes({0x9F, 1, 2, 3}); // leftovers of an earlier message
        std::vector<std::string> written;
        int part = 0;
        // The parts are asked for in turn until the encoder answers false, and the part after that
        // must be refused as well.
        for (; EncodeMIDICCMessage(setting, c.value, event, part); ++part)
            written.push_back(Hex(event));
        EXPECT_EQ(written, c.messages) << "type " << c.type << " value " << c.value;
        EXPECT_FALSE(EncodeMIDICCMessage(setting, c.value, event, part + 1));
    }
}

TEST(MIDIController, InputParamsAreNotEchoedOnTheirSourceChannel)
{
    CControllerFixture f;
    f.controller.SetMIDIOutForInputParamsEnabled(true);
    f.Learn(1, IMIDICCSetting::kCC, 7);
    f.Feed(Bytes({0xB2, 7, 100})); // channel 3

    CRecordingTarget out;
    f.processor->SendInputParamsMIDI(out);
    // A setting on any channel is sent on all sixteen, less the one the value came from. The
    // skipped channel shifts the list: entry 2 is channel 4, and entry 14 is channel 16.
    ASSERT_EQ(out.events.size(), 15u);
    EXPECT_EQ(out.events[0], "B0 07 64");
    EXPECT_EQ(out.events[1], "B1 07 64");
    EXPECT_EQ(out.events[2], "B3 07 64") << "channel 3 is skipped";
    EXPECT_EQ(out.events[14], "BF 07 64");

    out.events.clear();
    f.processor->SendInputParamsMIDI(out);
    EXPECT_TRUE(out.events.empty()) << "unchanged values are not sent again";
    f.processor->RequestResend(); // a state was loaded
    f.processor->SendInputParamsMIDI(out);
    EXPECT_EQ(out.events.size(), 16u) << "after a load every channel gets every value";
    out.events.clear();

    // The value does change here, so the silence below comes from the switch and not from an
    // unchanged value.
    f.params[1]->SetValue(0.0);
    f.controller.SetMIDIOutForInputParamsEnabled(false);
    f.processor->SendInputParamsMIDI(out);
    EXPECT_TRUE(out.events.empty());
}

TEST(MIDIController, MultiPartSettingsSendEveryPart)
{
    CControllerFixture f;
    f.controller.SetMIDIOutForInputParamsEnabled(true);
    f.Learn(0, IMIDICCSetting::kCC14Bit, 2, 5);
    f.Learn(1, IMIDICCSetting::kNRPN, 129, 16);
    // These values are set directly and not through a message, so no source channel is left out.
    f.params[0]->SetValue(1.0);
    f.params[1]->SetValue(1.0);
    CRecordingTarget out;
    f.processor->SendInputParamsMIDI(out);
    // A setting with a fixed channel is sent there once. Full scale is 16383, so both halves are
    // 7F; the second half of controller 2 goes to 2 + 32 = 34, and NRPN 129 splits into 1 and 1.
    EXPECT_EQ(out.events,
              (std::vector<std::string>{"B4 02 7F", "B4 22 7F", "BF 63 01", "BF 62 01", "BF 06 7F", "BF 26 7F"}));
}

TEST(MIDIController, OutputParamsUseChannelOneForAnyChannel)
{
    CControllerFixture f;
    IMIDICCSetting& first = f.controller.GetOutputCCSettings().GetAt(0);
    first.SetNumber(10);
    first.SetChannel(5);
    first.SetMIDIEnabled(true);
    IMIDICCSetting& second = f.controller.GetOutputCCSettings().GetAt(1);
    second.SetNumber(11);
    second.SetMIDIEnabled(true);

    Core::ValueVector<double> values(4);
    values.SetAt(0, 1.0);
    // Half scale is 63.5 of 127 and is rounded up to 64, written as 40.
    values.SetAt(1, 0.5);
    CRecordingTarget out;
    f.processor->SendOutputParamsMIDI(out, values);
    EXPECT_EQ(out.events, (std::vector<std::string>{"B4 0A 7F", "B0 0B 40"}));
    out.events.clear();
    f.processor->SendOutputParamsMIDI(out, values);
    EXPECT_TRUE(out.events.empty());
    f.processor->RequestResend();
    f.processor->SendOutputParamsMIDI(out, values);
    EXPECT_EQ(out.events, (std::vector<std::string>{"B4 0A 7F", "B0 0B 40"}));
}

TEST(MIDIController, ProgramChangeOutput)
{
    // Collects all messages that are due, kind by kind: the high half of the bank, the low half,
    // then the program. Within a kind, the iteration rises until the processor has nothing more to
    // give.
    auto series = [](CMIDIControlProcessor& processor) {
        std::vector<std::string> sent;
        CMIDIEvent event;
        for (int kind = 0; kind < 3; ++kind)
            for (int iteration = 0; processor.MakeProgramChangeMessage(kind, event, iteration); ++iteration)
                sent.push_back(Hex(event));
        return sent;
    };

    CControllerFixture f;
    f.controller.SetMIDIOutForProgramChangeEnabled(true);
    f.controller.SetMIDIOutForBankSelectEnabled(true);
    f.processor->SetCurrentPreset(1, 5);
    // The two output switches alone are not enough; a program change channel has to be chosen as
    // well.
    EXPECT_FALSE(f.processor->IsProgramChangeOutputActive());
    EXPECT_TRUE(series(*f.processor).empty()) << "program changes are off";

    f.processor->SetProgramChangeChannel(0);
    ASSERT_TRUE(f.processor->IsProgramChangeOutputActive());
    std::vector<std::string> sent = series(*f.processor);
    // Three kinds on sixteen channels make 48 messages. Bank 1 has a high half of 0 and a low half
    // of 1, and the programs begin at entry 32.
    ASSERT_EQ(sent.size(), 48u);
    EXPECT_EQ(sent[0], "B0 00 00");
    EXPECT_EQ(sent[15], "BF 00 00");
    EXPECT_EQ(sent[16], "B0 20 01");
    EXPECT_EQ(sent[32], "C0 05");
    EXPECT_EQ(sent[47], "CF 05");
    EXPECT_TRUE(series(*f.processor).empty()) << "nothing changed since";

    // A program number has to fit in seven bits. Only the two bank kinds remain, 2 * 16 = 32
    // messages.
    f.processor->SetCurrentPreset(0, 130);
    sent = series(*f.processor);
    ASSERT_EQ(sent.size(), 32u) << "a program number of 130 cannot be sent; the bank select still goes";
    EXPECT_EQ(sent[16], "B0 20 00");

    f.processor->SetCurrentPreset(0, 3);
    f.processor->SetProgramChangeChannel(4);
    f.controller.SetMIDIOutForBankSelectEnabled(false);
    EXPECT_EQ(series(*f.processor), std::vector<std::string>{"C3 03"}) << "a fixed channel gets one message";

    // While a received program change waits to be applied, nothing is sent.
    // SetProgramChangeApplied ends the wait, and the preset is sent then and not lost.
    f.Feed(Bytes({0xC3, 9})); // a received program change is being handled
    f.processor->SetCurrentPreset(0, 9);
    EXPECT_TRUE(series(*f.processor).empty());
    f.processor->SetProgramChangeApplied(1);
    EXPECT_EQ(series(*f.processor), std::vector<std::string>{"C3 09"});
}

TEST(MIDIController, FullOutputBufferSendsTheRestLater)
{
    CControllerFixture f;
    f.controller.SetMIDIOutForInputParamsEnabled(true);
    for (int i = 0; i < 4; ++i)
    {
        f.Learn(i, IMIDICCSetting::kNRPN, i);
        f.params[i]->SetValue(0.25 * i);
    }
    std::vector<std::string> all;
    int blocks = 0;
    // Each pass stands for one block with an empty buffer of 100 events. The limit of ten ends the
    // test if the output never runs dry.
    for (; blocks < 10; ++blocks)
    {
        CRecordingTarget out(100);
        f.processor->SendInputParamsMIDI(out);
        if (out.events.empty())
            break;
        all.insert(all.end(), out.events.begin(), out.events.end());
    }
    // The 256 messages do not fit in two blocks of 100, so three are needed; the fourth pass finds
    // nothing and leaves the loop.
    EXPECT_EQ(blocks, 3);
    // 4 settings x 16 channels x 4 messages, a refused setting sent whole again.
    EXPECT_GE(all.size(), 256u);
    CRecordingTarget unlimited;
    // A target with ample room shows that no refused message is still waiting.
    f.processor->SendInputParamsMIDI(unlimited);
    EXPECT_TRUE(unlimited.events.empty());
}

TEST(MIDIController, SettingsEditedWhileTheAudioThreadReads)
{
    // The GUI edits the assignments and switches while the audio thread
    // matches events and sends values: every field is read whole.
    CControllerFixture f;
    f.controller.SetMIDIOutForInputParamsEnabled(true);
    for (int i = 0; i < 4; ++i)
        f.Learn(i, IMIDICCSetting::kCC, i);
    std::atomic<bool> stop{false};
    std::thread gui([&] {
        for (int n = 0; !stop.load(); ++n)
        {
            IMIDICCSetting& setting = f.controller.GetInputCCSettings().GetAt(n % 4);
            // The numbers stay below 128, so they are valid for both types and are not cut when
            // the type switches. Channels run from 0, any channel, to 16.
            setting.SetType(n % 3 == 0 ? IMIDICCSetting::kNRPN : IMIDICCSetting::kCC);
            setting.SetNumber(n % 128);
            setting.SetChannel(n % 17);
            // The setting's maximum goes up to 1.4, above the parameter's own limit of 1. The
            // final check therefore also covers values that the setting alone would let through.
            setting.SetMax(1.0 + (n % 5) * 0.1);
            f.controller.GetNextPresetTrigger().SetNumber(n % 128);
            f.controller.SetMIDIOutForInputParamsEnabled(n % 2 == 0);
        }
    });
    CRecordingTarget out;
    for (int block = 0; block < 2000; ++block)
    {
        // The test's own thread plays the audio thread, with data bytes that stay within seven
        // bits.
        f.Feed(Bytes({0xB0 + block % 16, block % 128, block % 127}));
        f.processor->AdvanceMIDIEditTimeouts(64);
        f.processor->SendInputParamsMIDI(out);
        out.events.clear();
    }
    // The GUI thread works on the fixture by reference, so it must be stopped and joined before
    // the fixture is destroyed.
    stop.store(true);
    gui.join();
    for (const auto& param : f.params)
        EXPECT_TRUE(param->GetValue() >= 0.0 && param->GetValue() <= 1.0);
}

} // namespace
