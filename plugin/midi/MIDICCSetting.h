#pragma once

// The two value records that say which MIDI message drives what:
// - CMIDICCSetting binds one parameter to one MIDI controller (type, channel,
//   number, response curve, the parameter range the controller spans, and the
//   MIDI and automation switches);
// - CMIDIActionTriggerSetting binds an action to one incoming control change
//   or note-on.
//
// Threads: the GUI edits a record while the audio thread reads it. Every field
// is an atomic read and written on its own (relaxed): a reader sees each field
// as last stored, never a torn value. The change event runs its listeners on
// the thread that changed the record.

#include "core/base/Collections.h"
#include "core/threads/EventProvider.h"
#include "serialization/DataStream.h"

#include <atomic>

namespace Orvel::DataModel::Objects
{

// Response curves between a controller's position and a parameter, stored by name.
enum EParamValueCurve : int
{
    kCurveLog3 = 0,
    kCurveLog2,
    kCurveLog1,
    kCurveLog0,
    kCurveSquareRoot,
    kCurveLog,
    kCurveLinear,
    kCurveExp,
    kCurveSquare,
    kCurveExp0,
    kCurveExp1,
    kCurveExp2,
    kCurveExp3,
    kCurveCount
};

} // namespace Orvel::DataModel::Objects

namespace Orvel::Audio::Plugin
{

class IMIDICCSetting
{
public:
    // MIDI types, stored by name ("CC", "CC14Bit", "NRPN", "Vel", "NoteOnOff",
    // "Note", "PolyTouch", "PitchB", "ChannelTouch").
    enum EEventTrigger : int
    {
        kCC = 0,
        kCC14Bit,
        kNRPN,
        kVelocity,
        kNoteOnOff,
        kNote,
        kPolyTouch,
        kPitchBend,
        kChannelTouch,
        kTypeCount
    };

    virtual void SetMIDIEnabled(bool enabled) = 0;
    virtual bool IsMIDIEnabled() const = 0;
    virtual EEventTrigger GetType() const = 0;
    // Stores the type and clamps the stored number to the type's range; one
    // change event for both.
    virtual void SetType(EEventTrigger type) = 0;
    // 1-16; 0 = any channel on input and every channel on output.
    virtual int GetChannel() const = 0;
    virtual void SetChannel(int channel) = 0;
    virtual int GetNumber() const = 0;
    // Negative gives 0; at most 31 for CC14Bit, 16383 for NRPN, always 0 for
    // PitchB and ChannelTouch, 127 for the others.
    virtual void SetNumber(int number) = 0;
    virtual void SetAutomationEnabled(bool enabled) = 0;
    virtual bool IsAutomationEnabled() const = 0;
    virtual DataModel::Objects::EParamValueCurve GetCurve() const = 0;
    virtual void SetCurve(DataModel::Objects::EParamValueCurve curve) = 0;
    // Parameter values, in the parameter's own units, at the two ends of the
    // controller's travel; no order between them is enforced.
    virtual double GetMin() const = 0;
    virtual void SetMin(double value) = 0;
    virtual double GetMax() const = 0;
    virtual void SetMax(double value) = 0;
    // Fires once for each setter call that changed something.
    virtual Core::IEventProvider& GetChangedEvent() = 0;

    virtual ~IMIDICCSetting() = default;
};

class IMIDIActionTriggerSetting
{
public:
    enum EEventTrigger : int
    {
        kCC = 0,
        kNoteOn = 1,
    };

    virtual void SetMIDIEnabled(bool enabled) = 0;
    virtual bool IsMIDIEnabled() const = 0;
    virtual EEventTrigger GetType() const = 0;
    virtual void SetType(EEventTrigger type) = 0;
    virtual int GetChannel() const = 0;
    virtual void SetChannel(int channel) = 0;
    virtual int GetNumber() const = 0;
    virtual void SetNumber(int number) = 0;
    virtual Core::IEventProvider& GetChangedEvent() = 0;

    virtual ~IMIDIActionTriggerSetting() = default;
};

// The stored names; null outside the tables.
const char* GetParamValueCurveName(int curve);
const char* GetMIDICCTypeName(int type);
// "CC;CC 14-bit;NRPN;...;Channel Pressure": the shown names of the nine types,
// built once; valid until the process ends.
const char* GetMIDICCTypeDisplayList();

// Setters fire the change event only when the value changes (doubles compared
// by equality). Copies get an event of their own, and assignment never fires.
class CMIDICCSetting : public virtual IMIDICCSetting, public virtual Serialization::ISerializable
{
public:
    // automation: the automation switch and the value it takes when a record
    // older than version 3 is read.
    explicit CMIDICCSetting(bool automation = false);
    // Copies all values, the fallback automation switch included.
    CMIDICCSetting(const CMIDICCSetting& other);
    // The eight values the interface offers; the fallback automation switch is false.
    explicit CMIDICCSetting(const IMIDICCSetting& other);
    CMIDICCSetting& operator=(const CMIDICCSetting& other);
    ~CMIDICCSetting() override = default;

    // The getters are final, so that the audio thread's reads through a
    // CMIDICCSetting are direct atomic loads.
    void SetMIDIEnabled(bool enabled) override;
    bool IsMIDIEnabled() const final { return m_midiEnabled.load(std::memory_order_relaxed); }
    EEventTrigger GetType() const final { return m_type.load(std::memory_order_relaxed); }
    void SetType(EEventTrigger type) override;
    int GetChannel() const final { return m_channel.load(std::memory_order_relaxed); }
    void SetChannel(int channel) override;
    int GetNumber() const final { return m_number.load(std::memory_order_relaxed); }
    void SetNumber(int number) override;
    void SetAutomationEnabled(bool enabled) override;
    bool IsAutomationEnabled() const final { return m_automationEnabled.load(std::memory_order_relaxed); }
    DataModel::Objects::EParamValueCurve GetCurve() const final { return m_curve.load(std::memory_order_relaxed); }
    void SetCurve(DataModel::Objects::EParamValueCurve curve) override;
    double GetMin() const final { return m_min.load(std::memory_order_relaxed); }
    void SetMin(double value) override;
    double GetMax() const final { return m_max.load(std::memory_order_relaxed); }
    void SetMax(double value) override;
    Core::IEventProvider& GetChangedEvent() override { return m_changed; }

    // Record version 3: "channel", "version", "number", "midiEnabled",
    // "automationEnabled", "curve" (name), "min", "max", "type" (name). A curve
    // or type outside its table is left out and the result is false.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // Reads versions 1 to 3 (before 3 the MIDI switch is "enabled" and the
    // automation switch takes the fallback; before 2 the type is not read). A
    // missing key keeps its field, except the curve, which falls back to
    // "Linear". Fires one change event when anything changed. False when a key
    // is missing or a name matches no stored name exactly.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    // The number clamped to the range of the type.
    static int ClampNumber(int number, EEventTrigger type);

private:
    void CopyValues(const CMIDICCSetting& other);
    void Notify() { m_changed.Notify(); }

    std::atomic<int> m_channel{0};
    std::atomic<int> m_number{0};
    std::atomic<bool> m_midiEnabled{false};
    std::atomic<bool> m_automationEnabled;
    bool m_defaultAutomationEnabled;
    std::atomic<double> m_min{0.0};
    std::atomic<double> m_max{0.0};
    std::atomic<DataModel::Objects::EParamValueCurve> m_curve{DataModel::Objects::kCurveLinear};
    std::atomic<EEventTrigger> m_type{kCC};
    System::CMTEventProvider m_changed;
};

// A setting of a plug-in model's input parameter: the automation switch starts on.
class CInputMIDICCSetting : public CMIDICCSetting
{
public:
    CInputMIDICCSetting() : CMIDICCSetting(true) {}
    CInputMIDICCSetting(const CInputMIDICCSetting& other) = default;
    CInputMIDICCSetting& operator=(const CInputMIDICCSetting& other) = default;
};

class CMIDIActionTriggerSetting : public virtual IMIDIActionTriggerSetting,
                                  public virtual Serialization::ISerializable
{
public:
    CMIDIActionTriggerSetting() = default;
    CMIDIActionTriggerSetting(const CMIDIActionTriggerSetting& other);
    CMIDIActionTriggerSetting& operator=(const CMIDIActionTriggerSetting& other);
    ~CMIDIActionTriggerSetting() override = default;

    // No setter checks its value.
    void SetMIDIEnabled(bool enabled) override;
    bool IsMIDIEnabled() const override { return m_midiEnabled.load(std::memory_order_relaxed); }
    EEventTrigger GetType() const override { return m_type.load(std::memory_order_relaxed); }
    void SetType(EEventTrigger type) override;
    int GetChannel() const override { return m_channel.load(std::memory_order_relaxed); }
    void SetChannel(int channel) override;
    int GetNumber() const override { return m_number.load(std::memory_order_relaxed); }
    void SetNumber(int number) override;
    Core::IEventProvider& GetChangedEvent() override { return m_changed; }

    // "channel", "number", "midiEnabled", "type" ("CC" or "NoteOn"); no version.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // A type name that is neither "CC" nor "NoteOn" keeps the type and gives false.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    std::atomic<EEventTrigger> m_type{kCC};
    std::atomic<int> m_channel{0};
    std::atomic<int> m_number{0};
    std::atomic<bool> m_midiEnabled{false};
    System::CMTEventProvider m_changed;
};

// For each index below the smaller count: type, channel, MIDI switch,
// automation switch, number, curve, max and min from source to destination,
// through the destination's setters. No resize.
void CopyMIDICCSettings(const Core::IConstVector<IMIDICCSetting>& source, Core::IVector<IMIDICCSetting>& destination);

} // namespace Orvel::Audio::Plugin
