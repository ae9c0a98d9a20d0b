#pragma once

// The binary interface between a host and a VST 2 effect module, declared by
// us from its published layout (64-bit, little-endian). Every offset the host
// or our test effects touch is checked below, so a change of a field moves
// the build, not the running plug-in.
//
// The header compiles as C (the test effects are C modules) and as C++ (the
// host), where it lives in Orvel::Platform::VST2.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
namespace Orvel::Platform::VST2
{
#define ORVEL_VST2_STATIC_ASSERT(condition) static_assert(condition, #condition)
#else
#define ORVEL_VST2_STATIC_ASSERT(condition) _Static_assert(condition, #condition)
#endif

typedef struct AEffect AEffect;

// Host callback: (effect, opcode, index, value, pointer, option) -> answer.
typedef intptr_t (*VSTHostCallbackProc)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                        void* pointer, float option);
typedef intptr_t (*VSTDispatcherProc)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                      void* pointer, float option);
typedef void (*VSTProcessProc)(AEffect* effect, float** inputs, float** outputs, int32_t frames);
typedef void (*VSTProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs, int32_t frames);
typedef void (*VSTSetParameterProc)(AEffect* effect, int32_t index, float value);
typedef float (*VSTGetParameterProc)(AEffect* effect, int32_t index);
// The module entry, exported as "VSTPluginMain" (or "main" by older modules).
typedef AEffect* (*VSTPluginMainProc)(VSTHostCallbackProc host);

// The magic in the first field of every effect record: the text "VstP".
#define ORVEL_VST2_EFFECT_MAGIC 0x56737450

struct AEffect
{
    int32_t magic;
    int32_t padding0;
    VSTDispatcherProc dispatcher;
    VSTProcessProc process; // accumulating, obsolete; never called
    VSTSetParameterProc setParameter;
    VSTGetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    int32_t padding1;
    void* hostReserved1; // the host's adapter of this effect, or null
    void* hostReserved2; // always null
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object; // the effect's own
    void* user;
    int32_t uniqueID;
    int32_t version;
    VSTProcessProc processReplacing;
    VSTProcessDoubleProc processDoubleReplacing;
    char future[56];
};

ORVEL_VST2_STATIC_ASSERT(offsetof(AEffect, dispatcher) == 8);
ORVEL_VST2_STATIC_ASSERT(offsetof(AEffect, setParameter) == 24);
ORVEL_VST2_STATIC_ASSERT(offsetof(AEffect, getParameter) == 32);
ORVEL_VST2_STATIC_ASSERT(offsetof(AEffect, numPrograms) == 40);
ORVEL_VST2_STATIC_ASSERT(offsetof(AEffect, numParams) == 44);
ORVEL_VST2_STATIC_ASSERT(offsetof(AEffect, numInputs) == 48);
ORVEL_VST2_STATIC_ASSERT(offsetof(AEffect, numOutputs) == 52);
ORVEL_VST2_STATIC_ASSERT(offsetof(AEffect, flags) == 56);
ORVEL_VST2_STATIC_ASSERT(offsetof(AEffect, hostReserved1) == 64);
ORVEL_VST2_STATIC_ASSERT(offsetof(AEffect, hostReserved2) == 72);
ORVEL_VST2_STATIC_ASSERT(offsetof(AEffect, initialDelay) == 80);
ORVEL_VST2_STATIC_ASSERT(offsetof(AEffect, uniqueID) == 112);
ORVEL_VST2_STATIC_ASSERT(offsetof(AEffect, version) == 116);
ORVEL_VST2_STATIC_ASSERT(offsetof(AEffect, processReplacing) == 120);
ORVEL_VST2_STATIC_ASSERT(sizeof(AEffect) == 192);

// Bits of AEffect::flags.
enum EVSTEffectFlags
{
    effFlagsHasEditor = 1,
    effFlagsProgramChunks = 32,
    effFlagsIsSynth = 256
};

// Opcodes the host sends through the dispatcher.
enum EVSTEffectOpcode
{
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetSpeakerArrangement = 42,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effIdle = 53,
    effShellGetNextPlugin = 70
};

// Opcodes the effect sends through the host callback.
enum EVSTHostOpcode
{
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44
};

// Answers of effGetPlugCategory.
enum EVSTPlugCategory
{
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpacializer = 5,
    kPlugCategRoomFx = 6,
    kPlugSurroundFx = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11
};

// Text sizes the interface promises (without the terminating zero).
enum EVSTTextSizes
{
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
    kVstMaxShellNameLen = 128
};

// One event of an event list: a MIDI message or a SysEx dump.
enum EVSTEventType
{
    kVstMidiType = 1,
    kVstSysExType = 6
};

typedef struct CVSTEvent
{
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    char data[16];
} CVSTEvent;

typedef struct CVSTMidiEvent
{
    int32_t type; // kVstMidiType
    int32_t byteSize; // 32
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    unsigned char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
} CVSTMidiEvent;

typedef struct CVSTSysExEvent
{
    int32_t type; // kVstSysExType
    int32_t byteSize; // 48
    int32_t deltaFrames;
    int32_t flags;
    int32_t dumpBytes;
    int32_t padding;
    intptr_t reserved1;
    char* sysexDump;
    intptr_t reserved2;
} CVSTSysExEvent;

ORVEL_VST2_STATIC_ASSERT(sizeof(CVSTEvent) == 32);
ORVEL_VST2_STATIC_ASSERT(offsetof(CVSTEvent, deltaFrames) == 8);
ORVEL_VST2_STATIC_ASSERT(sizeof(CVSTMidiEvent) == 32);
ORVEL_VST2_STATIC_ASSERT(offsetof(CVSTMidiEvent, midiData) == 24);
ORVEL_VST2_STATIC_ASSERT(sizeof(CVSTSysExEvent) == 48);
ORVEL_VST2_STATIC_ASSERT(offsetof(CVSTSysExEvent, dumpBytes) == 16);
ORVEL_VST2_STATIC_ASSERT(offsetof(CVSTSysExEvent, sysexDump) == 32);

// The event list: a count, a reserved field, then the event pointers (as many
// as the count; the record is allocated with room for them).
typedef struct CVSTEvents
{
    int32_t numEvents;
    int32_t padding;
    intptr_t reserved;
    CVSTEvent* events[2];
} CVSTEvents;

ORVEL_VST2_STATIC_ASSERT(offsetof(CVSTEvents, reserved) == 8);
ORVEL_VST2_STATIC_ASSERT(offsetof(CVSTEvents, events) == 16);

// The host's transport as the effect sees it (host opcode 7).
typedef struct CVSTTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
} CVSTTimeInfo;

ORVEL_VST2_STATIC_ASSERT(offsetof(CVSTTimeInfo, tempo) == 32);
ORVEL_VST2_STATIC_ASSERT(offsetof(CVSTTimeInfo, timeSigNumerator) == 64);
ORVEL_VST2_STATIC_ASSERT(offsetof(CVSTTimeInfo, smpteFrameRate) == 76);
ORVEL_VST2_STATIC_ASSERT(offsetof(CVSTTimeInfo, flags) == 84);
ORVEL_VST2_STATIC_ASSERT(sizeof(CVSTTimeInfo) == 88);

enum EVSTTimeInfoFlags
{
    kVstTransportChanged = 1,
    kVstTransportPlaying = 2,
    kVstTransportCycleActive = 4,
    kVstTransportRecording = 8,
    kVstNanosValid = 256,
    kVstPpqPosValid = 512,
    kVstTempoValid = 1024,
    kVstBarsValid = 2048,
    kVstCyclePosValid = 4096,
    kVstTimeSigValid = 8192,
    kVstSmpteValid = 16384
};

// A speaker arrangement: type, channel count, then one entry per channel; the
// record holds 8 entries and is allocated longer for more channels.
typedef struct CVSTSpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[64];
    int32_t type;
    char future[28];
} CVSTSpeakerProperties;

typedef struct CVSTSpeakerArrangement
{
    int32_t type;
    int32_t numChannels;
    CVSTSpeakerProperties speakers[8];
} CVSTSpeakerArrangement;

ORVEL_VST2_STATIC_ASSERT(offsetof(CVSTSpeakerProperties, name) == 16);
ORVEL_VST2_STATIC_ASSERT(offsetof(CVSTSpeakerProperties, type) == 80);
ORVEL_VST2_STATIC_ASSERT(sizeof(CVSTSpeakerProperties) == 112);
ORVEL_VST2_STATIC_ASSERT(offsetof(CVSTSpeakerArrangement, speakers) == 8);
ORVEL_VST2_STATIC_ASSERT(sizeof(CVSTSpeakerArrangement) == 904);

enum EVSTSpeakerArrangementType
{
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1
};

// The speaker type the host writes for every channel it describes.
#define ORVEL_VST2_SPEAKER_UNDEFINED 0x7FFFFFFF

// A pin's description (effGetInputProperties / effGetOutputProperties).
typedef struct CVSTPinProperties
{
    char label[64];
    int32_t flags;
    int32_t arrangementType;
    char shortLabel[8];
} CVSTPinProperties;

ORVEL_VST2_STATIC_ASSERT(offsetof(CVSTPinProperties, flags) == 64);
ORVEL_VST2_STATIC_ASSERT(sizeof(CVSTPinProperties) == 80);

// The editor's rectangle (effEditGetRect).
typedef struct CVSTRect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
} CVSTRect;

ORVEL_VST2_STATIC_ASSERT(offsetof(CVSTRect, bottom) == 4);
ORVEL_VST2_STATIC_ASSERT(sizeof(CVSTRect) == 8);

#ifdef __cplusplus
} // namespace Orvel::Platform::VST2
#endif
