#pragma once

// One hosted plug-in inside a filter: the slot keeps the plug-in's facets,
// answers which chain channels the plug-in reads and writes and how much
// latency and tail it adds, and processes one block through it with channel
// limits, its audio I/O map and spreading of a mono output over the slot's
// channels. ProcessPluginChainSlots runs a range of slots over one block in
// place, routes MIDI to and from each slot, and shows each slot the transport
// moved back by the latency the slots before it added on its channels.
//
// The plug-in arrives as a reference-counted custom property value that
// answers the plug-in ("{E900AD5C-B0A3-480f-A963-328411029EE6}"), its I/O map
// and its processing options by identifier; the slot holds one reference.
//
// Threads: everything runs on the thread that processes the owning filter;
// plug-ins are attached between blocks. Processing allocates nothing once
// the routing buffers have reached their working sizes.

#include "core/base/DynamicVector.h"
#include "core/base/RefCount.h"
#include "core/objects/TypeInfo.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "datamodel/processing/AudioStream.h"
#include "dsp/midi/BufferMIDITarget.h"

#include <vector>

namespace Orvel::Audio::Plugin
{
class IAudioPlugin;
class IAudioProcessor;
struct CAudioProcessData;
} // namespace Orvel::Audio::Plugin

namespace Orvel::Audio::DSP
{
class CProcessorIOMap;
}

namespace Orvel::Audio::PluginHost
{

// How a hosted plug-in is to be treated, set by the user on its property value.
class IAudioProcessingOptions
{
public:
    // The plug-in keeps sounding for ever after its input stops.
    virtual bool IsTailEndless() const = 0;
    // Samples of latency to assume in place of what the plug-in reports; negative = none.
    virtual int GetLatencyOverride() const = 0;

    virtual ~IAudioProcessingOptions() = default;
};

// The identifier under which a hosted plug-in's value answers its IAudioPlugin.
inline constexpr char kAudioPluginInterfaceId[] = "{E900AD5C-B0A3-480f-A963-328411029EE6}";

using CPluginValueItem = Core::IRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>;

class CPluginChainSlot
{
public:
    CPluginChainSlot() = default;
    CPluginChainSlot(const CPluginChainSlot&) = delete;
    CPluginChainSlot& operator=(const CPluginChainSlot&) = delete;
    ~CPluginChainSlot() { Release(); }

    // Attaches another plug-in value (null detaches): takes a reference on the
    // new holder before giving back the old one; latency 0. False when it is
    // the holder already attached.
    bool SetPlugin(CPluginValueItem* holder);
    // Gives the holder back; the options and the latency stay.
    void Release();

    Plugin::IAudioPlugin* GetPlugin() const { return m_plugin; }
    // Null without plug-in.
    Plugin::IAudioProcessor* GetProcessor() const;
    DSP::CProcessorIOMap* GetIOMap() const { return m_ioMap; }
    const IAudioProcessingOptions* GetOptions() const { return m_options; }

    // -1: no limit.
    void SetChannelLimits(int maxInputs, int maxOutputs);
    int GetMaxInputs() const { return m_maxInputs; }
    int GetMaxOutputs() const { return m_maxOutputs; }
    // The channels a mono plug-in feeds; 1 at first.
    void SetChannelCount(int count) { m_channelCount = count; }
    int GetChannelCount() const { return m_channelCount; }

    bool UsesInputChannel(int channel) const;
    bool UsesOutputChannel(int channel) const;
    // The options' override when set, else the processor's latency, else 0.
    void UpdateLatency();
    int GetLatency() const { return m_latency; }
    // The latency the slot adds on one chain channel.
    int GetChannelLatency(int channel) const;
    // -1 when the options ask for an endless tail; 0 without plug-in.
    int GetTailSize() const;
    // The plug-in makes sound of its own (an instrument, a generator, category
    // 1, 2 or 12), so silent blocks must still be processed. Read from the
    // plug-in's product description when it is attached (a plug-in's category
    // does not change), as the audio thread asks at every silent block.
    bool IsSelfGenerating() const { return m_selfGenerating; }

    // One block through the plug-in, in place or not; nothing without plug-in.
    // `scratch` goes to the I/O map's processing (may be null).
    void Process(Plugin::CAudioProcessData& block, Core::IVector<DSP::IAudioStream>* scratch);

private:
    // Channels of the processor's current configuration on one side, limited.
    int GetProcessorInputs() const;
    int GetProcessorOutputs() const;

    CPluginValueItem* m_holder = nullptr;
    Plugin::IAudioPlugin* m_plugin = nullptr;
    DSP::CProcessorIOMap* m_ioMap = nullptr;
    const IAudioProcessingOptions* m_options = nullptr;
    int m_latency = 0;
    int m_channelCount = 1;
    int m_maxInputs = -1;
    int m_maxOutputs = -1;
    bool m_selfGenerating = false;
};

inline bool IsPluginChainSlotUsed(const CPluginChainSlot& slot)
{
    return slot.GetPlugin() != nullptr;
}

// Source and destination kinds of a MIDI route.
enum EPluginChainMIDIEnd : int
{
    kMIDIPool = 0,
    kMIDISlot = 1,
};

struct CPluginChainMIDIRoute
{
    int sourceKind = kMIDIPool;
    int sourceIndex = 0;
    int destinationKind = kMIDISlot;
    int destinationIndex = 0;
    // 1 to 16; 0 = every channel. System messages pass every filter.
    int channel = 0;
};

// The MIDI paths between a pool of event buffers (buffer 0 stands for the
// block's own MIDI input) and the slots of a chain.
class CPluginChainMIDIRouting
{
public:
    // `poolCount` buffers (at least 1), `maxOutputs` buffers a slot may send to.
    explicit CPluginChainMIDIRouting(int poolCount = 1, int maxOutputs = 4);

    std::vector<CPluginChainMIDIRoute> routes;
    std::vector<MIDI::CBufferMIDITarget> pool;
    MIDI::CBufferMIDITarget merge;
    // Events before it are dropped from merged input.
    double startTime = 0.0;
    // Always merge, never hand a source over directly.
    bool copy = false;

    // Where a slot's MIDI output goes: every buffer of the current output list.
    MIDI::IMIDITarget& GetEventTarget() { return m_target; }
    void ClearOutputs() { m_outputCount = 0; }
    // False when the list is full.
    bool AddOutput(MIDI::CBufferMIDITarget& buffer);
    int GetOutputCount() const { return m_outputCount; }

private:
    class CTarget : public MIDI::IMIDITarget
    {
    public:
        explicit CTarget(CPluginChainMIDIRouting& owner) : m_owner(owner) {}
        bool AddEvent(const MIDI::IConstMIDIEvent& event) override;
        bool AddEvents(const Core::IConstVector<MIDI::IConstMIDIEvent>& events) override;

    private:
        CPluginChainMIDIRouting& m_owner;
    };

    std::vector<MIDI::CBufferMIDITarget*> m_outputs;
    int m_outputCount = 0;
    CTarget m_target{*this};
};

struct PluginChainRunContext
{
    // One per chain channel: the latency the slots run so far added on it.
    Core::TDynamicVector<int> latencies;
    // Spare streams for the slots' I/O maps; may be null.
    Core::IVector<DSP::IAudioStream>* scratch = nullptr;
    // Null: every slot receives the block's MIDI input as it is.
    CPluginChainMIDIRouting* midi = nullptr;
    // Added to slot indexes when routing MIDI.
    int slotIndexOffset = 0;
};

// Channel 0 appends every event; otherwise the events of that channel and
// every system message, one by one in order.
void AppendMIDIEventsOfChannel(MIDI::IMIDITarget& target, const Core::IConstVector<MIDI::IConstMIDIEvent>& events,
                               int channel);

// Sets the block's MIDI input and output for slot `slot` from the routes.
void RoutePluginChainSlotMIDI(CPluginChainMIDIRouting& routing, int slot,
                              const Core::IConstVector<MIDI::IConstMIDIEvent>* midiInput,
                              Plugin::CAudioProcessData& block);

// Runs slots first .. end - 1 (slot k x strideStep + strideOffset of the
// array) over the block, each after the previous in place on the outputs.
// On return the block's inputs are the outputs the last slot left.
void ProcessPluginChainSlots(PluginChainRunContext& context, CPluginChainSlot* slots, int first, int end,
                             Plugin::CAudioProcessData& block,
                             const Core::IConstVector<MIDI::IConstMIDIEvent>* midiInput, double sampleRate,
                             int strideOffset = 0, int strideStep = 1);

} // namespace Orvel::Audio::PluginHost

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::PluginHost::IAudioProcessingOptions, "IAudioProcessingOptions",
                        "{CCD5643C-6A94-401C-97AB-8FDC61E96F56}");
