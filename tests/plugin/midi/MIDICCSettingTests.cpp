/*
 * Tests the records that assign MIDI messages to parameters and to preset actions: their number
 * limits, change events, copying and XML form. A template wrapper counts a record's change events
 * while the record is edited, assigned or read. Two text helpers turn XML into a record's data
 * object and back into a compact string, so that written records can be compared character by
 * character. The reading tests start from values that differ from the input, which shows whether a
 * field was read, reset or left alone.
 */
#include "plugin/midi/MIDICCSetting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/base/CollectionViews.h"
#include "serialization/XmlDataObject.h"

namespace
{

using namespace Orvel;
using namespace Orvel::Audio::Plugin;
using Orvel::DataModel::Objects::EParamValueCurve;
using Serialization::CXmlDataObject;

struct CMIDICCCounter : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

// Counts the change events of one record while it lives.
template <class Record>
struct CWatched
{
    CWatched() { record.GetChangedEvent().AddListener(&counter); }
    // The counter is declared after the record and is destroyed first, so it is disconnected while
    // both still exist.
    ~CWatched() { record.GetChangedEvent().Disconnect(&counter); }
    Record record;
    CMIDICCCounter counter;
};

// Returns the XML as text without its declaration and trailing line ends. Everything up to and
// including the first "?>" is cut, and text without that mark is kept from its start.
std::string Compact(const CXmlDataObject& xml)
{
    char* text = nullptr;
    xml.SaveToText(text);
    // SaveToText hands over an array that the caller must free; the holder does that on return,
    // after the text has been copied into the string.
    std::unique_ptr<char[]> holder(text);
    std::string result(text);
    if (std::size_t start = result.find("?>"); start != std::string::npos)
        result.erase(0, start + 2);
    while (!result.empty() && result.back() == '\n')
        result.pop_back();
    return result;
}

CXmlDataObject Parse(const char* text)
{
    CXmlDataObject xml("R");
    // A failed load marks the test as failed but does not stop it, so the caller still gets an
    // object.
    EXPECT_TRUE(xml.LoadFromText(text));
    return xml;
}

TEST(MIDICCSetting, NumberIsClampedByType)
{
    struct Case
    {
        IMIDICCSetting::EEventTrigger type;
        int requested;
        int stored;
    } cases[] = {
        {IMIDICCSetting::kCC14Bit, 40, 31},      {IMIDICCSetting::kCC, -3, 0},
        {IMIDICCSetting::kNRPN, 20000, 16383},   {IMIDICCSetting::kNRPN, 16383, 16383},
        {IMIDICCSetting::kCC, 200, 127},         {IMIDICCSetting::kPitchBend, 64, 0},
        {IMIDICCSetting::kChannelTouch, 5, 0},   {IMIDICCSetting::kNote, 60, 60},
    };
    for (const Case& c : cases)
    {
        CMIDICCSetting setting;
        // The type is set first because it decides the limit: 40 becomes 31 for a 14-bit
        // controller, while 64 becomes 0 for pitch bend, which has no number.
        setting.SetType(c.type);
        setting.SetNumber(c.requested);
        EXPECT_EQ(setting.GetNumber(), c.stored) << "type " << c.type << " number " << c.requested;
    }
}

TEST(MIDICCSetting, SettersFireOnlyOnChange)
{
    CWatched<CMIDICCSetting> w;
    w.record.SetChannel(5);
    w.record.SetChannel(5);
    EXPECT_EQ(w.counter.count, 1);
    // These three values equal the defaults of a new record, so no event follows.
    w.record.SetMin(0.0);
    w.record.SetCurve(DataModel::Objects::kCurveLinear);
    w.record.SetMIDIEnabled(false);
    EXPECT_EQ(w.counter.count, 1);

    w.record.SetNumber(64);
    w.counter.count = 0;
    // Pitch bend allows only number 0, so this call also moves the number from 64 to 0.
    w.record.SetType(IMIDICCSetting::kPitchBend);
    EXPECT_EQ(w.record.GetNumber(), 0);
    EXPECT_EQ(w.counter.count, 1) << "type and number change together, one event";

    CMIDIActionTriggerSetting trigger;
    CMIDICCCounter triggerCounter;
    trigger.GetChangedEvent().AddListener(&triggerCounter);
    trigger.SetNumber(500); // no check on triggers
    trigger.SetNumber(500);
    EXPECT_EQ(trigger.GetNumber(), 500);
    EXPECT_EQ(triggerCounter.count, 1);
    trigger.GetChangedEvent().Disconnect(&triggerCounter);
}

TEST(MIDICCSetting, CopyKeepsValuesAndNeverFires)
{
    CMIDICCSetting source(true);
    source.SetType(IMIDICCSetting::kNRPN);
    source.SetNumber(1000);
    source.SetChannel(3);
    source.SetMin(-2.0);
    source.SetMax(7.5);
    source.SetCurve(DataModel::Objects::kCurveSquare);
    source.SetMIDIEnabled(true);

    CWatched<CMIDICCSetting> target;
    // Assignment replaces the values without telling listeners, so code that watches the target
    // has to be informed in some other way.
    target.record = source;
    EXPECT_EQ(target.counter.count, 0);
    EXPECT_EQ(target.record.GetNumber(), 1000);
    EXPECT_EQ(target.record.GetCurve(), DataModel::Objects::kCurveSquare);
    EXPECT_DOUBLE_EQ(target.record.GetMax(), 7.5);
    EXPECT_TRUE(target.record.IsAutomationEnabled());

    // Copied through the interface, the fallback automation switch is off: an
    // old record read into the copy leaves automation off.
    CMIDICCSetting viaInterface(static_cast<const IMIDICCSetting&>(source));
    EXPECT_TRUE(viaInterface.IsAutomationEnabled());
    // The record has no version and no automationEnabled, so automation takes the fallback. The
    // returned result is not used here; the interest is in the switch.
    viaInterface.DeSerialize(Parse(R"(<R channel="1" number="2" enabled="1" min="0" max="1" curve="Linear"/>)"));
    EXPECT_FALSE(viaInterface.IsAutomationEnabled());
}

TEST(MIDICCSetting, WritesVersion3InOrder)
{
    CXmlDataObject xml("R");
    CMIDICCSetting setting(false);
    // The whole string is compared, so the order of the attributes is pinned along with their
    // values. A new record has both min and max at 0, which leaves its range empty until the
    // caller sets it.
    EXPECT_TRUE(setting.Serialize(xml));
    EXPECT_EQ(Compact(xml), "<R channel=\"0\" version=\"3\" number=\"0\" midiEnabled=\"0\" automationEnabled=\"0\" "
                            "curve=\"Linear\" min=\"0\" max=\"0\" type=\"CC\"/>");

    CXmlDataObject bad("R");
    // The value 13 has no curve name. Serialize reports failure and leaves the curve out, but goes
    // on to write the fields after it, such as the type.
    setting.SetCurve(static_cast<EParamValueCurve>(13));
    EXPECT_FALSE(setting.Serialize(bad));
    EXPECT_FALSE(bad.HasValue("curve"));
    EXPECT_TRUE(bad.HasValue("type"));
}

TEST(MIDICCSetting, ReadsEveryVersion)
{
    struct Case
    {
        const char* name;
        const char* xml;
        // The expected return value. A false result does not mean that nothing was read: the
        // fields below it and the channel are checked in failing cases too.
        bool ok;
        bool midi;
        bool automation;
        IMIDICCSetting::EEventTrigger type;
        EParamValueCurve curve;
    } cases[] = {
        {"v3", R"(<R channel="2" version="3" number="7" midiEnabled="1" automationEnabled="0" curve="Exp" min="0" max="1" type="Note"/>)",
         true, true, false, IMIDICCSetting::kNote, DataModel::Objects::kCurveExp},
        {"v2 takes enabled and the type",
         R"(<R channel="2" version="2" number="7" enabled="1" curve="Log" min="0" max="1" type="Vel"/>)", true, true, true,
         IMIDICCSetting::kVelocity, DataModel::Objects::kCurveLog},
        {"v1 keeps the type", R"(<R channel="2" version="1" number="7" enabled="1" curve="Log" min="0" max="1" type="Vel"/>)",
         true, true, true, IMIDICCSetting::kPitchBend, DataModel::Objects::kCurveLog},
        {"no version reads as 1 and fails", R"(<R channel="2" number="7" enabled="1" curve="Log" min="0" max="1"/>)", false,
         true, true, IMIDICCSetting::kPitchBend, DataModel::Objects::kCurveLog},
        {"curve names are exact", R"(<R channel="2" version="3" number="7" midiEnabled="1" automationEnabled="1" curve="linear" min="0" max="1" type="CC"/>)",
         false, true, true, IMIDICCSetting::kCC, DataModel::Objects::kCurveLinear},
        {"a missing curve resets to Linear", R"(<R channel="2" version="3" number="7" midiEnabled="0" automationEnabled="1" min="0" max="1" type="CC"/>)",
         false, false, true, IMIDICCSetting::kCC, DataModel::Objects::kCurveLinear},
        {"unknown type keeps it", R"(<R channel="2" version="3" number="7" midiEnabled="1" automationEnabled="1" curve="Log" min="0" max="1" type="Foo"/>)",
         false, true, true, IMIDICCSetting::kPitchBend, DataModel::Objects::kCurveLog},
    };
    for (const Case& c : cases)
    {
        CMIDICCSetting setting(true); // the fallback automation switch is on
        // Pitch bend and the square curve appear in no input record. If one of them is found after
        // reading, the field was kept; a Linear curve where the input has no valid name shows a
        // reset.
        setting.SetType(IMIDICCSetting::kPitchBend);
        setting.SetAutomationEnabled(true);
        setting.SetCurve(DataModel::Objects::kCurveSquare);
        EXPECT_EQ(setting.DeSerialize(Parse(c.xml)), c.ok) << c.name;
        EXPECT_EQ(setting.IsMIDIEnabled(), c.midi) << c.name;
        EXPECT_EQ(setting.IsAutomationEnabled(), c.automation) << c.name;
        EXPECT_EQ(setting.GetType(), c.type) << c.name;
        EXPECT_EQ(setting.GetCurve(), c.curve) << c.name;
        EXPECT_EQ(setting.GetChannel(), 2) << c.name;
    }
}

TEST(MIDICCSetting, ReadFiresOnceWhenSomethingChanged)
{
    CWatched<CMIDICCSetting> w;
    CXmlDataObject same("R");
    // Reading back the record's own output changes no field and so must stay silent.
    w.record.Serialize(same);
    EXPECT_TRUE(w.record.DeSerialize(same));
    EXPECT_EQ(w.counter.count, 0);

    CXmlDataObject other("R");
    CMIDICCSetting changed;
    // Two fields differ from the watched record, yet the read reports them with one event.
    changed.SetChannel(9);
    changed.SetMax(3.0);
    changed.Serialize(other);
    EXPECT_TRUE(w.record.DeSerialize(other));
    EXPECT_EQ(w.counter.count, 1);
    EXPECT_EQ(w.record.GetChannel(), 9);
}

TEST(MIDIActionTriggerSetting, RoundTripAndTypeNames)
{
    CMIDIActionTriggerSetting trigger;
    trigger.SetType(IMIDIActionTriggerSetting::kNoteOn);
    trigger.SetChannel(4);
    trigger.SetNumber(60);
    trigger.SetMIDIEnabled(true);
    CXmlDataObject xml("R");
    EXPECT_TRUE(trigger.Serialize(xml));
    EXPECT_EQ(Compact(xml), "<R channel=\"4\" number=\"60\" midiEnabled=\"1\" type=\"NoteOn\"/>");

    CWatched<CMIDIActionTriggerSetting> read;
    EXPECT_TRUE(read.record.DeSerialize(xml));
    EXPECT_EQ(read.record.GetType(), IMIDIActionTriggerSetting::kNoteOn);
    EXPECT_EQ(read.record.GetNumber(), 60);
    EXPECT_EQ(read.counter.count, 1);

    // "Note" is a type name for the controller settings but not for triggers. The read fails and
    // the earlier type stays.
    EXPECT_FALSE(read.record.DeSerialize(Parse(R"(<R channel="4" number="60" midiEnabled="1" type="Note"/>)")));
    EXPECT_EQ(read.record.GetType(), IMIDIActionTriggerSetting::kNoteOn);

    CMIDIActionTriggerSetting copy;
    copy = trigger;
    EXPECT_EQ(copy.GetChannel(), 4);
}

TEST(MIDICCSetting, CopyMIDICCSettingsCopiesTheCommonPart)
{
    Core::TDynamicCollection<CMIDICCSetting, IMIDICCSetting> source;
    // The source is longer than the destination on purpose: the copy stops at the shorter length,
    // and the destination keeps its two entries.
    source.GetVector().SetCount(3, false);
    for (int i = 0; i < 3; ++i)
    {
        source.GetAt(i).SetType(IMIDICCSetting::kNRPN);
        // Numbers above 127 make the copy order visible. Set while a CC type was in force, 301
        // would be cut to 127, and a later change to NRPN would not bring it back.
        source.GetAt(i).SetNumber(300 + i);
        source.GetAt(i).SetMin(-1.0);
        source.GetAt(i).SetMax(i);
    }
    Core::TDynamicCollection<CInputMIDICCSetting, IMIDICCSetting> destination;
    destination.GetVector().SetCount(2, false);
    CopyMIDICCSettings(source, destination);
    ASSERT_EQ(destination.GetCount(), 2);
    EXPECT_EQ(destination.GetAt(1).GetType(), IMIDICCSetting::kNRPN);
    EXPECT_EQ(destination.GetAt(1).GetNumber(), 301) << "the type is copied before the number";
    EXPECT_DOUBLE_EQ(destination.GetAt(1).GetMax(), 1.0);
    EXPECT_TRUE(destination.GetAt(0).IsAutomationEnabled() == false) << "the source's switch is copied";
}

TEST(MIDICCSetting, TypeDisplayList)
{
    // The names are joined by semicolons, nine in all, and comparing the full string fixes both
    // their spelling and their order.
    EXPECT_STREQ(GetMIDICCTypeDisplayList(),
                 "CC;CC 14-bit;NRPN;Note Velocity;Note On/Off;Note;Aftertouch;Pitch Bend;Channel Pressure");
}

} // namespace
