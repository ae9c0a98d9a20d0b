#pragma once

// MIDI control of a plug-in model's parameters.
//
// CMIDIController holds the learned assignments: one MIDI CC setting per model
// input parameter (index 0 is the model's "Bypass", the core's parameters
// follow) and per core output parameter, four triggers that step through
// presets and banks, three MIDI output switches and the last channel message
// received (read by MIDI learn). The GUI and the state code edit it.
//
// CMIDIControlProcessor is the audio-thread side that the model holds beside
// it: it captures program changes and bank selects, tracks the selected NRPN
// number, drives the learned parameters inside a user edit gesture (ended after
// a time-out without matching messages), counts trigger hits, and encodes
// changed values and the current preset's bank and program as MIDI output.
// Nothing it does on the audio thread allocates or locks.

#include "core/base/CollectionViews.h"
#include "core/threads/EventProvider.h"
#include "core/timers/MessageLoop.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "plugin/midi/MIDICCMessage.h"
#include "plugin/midi/MIDICCSetting.h"

#include <atomic>
#include <memory>

namespace Orvel::Audio::MIDI
{
class IConstMIDIEvent;
class IMIDIEvent;
class IMIDITarget;
} // namespace Orvel::Audio::MIDI

namespace Orvel::Audio::Plugin
{

class IMIDIController
{
public:
    virtual bool IsMIDIOutForInputParamsEnabled() const = 0;
    virtual void SetMIDIOutForInputParamsEnabled(bool enabled) = 0;
    virtual bool IsMIDIOutForProgramChangeEnabled() const = 0;
    virtual void SetMIDIOutForProgramChangeEnabled(bool enabled) = 0;
    virtual bool IsMIDIOutForBankSelectEnabled() const = 0;
    virtual void SetMIDIOutForBankSelectEnabled(bool enabled) = 0;
    // One per model input parameter, same index; the count never changes.
    virtual const Core::IVector<IMIDICCSetting>& GetInputCCSettings() const = 0;
    virtual Core::IVector<IMIDICCSetting>& GetInputCCSettings() = 0;
    // One per core output parameter.
    virtual const Core::IVector<IMIDICCSetting>& GetOutputCCSettings() const = 0;
    virtual Core::IVector<IMIDICCSetting>& GetOutputCCSettings() = 0;
    virtual const IMIDIActionTriggerSetting& GetNextPresetTrigger() const = 0;
    virtual IMIDIActionTriggerSetting& GetNextPresetTrigger() = 0;
    virtual const IMIDIActionTriggerSetting& GetPrevPresetTrigger() const = 0;
    virtual IMIDIActionTriggerSetting& GetPrevPresetTrigger() = 0;
    virtual const IMIDIActionTriggerSetting& GetNextBankTrigger() const = 0;
    virtual IMIDIActionTriggerSetting& GetNextBankTrigger() = 0;
    virtual const IMIDIActionTriggerSetting& GetPrevBankTrigger() const = 0;
    virtual IMIDIActionTriggerSetting& GetPrevBankTrigger() = 0;
    // The last channel message received.
    virtual IMIDICCMessage& GetLastMIDIMessage() = 0;

    virtual ~IMIDIController() = default;
};

class CMIDIController : public virtual IMIDIController
{
public:
    CMIDIController(int inputParamCount, int outputParamCount);
    CMIDIController(const CMIDIController&) = delete;
    CMIDIController& operator=(const CMIDIController&) = delete;
    ~CMIDIController() override;

    // Fires when one of the three output switches changes.
    virtual Core::IEventProvider& GetChangedEvent();

    bool IsMIDIOutForInputParamsEnabled() const override;
    void SetMIDIOutForInputParamsEnabled(bool enabled) override;
    bool IsMIDIOutForProgramChangeEnabled() const override;
    void SetMIDIOutForProgramChangeEnabled(bool enabled) override;
    bool IsMIDIOutForBankSelectEnabled() const override;
    void SetMIDIOutForBankSelectEnabled(bool enabled) override;
    const Core::IVector<IMIDICCSetting>& GetInputCCSettings() const override { return m_inputSettings; }
    Core::IVector<IMIDICCSetting>& GetInputCCSettings() override { return m_inputSettings; }
    const Core::IVector<IMIDICCSetting>& GetOutputCCSettings() const override { return m_outputSettings; }
    Core::IVector<IMIDICCSetting>& GetOutputCCSettings() override { return m_outputSettings; }
    const IMIDIActionTriggerSetting& GetNextPresetTrigger() const override { return m_nextPreset; }
    IMIDIActionTriggerSetting& GetNextPresetTrigger() override { return m_nextPreset; }
    const IMIDIActionTriggerSetting& GetPrevPresetTrigger() const override { return m_prevPreset; }
    IMIDIActionTriggerSetting& GetPrevPresetTrigger() override { return m_prevPreset; }
    const IMIDIActionTriggerSetting& GetNextBankTrigger() const override { return m_nextBank; }
    IMIDIActionTriggerSetting& GetNextBankTrigger() override { return m_nextBank; }
    const IMIDIActionTriggerSetting& GetPrevBankTrigger() const override { return m_prevBank; }
    IMIDIActionTriggerSetting& GetPrevBankTrigger() override { return m_prevBank; }
    IMIDICCMessage& GetLastMIDIMessage() override { return m_lastMessage; }

    // The same settings as their records, for the audio thread's direct reads.
    const CMIDICCSetting& GetInputSetting(int index) const { return m_inputSettings.GetVector()[index]; }
    const CMIDICCSetting& GetOutputSetting(int index) const { return m_outputSettings.GetVector()[index]; }

private:
    void SetSwitch(std::atomic<bool>& field, bool enabled);

    Core::TDynamicCollection<CInputMIDICCSetting, IMIDICCSetting> m_inputSettings;
    Core::TDynamicCollection<CMIDICCSetting, IMIDICCSetting> m_outputSettings;
    CMIDIActionTriggerSetting m_nextPreset;
    CMIDIActionTriggerSetting m_prevPreset;
    CMIDIActionTriggerSetting m_nextBank;
    CMIDIActionTriggerSetting m_prevBank;
    CMIDICCMessage m_lastMessage;
    Core::CEventProvider m_changed;
    std::atomic<bool> m_midiOutForInputParams{false};
    std::atomic<bool> m_midiOutForProgramChange{false};
    std::atomic<bool> m_midiOutForBankSelect{false};
};

// The fields of one channel message.
struct CMIDIMessageFields
{
    int kind = 15;
    int channel = 0; // 1-16
    int data1 = 0;
    int data2 = 0;
    int nrpn = -1; // the selected NRPN number, -1 = none
};

// Writes message `part` of the setting's encoding of MIDI value v into the
// event (size, status and data bytes; the channel is left to the caller).
// CC14Bit has 2 parts (MSB on the number, LSB on number + 32), NRPN 4 (99, 98,
// 6, 38), every other type 1. False, and nothing written, past the last part.
bool EncodeMIDICCMessage(const IMIDICCSetting& setting, int value, MIDI::IMIDIEvent& event, int part);

class CMIDIControlProcessor
{
public:
    // Sized from the controller's setting counts; the controller must outlive it.
    explicit CMIDIControlProcessor(CMIDIController& controller);
    CMIDIControlProcessor(const CMIDIControlProcessor&) = delete;
    CMIDIControlProcessor& operator=(const CMIDIControlProcessor&) = delete;
    ~CMIDIControlProcessor();

    // Set-up (before processing) --------------------------------------------------

    // The model's input parameters by model index (not owned); entries past
    // `count` or null are not driven.
    void SetInputParams(DataModel::Objects::ICaptureParam* const* params, int count);
    // The descriptions of the core's output parameters (not owned).
    void SetOutputParamInfos(const DataModel::Objects::IConstParamInfo* const* infos, int count);
    // Resets the NRPN selection and the values sent so far (the per-channel
    // program and bank tables keep theirs) and sets the edit time-out to the
    // block size plus half a second of samples.
    void InitProcessing(int maxBlockSize, double sampleRate);

    // Settings shared with the model's state -------------------------------------

    // -1 = program changes off, 0 = any channel, 1-16 = that channel.
    int GetProgramChangeChannel() const { return m_programChangeChannel.load(std::memory_order_relaxed); }
    void SetProgramChangeChannel(int channel) { m_programChangeChannel.store(channel, std::memory_order_relaxed); }
    // The current preset's bank (0 = factory presets, 1.. = user banks) and its
    // index within the bank; -1 when there is none. Kept by the presets.
    void SetCurrentPreset(int bank, int indexInBank);
    int GetEditTimeout() const { return m_editTimeout; }

    // Audio thread, in the order of one block ---------------------------------------

    // Handles one incoming event. True when it parsed as a channel message
    // (note off/on, control change, poly pressure, pitch bend, channel
    // pressure); lastMessage then holds a copy.
    bool ProcessMIDIInputEvent(const MIDI::IConstMIDIEvent& event, MIDI::CMIDIEvent& lastMessage);
    // Counts the edit gestures down by `samples` and ends those that ran out.
    void AdvanceMIDIEditTimeouts(int samples);
    // With MIDI out for input parameters on: every enabled input setting whose
    // MIDI value differs from the one last sent on a channel is sent there (its
    // own channel, or 1-16 when it is 0). Time stamps 0.
    void SendInputParamsMIDI(MIDI::IMIDITarget& out);
    // Every enabled output setting whose MIDI value changed, on its channel
    // (channel 1 when the setting's is 0). values: the core's output values.
    void SendOutputParamsMIDI(MIDI::IMIDITarget& out, const Core::IConstValueVector<double>& values);
    // Any thread: every value is sent again from the next block on, as if
    // none had been sent (after a state load).
    void RequestResend() { m_resendRequested.store(true, std::memory_order_release); }
    bool IsProgramChangeOutputActive() const;
    // kind 0 bank select MSB, 1 bank select LSB, 2 program change; called with
    // iteration 0, 1, 2 ... until false, the event appended after each true.
    bool MakeProgramChangeMessage(int kind, MIDI::CMIDIEvent& event, int iteration);

    // A parameter value as a MIDI value (0-127, or 0-16383 for CC14Bit, NRPN
    // and PitchB) through the parameter's setting.
    int InputParamToMIDIValue(int index, double value) const;
    int OutputParamToMIDIValue(int index, double value) const;

    // Message-loop side --------------------------------------------------------------

    // Raised on the audio thread whenever a program change or a preset or bank
    // trigger is captured, so that the loop handling them waits for them instead
    // of polling (not owned; null: none). Set while no block runs, or before.
    void SetProgramChangeSignal(System::CLoopSignal* signal) { m_programChangeSignal.store(signal); }

    // The captured program change: pending 1 after a program change arrived,
    // reset to 0 by a bank select that follows before it was handled.
    int ExchangeProgramChangePending(int value) { return m_programChangePending.exchange(value); }
    // 0 while a received program change is being handled (no program change
    // output meanwhile), 1 otherwise.
    void SetProgramChangeApplied(int value) { m_programChangeApplied.store(value); }
    int GetReceivedProgram() const { return m_receivedProgram.load(std::memory_order_relaxed); }
    int GetReceivedProgramChannel() const { return m_receivedProgramChannel.load(std::memory_order_relaxed); }
    // -1 until a bank select came before a program change.
    int GetCurrentBank() const { return m_currentBank.load(std::memory_order_relaxed); }
    // Trigger hits since the last call (next minus previous).
    int TakePresetSteps() { return m_presetSteps.exchange(0); }
    int TakeBankSteps() { return m_bankSteps.exchange(0); }

private:
    void CaptureProgramAndBank(int kind, int channel, int data1, int data2);
    bool ParseMessage(const MIDI::IConstMIDIEvent& event, CMIDIMessageFields& fields) const;
    // The normalised value (0 to 1) the message gives the setting; false when it does not match.
    bool MatchSetting(const CMIDICCSetting& setting, const CMIDIMessageFields& message,
                      DataModel::Objects::ICaptureParam& param, double& normalised) const;
    void CountTriggers(const CMIDIMessageFields& message);
    bool SendSetting(MIDI::IMIDITarget& out, const IMIDICCSetting& setting, int value, int channel);
    // Forgets the values sent when a resend was requested.
    void TakeResendRequest();
    void RaiseProgramChangeSignal();

    CMIDIController& m_controller;
    int m_inputCount = 0;
    int m_outputCount = 0;

    DataModel::Objects::ICaptureParam* const* m_inputParams = nullptr;
    int m_inputParamCount = 0;
    const DataModel::Objects::IConstParamInfo* const* m_outputInfos = nullptr;
    int m_outputInfoCount = 0;

    std::atomic<int> m_programChangeChannel{-1};
    int m_receivedBankMSB = -1;
    int m_receivedBankLSB = -1;
    std::atomic<int> m_currentBank{-1};
    std::atomic<int> m_receivedProgram{-1};
    std::atomic<int> m_receivedProgramChannel{-1};
    std::atomic<int> m_programChangePending{0};
    std::atomic<int> m_programChangeApplied{1};
    std::atomic<int> m_bankSelectPending{0};
    std::atomic<int> m_presetSteps{0};
    std::atomic<int> m_bankSteps{0};
    std::atomic<bool> m_resendRequested{false};
    std::atomic<System::CLoopSignal*> m_programChangeSignal{nullptr};
    std::atomic<int> m_presetBank{-1};
    std::atomic<int> m_presetIndexInBank{-1};

    int m_nrpnMSB = -1;
    int m_nrpnLSB = -1;

    int m_editTimeout = 1;
    std::unique_ptr<int[]> m_editCountdowns; // per input parameter, 0 = no gesture
    int m_editsRunning = 0;                  // countdowns above 0
    std::unique_ptr<int[]> m_inputLastSent;  // per input parameter and channel (16)
    std::unique_ptr<int[]> m_outputLastSent; // per output parameter
    int m_lastProgramSent[16];
    int m_lastBankSent[16];
    int m_channelScan = 0;

    MIDI::CMIDIEvent m_outEvent;
};

} // namespace Orvel::Audio::Plugin
