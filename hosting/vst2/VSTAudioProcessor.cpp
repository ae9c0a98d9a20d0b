#include "hosting/vst2/VSTAudioProcessor.h"

#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/TransportInfo.h"
#include "hosting/common/HostedParamReports.h"
#include "hosting/common/HostedStreams.h"
#include "hosting/common/HostedText.h"
#include "platform/vst2/VST2Extensions.h"
#include "platform/vst2/VST2SpeakerArrangement.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iterator>

namespace Orvel::Audio::VSTHost
{

using namespace Platform::VST2;

namespace
{

bool AskVSTProcessorCanDo(AEffect* effect, const char* text, intptr_t* answer = nullptr)
{
    const intptr_t result = effect->dispatcher(effect, effCanDo, 0, 0, const_cast<char*>(text), 0.0f);
    if (answer != nullptr)
        *answer = result;
    return result != 0;
}

// The channel names the effect gives for its pins ("" when it gives none).
template <class Info>
std::vector<Info> ReadVSTPinNames(AEffect* effect, int opcode, int count)
{
    std::vector<Info> infos;
    infos.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        CVSTPinProperties properties{};
        std::string label;
        if (effect->dispatcher(effect, opcode, i, 0, &properties, 0.0f) != 0)
            label = Hosting::MakeHostedTextUTF8(Hosting::ReadHostedTextBuffer(properties.label, 64).c_str());
        infos.emplace_back(label.empty() ? nullptr : label.c_str());
    }
    return infos;
}

// The transport's frame-rate code (ESMPTEFrameRate) -> the effect's; 0 for none,
// for 24 fps (whose code is 0) and for unknown codes.
int VSTFrameRateCode(std::int32_t rate)
{
    // The transport's codes, in order, as the effect's time information counts them.
    static constexpr int kCodes[] = {0, 0, 1, 2, 4, 3, 5, 10, 11, 12, 13};
    return rate >= 0 && rate < static_cast<std::int32_t>(std::size(kCodes)) ? kCodes[rate] : 0;
}

double MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

void CopyStreamSamples(const DSP::IAudioStream& source, DSP::CDynamicAudioStream& target, int frames)
{
    target.SetSamplesCount(frames, false);
    Hosting::CopyStreamToBuffer(source, target.GetBuffer(), frames);
}

int PositiveCount(int count)
{
    return std::max(count, 0);
}

} // namespace

CVSTAudioProcessor::CVSTAudioProcessor(AEffect* effect, VSTHostCallbackProc host)
    : m_params(effect, host, AskVSTProcessorCanDo(effect, "hasCockosExtensions")), m_effect(effect),
      m_midiTarget(m_eventList), m_pendingMIDI(CVSTEventList::kCapacity), m_effectCalls(effect)
{
    const int inputs = PositiveCount(effect->numInputs);
    const int outputs = PositiveCount(effect->numOutputs);
    const std::vector<DSP::CInputInfo> inputNames = ReadVSTPinNames<DSP::CInputInfo>(effect, effGetInputProperties, inputs);
    const std::vector<DSP::COutputInfo> outputNames =
        ReadVSTPinNames<DSP::COutputInfo>(effect, effGetOutputProperties, outputs);
    m_processInfo = DSP::CProcessInfo(inputs, outputs, inputNames.data(), outputNames.data());
    m_currentConfiguration = m_processInfo;
    m_bypassDelays.SetChannelCount(1);
    m_timeInfo.sampleRate = m_sampleRate.load();
    m_timeInfo.timeSigNumerator = 4;
    m_timeInfo.timeSigDenominator = 4;
    m_timeInfo.tempo = 100.0;
    m_timeInfo.flags = kVstPpqPosValid | kVstBarsValid | kVstNanosValid;
    m_timeInfo.nanoSeconds = MonotonicNanoseconds();
    PrepareChannelPointers(false);
    intptr_t answer = 0;
    AskVSTProcessorCanDo(effect, "bypass", &answer);
    m_effectBypasses = answer == 1;
    AskVSTProcessorCanDo(effect, "receiveTimeInfo", &answer);
    m_wantsTimeInfo = answer == 1;
    m_params.SetGate(this);
}

CVSTAudioProcessor::~CVSTAudioProcessor()
{
    m_params.SetGate(nullptr);
}

bool CVSTAudioProcessor::AudioRecentlyRunning() const
{
    const double last = m_lastBlockStart.load();
    return last != 0.0 && MonotonicNanoseconds() - last < kAudioIdleNanoseconds;
}

bool CVSTAudioProcessor::Enter(bool wait)
{
    const std::thread::id self = std::this_thread::get_id();
    if (m_holder.load() == self)
    {
        // This thread holds the lock already (a block, or a change the effect calls back from).
        m_processLock.Lock();
        ++m_holderDepth;
        return true;
    }
    if (wait)
    {
        m_changesWaiting.fetch_add(1);
        m_processLock.Lock();
        {
            const std::lock_guard<std::mutex> guard(m_offlineWaitMutex);
            m_changesWaiting.fetch_sub(1);
        }
        m_changeTookLock.notify_all();
    }
    else if (!m_processLock.TryLock())
        return false;
    m_holder = self;
    m_holderDepth = 1;
    // What waited for a block that never came goes first, in order.
    ApplyPendingLocked();
    return true;
}

void CVSTAudioProcessor::EndProcessing()
{
    Core::CLockGuard guard(&m_processLock);
}

void CVSTAudioProcessor::Leave()
{
    ApplyBeforeLeaving();
    Unlock();
}

std::unique_ptr<Hosting::CStateChangeScope> CVSTAudioProcessor::LeaveStateChange()
{
    ApplyBeforeLeaving();
    // Read back once everything of the change reached the effect, still under the lock.
    std::unique_ptr<Hosting::CStateChangeScope> change = std::move(m_stateChange);
    if (change != nullptr)
        change->End();
    Unlock();
    return change;
}

void CVSTAudioProcessor::ApplyBeforeLeaving()
{
    // What other threads set meanwhile goes before the lock is free: off the
    // audio thread no block may follow (the audio thread gives it at the top
    // of its next block, as ever).
    if (m_holderDepth == 1 && m_audioThread.load() != std::this_thread::get_id())
        ApplyPendingLocked();
}

void CVSTAudioProcessor::Unlock()
{
    if (--m_holderDepth == 0)
        m_holder = std::thread::id();
    m_processLock.Unlock();
}

void CVSTAudioProcessor::ApplyPendingLocked()
{
    const int bypass = m_pendingBypass.exchange(-1);
    if (bypass >= 0)
        m_effect->dispatcher(m_effect, effSetBypass, 0, bypass, nullptr, 0.0f);
    m_params.ApplyPendingValues();
}

bool CVSTAudioProcessor::OpenDirect(bool wait)
{
    if (wait)
        return Enter(true);
    // Off the audio thread, while blocks run, a value waits for the next one;
    // the thread of a change in progress gives it at once.
    const std::thread::id self = std::this_thread::get_id();
    if (m_holder.load() != self && m_audioThread.load() != self && AudioRecentlyRunning())
        return false;
    return Enter(false);
}

void CVSTAudioProcessor::CloseDirect()
{
    Leave();
}

void CVSTAudioProcessor::BeginChanges()
{
    Enter(true);
    // The outermost change of this thread is the state change whose moved values the host hears.
    if (m_changeDepth++ == 0)
        m_stateChange = std::make_unique<Hosting::CStateChangeScope>(m_params.GetStateChanges());
}

void CVSTAudioProcessor::EndChanges()
{
    if (--m_changeDepth > 0)
    {
        Leave();
        return;
    }
    // Left here, the lock free: the moved values fire and the held reports go.
    LeaveStateChange().reset();
}

void CVSTAudioProcessor::SetProgram(int program)
{
    const CVSTEffectChangeScope change(*this);
    m_effectCalls.SetProgram(program);
}

void CVSTAudioProcessor::SetProgramName(char* name)
{
    // A name moves no value: the effect held, no state change reported.
    Enter(true);
    m_effectCalls.SetProgramName(name);
    Leave();
}

void CVSTAudioProcessor::SetChunk(bool program, void* data, intptr_t size)
{
    const CVSTEffectChangeScope change(*this);
    m_effectCalls.SetChunk(program, data, size);
}

void CVSTAudioProcessor::SetParameter(int index, float value)
{
    const CVSTEffectChangeScope change(*this);
    m_effectCalls.SetParameter(index, value);
}

int CVSTAudioProcessor::GetTailSize() const
{
    const intptr_t answer = m_effect->dispatcher(m_effect, effGetTailSize, 0, 0, nullptr, 0.0f);
    if (answer == 0)
        return -1;
    if (answer == 1)
        return 0;
    return static_cast<int>(answer);
}

int CVSTAudioProcessor::GetLatency() const
{
    return m_effect->initialDelay;
}

int CVSTAudioProcessor::GetBlockSizeForEffect() const
{
    return m_blockSize > 0 ? m_blockSize : kDefaultBlockSize;
}

void CVSTAudioProcessor::Init(double sampleRate, const Plugin::CAudioInitSettings& settings)
{
    Stop();
    m_processLevel = settings.offline ? 4 : 0;
    m_sampleRate = sampleRate;
    m_effect->dispatcher(m_effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    m_blockSize = settings.maxBlockSize >= 1 ? settings.maxBlockSize : 0;
    const int told = settings.maxBlockSize >= 1 ? settings.maxBlockSize : kDefaultBlockSize;
    m_effect->dispatcher(m_effect, effSetBlockSize, 0, told, nullptr, 0.0f);
    for (auto& stream : m_scratch)
        stream.SetSamplesCount(told, false);
    NegotiateArrangement(settings);
    Start();
    PrepareChannelPointers(true);
}

void CVSTAudioProcessor::NegotiateArrangement(const Plugin::CAudioInitSettings& settings)
{
    const int effectInputs = PositiveCount(m_effect->numInputs);
    const int effectOutputs = PositiveCount(m_effect->numOutputs);
    // A negative count asks for every channel of the effect.
    const int n = settings.inputChannels < 0 ? effectInputs : std::min(effectInputs, settings.inputChannels);
    const int m = settings.outputChannels < 0 ? effectOutputs : std::min(effectOutputs, settings.outputChannels);
    CSpeakerArrangementRecord inputRecord(n);
    CSpeakerArrangementRecord outputRecord(m);
    const intptr_t accepted = m_effect->dispatcher(m_effect, effSetSpeakerArrangement, 0,
                                                   reinterpret_cast<intptr_t>(inputRecord.Get()), outputRecord.Get(),
                                                   0.0f);
    if (accepted == 0)
    {
        m_currentConfiguration = m_processInfo;
        return;
    }
    std::vector<DSP::CInputInfo> inputs;
    std::vector<DSP::COutputInfo> outputs;
    for (int i = 0; i < n; ++i)
        inputs.emplace_back(m_processInfo.GetInputs().GetAt(i).GetName());
    for (int i = 0; i < m; ++i)
        outputs.emplace_back(m_processInfo.GetOutputs().GetAt(i).GetName());
    m_currentConfiguration = DSP::CIOConfiguration(n, m, "Main", inputs.data(), outputs.data());
}

void CVSTAudioProcessor::Start()
{
    if (m_started)
        return;
    m_started = true;
    m_lastTransportState = 0;
    m_effect->dispatcher(m_effect, effMainsChanged, 0, 1, nullptr, 0.0f);
}

void CVSTAudioProcessor::Stop()
{
    // No block follows: what waited for one goes to the effect now, as the lock is taken.
    m_lastBlockStart = 0.0;
    Enter(true);
    Leave();
    if (!m_started)
        return;
    m_started = false;
    m_effect->dispatcher(m_effect, effMainsChanged, 0, 0, nullptr, 0.0f);
}

void CVSTAudioProcessor::SetBypass(bool bypass)
{
    if (m_effectBypasses)
    {
        // The audio thread between blocks never waits: while a change holds
        // the effect, the top of the next block gives the bypass to it.
        const std::thread::id self = std::this_thread::get_id();
        const bool audioThread = m_audioThread.load() == self && m_holder.load() != self;
        if (Enter(!audioThread))
        {
            m_effect->dispatcher(m_effect, effSetBypass, 0, bypass ? 1 : 0, nullptr, 0.0f);
            Leave();
        }
        else
            m_pendingBypass = bypass ? 1 : 0;
    }
    if (m_bypassed.exchange(bypass) != bypass)
        m_bypassEvent.Notify();
}

bool CVSTAudioProcessor::IsBypassed() const
{
    if (m_extensionsVersion > 1)
    {
        int size = 4;
        int state = 0;
        if (m_effect->dispatcher(m_effect, effVendorSpecific, ORVEL_VST2_EXTENSIONS_MAGIC,
                                 reinterpret_cast<intptr_t>(&size), &state,
                                 static_cast<float>(kVstExtGetBypass)) == ORVEL_VST2_EXTENSIONS_MAGIC)
            m_bypassed = state != 0;
    }
    return m_bypassed.load();
}

Core::IEventProvider* CVSTAudioProcessor::GetBypassChangedEvent()
{
    if (m_effectBypasses)
        return nullptr;
    Core::IEventProvider* event = &m_bypassEvent;
    return event;
}

void CVSTAudioProcessor::SetParamValue(int index, double value)
{
    if (index >= 0 && index < m_params.GetCount())
        m_params.GetAdapter(index).SetValueSilently(value);
}

CVSTTimeInfo* CVSTAudioProcessor::GetTimeInfoRecord()
{
    m_wantsTimeInfo = true;
    return &m_timeInfo;
}

void CVSTAudioProcessor::PrepareChannelPointers(bool resetDelays)
{
    if (m_effect->numInputs != static_cast<int>(m_inputPointers.size()) && m_effect->numInputs > 0)
        m_inputPointers.assign(static_cast<std::size_t>(m_effect->numInputs), nullptr);
    if (m_effect->numOutputs != static_cast<int>(m_outputPointers.size()) && m_effect->numOutputs > 0)
    {
        m_outputPointers.assign(static_cast<std::size_t>(m_effect->numOutputs), nullptr);
        m_outputInScratch.assign(m_outputPointers.size(), 0);
    }
    const std::size_t scratch = std::max(m_inputPointers.size(), m_outputPointers.size());
    if (m_scratch.size() != scratch)
    {
        const int samples = GetBlockSizeForEffect();
        m_scratch.resize(scratch);
        for (auto& stream : m_scratch)
            stream.SetSamplesCount(samples, false);
    }
    if (resetDelays)
        m_bypassDelays.Reset(GetLatency(),
                             static_cast<int>(std::min(m_inputPointers.size(), m_outputPointers.size())));
}

void CVSTAudioProcessor::UpdateTimeInfo(const Plugin::CAudioProcessData& block)
{
    if (!m_wantsTimeInfo.load())
        return;
    CVSTTimeInfo info{};
    info.sampleRate = m_sampleRate.load();
    if (const ITransportInfo* transport = block.transport)
    {
        info.samplePos = static_cast<double>(transport->GetSamplePosition());
        info.tempo = transport->GetTempo();
        info.timeSigNumerator = transport->GetTimeSigNumerator();
        info.timeSigDenominator = transport->GetTimeSigDenominator();
        info.ppqPos = transport->GetPPQPosition();
        info.barStartPos = transport->GetBarStartPPQPosition();
        if (transport->IsPlaying())
            info.flags |= kVstTransportPlaying;
        if (transport->IsRecording())
            info.flags |= kVstTransportRecording;
        if (transport->IsCycleActive())
        {
            info.cycleStartPos = transport->GetCycleStartPPQPosition();
            info.cycleEndPos = transport->GetCycleEndPPQPosition();
            info.flags |= kVstTransportCycleActive | kVstCyclePosValid;
        }
        info.smpteOffset = static_cast<int32_t>(transport->GetSMPTEOffset() * 80.0);
        info.smpteFrameRate = VSTFrameRateCode(transport->GetSMPTEFrameRate());
        if (info.smpteFrameRate != 0)
            info.flags |= kVstSmpteValid;
    }
    // "Changed" only in the block where playing, recording or cycling changed.
    const int state = info.flags & (kVstTransportPlaying | kVstTransportRecording | kVstTransportCycleActive);
    if (state != m_lastTransportState)
        info.flags |= kVstTransportChanged;
    m_lastTransportState = state;
    info.nanoSeconds = MonotonicNanoseconds();
    info.flags |= kVstNanosValid;
    if (info.tempo == 0.0)
        info.tempo = 100.0;
    else
        info.flags |= kVstTempoValid;
    if (info.timeSigNumerator != 0 && info.timeSigDenominator != 0)
        info.flags |= kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid;
    else
    {
        info.timeSigNumerator = 4;
        info.timeSigDenominator = 4;
        info.flags |= kVstPpqPosValid | kVstBarsValid;
    }
    m_timeInfo = info;
}

void CVSTAudioProcessor::SetMIDIOutput(MIDI::IMIDITarget* output, bool inProcess)
{
    Core::CLockGuard guard(&m_midiOutputLock);
    m_midiOutput = output;
    m_inProcess = inProcess;
    if (output != nullptr && m_pendingMIDI.GetCount() > 0)
        output->AddEvents(m_pendingMIDI.GetEvents());
    m_pendingMIDI.Clear();
}

bool CVSTAudioProcessor::OnEffectEvents(const CVSTEvents* events)
{
    if (events == nullptr || events->numEvents < 1)
        return false;
    Core::CLockGuard guard(&m_midiOutputLock);
    MIDI::IMIDITarget* target = m_midiOutput;
    if (target == nullptr && !m_inProcess)
        target = &m_pendingMIDI;
    if (target == nullptr)
        return false;
    bool all = true;
    // The pointers lie beyond the declared two slots.
    CVSTEvent* const* list = events->events;
    for (int i = 0; i < events->numEvents; ++i)
    {
        const CVSTEvent* event = list[i];
        if (event == nullptr)
            continue;
        if (event->type == kVstMidiType)
        {
            const auto* midi = reinterpret_cast<const CVSTMidiEvent*>(event);
            MIDI::CMIDIEvent converted;
            std::memcpy(converted.GetData(), midi->midiData, 4);
            converted.SetSize(3);
            converted.SetTime(midi->deltaFrames);
            all = target->AddEvent(converted) && all;
        }
        else if (event->type == kVstSysExType)
        {
            const auto* sysex = reinterpret_cast<const CVSTSysExEvent*>(event);
            const int length = sysex->sysexDump != nullptr ? std::max(sysex->dumpBytes, 0) : 0;
            for (int offset = 0; offset < length; offset += 4)
            {
                MIDI::CMIDIEvent piece;
                unsigned char* data = piece.GetData();
                std::memset(data, 0, 4);
                std::memcpy(data, sysex->sysexDump + offset, static_cast<std::size_t>(std::min(4, length - offset)));
                piece.SetSize(4);
                piece.SetTime(sysex->deltaFrames);
                all = target->AddEvent(piece) && all;
            }
        }
    }
    return all;
}

void CVSTAudioProcessor::CallEffect(int frames)
{
    if (m_effect->processReplacing == nullptr)
        return;
    float** inputs = m_inputPointers.empty() ? nullptr : m_inputPointers.data();
    float** outputs = m_outputPointers.empty() ? nullptr : m_outputPointers.data();
    if (m_blockSize != 0 || frames <= kDefaultBlockSize)
    {
        m_effect->processReplacing(m_effect, inputs, outputs, frames);
        return;
    }
    for (int done = 0; done < frames;)
    {
        const int slice = std::min(kDefaultBlockSize, frames - done);
        m_effect->processReplacing(m_effect, inputs, outputs, slice);
        for (auto& pointer : m_inputPointers)
            pointer += slice;
        for (auto& pointer : m_outputPointers)
            pointer += slice;
        done += slice;
    }
}

void CVSTAudioProcessor::NoteBlock()
{
    m_audioThread = std::this_thread::get_id();
    m_lastBlockStart = MonotonicNanoseconds();
}

void CVSTAudioProcessor::Process(Plugin::CAudioProcessData& block)
{
    // The effect's reports from here on reach the host's side through its report loop.
    const Hosting::CHostedBlockScope blockThread;
    NoteBlock();
    if (block.offline)
    {
        // Offline blocks may wait: a change waiting goes first, then the block
        // waits for the change in progress. Nothing passes through.
        {
            std::unique_lock<std::mutex> guard(m_offlineWaitMutex);
            m_changeTookLock.wait(guard, [this] { return m_changesWaiting.load() == 0; });
        }
        m_processLock.Lock();
    }
    else if (m_changesWaiting.load() > 0 || !m_processLock.TryLock())
    {
        PassBlock(block);
        return;
    }
    m_holder = std::this_thread::get_id();
    m_holderDepth = 1;
    // Values set on other threads since the last block reach the effect before it processes.
    ApplyPendingLocked();
    ProcessLocked(block);
    Leave();
}

void CVSTAudioProcessor::PassBlock(Plugin::CAudioProcessData& block)
{
    const int frames = std::max(block.sampleCount, 0);
    if (block.outputs != nullptr)
    {
        DSP::ClearAudioStreams(*block.outputs, frames);
        // The lines hold the input history only for an effect that we bypass.
        if (!m_effectBypasses)
            m_bypassDelays.ProcessBypassed(block.inputs, block.outputs, frames);
    }
    if (block.midiInput == nullptr)
        return;
    if (!m_effectBypasses && m_bypassed.load())
    {
        // As the bypass: the events go on to the output.
        if (block.midiOutput != nullptr)
            block.midiOutput->AddEvents(*block.midiInput);
        return;
    }
    // The effect hears the events at the start of its next block (the list empties only after one).
    const Core::IConstVector<MIDI::IConstMIDIEvent>& events = *block.midiInput;
    for (int i = 0; i < events.GetCount(); ++i)
    {
        MIDI::CMIDIEvent event(events.GetAt(i));
        event.SetTime(0.0);
        m_midiTarget.AddEvent(event);
    }
}

void CVSTAudioProcessor::ProcessLocked(Plugin::CAudioProcessData& block)
{
    const int frames = std::max(block.sampleCount, 0);
    m_processLevel = block.offline ? 4 : 0;
    if (static_cast<int>(m_inputPointers.size()) < m_effect->numInputs ||
        static_cast<int>(m_outputPointers.size()) < m_effect->numOutputs)
        PrepareChannelPointers(true);
    UpdateTimeInfo(block);
    SetMIDIOutput(block.midiOutput, true);

    bool runEffect = true;
    if (!m_effectBypasses)
    {
        const int latency = GetLatency();
        m_bypassDelays.SetAllDelays(latency);
        // Without latency a bypass needs no history: the lines are fed only when it would lag.
        if (!m_bypassed.load())
        {
            if (latency > 0)
                m_bypassDelays.Feed(block.inputs, frames);
        }
        else
        {
            if (block.outputs != nullptr)
                m_bypassDelays.ProcessBypassed(block.inputs, block.outputs, frames);
            if (block.midiInput != nullptr && block.midiOutput != nullptr)
                block.midiOutput->AddEvents(*block.midiInput);
            runEffect = false;
        }
    }

    if (runEffect)
    {
        if (block.midiInput != nullptr)
            m_midiTarget.AddEvents(*block.midiInput);
        // With the events of blocks that passed through before, if any.
        if (m_eventList.GetCount() > 0)
            m_effect->dispatcher(m_effect, effProcessEvents, 0, 0, m_eventList.Get(), 0.0f);
        const int blockInputs = block.inputs != nullptr ? block.inputs->GetCount() : 0;
        for (std::size_t j = 0; j < m_inputPointers.size(); ++j)
        {
            const int index = static_cast<int>(j);
            if (index < blockInputs)
            {
                const DSP::IAudioStream& stream = block.inputs->GetAt(index);
                const float* buffer = stream.GetConstBuffer();
                if (buffer != nullptr && stream.GetStride() == 1 && stream.GetSamplesCount() >= frames &&
                    !stream.IsSilent())
                {
                    m_inputPointers[j] = const_cast<float*>(buffer);
                    continue;
                }
                CopyStreamSamples(stream, m_scratch[j], frames);
            }
            else if (blockInputs == 1)
                CopyStreamSamples(block.inputs->GetAt(0), m_scratch[j], frames); // a mono source feeds every input
            else
            {
                m_scratch[j].SetSamplesCount(frames, false);
                m_scratch[j].ZeroSamples();
            }
            m_inputPointers[j] = m_scratch[j].GetBuffer();
        }
        const int blockOutputs = block.outputs != nullptr ? block.outputs->GetCount() : 0;
        for (std::size_t i = 0; i < m_outputPointers.size(); ++i)
        {
            const int index = static_cast<int>(i);
            if (index < blockOutputs)
            {
                DSP::IAudioStream& stream = block.outputs->GetAt(index);
                if (stream.GetStride() == 1 && stream.GetSamplesCount() >= frames)
                {
                    if (float* buffer = stream.GetBuffer())
                    {
                        m_outputPointers[i] = buffer;
                        m_outputInScratch[i] = 0;
                        continue;
                    }
                }
            }
            m_scratch[i].SetSamplesCount(frames, false);
            m_outputPointers[i] = m_scratch[i].GetBuffer();
            m_outputInScratch[i] = 1;
        }
        CallEffect(frames);
        const int configuredOutputs = m_currentConfiguration.GetOutputs().GetCount();
        for (std::size_t i = 0; i < m_outputPointers.size(); ++i)
        {
            const int index = static_cast<int>(i);
            if (m_outputInScratch[i] == 0 || index >= blockOutputs || index >= configuredOutputs)
                continue;
            DSP::IAudioStream& stream = block.outputs->GetAt(index);
            const int stride = stream.GetStride();
            float* target = stream.GetBuffer();
            if (target == nullptr || stride == 1)
                continue;
            const float* source = m_scratch[i].GetConstBuffer();
            const int count = std::min(frames, stream.GetSamplesCount());
            for (int s = 0; s < count; ++s)
                target[static_cast<std::ptrdiff_t>(s) * stride] = source[s];
        }
    }

    m_midiTarget.EndBlock();
    SetMIDIOutput(nullptr, false);
}

} // namespace Orvel::Audio::VSTHost
