/*
 * Runs a hosted VST 3 plug-in: host blocks, MIDI and parameter values become process calls, and
 * the plug-in's events and parameter output go back. Init prepares buses and buffers under the
 * processing lock that Process also holds; when blocks stop coming, OnTick sends parameter changes
 * in zero-sample calls instead. Both paths share m_lastSent, the value per parameter that the
 * processing side already has, and send only what differs from it. Pending values are applied on
 * the update thread, asked for by a flag and posted by a timer.
 */
#include "hosting/vst3/VST3AudioProcessor.h"

#include "core/timers/MessageLoop.h"
#include "core/threads/SingletonInstance.h"
#include "hosting/common/HostedParamReports.h"
#include "hosting/common/HostedStreams.h"
#include "datamodel/processing/TransportInfo.h"
#include "plugin/midi/MIDIMessage.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <ctime>

namespace Orvel::Audio::VST3Host
{

using namespace Platform::VST3;

namespace
{

using CVST3MessageLoopInstance =
    Core::TSingletonInstance<System::CMessageLoopThread, CVST3AudioProcessor, System::CCriticalSection>;

// Events of a block beyond this count are not passed on to the plug-in.
constexpr int kVST3MaxMIDIEventsPerBlock = 4096;

int64 VST3SystemTimeNanoseconds()
{
    // The monotonic clock does not jump when the wall clock is set.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int VST3SpeakerCount(SpeakerArrangement arrangement)
{
    int count = 0;
    // An arrangement has one bit per speaker and each round clears the lowest set bit. Stereo,
    // binary 11, goes to 10 and then 0, which gives 2.
    for (; arrangement != 0; arrangement &= arrangement - 1)
        ++count;
    return count;
}

void VST3CopyStream(const DSP::IAudioStream& source, DSP::CDynamicAudioStream& target, int frames)
{
    // The target grows when it is shorter than the block and is not shrunk for a shorter one.
    if (target.GetSamplesCount() < frames)
        target.SetSamplesCount(frames, false);
    Hosting::CopyStreamToBuffer(source, target.GetBuffer(), frames);
}

} // namespace

CVST3AudioProcessor::CVST3AudioProcessor(Platform::VST3::IAudioProcessor* processor, IComponent* component,
                                         IEditController* controller, const char* classIdText)
    : m_params(controller), m_inputEvents(TVST3Ptr<CVST3EventList>::Adopt(new CVST3EventList)),
      m_midiTarget(m_inputEvents.Get())
{
    m_updateInvoker.AttachToCurrentThread();
    // The building thread becomes the update thread: it must run the windowing
    // layer's messages, where the invoker's window now lives.
    assert(m_updateInvoker.GetWindow() != nullptr && m_updateInvoker.IsTargetThread());
    m_params.SetSynchroniser(this);
    m_processor = TVST3Ptr<Platform::VST3::IAudioProcessor>::Share(processor);
    m_component = TVST3Ptr<IComponent>::Share(component);
    m_controller = TVST3Ptr<IEditController>::Share(controller);
    m_midiMapping = m_controller.Query<IMidiMapping>();
    const int total = m_params.GetParameterCount();
    m_outputEvents = TVST3Ptr<CVST3EventList>::Adopt(new CVST3EventList);
    // Every parameter may change in one call, and MIDI may move as many again.
    m_inputChanges = TVST3Ptr<CVST3ParameterChanges>::Adopt(new CVST3ParameterChanges(std::max(total, 1) * 2));
    m_outputChanges = TVST3Ptr<CVST3ParameterChanges>::Adopt(new CVST3ParameterChanges(std::max(total, 1) * 2));
    // The controller's present values count as sent, so the first block carries only what changes
    // after this point.
    m_lastSent.resize(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i)
        m_lastSent[static_cast<std::size_t>(i)] = m_params.GetCurrentValue(i);
    // -1 stands for a MIDI channel without a program parameter.
    std::fill(std::begin(m_programParams), std::end(m_programParams), -1);

    if (m_component)
    {
        // A negative count from the component is taken as no bus.
        m_eventInputBuses = std::max(m_component->getBusCount(kEvent, kInput), 0);
        m_eventOutputBuses = std::max(m_component->getBusCount(kEvent, kOutput), 0);
    }
    m_description = DiscoverVST3IOConfigurations(classIdText, m_component.Get(), m_processor.Get());
    m_inputBuses.resize(static_cast<std::size_t>(m_description->GetAudioInputBusCount()));
    m_outputBuses.resize(static_cast<std::size_t>(m_description->GetAudioOutputBusCount()));
    ScanUnitsAndParameters();

    m_context.sampleRate = m_sampleRate;
    // The timers are added last, since a tick may come as soon as they run and uses the members
    // set above.
    m_loop = &CVST3MessageLoopInstance::Acquire();
    m_loop->AddTimer(kTickPeriodMs, &m_tickCommand);
    m_loop->AddTimer(kRefreshPeriodMs, &m_refreshTimerCommand);
    m_timersRunning = true;
}

CVST3AudioProcessor::~CVST3AudioProcessor()
{
    Shutdown();
    // The listener was connected in ScanUnitsAndParameters and is taken off while both it and
    // m_params still exist.
    if (m_bypassListening)
        m_params.GetAdapter(m_bypassIndex).GetValueChangedEvent().Disconnect(&m_bypassListener);
    m_loop = nullptr;
    CVST3MessageLoopInstance::Release();
}

void CVST3AudioProcessor::Shutdown()
{
    // The flag lets a second call, such as the destructor's after an explicit Shutdown, skip the
    // removal.
    if (m_timersRunning)
    {
        m_loop->RemoveTimer(&m_tickCommand, false);
        m_loop->RemoveTimer(&m_refreshTimerCommand, false);
        m_timersRunning = false;
    }
    // A block in progress finishes first, because Process holds this lock throughout. Afterwards
    // Process finds no processor and returns early, and GetLatency and GetTailSize give 0.
    Core::CLockGuard guard(&m_processLock);
    m_params.SetSynchroniser(nullptr);
    m_params.Detach();
    m_midiMapping.Reset();
    m_processor.Reset();
    m_component.Reset();
    m_controller.Reset();
}

// Finds the bypass parameter and the program parameters of the MIDI channels whose unit is known.
// The last parameter flagged as bypass wins. A program parameter goes to one channel at most, the
// lowest one of its unit still free: with channels 0 and 1 on the same unit and two program
// parameters for it, the first serves channel 0 and the second channel 1.
void CVST3AudioProcessor::ScanUnitsAndParameters()
{
    if (!m_controller)
        return;
    UnitID channelUnits[16];
    bool channelKnown[16] = {};
    if (auto units = m_controller.Query<IUnitInfo>())
        for (int c = 0; c < 16; ++c)
            channelKnown[c] = units->getUnitByBus(kEvent, kInput, 0, c, channelUnits[c]) == kResultOk;
    const int count = m_controller->getParameterCount();
    for (int i = 0; i < count; ++i)
    {
        ParameterInfo info{};
        if (m_controller->getParameterInfo(i, info) != kResultOk)
            continue;
        if ((info.flags & ParameterInfo::kIsBypass) != 0)
            m_bypassIndex = i;
        if ((info.flags & ParameterInfo::kIsProgramChange) != 0)
            for (int c = 0; c < 16; ++c)
                if (m_programParams[c] == -1 && channelKnown[c] && channelUnits[c] == info.unitId)
                {
                    m_programParams[c] = i;
                    break;
                }
    }
    // The index comes from the controller's own count; one beyond what m_params holds has no
    // adapter to listen to.
    if (m_bypassIndex >= m_params.GetParameterCount())
        m_bypassIndex = -1;
    if (m_bypassIndex >= 0)
    {
        // Read before the listener is connected, so that m_bypassed starts from the controller's
        // value.
        UpdateBypassFromController();
        m_params.GetAdapter(m_bypassIndex).GetValueChangedEvent().Connect(&m_bypassListener);
        m_bypassListening = true;
    }
}

const DSP::IIOConfiguration& CVST3AudioProcessor::GetCurrentIOConfiguration() const
{
    // Index -1 stands for the main configuration, 0 and up for its alternatives.
    const auto& info = m_description->GetProcessInfo();
    if (m_configurationIndex >= 0)
        return info.GetAlternativeConfigurations().GetAt(m_configurationIndex);
    return info;
}

int CVST3AudioProcessor::GetTailSize() const
{
    return m_processor ? static_cast<int>(m_processor->getTailSamples()) : 0;
}

int CVST3AudioProcessor::GetLatency() const
{
    return m_processor ? static_cast<int>(m_processor->getLatencySamples()) : 0;
}

void CVST3AudioProcessor::Init(double sampleRate, const Plugin::CAudioInitSettings& settings)
{
    {
        Core::CLockGuard guard(&m_processLock);
        // Counting Init as activity gives the host kIdleTicks ticks to start its blocks before
        // OnTick takes over the parameter changes.
        m_processedSinceTick = true;
        m_audioActive = true;
        m_processMode = settings.offline ? kOffline : kRealtime;
        if (m_processor && m_component)
        {
            // VST 3 wants the setup, the bus arrangements and the bus activation done while the
            // component is inactive. So processing stops first and the component second, and both
            // come back in reverse order once the buffers stand.
            Stop();
            m_component->setActive(0);
            m_sampleRate = sampleRate;
            // Zero stands for an unknown block size: the setup then names kDefaultBlockSize, and
            // Process cuts its blocks into pieces of that length.
            m_maxBlockSize = settings.maxBlockSize >= 1 ? settings.maxBlockSize : 0;
            ProcessSetup setup{m_processMode, kSample32, m_maxBlockSize > 0 ? m_maxBlockSize : kDefaultBlockSize,
                               sampleRate};
            m_processor->setupProcessing(setup);

            // The configuration: the one asked for, else the best for the plug-in's buses.
            const auto& info = m_description->GetProcessInfo();
            const int alternatives = info.GetAlternativeConfigurations().GetCount();
            int chosen = -1;
            if (settings.ioConfigurationIndex >= 0 && settings.ioConfigurationIndex < alternatives)
                chosen = settings.ioConfigurationIndex;
            else
            {
                const int best = DSP::FindBestIOConfiguration(info, -1, -1, m_description->GetAudioInputBusCount(),
                                                              m_description->GetAudioOutputBusCount());
                // A result outside the alternatives becomes -1, the main configuration.
                chosen = best >= 0 && best < alternatives ? best : -1;
            }
            m_configurationIndex = chosen;

            // The record lists the input buses first and the output buses after them: with 2
            // inputs, output bus 1 is entry 3. A bus past the record's end keeps arrangement 0.
            CVST3ArrangementRecord record = m_description->GetRecord(chosen);
            const int inputs = m_description->GetAudioInputBusCount();
            const int outputs = m_description->GetAudioOutputBusCount();
            std::vector<SpeakerArrangement> ins(static_cast<std::size_t>(inputs)), outs(static_cast<std::size_t>(outputs));
            for (int i = 0; i < inputs && i < static_cast<int>(record.size()); ++i)
                ins[static_cast<std::size_t>(i)] = record[static_cast<std::size_t>(i)].arrangement;
            for (int o = 0; o < outputs && inputs + o < static_cast<int>(record.size()); ++o)
                outs[static_cast<std::size_t>(o)] = record[static_cast<std::size_t>(inputs + o)].arrangement;
            m_processor->setBusArrangements(ins.data(), inputs, outs.data(), outputs);
            // The plug-in may settle on other arrangements than those asked for, so they are read
            // back, and the channel counts below come from what it reports.
            for (int i = 0; i < inputs; ++i)
                m_processor->getBusArrangement(kInput, i, ins[static_cast<std::size_t>(i)]);
            for (int o = 0; o < outputs; ++o)
                m_processor->getBusArrangement(kOutput, o, outs[static_cast<std::size_t>(o)]);

            // Buses: active as the record says, up to the host's channel limits;
            // every bus keeps its channels, active or not.
            int totals[2] = {0, 0};
            const int limits[2] = {settings.inputChannels, settings.outputChannels};
            for (int dir = 0; dir < 2; ++dir)
            {
                auto& buses = dir == 0 ? m_inputBuses : m_outputBuses;
                const auto& arrangements = dir == 0 ? ins : outs;
                for (std::size_t b = 0; b < buses.size(); ++b)
                {
                    const std::size_t at = dir == 0 ? b : static_cast<std::size_t>(inputs) + b;
                    bool active = at < record.size() && record[at].active;
                    // The limit is compared with the channels before this bus, so a bus that
                    // crosses it stays active. With a limit of 3 and stereo buses, the second
                    // starts at 2 and is active, the third starts at 4 and is not. A negative
                    // limit switches nothing off.
                    if (limits[dir] >= 0 && totals[dir] >= limits[dir])
                        active = false;
                    m_component->activateBus(kAudio, dir == 0 ? kInput : kOutput, static_cast<int32>(b),
                                             active ? 1 : 0);
                    buses[b] = AudioBusBuffers{};
                    buses[b].numChannels = VST3SpeakerCount(arrangements[b]);
                    totals[dir] += buses[b].numChannels;
                }
            }
            // One pointer per channel, over all buses of a direction in order; Process fills them
            // anew for each block.
            m_inputPointers.assign(static_cast<std::size_t>(totals[0]), nullptr);
            m_outputPointers.assign(static_cast<std::size_t>(totals[1]), nullptr);
            m_outputDirect.assign(static_cast<std::size_t>(totals[1]), 0);
            const int blockSize = m_maxBlockSize > 0 ? m_maxBlockSize : kDefaultBlockSize;
            // Inputs and outputs share these streams, channel n using stream n on either side, so
            // the larger total is enough. When neither side can use the host's buffer, the plug-in
            // works in place.
            m_streams.resize(static_cast<std::size_t>(std::max(totals[0], totals[1])));
            for (auto& stream : m_streams)
                stream.SetSamplesCount(blockSize, false);
            // The zero-sample calls see the same buses over the internal streams.
            m_zeroInputBuses = m_inputBuses;
            m_zeroOutputBuses = m_outputBuses;
            m_zeroPointers.resize(m_streams.size());
            for (std::size_t s = 0; s < m_streams.size(); ++s)
                m_zeroPointers[s] = m_streams[s].GetBuffer();
            // Every bus may start at the first pointer: a call with zero samples has nothing to
            // read or write, and no bus has more channels than there are streams.
            for (auto* buses : {&m_zeroInputBuses, &m_zeroOutputBuses})
                for (auto& bus : *buses)
                    bus.channelBuffers32 = m_zeroPointers.empty() ? nullptr : m_zeroPointers.data();
            m_bypassDelays.Reset(0, std::min(totals[0], totals[1]));

            m_component->setActive(1);
            Start();
            // The latency is read only now, because a plug-in may settle it when it is activated;
            // the reset above fixed just the channel count.
            m_bypassDelays.Reset(GetLatency(), m_bypassDelays.GetChannelCount());
        }
        m_context = ProcessContext{};
        m_context.sampleRate = m_sampleRate;
        m_initialised = true;
    }
    m_processedSinceTick = true;
}

void CVST3AudioProcessor::Start()
{
    // m_started keeps the calls paired, so the plug-in is not told twice in a row to start or to
    // stop.
    if (m_started || !m_processor)
        return;
    m_started = true;
    m_processor->setProcessing(1);
}

void CVST3AudioProcessor::Stop()
{
    if (!m_started || !m_processor)
        return;
    m_started = false;
    m_processor->setProcessing(0);
}

void CVST3AudioProcessor::Reset()
{
    // Stop does nothing when processing is off, so this leaves it running either way, as long as
    // there is a processor.
    Stop();
    Start();
}

void CVST3AudioProcessor::SetBypass(bool bypass)
{
    const bool old = m_bypassed.load();
    // While this flag is set UpdateBypassFromController returns early, so the parameter write
    // below cannot notify a second time through it. Without a bypass parameter nothing is written,
    // and Process does the bypass itself.
    m_settingBypass = true;
    m_bypassed = bypass;
    if (m_bypassIndex >= 0 && m_controller)
        m_params.GetAdapter(m_bypassIndex).SetNormalizedValue(bypass ? 1.0 : 0.0, true);
    m_settingBypass = false;
    if (old != bypass)
        m_bypassChanged.Notify();
}

void CVST3AudioProcessor::UpdateBypassFromController()
{
    if (m_settingBypass.load() || m_bypassIndex < 0)
        return;
    IEditController* controller = m_params.GetAdapter(m_bypassIndex).GetController();
    if (controller == nullptr)
        return;
    const bool bypassed = controller->getParamNormalized(m_params.GetParamId(m_bypassIndex)) > 0.5;
    // The exchange stores the new state and yields the old one in a single step, so one change is
    // reported once even when two threads get here.
    if (m_bypassed.exchange(bypassed) != bypassed)
        m_bypassChanged.Notify();
}

void CVST3AudioProcessor::SetParamValue(int index, double value)
{
    // An index out of range is ignored. m_lastSent stays as it is, so a value that now differs
    // from it goes out with the next collection.
    if (index >= 0 && index < m_params.GetCount())
        m_params.GetAdapter(index).SetPlainValueSilently(value);
}

void CVST3AudioProcessor::TakeRestoredValues()
{
    // Left at the end, the processing lock free: the moved values fire then.
    std::unique_ptr<Hosting::CStateChangeScope> change;
    {
        Core::CLockGuard guard(&m_processLock);
        change = m_params.ReadMovedValues(true);
        // A value the restore moved came with the state: the processing side
        // has it. One it left alone may still wait to be sent (a bypass set
        // just before the state, say), so it keeps its place.
        for (int index : change->End())
            m_lastSent[static_cast<std::size_t>(index)] = m_params.GetCurrentValue(index);
    }
}

bool CVST3AudioProcessor::IsUpdateThread() const
{
    return const_cast<GUI::CMainThreadInvoker&>(m_updateInvoker).IsTargetThread();
}

int CVST3AudioProcessor::RequestUpdate()
{
    // Only raises the flag; OnRefreshTimer does the posting. The result is the old flag, 1 when a
    // request was already waiting.
    return m_updateRequested.exchange(1);
}

void CVST3AudioProcessor::AddParameterPoint(ParamID id, int offset, double value)
{
    int32 index = 0;
    // The index is only an output of both calls and is not used further. Without a queue the point
    // is dropped.
    if (IParamValueQueue* queue = m_inputChanges->addParameterData(id, index))
        queue->addPoint(offset, value, index);
}

bool CVST3AudioProcessor::CollectChangedParameters()
{
    // The list starts empty, so the last block's points are not sent again. Once a value is
    // collected it counts as sent: a caller that gets true has to pass the list to the plug-in, or
    // the change is lost. Process and OnTick both call this with the processing lock held.
    m_inputChanges->Clear();
    bool any = false;
    const int count = static_cast<int>(m_lastSent.size());
    for (int i = 0; i < count; ++i)
    {
        const double value = m_params.GetCurrentValue(i);
        double& sent = m_lastSent[static_cast<std::size_t>(i)];
        // A read-only parameter only goes from the plug-in to the host.
        if (value == sent || m_params.GetAdapter(i).IsReadOnly())
            continue;
        sent = value;
        AddParameterPoint(m_params.GetParamId(i), 0, value);
        any = true;
    }
    return any;
}

// One MIDI message of the block at `offset` within the sub-block; true when it
// added a parameter point.
bool CVST3AudioProcessor::ConvertMIDIInput(const MIDI::IConstMIDIEvent& event, int offset)
{
    if (MIDI::IsSysExMIDIEvent(event))
    {
        // The event is const, so a copy takes the offset within the sub-block.
        MIDI::CMIDIEvent piece(event);
        piece.SetTime(offset);
        m_midiTarget.AddEvent(piece);
        return false;
    }
    Event converted{};
    if (!ConvertMIDIToVST3Event(event, converted))
        return false;
    converted.sampleOffset = offset;
    // Notes and other true events go into the event list. Controllers carry the legacy type after
    // the conversion; VST 3 takes them as parameter changes, so they go on below.
    if (converted.type != Event::kLegacyMIDICCOutEvent)
    {
        m_inputEvents->addEvent(converted);
        return false;
    }
    const int controller = converted.midiCCOut.controlNumber;
    const int channel = converted.midiCCOut.channel;
    if (controller == kCtrlProgramChange)
    {
        const int index = channel >= 0 && channel < 16 ? m_programParams[channel] : -1;
        // The count is asked for again, and the flag checked below, because the plug-in may have
        // changed its parameters since the scan.
        if (index < 0 || !m_controller || index >= m_controller->getParameterCount())
            return false;
        ParameterInfo info{};
        const int program = converted.midiCCOut.value;
        if (m_controller->getParameterInfo(index, info) != kResultOk ||
            (info.flags & ParameterInfo::kIsProgramChange) == 0 || info.stepCount < 1 || program > info.stepCount)
            return false;
        // A step count of 127 means 128 programs: program 64 becomes 64 / 127, about 0.504, and
        // program 127 exactly 1.
        AddParameterPoint(info.id, offset, static_cast<double>(program) / info.stepCount);
        return true;
    }
    if (!m_midiMapping || m_eventInputBuses < 1)
        return false;
    double value = 0;
    // The signed bend is shifted to start at 0 and then scaled: -8192 gives 0, 8191 gives 1, and
    // the centre gives 8192 / 16383, just above 0.5.
    if (controller == kPitchBend)
        value = (MIDI::GetMIDIPitchBendValue(event) + 8192) / 16383.0;
    else if (controller == kAfterTouch)
        value = converted.midiCCOut.value / 127.0;
    else
        value = converted.midiCCOut.value / 127.0;
    ParamID id = 0;
    // The mapping is asked for event bus 0 only, and a controller the plug-in assigns to no
    // parameter is dropped.
    if (m_midiMapping->getMidiControllerAssignment(0, static_cast<int16>(channel), static_cast<CtrlNumber>(controller),
                                                   id) != kResultOk)
        return false;
    AddParameterPoint(id, offset, value);
    return true;
}

void CVST3AudioProcessor::BuildContext(const Plugin::CAudioProcessData& block)
{
    ProcessContext& context = m_context;
    context = ProcessContext{};
    context.sampleRate = m_sampleRate;
    // A plug-in may use a field only when its state bit is set, so values and bits are set
    // together. Without a transport only the sample rate and the system time are given.
    if (const ITransportInfo* transport = block.transport)
    {
        context.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                        ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid;
        context.projectTimeSamples = transport->GetSamplePosition();
        context.tempo = transport->GetTempo();
        context.timeSigNumerator = transport->GetTimeSigNumerator();
        context.timeSigDenominator = transport->GetTimeSigDenominator();
        context.projectTimeMusic = transport->GetPPQPosition();
        context.barPositionMusic = transport->GetBarStartPPQPosition();
        if (transport->IsPlaying())
            context.state |= ProcessContext::kPlaying;
        if (transport->IsRecording())
            context.state |= ProcessContext::kRecording;
        if (transport->IsCycleActive())
        {
            context.state |= ProcessContext::kCycleValid | ProcessContext::kCycleActive;
            context.cycleStartMusic = transport->GetCycleStartPPQPosition();
            context.cycleEndMusic = transport->GetCycleEndPPQPosition();
        }
    }
    context.state |= ProcessContext::kSystemTimeValid;
    context.systemTime = VST3SystemTimeNanoseconds();
}

void CVST3AudioProcessor::AdvanceContext(int samples)
{
    if (samples <= 0)
        return;
    ProcessContext& context = m_context;
    // The transport is read once per block, so between the pieces of a cut block the position is
    // carried on here. A stopped transport keeps its position.
    const bool rolling = (context.state & (ProcessContext::kPlaying | ProcessContext::kRecording)) != 0;
    if (rolling)
    {
        context.projectTimeSamples += samples;
        if (m_sampleRate > 1)
        {
            // In 4/4 at tempo 120 and 48000 Hz, 24000 samples are half a second and one quarter
            // note. From position 7.5 in the bar that starts at 4 this leads to 8.5, and the bar
            // start moves to 8.
            double quarters = samples / m_sampleRate * context.tempo / 60.0;
            double barLength = context.timeSigNumerator;
            if (context.timeSigDenominator != 0)
            {
                quarters *= 4.0 / context.timeSigDenominator;
                barLength *= 4.0 / context.timeSigDenominator;
            }
            context.projectTimeMusic += quarters;
            // One piece may cross several bars, hence the loop. A bar length of zero or an
            // infinite position would never let it end, so both are ruled out first.
            if (barLength > 0 && std::isfinite(barLength) && std::isfinite(context.projectTimeMusic))
                while (context.barPositionMusic + barLength <= context.projectTimeMusic)
                    context.barPositionMusic += barLength;
        }
    }
    // The system time runs on whether or not the transport rolls.
    if (m_sampleRate > 1)
        context.systemTime += static_cast<int64>(samples / m_sampleRate * 1e9);
}

void CVST3AudioProcessor::SendMIDIOutput(MIDI::IMIDITarget* output, int blockOffset)
{
    const int32 count = m_outputEvents->getEventCount();
    // Without an output nothing is converted, but the list is still cleared below, so events do
    // not pile up from call to call.
    for (int32 i = 0; output != nullptr && i < count; ++i)
    {
        Event event{};
        if (m_outputEvents->getEvent(i, event) != kResultOk)
            continue;
        if (event.type == Event::kDataEvent)
        {
            const uint32 size = event.data.bytes != nullptr ? event.data.size : 0;
            // Data is cut into four-byte pieces that share one time, the last padded with zeros:
            // 10 bytes give pieces of 4, 4 and 2 bytes plus two zeros.
            for (uint32 at = 0; at < size; at += 4)
            {
                MIDI::CMIDIEvent piece;
                piece.SetSize(4);
                unsigned char* data = piece.GetData();
                std::memset(data, 0, 4);
                std::memcpy(data, event.data.bytes + at, std::min<uint32>(4, size - at));
                piece.SetTime(blockOffset + event.sampleOffset);
                output->AddEvent(piece);
            }
            continue;
        }
        MIDI::CMIDIEvent message;
        if (ConvertVST3EventToMIDI(event, message))
        {
            // The plug-in counts offsets from the start of its call; blockOffset turns them into
            // positions in the host's block.
            message.SetTime(blockOffset + event.sampleOffset);
            output->AddEvent(message);
        }
    }
    m_outputEvents->Clear();
}

void CVST3AudioProcessor::TakeParameterOutput()
{
    const int32 queues = m_outputChanges->getParameterCount();
    for (int32 q = 0; q < queues; ++q)
    {
        IParamValueQueue* queue = m_outputChanges->getParameterData(q);
        const int32 points = queue != nullptr ? queue->getPointCount() : 0;
        if (points < 1)
            continue;
        int32 offset = 0;
        double value = 0;
        // Only the last point of a queue counts, the value the parameter ends on in this call. An
        // ID that m_params does not know is skipped.
        const int index = m_params.IndexOfId(queue->getParameterId());
        if (index < 0 || queue->getPoint(points - 1, offset, value) != kResultOk)
            continue;
        // The plug-in has the value already: it is not sent back to it.
        m_lastSent[static_cast<std::size_t>(index)] = value;
        m_params.TakePluginOutput(index, value);
    }
    m_outputChanges->Clear();
}

// Gives the plug-in its waiting parameter points without any audio. No output lists are passed, so
// events or values it would report in this call are not collected. Both callers hold the
// processing lock and have checked m_processor.
void CVST3AudioProcessor::CallWithZeroSamples()
{
    const Hosting::CHostedBlockScope blockThread;
    ProcessData data{};
    data.processMode = m_processMode;
    data.symbolicSampleSize = kSample32;
    data.numSamples = 0;
    data.numInputs = static_cast<int32>(m_zeroInputBuses.size());
    data.numOutputs = static_cast<int32>(m_zeroOutputBuses.size());
    data.inputs = m_zeroInputBuses.empty() ? nullptr : m_zeroInputBuses.data();
    data.outputs = m_zeroOutputBuses.empty() ? nullptr : m_zeroOutputBuses.data();
    data.inputParameterChanges = m_inputChanges.Get();
    data.inputEvents = m_inputEvents.Get();
    ProcessContext context{};
    context.sampleRate = m_sampleRate;
    context.state = ProcessContext::kSystemTimeValid;
    context.systemTime = VST3SystemTimeNanoseconds();
    data.processContext = &context;
    m_processor->process(data);
    m_inputEvents->Clear();
}

void CVST3AudioProcessor::Process(Plugin::CAudioProcessData& block)
{
    // The plug-in's edits from here on reach the host's side through its report loop.
    const Hosting::CHostedBlockScope blockThread;
    Core::CLockGuard guard(&m_processLock);
    // The activity flags are set before the early return, so arriving blocks count even when there
    // is nothing to run.
    m_processedSinceTick = true;
    m_audioActive = true;
    m_processMode = block.offline ? kOffline : kRealtime;
    if (!m_processor || !m_initialised.load())
        return;
    const int frames = std::max(block.sampleCount, 0);
    const bool changes = CollectChangedParameters();

    // A plug-in without a bypass parameter is bypassed here: the input runs through delay lines as
    // long as the plug-in's latency, which keeps it in time with the processed sound, and MIDI
    // passes straight on. The plug-in still gets its parameter changes, since they already count
    // as sent. A plug-in with such a parameter receives the bypass as a value and is processed as
    // usual.
    if (m_bypassIndex < 0)
    {
        // Asked for in each block, because a plug-in may change its latency while it runs.
        const int latency = GetLatency();
        m_bypassDelays.SetAllDelays(latency);
        if (m_bypassed.load())
        {
            if (block.outputs != nullptr)
                m_bypassDelays.ProcessBypassed(block.inputs, block.outputs, frames);
            if (block.midiInput != nullptr && block.midiOutput != nullptr)
                block.midiOutput->AddEvents(*block.midiInput);
            if (changes)
                CallWithZeroSamples();
            return;
        }
        // Without latency a bypass needs no history: the lines are fed only when it would lag.
        if (latency > 0)
            m_bypassDelays.Feed(block.inputs, frames);
    }

    // Channel pointers: the host's buffers when contiguous, else the internal streams.
    const int blockInputs = block.inputs != nullptr ? block.inputs->GetCount() : 0;
    for (std::size_t j = 0; j < m_inputPointers.size(); ++j)
    {
        const int index = static_cast<int>(j);
        DSP::CDynamicAudioStream& internal = m_streams[j];
        if (index < blockInputs)
        {
            const DSP::IAudioStream& stream = block.inputs->GetAt(index);
            const float* buffer = stream.GetConstBuffer();
            // A buffer shorter than the block would be read past its end, so that stream is copied
            // instead, as is one marked silent.
            if (buffer != nullptr && stream.GetStride() == 1 && stream.GetSamplesCount() >= frames &&
                !stream.IsSilent())
            {
                // The VST 3 bus structure knows no const buffers, hence the cast.
                m_inputPointers[j] = const_cast<float*>(buffer);
                continue;
            }
            VST3CopyStream(stream, internal, frames);
        }
        else if (blockInputs == 1)
            VST3CopyStream(block.inputs->GetAt(0), internal, frames); // a mono source feeds every input
        else
        {
            if (internal.GetSamplesCount() < frames)
                internal.SetSamplesCount(frames, false);
            internal.ZeroSamples();
        }
        m_inputPointers[j] = internal.GetBuffer();
    }
    const int blockOutputs = block.outputs != nullptr ? block.outputs->GetCount() : 0;
    for (std::size_t i = 0; i < m_outputPointers.size(); ++i)
    {
        const int index = static_cast<int>(i);
        // Notes which outputs the plug-in writes straight into the host's buffer, so that the copy
        // at the end can pass them by.
        m_outputDirect[i] = 0;
        if (index < blockOutputs)
        {
            DSP::IAudioStream& stream = block.outputs->GetAt(index);
            if (stream.GetStride() == 1 && stream.GetSamplesCount() >= frames)
                if (float* buffer = stream.GetBuffer())
                {
                    m_outputPointers[i] = buffer;
                    m_outputDirect[i] = 1;
                    continue;
                }
        }
        if (m_streams[i].GetSamplesCount() < frames)
            m_streams[i].SetSamplesCount(frames, false);
        m_outputPointers[i] = m_streams[i].GetBuffer();
    }
    int channel = 0;
    // The buses follow one another in the flat pointer array: a stereo bus and then a mono one
    // take pointers 0 to 1 and 2. A bus without channels gets null, as its index may lie past the
    // array's end.
    for (auto& bus : m_inputBuses)
    {
        bus.channelBuffers32 = bus.numChannels > 0 ? &m_inputPointers[static_cast<std::size_t>(channel)] : nullptr;
        channel += bus.numChannels;
    }
    channel = 0;
    for (auto& bus : m_outputBuses)
    {
        bus.channelBuffers32 = bus.numChannels > 0 ? &m_outputPointers[static_cast<std::size_t>(channel)] : nullptr;
        channel += bus.numChannels;
    }

    BuildContext(block);
    ProcessData data{};
    data.processMode = m_processMode;
    data.symbolicSampleSize = kSample32;
    data.numInputs = static_cast<int32>(m_inputBuses.size());
    data.numOutputs = static_cast<int32>(m_outputBuses.size());
    data.inputs = m_inputBuses.empty() ? nullptr : m_inputBuses.data();
    data.outputs = m_outputBuses.empty() ? nullptr : m_outputBuses.data();
    data.outputParameterChanges = m_outputChanges.Get();
    data.inputEvents = m_inputEvents.Get();
    data.outputEvents = m_outputEvents.Get();
    data.processContext = &m_context;

    const int midiCount =
        block.midiInput != nullptr ? std::min(block.midiInput->GetCount(), kVST3MaxMIDIEventsPerBlock) : 0;
    int midiNext = 0;
    // A known block size means one call for the whole block, which must not exceed the size Init
    // was given. Otherwise the pieces have the default size that the setup named.
    const int slice = m_maxBlockSize == 0 ? kDefaultBlockSize : std::max(frames, 1);
    // An empty block still makes one call, so that waiting parameter changes get through. start
    // would then stay 0, and the break at the end leaves the loop.
    for (int start = 0; start < frames || (start == 0 && frames == 0);)
    {
        const int length = std::min(slice, frames - start);
        bool midiPoints = false;
        while (midiNext < midiCount)
        {
            const MIDI::IConstMIDIEvent& event = block.midiInput->GetAt(midiNext);
            // An event stamped before the block start is late, not lost: it goes at offset 0.
            const int offset = std::max(static_cast<int>(event.GetTime()) - start, 0);
            // Events are taken in order until one belongs to a later piece. With pieces of 512,
            // say, an event at 700 waits during the first and goes into the second at offset 188.
            // In an empty block only events at offset 0 are taken.
            if (offset >= length && !(length == 0 && offset == 0))
                break;
            ++midiNext;
            // The conversion stands left of || so that it runs even when an earlier event already
            // added a point.
            midiPoints = ConvertMIDIInput(event, offset) || midiPoints;
        }
        data.numSamples = length;
        data.inputParameterChanges = start == 0 || midiPoints ? m_inputChanges.Get() : nullptr;
        m_processor->process(data);
        // Emptied after each call, or the next piece would play the same events again.
        m_inputEvents->Clear();
        m_midiTarget.EndProcessCall();
        SendMIDIOutput(block.midiOutput, start);
        TakeParameterOutput();
        // The buses point into these two arrays, so moving the pointers on also moves the buffers
        // the next call sees.
        for (auto& pointer : m_inputPointers)
            pointer += length;
        for (auto& pointer : m_outputPointers)
            pointer += length;
        AdvanceContext(length);
        start += length;
        if (length == 0)
            break;
    }

    // Host outputs beyond the plug-in's channels, and those it could not take directly.
    const int pluginOutputs = static_cast<int>(m_outputPointers.size());
    for (int i = 0; i < blockOutputs; ++i)
    {
        DSP::IAudioStream& stream = block.outputs->GetAt(i);
        float* target = stream.GetBuffer();
        if (target == nullptr)
            continue;
        const int stride = stream.GetStride();
        const int count = std::min(frames, stream.GetSamplesCount());
        // Stays null for a host output the plug-in has no channel for, which is then filled with
        // zeros. A plug-in with a single output channel feeds those outputs with its sound
        // instead.
        const float* source = nullptr;
        if (i < pluginOutputs)
        {
            if (m_outputDirect[static_cast<std::size_t>(i)] != 0)
                continue;
            // Read from the stream itself, because m_outputPointers have moved on by the block's
            // length.
            source = m_streams[static_cast<std::size_t>(i)].GetConstBuffer();
        }
        else if (pluginOutputs == 1)
            source = m_outputDirect[0] != 0 ? block.outputs->GetAt(0).GetConstBuffer() : m_streams[0].GetConstBuffer();
        if (stride == 0)
            continue;
        for (int s = 0; s < count; ++s)
            target[static_cast<std::ptrdiff_t>(s) * stride] = source != nullptr ? source[s] : 0.0f;
    }
    // Set again at the end: a tick during a long block may have cleared the flag, and the time
    // spent in the block is not idle time.
    m_processedSinceTick = true;
}

void CVST3AudioProcessor::OnTick()
{
    if (m_initialised.load())
    {
        // A tick that finds a block since the last one restarts the count; kIdleTicks ticks in a
        // row without one mean that the audio has stopped.
        if (m_processedSinceTick.exchange(false))
            m_idleTicks = 0;
        else if (m_audioActive.load())
        {
            // The lock is only tried, so a tick does not wait for a running block; when that fails
            // the count stays and the next tick tries again. Clearing m_audioActive under the lock
            // keeps it from overwriting the true a block has just set.
            if (++m_idleTicks >= kIdleTicks && m_processLock.TryLock())
            {
                m_idleTicks = 0;
                m_audioActive = false;
                m_processLock.Unlock();
            }
        }
        else
            m_idleTicks = 0;
    }
    // With the audio stopped, changed values reach the plug-in from here. If the lock is taken,
    // nothing has been collected yet and the next tick finds the same changes.
    if (!m_audioActive.load() && m_processLock.TryLock())
    {
        if (m_processor && CollectChangedParameters())
            CallWithZeroSamples();
        m_processLock.Unlock();
    }
    // Fired with the lock released, so a listener may call methods that take it.
    m_tickEvent.Notify();
}

void CVST3AudioProcessor::OnRefreshTimer()
{
    // One refresh at most waits on the update thread. A request that arrives while one is posted
    // needs no other, since the values are applied when that one runs.
    if (m_updateRequested.exchange(0) != 0 && m_updatePosted.exchange(1) == 0)
        m_updateInvoker.Post(&m_refreshCommand, false);
}

void CVST3AudioProcessor::OnRefresh()
{
    // Cleared before the values are applied, so that a request made during the work can post a new
    // refresh instead of being swallowed.
    m_updatePosted = 0;
    m_params.ApplyPendingValues();
}

} // namespace Orvel::Audio::VST3Host
