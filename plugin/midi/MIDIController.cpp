/*
 * Turns incoming MIDI into parameter and program changes, and parameter values back into MIDI.
 * ProcessMIDIInputEvent tracks bank and NRPN state, tries the message against the input settings
 * and counts trigger hits; AdvanceMIDIEditTimeouts later ends the edits this starts. The send
 * methods compare a value with the last one sent, so unchanged values stay silent and values just
 * received are not returned. Set the parameters and call InitProcessing before handling events,
 * since the edit timeout is computed there. Program changes and preset steps are handed on through
 * atomics and a signal.
 */
#include "plugin/midi/MIDIController.h"

#include "core/base/NumericCast.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/processing/MIDIEvent.h"
#include "plugin/midi/LinkFunctions.h"
#include "plugin/midi/MIDIMessage.h"

#include <algorithm>

namespace Orvel::Audio::Plugin
{

using DataModel::Objects::ICaptureParam;
using DataModel::Objects::IConstParamInfo;

namespace
{

// The sent tables keep channel c at c - 1. Input i on channel c lies at i * 16 + c - 1, so input 2
// on channel 3 is slot 34.
constexpr int kChannels = 16;

int FullScale(IMIDICCSetting::EEventTrigger type)
{
    return type == IMIDICCSetting::kCC14Bit || type == IMIDICCSetting::kNRPN || type == IMIDICCSetting::kPitchBend
               ? 16383
               : 127;
}

int ToMIDIValue(const IConstParamInfo& info, const IMIDICCSetting& setting, double value)
{
    // Adding 0.5 rounds to the nearest step: position 0.5 gives 64 for CC (63.5 + 0.5) and 8192
    // for NRPN. The min holds position 1 at 127 instead of 127.5.
    const double scale = FullScale(setting.GetType());
    return Core::SaturatingCast<int>(std::min(scale * ParamValueToLinkPosition(info, setting, value) + 0.5, scale));
}

void MakeMessage(MIDI::IMIDIEvent& event, int size, int kind, int data1, int data2)
{
    event.SetSize(size);
    MIDI::ClearMIDIEventData(event);
    event.GetData()[0] = 0x80; // a channel status, so that the kind keeps a channel nibble
    MIDI::SetMIDIMessageType(event, kind);
    MIDI::SetMIDIDataByte1(event, data1);
    MIDI::SetMIDIDataByte2(event, data2);
    event.SetTime(0.0);
}

} // namespace

// CMIDIController ---------------------------------------------------------------------

CMIDIController::CMIDIController(int inputParamCount, int outputParamCount)
{
    // A negative count gives an empty list. CMIDIControlProcessor sizes its arrays from these
    // counts in its constructor, so they must be settled by then and not shrink afterwards.
    m_inputSettings.GetVector().SetCount(std::max(inputParamCount, 0), false);
    m_outputSettings.GetVector().SetCount(std::max(outputParamCount, 0), false);
}

CMIDIController::~CMIDIController() = default;

Core::IEventProvider& CMIDIController::GetChangedEvent()
{
    return m_changed;
}

void CMIDIController::SetSwitch(std::atomic<bool>& field, bool enabled)
{
    // The exchange returns the previous value in the same step as the store, so two threads
    // setting the same new value cause one event, not two.
    if (field.exchange(enabled) != enabled)
        m_changed.Notify();
}

bool CMIDIController::IsMIDIOutForInputParamsEnabled() const
{
    return m_midiOutForInputParams.load(std::memory_order_relaxed);
}

void CMIDIController::SetMIDIOutForInputParamsEnabled(bool enabled)
{
    SetSwitch(m_midiOutForInputParams, enabled);
}

bool CMIDIController::IsMIDIOutForProgramChangeEnabled() const
{
    return m_midiOutForProgramChange.load(std::memory_order_relaxed);
}

void CMIDIController::SetMIDIOutForProgramChangeEnabled(bool enabled)
{
    SetSwitch(m_midiOutForProgramChange, enabled);
}

bool CMIDIController::IsMIDIOutForBankSelectEnabled() const
{
    return m_midiOutForBankSelect.load(std::memory_order_relaxed);
}

void CMIDIController::SetMIDIOutForBankSelectEnabled(bool enabled)
{
    SetSwitch(m_midiOutForBankSelect, enabled);
}

// Encoding ------------------------------------------------------------------------------

bool EncodeMIDICCMessage(const IMIDICCSetting& setting, int value, MIDI::IMIDIEvent& event, int part)
{
    const IMIDICCSetting::EEventTrigger type = setting.GetType();
    // SendSetting counts part up from 0 until the result is false, so this limit is what ends its
    // loop.
    const int parts = type == IMIDICCSetting::kCC14Bit ? 2 : type == IMIDICCSetting::kNRPN ? 4 : 1;
    if (part < 0 || part >= parts)
        return false;
    const int number = setting.GetNumber();
    switch (type)
    {
    case IMIDICCSetting::kCC:
        MakeMessage(event, 3, MIDI::kMIDIControlChange, number, value);
        return true;
    case IMIDICCSetting::kCC14Bit:
        // High half first: value 10000 gives 78 on the controller itself and 16 on the one 32
        // above, as 78 * 128 + 16 = 10000.
        if (part == 0)
            MakeMessage(event, 3, MIDI::kMIDIControlChange, number, value / 128);
        else
            MakeMessage(event, 3, MIDI::kMIDIControlChange, number + 32, value % 128);
        return true;
    case IMIDICCSetting::kNRPN:
    {
        // The parameter number (99 high, 98 low) must precede the data entry (6 high, 38 low),
        // because a receiver applies data to the parameter last selected. Number 300 with value
        // 10000 sends 2, 44, 78, 16.
        static constexpr int kControllers[] = {99, 98, 6, 38};
        const int data = part == 0 ? number / 128 : part == 1 ? number % 128 : part == 2 ? value / 128 : value % 128;
        MakeMessage(event, 3, MIDI::kMIDIControlChange, kControllers[part], data);
        return true;
    }
    case IMIDICCSetting::kVelocity:
        MakeMessage(event, 3, MIDI::kMIDINoteOn, number, value);
        return true;
    case IMIDICCSetting::kNoteOnOff:
        // The upper half of 0 to 127 is on: 63 sends note-off and 64 note-on, both with velocity
        // 127.
        MakeMessage(event, 3, value >= 64 ? MIDI::kMIDINoteOn : MIDI::kMIDINoteOff, number, 127);
        return true;
    case IMIDICCSetting::kNote:
        MakeMessage(event, 3, value > 0 ? MIDI::kMIDINoteOn : MIDI::kMIDINoteOff, number, value > 0 ? value : 0);
        return true;
    case IMIDICCSetting::kPolyTouch:
        MakeMessage(event, 3, MIDI::kMIDIPolyKeyPressure, number, value);
        return true;
    case IMIDICCSetting::kPitchBend:
        // The setting's number has no place in this message. The bend is signed, so 0 to 16383
        // becomes -8192 to 8191, with 8192 as the centre.
        MakeMessage(event, 3, MIDI::kMIDIPitchBend, 0, 0);
        MIDI::SetMIDIPitchBendValue(event, value - 8192);
        return true;
    case IMIDICCSetting::kChannelTouch:
        MakeMessage(event, 2, MIDI::kMIDIChannelPressure, value, 0);
        return true;
    default:
        return false;
    }
}

// CMIDIControlProcessor -------------------------------------------------------------------

CMIDIControlProcessor::CMIDIControlProcessor(CMIDIController& controller)
    : m_controller(controller), m_inputCount(controller.GetInputCCSettings().GetCount()),
      m_outputCount(controller.GetOutputCCSettings().GetCount()),
      m_editCountdowns(new int[static_cast<std::size_t>(m_inputCount)]()),
      m_inputLastSent(new int[static_cast<std::size_t>(m_inputCount) * kChannels]),
      m_outputLastSent(new int[static_cast<std::size_t>(m_outputCount)])
{
    // -1 lies outside the values sent, so the first value counts as changed. The array sizes use
    // m_inputCount and m_outputCount, which the class must therefore declare before the arrays, as
    // members are initialised in declaration order.
    std::fill_n(m_inputLastSent.get(), static_cast<std::size_t>(m_inputCount) * kChannels, -1);
    std::fill_n(m_outputLastSent.get(), m_outputCount, -1);
    std::fill_n(m_lastProgramSent, kChannels, -1);
    std::fill_n(m_lastBankSent, kChannels, -1);
}

CMIDIControlProcessor::~CMIDIControlProcessor() = default;

// Keeps the caller's array by pointer, so it must stay alive while it is in use here. The count is
// cut to the arrays made in the constructor: 10 parameters with 8 settings give 8, and null gives
// 0.
void CMIDIControlProcessor::SetInputParams(ICaptureParam* const* params, int count)
{
    m_inputParams = params;
    m_inputParamCount = params != nullptr ? std::min(std::max(count, 0), m_inputCount) : 0;
}

void CMIDIControlProcessor::SetOutputParamInfos(const IConstParamInfo* const* infos, int count)
{
    m_outputInfos = infos;
    m_outputInfoCount = infos != nullptr ? std::min(std::max(count, 0), m_outputCount) : 0;
}

void CMIDIControlProcessor::InitProcessing(int maxBlockSize, double sampleRate)
{
    m_nrpnMSB = -1;
    m_nrpnLSB = -1;
    // An edit ends half a second plus one block after its last message: blocks of 512 at 48000 Hz
    // give 24512 samples.
    m_editTimeout = Core::SaturatingCast<int>(static_cast<double>(maxBlockSize) + sampleRate / 2.0);
    std::fill_n(m_inputLastSent.get(), static_cast<std::size_t>(m_inputCount) * kChannels, -1);
    std::fill_n(m_outputLastSent.get(), m_outputCount, -1);
}

void CMIDIControlProcessor::TakeResendRequest()
{
    // Taking the flag also clears it, so a request is served once. Both send methods call this and
    // either one resets both tables, so a single request covers inputs and outputs.
    if (!m_resendRequested.exchange(false, std::memory_order_acquire))
        return;
    std::fill_n(m_inputLastSent.get(), static_cast<std::size_t>(m_inputCount) * kChannels, -1);
    std::fill_n(m_outputLastSent.get(), m_outputCount, -1);
}

void CMIDIControlProcessor::SetCurrentPreset(int bank, int indexInBank)
{
    m_presetBank.store(bank, std::memory_order_relaxed);
    m_presetIndexInBank.store(indexInBank, std::memory_order_relaxed);
}

void CMIDIControlProcessor::CaptureProgramAndBank(int kind, int channel, int data1, int data2)
{
    // Below 0 switches reception off, 0 takes every channel, and another value must equal the
    // message's channel.
    const int wanted = GetProgramChangeChannel();
    if (wanted < 0 || (wanted != 0 && wanted != channel))
        return;
    // Controllers 0 and 32 are the high and low half of a bank select. Either one withdraws a
    // program change that is still pending.
    if (kind == MIDI::kMIDIControlChange && (data1 == 0 || data1 == 32))
    {
        (data1 == 0 ? m_receivedBankMSB : m_receivedBankLSB) = data2;
        m_programChangePending.store(0);
        m_bankSelectPending.store(1);
    }
    else if (kind == MIDI::kMIDIProgramChange)
    {
        // Program, channel and bank are stored before the pending flag is raised. Relaxed order is
        // enough for them because the flag's own store is sequentially consistent: a thread that
        // sees the flag also sees the values.
        m_receivedProgram.store(data1, std::memory_order_relaxed);
        m_receivedProgramChannel.store(channel, std::memory_order_relaxed);
        // The bank changes only if a bank select came since the last program change. Halves 1 and
        // 5 give 133. If one half is missing it is still -1, and the max takes the received half
        // as the bank itself: a lone high half of 1 gives bank 1.
        if (m_bankSelectPending.exchange(0) == 1)
        {
            if (m_receivedBankMSB >= 0 && m_receivedBankLSB >= 0)
                m_currentBank.store(m_receivedBankMSB * 128 + m_receivedBankLSB, std::memory_order_relaxed);
            else
                m_currentBank.store(std::max(m_receivedBankMSB, m_receivedBankLSB), std::memory_order_relaxed);
            m_receivedBankMSB = -1;
            m_receivedBankLSB = -1;
        }
        // Cleared before the pending flag is raised, so that it cannot undo an answer to this
        // request. While it is 0, MakeProgramChangeMessage makes nothing.
        m_programChangeApplied.store(0);
        m_programChangePending.store(1);
        RaiseProgramChangeSignal();
    }
}

void CMIDIControlProcessor::RaiseProgramChangeSignal()
{
    if (System::CLoopSignal* signal = m_programChangeSignal.load())
        signal->Raise();
}

// Brings messages into one shape for MatchSetting: data1 is the number, or 0 when the message has
// none, and data2 the value. Program changes give false here; CaptureProgramAndBank handles them.
bool CMIDIControlProcessor::ParseMessage(const MIDI::IConstMIDIEvent& event, CMIDIMessageFields& fields) const
{
    fields.kind = MIDI::GetMIDIEventType(event);
    fields.channel = MIDI::GetMIDIChannel(event);
    switch (fields.kind)
    {
    case MIDI::kMIDINoteOff:
    case MIDI::kMIDINoteOn:
    case MIDI::kMIDIControlChange:
    case MIDI::kMIDIPolyKeyPressure:
        fields.data1 = MIDI::GetMIDIFirstDataByte(event);
        fields.data2 = MIDI::GetMIDIDataByte2(event);
        break;
    case MIDI::kMIDIPitchBend:
        fields.data1 = 0;
        fields.data2 = MIDI::GetMIDI14BitValue(event); // the bend plus 8192
        break;
    case MIDI::kMIDIChannelPressure:
        fields.data1 = 0;
        fields.data2 = MIDI::GetMIDIFirstDataByte(event);
        break;
    default:
        return false;
    }
    // A message cut short of its data bytes is not one.
    return fields.data1 >= 0 && fields.data2 >= 0;
}

bool CMIDIControlProcessor::MatchSetting(const CMIDICCSetting& setting, const CMIDIMessageFields& message,
                                         ICaptureParam& param, double& normalised) const
{
    if (!setting.IsMIDIEnabled())
        return false;
    const int channel = setting.GetChannel();
    if (channel != 0 && message.channel != 0 && channel != message.channel)
        return false;
    const int number = setting.GetNumber();
    const int kind = message.kind;
    switch (setting.GetType())
    {
    case IMIDICCSetting::kCC:
        if (kind != MIDI::kMIDIControlChange || message.data1 != number)
            return false;
        normalised = message.data2 / 127.0;
        return true;
    case IMIDICCSetting::kCC14Bit:
    case IMIDICCSetting::kNRPN:
    {
        const bool is14Bit = setting.GetType() == IMIDICCSetting::kCC14Bit;
        if (kind != MIDI::kMIDIControlChange)
            return false;
        // A stored number can exceed 31, as CMIDICCSetting::DeSerialize does not clamp it: 40 then
        // means controller 8, and both 8 and 40 match.
        const int msbController = number >= 32 ? number - 32 : number;
        if (is14Bit ? (message.data1 != msbController && message.data1 != msbController + 32)
                    : message.nrpn != number)
            return false;
        // Each message replaces one half of the parameter's current 14-bit value.
        int value = Core::SaturatingCast<int>(
            ParamValueToLinkPosition(param.GetInfo(), setting, param.GetValue()) * 16383.0 + 0.5);
        int msb = value / 128;
        int lsb = value % 128;
        // A 14-bit controller has its high half on 0 to 31 and its low half on 32 to 63. With the
        // parameter at 8192, halves 64 and 0, a low half of 5 gives 8197. NRPN data arrives on 6
        // (high) and 38 (low), while 96 and 97 step the value up and down within 0 to 16383.
        if (is14Bit)
        {
            (message.data1 <= 31 ? msb : lsb) = message.data2;
            value = msb * 128 + lsb;
        }
        else if (message.data1 == 6)
            value = message.data2 * 128 + lsb;
        else if (message.data1 == 38)
            value = msb * 128 + message.data2;
        else if (message.data1 == 96)
            value = std::min(value + message.data2, 16383);
        else if (message.data1 == 97)
            value = std::max(value - message.data2, 0);
        normalised = value / 16383.0;
        return true;
    }
    case IMIDICCSetting::kVelocity:
        if (kind != MIDI::kMIDINoteOn || message.data1 != number)
            return false;
        normalised = message.data2 / 127.0;
        return true;
    case IMIDICCSetting::kNoteOnOff:
        if ((kind != MIDI::kMIDINoteOn && kind != MIDI::kMIDINoteOff) || message.data1 != number)
            return false;
        // In MIDI a note-on with velocity 0 means note-off, so it switches off here too.
        normalised = kind == MIDI::kMIDINoteOn && message.data2 != 0 ? 1.0 : 0.0;
        return true;
    case IMIDICCSetting::kNote:
        if ((kind != MIDI::kMIDINoteOn && kind != MIDI::kMIDINoteOff) || message.data1 != number)
            return false;
        normalised = kind == MIDI::kMIDINoteOn ? message.data2 / 127.0 : 0.0;
        return true;
    case IMIDICCSetting::kPolyTouch:
        if (kind != MIDI::kMIDIPolyKeyPressure || message.data1 != number)
            return false;
        normalised = message.data2 / 127.0;
        return true;
    case IMIDICCSetting::kPitchBend:
        if (kind != MIDI::kMIDIPitchBend)
            return false;
        normalised = message.data2 / 16383.0;
        return true;
    case IMIDICCSetting::kChannelTouch:
        if (kind != MIDI::kMIDIChannelPressure)
            return false;
        normalised = message.data2 / 127.0;
        return true;
    default:
        return false;
    }
}

void CMIDIControlProcessor::CountTriggers(const CMIDIMessageFields& message)
{
    auto hits = [&message](const IMIDIActionTriggerSetting& trigger) {
        if (!trigger.IsMIDIEnabled() || trigger.GetNumber() != message.data1)
            return false;
        if (trigger.GetChannel() != 0 && trigger.GetChannel() != message.channel)
            return false;
        return trigger.GetType() == IMIDIActionTriggerSetting::kCC ? message.kind == MIDI::kMIDIControlChange
                                                                   : message.kind == MIDI::kMIDINoteOn;
    };
    // A message that hits both the next and the previous trigger cancels out: no step and no
    // signal.
    const int presets = (hits(m_controller.GetNextPresetTrigger()) ? 1 : 0) -
                        (hits(m_controller.GetPrevPresetTrigger()) ? 1 : 0);
    const int banks = (hits(m_controller.GetNextBankTrigger()) ? 1 : 0) -
                      (hits(m_controller.GetPrevBankTrigger()) ? 1 : 0);
    // Added rather than stored, so steps that arrive before the counter is read add up instead of
    // replacing each other.
    if (presets != 0)
        m_presetSteps.fetch_add(presets);
    if (banks != 0)
        m_bankSteps.fetch_add(banks);
    if (presets != 0 || banks != 0)
        RaiseProgramChangeSignal();
}

bool CMIDIControlProcessor::ProcessMIDIInputEvent(const MIDI::IConstMIDIEvent& event, MIDI::CMIDIEvent& lastMessage)
{
    const int kind = MIDI::GetMIDIEventType(event);
    const int channel = MIDI::GetMIDIChannel(event);
    const int data1 = MIDI::GetMIDIFirstDataByte(event);
    const int data2 = MIDI::GetMIDIDataByte2(event);
    // Must run before ParseMessage, which rejects program changes and would end the method first.
    CaptureProgramAndBank(kind, channel, data1, data2);

    if (kind == MIDI::kMIDIControlChange && data1 == 99)
    {
        // A new high half resets the low one, so 99 alone selects its value * 128. Controller 99
        // with 2 and then 98 with 44 selects 300; a 98 before the first 99 selects nothing, as
        // m_nrpnMSB is still -1.
        m_nrpnMSB = data2;
        m_nrpnLSB = 0;
    }
    else if (kind == MIDI::kMIDIControlChange && data1 == 98)
        m_nrpnLSB = data2;

    CMIDIMessageFields message;
    if (!ParseMessage(event, message))
        return false;
    message.nrpn = m_nrpnMSB >= 0 && m_nrpnLSB >= 0 ? m_nrpnMSB * 128 + m_nrpnLSB : -1;
    MIDI::CopyMIDIEvent(event, lastMessage);

    for (int i = 0; i < m_inputParamCount; ++i)
    {
        ICaptureParam* param = m_inputParams[i];
        const CMIDICCSetting& setting = m_controller.GetInputSetting(i);
        double normalised = 0.0;
        if (param == nullptr || !MatchSetting(setting, message, *param, normalised))
            continue;
        const double value = LinkPositionToParamValue(param->GetInfo(), setting, normalised);
        // Capture comes before the change; Release comes from AdvanceMIDIEditTimeouts once no
        // further message has arrived in time.
        param->Capture();
        param->SetValue(value);
        // What arrived on this channel is not echoed back to it.
        if (message.channel >= 1 && message.channel <= kChannels)
            m_inputLastSent[static_cast<std::size_t>(i) * kChannels + message.channel - 1] =
                InputParamToMIDIValue(i, value);
        // m_editsRunning counts the countdowns above 0: a new one adds 1, restarting a running one
        // adds 1 - 1 = 0. AdvanceMIDIEditTimeouts skips its loop on the strength of this count.
        const bool wasRunning = m_editCountdowns[i] > 0;
        m_editCountdowns[i] = m_editTimeout;
        m_editsRunning += (m_editCountdowns[i] > 0 ? 1 : 0) - (wasRunning ? 1 : 0);
    }

    CountTriggers(message);
    return true;
}

void CMIDIControlProcessor::AdvanceMIDIEditTimeouts(int samples)
{
    // Called twice a block; most blocks have no gesture running.
    if (m_editsRunning == 0)
        return;
    // Covers all slots, not just the current parameters, so a countdown still ends and the count
    // stays right after SetInputParams has shortened the list; Release is then skipped.
    for (int i = 0; i < m_inputCount; ++i)
    {
        if (m_editCountdowns[i] <= 0)
            continue;
        m_editCountdowns[i] -= samples;
        if (m_editCountdowns[i] <= 0)
        {
            m_editCountdowns[i] = 0;
            --m_editsRunning;
            if (i < m_inputParamCount && m_inputParams[i] != nullptr)
                m_inputParams[i]->Release();
        }
    }
}

bool CMIDIControlProcessor::SendSetting(MIDI::IMIDITarget& out, const IMIDICCSetting& setting, int value,
                                        int channel)
{
    // If the target refuses a later part, the earlier ones are already out. The caller then
    // restores its sent value, so the next attempt starts again at part 0.
    for (int part = 0; EncodeMIDICCMessage(setting, value, m_outEvent, part); ++part)
    {
        MIDI::SetMIDIChannel(m_outEvent, channel);
        if (!out.AddEvent(m_outEvent))
            return false;
    }
    return true;
}

void CMIDIControlProcessor::SendInputParamsMIDI(MIDI::IMIDITarget& out)
{
    TakeResendRequest();
    if (!m_controller.IsMIDIOutForInputParamsEnabled())
        return;
    for (int i = 0; i < m_inputParamCount; ++i)
    {
        const CMIDICCSetting& setting = m_controller.GetInputSetting(i);
        if (!setting.IsMIDIEnabled() || m_inputParams[i] == nullptr)
            continue;
        const int value = InputParamToMIDIValue(i, m_inputParams[i]->GetValue());
        const int channel = setting.GetChannel();
        // A channel outside 1 to 16, 0 included, sends on all sixteen, each compared with its own
        // slot. A value that arrived on channel 3 is thus held back there and still goes to the
        // others.
        const int first = channel >= 1 && channel <= kChannels ? channel : 1;
        const int last = channel >= 1 && channel <= kChannels ? channel : kChannels;
        for (int c = first; c <= last; ++c)
        {
            int& sent = m_inputLastSent[static_cast<std::size_t>(i) * kChannels + c - 1];
            if (sent == value)
                continue;
            const int previous = sent;
            sent = value;
            // A full output buffer: the value counts as unsent and goes out in a later block.
            if (!SendSetting(out, setting, value, c))
            {
                sent = previous;
                return;
            }
        }
    }
}

void CMIDIControlProcessor::SendOutputParamsMIDI(MIDI::IMIDITarget& out, const Core::IConstValueVector<double>& values)
{
    TakeResendRequest();
    const int count = std::min(m_outputInfoCount, values.GetCount());
    for (int i = 0; i < count; ++i)
    {
        const CMIDICCSetting& setting = m_controller.GetOutputSetting(i);
        if (!setting.IsMIDIEnabled() || m_outputInfos[i] == nullptr)
            continue;
        const int value = OutputParamToMIDIValue(i, values.GetAt(i));
        if (value == m_outputLastSent[i])
            continue;
        const int previous = m_outputLastSent[i];
        m_outputLastSent[i] = value;
        const int channel = setting.GetChannel();
        // Outputs have one sent slot each, not one per channel: a channel outside 1 to 16 goes out
        // on channel 1 alone.
        if (!SendSetting(out, setting, value, channel >= 1 && channel <= kChannels ? channel : 1))
        {
            m_outputLastSent[i] = previous;
            return;
        }
    }
}

bool CMIDIControlProcessor::IsProgramChangeOutputActive() const
{
    return (m_controller.IsMIDIOutForProgramChangeEnabled() || m_controller.IsMIDIOutForBankSelectEnabled()) &&
           GetProgramChangeChannel() >= 0;
}

// Kind 0 makes the high half of the bank, 1 the low half and 2 the program. Kind 0 must come
// before 1, which records the bank as sent and would leave 0 nothing new to send. When the wanted
// channel is 0, iteration counts up from 0 and each successful call serves one more channel.
bool CMIDIControlProcessor::MakeProgramChangeMessage(int kind, MIDI::CMIDIEvent& event, int iteration)
{
    const int wanted = GetProgramChangeChannel();
    if (m_programChangeApplied.load() == 0 || kind < 0 || kind > 2 || wanted < 0)
        return false;
    const bool enabled =
        kind == 2 ? m_controller.IsMIDIOutForProgramChangeEnabled() : m_controller.IsMIDIOutForBankSelectEnabled();
    if (!enabled)
        return false;
    if ((iteration > 0 && wanted != 0) || iteration >= kChannels || iteration < 0)
        return false;
    // Counts the channels skipped so far and is kept between calls, so a run must begin with
    // iteration 0. The kinds share it.
    if (iteration == 0)
        m_channelScan = 0;

    const int value = kind == 2 ? m_presetIndexInBank.load(std::memory_order_relaxed)
                                : m_presetBank.load(std::memory_order_relaxed);
    int* table = kind == 2 ? m_lastProgramSent : m_lastBankSent;
    if (value < 0)
        return false;

    int channel = 0;
    if (wanted >= 1 && wanted <= kChannels)
    {
        if (table[wanted - 1] == value)
            return false;
        channel = wanted;
    }
    else if (wanted == 0)
    {
        // If channel 1 alone already has the value, iteration 0 starts at 1, skips it, leaves
        // m_channelScan at 1 and takes channel 2; iteration 1 then starts at 1 + 1 + 1 = 3.
        channel = iteration + 1 + m_channelScan;
        while (channel <= kChannels && table[channel - 1] == value)
        {
            ++m_channelScan;
            ++channel;
        }
        if (channel > kChannels)
            return false;
    }
    else
        return false;

    if (kind == 2)
    {
        // A program change has one 7-bit data byte, so an index of 128 or more cannot be sent.
        if (value >= 128)
            return false;
        table[channel - 1] = value;
        MakeMessage(event, 2, MIDI::kMIDIProgramChange, value, 0);
    }
    else
    {
        // Bank 133 gives 1 here and 5 in the low half. The table is left alone, so kind 1 still
        // finds the bank unsent.
        if (kind == 0)
            MakeMessage(event, 3, MIDI::kMIDIControlChange, 0, (value / 128) % 128);
        else
        {
            table[channel - 1] = value;
            MakeMessage(event, 3, MIDI::kMIDIControlChange, 32, value % 128);
        }
        // The program change that follows a bank select always goes out.
        m_lastProgramSent[channel - 1] = -1;
    }
    MIDI::SetMIDIChannel(event, channel);
    event.SetTime(0.0);
    return true;
}

int CMIDIControlProcessor::InputParamToMIDIValue(int index, double value) const
{
    // An index without a parameter gives 0, which the caller cannot tell from a real value of 0.
    if (index < 0 || index >= m_inputParamCount || m_inputParams[index] == nullptr)
        return 0;
    return ToMIDIValue(m_inputParams[index]->GetInfo(), m_controller.GetInputCCSettings().GetAt(index), value);
}

int CMIDIControlProcessor::OutputParamToMIDIValue(int index, double value) const
{
    if (index < 0 || index >= m_outputInfoCount || m_outputInfos[index] == nullptr)
        return 0;
    return ToMIDIValue(*m_outputInfos[index], m_controller.GetOutputCCSettings().GetAt(index), value);
}

} // namespace Orvel::Audio::Plugin
