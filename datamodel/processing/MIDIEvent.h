#pragma once

// Short MIDI messages with a time stamp, the targets that receive them and the
// owning event collection.
//
// An event holds at most 4 data bytes (status byte first); sizes handed in
// from outside (devices, plug-ins, the network) are clamped to 0..4, and no
// operation reads or writes more than 4 bytes. A longer message (system
// exclusive) travels as consecutive events of up to 4 bytes.
//
// Time: seconds when the event comes from an input device; within a
// processing block, the sample position in the block. Tag: -1 unless a
// producer sets another value; comparisons and sorting ignore it.
//
// Events and collections are plain values owned by one thread at a time.

#include "core/base/CollectionViews.h"

#include <cstdint>

namespace Orvel::Audio::MIDI
{

class IConstMIDIEvent
{
public:
    // Number of valid data bytes, 0 to 4.
    virtual int GetSize() const = 0;
    // The data bytes, status byte first: 4 bytes are readable.
    virtual const unsigned char* GetData() const = 0;
    virtual double GetTime() const = 0;
    virtual int GetTag() const = 0;

    virtual ~IConstMIDIEvent() = default;
};

class IMIDIEvent : public virtual IConstMIDIEvent
{
public:
    using IConstMIDIEvent::GetData;

    // Clamped to 0..4.
    virtual void SetSize(int size) = 0;
    // Writable data bytes: 4 bytes.
    virtual unsigned char* GetData() = 0;
    virtual void SetTime(double time) = 0;
    virtual void SetTag(int tag) = 0;

    ~IMIDIEvent() override = default;
};

class CMIDIEvent : public virtual IMIDIEvent, public virtual IConstMIDIEvent
{
public:
    static constexpr int kMaxSize = 4;

    // Size 3, data 00 00 00 00, time 0.0, tag -1.
    CMIDIEvent() = default;
    // The size (clamped), time and tag of the other, and its 4 data bytes
    // whatever its size (zeros when it has no data).
    explicit CMIDIEvent(const IConstMIDIEvent& other);
    CMIDIEvent(const CMIDIEvent& other) = default;
    CMIDIEvent& operator=(const CMIDIEvent& other) = default;
    ~CMIDIEvent() override = default;

    int GetSize() const override { return m_size; }
    const unsigned char* GetData() const override { return m_data; }
    double GetTime() const override { return m_time; }
    int GetTag() const override { return m_tag; }

    void SetSize(int size) override;
    unsigned char* GetData() override { return m_data; }
    void SetTime(double time) override { m_time = time; }
    void SetTag(int tag) override { m_tag = tag; }

private:
    unsigned char m_data[kMaxSize] = {0, 0, 0, 0};
    std::int32_t m_size = 3;
    double m_time = 0.0;
    std::int32_t m_tag = -1;
};

// Sizes clamped to the 0..4 bytes an event can hold.
int ClampMIDIEventSize(int size);

// dst takes src's size (clamped) and time and that many data bytes; the tag is not copied.
void CopyMIDIEvent(const IConstMIDIEvent& src, IMIDIEvent& dst);
// Compares sizes, then the data bytes (at most 4); time and tag are ignored.
// Equal when the size is 0 or less or either data pointer is null.
bool MIDIEventsEqual(const IConstMIDIEvent& a, const IConstMIDIEvent& b);
// Assigns [first, last) to out, out + 1, ...; returns the position after the last written.
CMIDIEvent* CopyMIDIEventRange(const CMIDIEvent* first, const CMIDIEvent* last, CMIDIEvent* out);

class IMIDITarget
{
public:
    // True when the event was taken.
    virtual bool AddEvent(const IConstMIDIEvent& event) = 0;
    // True when all were taken.
    virtual bool AddEvents(const Core::IConstVector<IConstMIDIEvent>& events) = 0;

    virtual ~IMIDITarget() = default;
};

// Drops everything and reports success.
class CDummyMidiTarget : public IMIDITarget
{
public:
    bool AddEvent(const IConstMIDIEvent&) override { return true; }
    bool AddEvents(const Core::IConstVector<IConstMIDIEvent>&) override { return true; }
};

// A fixed number of events, each allocated on its own and owned; empty by default.
class CMIDIEventCollection : public Core::TCollection<CMIDIEvent, IConstMIDIEvent, Core::IConstVector<IConstMIDIEvent>>
{
public:
    // `count` copies of source[0..count) when given, else default events.
    explicit CMIDIEventCollection(int count = 0, const CMIDIEvent* source = nullptr) : TCollection(count, source) {}
};

} // namespace Orvel::Audio::MIDI
