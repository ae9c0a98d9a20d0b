/*
 * Exercises the MIDI event value type, which stores up to four data bytes with a size, a time and
 * a tag, together with the free functions that copy and compare events. Foreign events with untrue
 * sizes are passed in to show that sizes are clamped and that no more than four bytes are touched.
 * The last test covers copying ranges, the dummy target and collections.
 */
#include "datamodel/processing/MIDIEvent.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace Orvel::Audio::MIDI;

// An event from outside (a device or plug-in) that claims a size of its own
// over exactly 4 bytes of separately allocated data.
class CForeignEvent : public IMIDIEvent
{
public:
    // The claimed size is stored unchecked, while the data is four bytes counting up from fill, by
    // default 0x11 to 0x14. As a separate heap block, it lets AddressSanitizer report access to a
    // fifth byte.
    explicit CForeignEvent(int claimedSize, unsigned char fill = 0x11) : m_data(new unsigned char[4]), m_size(claimedSize)
    {
        for (int i = 0; i < 4; ++i)
            m_data[i] = static_cast<unsigned char>(fill + i);
    }

    int GetSize() const override { return m_size; }
    const unsigned char* GetData() const override { return m_data.get(); }
    // Time and tag are fixed and their setters do nothing, so a 2.5 or 7 found elsewhere must have
    // been copied from here.
    double GetTime() const override { return 2.5; }
    int GetTag() const override { return 7; }
    void SetSize(int size) override { m_size = size; }
    unsigned char* GetData() override { return m_data.get(); }
    void SetTime(double) override {}
    void SetTag(int) override {}

private:
    std::unique_ptr<unsigned char[]> m_data;
    int m_size;
};

TEST(MIDIEvent, DefaultsAndConstructionFromAnotherEvent)
{
    const CMIDIEvent event;
    EXPECT_EQ(event.GetSize(), 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(event.GetData()[i], 0);
    EXPECT_EQ(event.GetTime(), 0.0);
    EXPECT_EQ(event.GetTag(), -1);

    CForeignEvent programChange(2);
    programChange.GetData()[0] = 0xC0;
    programChange.GetData()[1] = 0x05;
    const CMIDIEvent copy(programChange);
    EXPECT_EQ(copy.GetSize(), 2);
    EXPECT_EQ(copy.GetData()[0], 0xC0);
    EXPECT_EQ(copy.GetData()[3], programChange.GetData()[3]); // all four bytes travel
    EXPECT_EQ(copy.GetTime(), 2.5);
    EXPECT_EQ(copy.GetTag(), 7);
}

TEST(MIDIEvent, OutsideSizesAreClampedToTheFourBytes)
{
    // Sizes are held to 0 through 4: -3 becomes 0 and 300 becomes 4.
    const struct
    {
        int claimed;
        int stored;
    } cases[] = {{-3, 0}, {0, 0}, {4, 4}, {5, 4}, {300, 4}};
    for (const auto& c : cases)
    {
        CMIDIEvent event;
        event.SetSize(c.claimed);
        EXPECT_EQ(event.GetSize(), c.stored) << c.claimed;

        const CForeignEvent foreign(c.claimed);
        CMIDIEvent copied;
        // CopyMIDIEvent leaves the target's tag alone, so -1 survives although the source reports
        // 7. Construction from another event does take the tag.
        copied.SetTag(-1);
        CopyMIDIEvent(foreign, copied); // ASan: never reads past the foreign 4 bytes
        EXPECT_EQ(copied.GetSize(), c.stored);
        EXPECT_EQ(copied.GetTag(), -1);
        EXPECT_EQ(CMIDIEvent(foreign).GetSize(), c.stored);

        CForeignEvent target(0);
        CopyMIDIEvent(foreign, target); // never writes past the target's 4 bytes
        EXPECT_EQ(target.GetSize(), c.stored);
    }

    // Both hold 0x20 to 0x23; the third event holds 0x21 to 0x24.
    const CForeignEvent a(9, 0x20);
    const CForeignEvent b(9, 0x20);
    const CForeignEvent differentLastByte(9, 0x21);
    EXPECT_TRUE(MIDIEventsEqual(a, b)); // compares 4 bytes, not 9
    EXPECT_FALSE(MIDIEventsEqual(a, differentLastByte));
}

TEST(MIDIEvent, EqualityIgnoresTimeAndTag)
{
    CMIDIEvent noteOn;
    noteOn.GetData()[0] = 0x90;
    noteOn.GetData()[1] = 0x40;
    noteOn.GetData()[2] = 0x7F;
    CMIDIEvent later = noteOn;
    later.SetTime(12.0);
    later.SetTag(3);
    later.GetData()[3] = 0x55; // past the size
    EXPECT_TRUE(MIDIEventsEqual(noteOn, later));
    // Sizes 3 and 2 make the events unequal although their first two bytes agree.
    later.SetSize(2);
    EXPECT_FALSE(MIDIEventsEqual(noteOn, later));
    // With size 0 on both sides no byte is compared, so different status bytes do not matter.
    later.SetSize(0);
    noteOn.SetSize(0);
    later.GetData()[0] = 0x80;
    EXPECT_TRUE(MIDIEventsEqual(noteOn, later));
}

TEST(MIDIEvent, RangeCopyTargetsAndCollections)
{
    CMIDIEvent events[3];
    for (int i = 0; i < 3; ++i)
        events[i].SetTime(i);
    CMIDIEvent out[3];
    // Returns the end of the written range, as std::copy does.
    EXPECT_EQ(CopyMIDIEventRange(events, events + 3, out), out + 3);
    EXPECT_EQ(out[2].GetTime(), 2.0);

    CDummyMidiTarget target;
    const CMIDIEventCollection empty;
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_TRUE(target.AddEvent(events[0]));
    EXPECT_TRUE(target.AddEvents(empty));

    const CMIDIEventCollection two(2, events);
    EXPECT_EQ(two.GetCount(), 2);
    EXPECT_EQ(two.GetAt(1).GetTime(), 1.0);
    // Different addresses show that the collection holds copies of the events.
    EXPECT_NE(&two.GetAt(1), static_cast<const IConstMIDIEvent*>(&events[1]));
}

} // namespace
