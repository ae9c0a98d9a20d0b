/*
 * Declares the records and abstract interfaces that a host and a separately built plug-in share in
 * memory, so field order, field sizes and the order of virtual methods are part of the contract.
 * Setup runs through IComponent and IAudioProcessor; then each block is one ProcessData passed to
 * process, which points to the bus buffers, parameter changes, events and the ProcessContext.
 * Inserting or moving a virtual method would make callers reach the wrong one without a compile
 * error. The assertions at the end guard the record layouts.
 */
#pragma once

// The processing side of the VST 3 binary interface: buses, speaker
// arrangements, the process records, events, parameter changes, the component
// and its audio processor. See VST3Base.h for the Linux forms.

#include "platform/vst3/VST3Base.h"

namespace Orvel::Platform::VST3
{

using ParamID = uint32;
using ParamValue = double;
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using TSamples = int64;
using TQuarterNotes = double;
using SpeakerArrangement = uint64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using CtrlNumber = int16;

// The records and methods carry these values as plain int32 (MediaType), so a value without a name
// here can still arrive and needs handling.
enum MediaTypes : int32
{
    kAudio = 0,
    kEvent = 1
};
enum BusDirections : int32
{
    kInput = 0,
    kOutput = 1
};
enum BusTypes : int32
{
    kMain = 0,
    kAux = 1
};
enum IoModes : int32
{
    kSimple = 0,
    kAdvanced = 1,
    kOfflineProcessing = 2
};
enum ProcessModes : int32
{
    kRealtime = 0,
    kPrefetch = 1,
    kOffline = 2
};
// Decides which pointer of the union in AudioBusBuffers is to be read: channelBuffers32 for
// kSample32, channelBuffers64 for kSample64.
enum SymbolicSampleSizes : int32
{
    kSample32 = 0,
    kSample64 = 1
};

// Speaker bits of an arrangement.
namespace Speakers
{
// One bit stands for one speaker, so the number of set bits is the channel count: kStereo is 3,
// with two bits set. The literals are 32 bits wide before they widen to SpeakerArrangement; a
// speaker at bit 32 or above would need a 64-bit literal.
inline constexpr SpeakerArrangement kSpeakerL = 1u << 0;
inline constexpr SpeakerArrangement kSpeakerR = 1u << 1;
inline constexpr SpeakerArrangement kSpeakerC = 1u << 2;
inline constexpr SpeakerArrangement kSpeakerLfe = 1u << 3;
inline constexpr SpeakerArrangement kSpeakerLs = 1u << 4;
inline constexpr SpeakerArrangement kSpeakerRs = 1u << 5;
// Mono has a bit of its own and is not the left speaker: kMono is 0x80000, while kSpeakerL is 1.
// Comparing a one-channel arrangement with kSpeakerL would miss it.
inline constexpr SpeakerArrangement kSpeakerM = 1u << 19;
inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kMono = kSpeakerM;
inline constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;
} // namespace Speakers

// The three leading int32 fields put name at byte 12; its 128 two-byte characters take 256 bytes,
// so busType follows at 268.
struct BusInfo
{
    enum BusFlags : uint32
    {
        kDefaultActive = 1u << 0,
        kIsControlVoltage = 1u << 1
    };
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;
};

struct RoutingInfo
{
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};

// The int32 fields end at byte 12 and the double needs alignment to 8, so 4 bytes of padding stand
// before sampleRate at 16.
struct ProcessSetup
{
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

// One bus of a block. The channel pointer leads to an array of numChannels pointers, one per
// channel, each to that channel's own samples; channels are not interleaved. The union carries no
// tag, so the sample size in ProcessData must be consulted before either member is read.
struct AudioBusBuffers
{
    int32 numChannels;
    // One bit per channel, the lowest for channel 0: a stereo bus silent on both channels has the
    // value 3.
    uint64 silenceFlags;
    union
    {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

struct Chord
{
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};

struct FrameRate
{
    enum FrameRateFlags : uint32
    {
        kPullDownRate = 1u << 0,
        kDropRate = 1u << 1
    };
    uint32 framesPerSecond;
    uint32 flags;
};

// Transport and time for one block. Several fields mean something only when their bit in state is
// set, so a reader tests the bit first: tempo needs kTempoValid, and timeSigNumerator and
// timeSigDenominator both need kTimeSigValid. The other fields stay in place whether valid or not,
// since the layout never changes.
struct ProcessContext
{
    enum StatesAndFlags : uint32
    {
        // The bits have gaps (0, 4 to 7 and 16 have no name here), so they can't be renumbered in
        // sequence. Playing with a known tempo is 1u << 1 | 1u << 10, or 0x402.
        kPlaying = 1u << 1,
        kCycleActive = 1u << 2,
        kRecording = 1u << 3,
        kSystemTimeValid = 1u << 8,
        kProjectTimeMusicValid = 1u << 9,
        kTempoValid = 1u << 10,
        kBarPositionValid = 1u << 11,
        kCycleValid = 1u << 12,
        kTimeSigValid = 1u << 13,
        kSmpteValid = 1u << 14,
        kClockValid = 1u << 15,
        kContTimeValid = 1u << 17,
        kChordValid = 1u << 18
    };
    uint32 state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime; // nanoseconds
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo; // beats per minute
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    // Shares an 8-byte slot with the 4-byte chord before it, which is why frameRate starts at 96
    // without padding.
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};

// --- events -----------------------------------------------------------------

struct NoteOnEvent
{
    int16 channel;
    int16 pitch;
    float tuning; // cents
    float velocity; // 0..1
    int32 length;
    int32 noteId; // -1 when the note has no identity
};

// The order differs from NoteOnEvent: here velocity comes directly after pitch and tuning stands
// last. The two records can't be read through one another, even for the fields they have in
// common.
struct NoteOffEvent
{
    int16 channel;
    int16 pitch;
    float velocity;
    int32 noteId;
    float tuning;
};

struct DataEvent
{
    enum DataTypes : uint32
    {
        kMidiSysEx = 0
    };
    uint32 size;
    uint32 type;
    const uint8* bytes; // owned by the list's maker
};

struct PolyPressureEvent
{
    int16 channel;
    int16 pitch;
    float pressure;
    int32 noteId;
};

struct NoteExpressionValueEvent
{
    uint32 typeId;
    int32 noteId;
    double value;
};

// At 24 bytes this is the largest member of the union in Event and sets its size: three 4-byte
// fields, 4 bytes of padding, then the pointer.
struct NoteExpressionTextEvent
{
    uint32 typeId;
    int32 noteId;
    uint32 textLen;
    // Only the pointer travels in the event, so the text must stay alive for as long as the event
    // is read; textLen gives its length.
    const TChar* text;
};

struct ChordEvent
{
    int16 root;
    int16 bassNote;
    int16 mask;
    uint16 textLen;
    const TChar* text;
};

struct ScaleEvent
{
    int16 root;
    int16 mask;
    uint16 textLen;
    const TChar* text;
};

// A MIDI controller message sent by a plug-in; controlNumber past 127 names
// the channel messages below.
struct LegacyMIDICCOutEvent
{
    uint8 controlNumber;
    int8 channel;
    int8 value;
    int8 value2;
};

// Controller numbers past the 128 MIDI controllers.
enum ControllerNumbers : int16
{
    kCtrlModWheel = 1,
    kCtrlVolume = 7,
    kAfterTouch = 128,
    kPitchBend = 129,
    // A count, not a controller: numbers 0 to 129 lie below it. It shares the value 130 with
    // kCtrlProgramChange, so a switch can't have a case for both.
    kCountCtrlNumber = 130,
    kCtrlProgramChange = 130,
    kCtrlPolyPressure = 131,
    kCtrlQuarterFrame = 132
};

// A tagged record: type says which union member is filled, and reading another one yields
// meaningless data. The header ends at byte 20, but the union holds pointers and a double and so
// starts at 24; with its 24 bytes the event is 48 bytes long whatever its type.
struct Event
{
    enum EventFlags : uint16
    {
        kIsLive = 1u << 0,
        kUserReserved1 = 1u << 14,
        kUserReserved2 = 1u << 15
    };
    enum EventTypes : uint16
    {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kNoteExpressionValueEvent = 4,
        kNoteExpressionTextEvent = 5,
        kChordEvent = 6,
        kScaleEvent = 7,
        // The largest uint16, far from the consecutive types above, so a table indexed by type
        // must treat it separately.
        kLegacyMIDICCOutEvent = 65535
    };
    int32 busIndex;
    int32 sampleOffset; // frames from the start of the block
    TQuarterNotes ppqPosition;
    uint16 flags;
    uint16 type;
    union
    {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        NoteExpressionValueEvent noteExpressionValue;
        NoteExpressionTextEvent noteExpressionText;
        ChordEvent chord;
        ScaleEvent scale;
        LegacyMIDICCOutEvent midiCCOut;
    };
};

class IEventList : public FUnknown
{
public:
    ORVEL_VST3_IID(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
    virtual int32 getEventCount() = 0;
    virtual tresult getEvent(int32 index, Event& e) = 0;
    virtual tresult addEvent(Event& e) = 0;
};

// --- parameter changes ---------------------------------------------------------

class IParamValueQueue : public FUnknown
{
public:
    ORVEL_VST3_IID(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
    virtual ParamID getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    // The queue decides the point's place and reports it through index; a caller can't assume that
    // the point went to the end.
    virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
};

class IParameterChanges : public FUnknown
{
public:
    ORVEL_VST3_IID(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
    virtual int32 getParameterCount() = 0;
    // The queue stays owned by the changes; no reference is added.
    virtual IParamValueQueue* getParameterData(int32 index) = 0;
    // Returns the queue to fill and its place through index. CVST3ParameterChanges gives null when
    // it has no queue left, so the result must be tested before points are added.
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;
};

// Everything process gets for one block. numInputs and numOutputs count the entries of inputs and
// outputs, and numSamples is the length of each channel buffer. Five int32 fields end at byte 20,
// so 4 bytes of padding precede the first pointer at 24.
struct ProcessData
{
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs; // buses
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

// --- the component and its processor ------------------------------------------

class IComponent : public IPluginBase
{
public:
    ORVEL_VST3_IID(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(IoMode mode) = 0;
    virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
    // A bus is named by media type, direction and index together; the index runs from 0 to below
    // getBusCount for the same type and direction.
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    // The plug-in writes at the stream's current position. With CVST3MemoryStream the same object
    // must be sought back to 0 before it goes to setState.
    virtual tresult getState(IBStream* state) = 0;
};

// Implemented by the same plug-in object as IComponent and reached through queryInterface.
// setupProcessing belongs before setActive(true) on the component, then comes setProcessing(true)
// and after it the process calls; shutting down goes the other way round.
class IAudioProcessor : public FUnknown
{
public:
    ORVEL_VST3_IID(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
    // kResultTrue when the plug-in takes the arrangements as given.
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                       int32 numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;
};

// Which parts of ProcessContext the plug-in reads.
class IProcessContextRequirements : public FUnknown
{
public:
    ORVEL_VST3_IID(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
    virtual uint32 getProcessContextRequirements() = 0;
};

// A changed type or a moved field would still compile but make both sides read different bytes.
// These checks turn that into a build error.
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, name) == 12 && offsetof(BusInfo, busType) == 268 &&
              offsetof(BusInfo, flags) == 272);
static_assert(sizeof(RoutingInfo) == 12);
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16);
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, silenceFlags) == 8 &&
              offsetof(AudioBusBuffers, channelBuffers32) == 16);
static_assert(sizeof(ProcessContext) == 112 && offsetof(ProcessContext, sampleRate) == 8 &&
              offsetof(ProcessContext, projectTimeMusic) == 40 && offsetof(ProcessContext, tempo) == 72 &&
              offsetof(ProcessContext, timeSigNumerator) == 80 && offsetof(ProcessContext, chord) == 88 &&
              offsetof(ProcessContext, frameRate) == 96 && offsetof(ProcessContext, samplesToNextClock) == 104);
static_assert(sizeof(NoteOnEvent) == 20 && sizeof(NoteOffEvent) == 16 && sizeof(DataEvent) == 16 &&
              sizeof(LegacyMIDICCOutEvent) == 4 && sizeof(NoteExpressionTextEvent) == 24);
// Checking noteOn alone fixes the start of every event body, since union members share one
// address.
static_assert(sizeof(Event) == 48 && offsetof(Event, sampleOffset) == 4 && offsetof(Event, ppqPosition) == 8 &&
              offsetof(Event, flags) == 16 && offsetof(Event, type) == 18 && offsetof(Event, noteOn) == 24);
static_assert(sizeof(ProcessData) == 80 && offsetof(ProcessData, inputs) == 24 &&
              offsetof(ProcessData, inputParameterChanges) == 40 && offsetof(ProcessData, inputEvents) == 56 &&
              offsetof(ProcessData, processContext) == 72);

} // namespace Orvel::Platform::VST3
