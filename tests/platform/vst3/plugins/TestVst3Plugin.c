/* A test VST 3 module written in C: its own vtable records and identifier
 * constants, independent of the host's C++ declarations, so that each encoding
 * checks the other. One source, variants by compile definitions:
 *
 *   TV3_CID_TAG          distinct class identifiers per variant (the host caches per class)
 *   TV3_NO_FACTORY2      the factory offers only its first face
 *   TV3_SINGLE_COMPONENT the component is its own controller
 *   TV3_ARRANGEMENT      0 stereo only, 1 mono only, 2 accepts every proposal
 *   TV3_AUDIO_INPUTS, TV3_AUDIO_OUTPUTS, TV3_EVENT_INPUTS, TV3_EVENT_OUTPUTS  bus counts
 *   TV3_PARAM_COUNT      plain parameters (IDs 1000, 1001, ...)
 *   TV3_BYPASS_PARAM     a bypass parameter (ID 2000), last
 *   TV3_PROGRAM_PARAM    a program-change parameter (ID 3000) with a program list;
 *                        TV3_PROGRAM_AT_ZERO puts it first; TV3_PROGRAM_COUNT programs (5)
 *   TV3_MIDI_MAPPING     controller 7, pitch bend and channel pressure move parameter 1000
 *   TV3_EXTENSIONS       the maker's extension interface
 *   TV3_NULL_PROCESS     process touches nothing (for timing the host)
 *   TV3_HOST_SIDE        the host-side variants of TestVst3HostSide.inc.c (handler calls, parameter
 *                        kinds, TV3_VIEW: the editor view)
 *
 * The journal (TestVst3Journal.h) holds settings and what the plug-in saw. */

#include "tests/platform/vst3/plugins/TestVst3Journal.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define TV3_EXPORT __attribute__((visibility("default")))

#ifndef TV3_CID_TAG
#define TV3_CID_TAG 0
#endif
#ifndef TV3_ARRANGEMENT
#define TV3_ARRANGEMENT 0
#endif
#ifndef TV3_AUDIO_INPUTS
#define TV3_AUDIO_INPUTS 1
#endif
#ifndef TV3_AUDIO_OUTPUTS
#define TV3_AUDIO_OUTPUTS 1
#endif
#ifndef TV3_EVENT_INPUTS
#define TV3_EVENT_INPUTS 1
#endif
#ifndef TV3_EVENT_OUTPUTS
#define TV3_EVENT_OUTPUTS 1
#endif
#ifndef TV3_PARAM_COUNT
#define TV3_PARAM_COUNT 1
#endif
#ifndef TV3_PROGRAM_COUNT
#define TV3_PROGRAM_COUNT 5
#endif
#ifdef TV3_BYPASS_PARAM
#define TV3_HAS_BYPASS 1
#else
#define TV3_HAS_BYPASS 0
#endif
#ifdef TV3_PROGRAM_PARAM
#define TV3_HAS_PROGRAM 1
#else
#define TV3_HAS_PROGRAM 0
#endif
#define TV3_TOTAL_PARAMS (TV3_PARAM_COUNT + TV3_HAS_BYPASS + TV3_HAS_PROGRAM)
#define TV3_MAX_BUSES 8

/* ---- the binary interface, as this module spells it ------------------------- */

typedef int32_t tv3_result;
enum
{
    TV3_NO_INTERFACE = -1,
    TV3_OK = 0,
    TV3_FALSE = 1,
    TV3_INVALID_ARGUMENT = 2,
    TV3_NOT_IMPLEMENTED = 3
};

/* Identifiers: four words, each stored most significant byte first. */
#define TV3_B(w) (char)(((w) >> 24) & 0xFF), (char)(((w) >> 16) & 0xFF), (char)(((w) >> 8) & 0xFF), (char)((w) & 0xFF)
#define TV3_ID(a, b, c, d) {TV3_B(a), TV3_B(b), TV3_B(c), TV3_B(d)}

static const char kIdUnknown[16] = TV3_ID(0x00000000u, 0x00000000u, 0xC0000000u, 0x00000046u);
static const char kIdPluginBase[16] = TV3_ID(0x22888DDBu, 0x156E45AEu, 0x8358B348u, 0x08190625u);
static const char kIdFactory[16] = TV3_ID(0x7A4D811Cu, 0x52114A1Fu, 0xAED9D2EEu, 0x0B43BF9Fu);
static const char kIdFactory2[16] = TV3_ID(0x0007B650u, 0xF24B4C0Bu, 0xA464EDB9u, 0xF00B2ABBu);
static const char kIdComponent[16] = TV3_ID(0xE831FF31u, 0xF2D54301u, 0x928EBBEEu, 0x25697802u);
static const char kIdAudioProcessor[16] = TV3_ID(0x42043F99u, 0xB7DA453Cu, 0xA569E79Du, 0x9AAEC33Du);
static const char kIdEditController[16] = TV3_ID(0xDCD7BBE3u, 0x7742448Du, 0xA874AACCu, 0x979C759Eu);
static const char kIdEditController2[16] = TV3_ID(0x7F4EFE59u, 0xF3204967u, 0xAC27A3AEu, 0xAFB63038u);
static const char kIdConnectionPoint[16] = TV3_ID(0x70A4156Fu, 0x6E6E4026u, 0x989148BFu, 0xAA60D8D1u);
static const char kIdUnitInfo[16] = TV3_ID(0x3D4BD6B5u, 0x913A4FD2u, 0xA886E768u, 0xA5EB92C1u);
static const char kIdMidiMapping[16] = TV3_ID(0xDF0FF9F7u, 0x49B74669u, 0xB63AB732u, 0x7ADBF5E5u);
static const char kIdHostApplication[16] = TV3_ID(0x58E595CCu, 0xDB2D4969u, 0x8B6AAF8Cu, 0x36A664E5u);
static const char kIdPlugInterfaceSupport[16] = TV3_ID(0x4FB58B9Eu, 0x9EAA4E0Fu, 0xAB361C1Cu, 0xCCB56FEAu);
static const char kIdPlugView[16] = TV3_ID(0x5BC32507u, 0xD06049EAu, 0xA6151B52u, 0x2B755B29u);
static const char kIdMessage[16] = TV3_ID(0x936F033Bu, 0xC6C047DBu, 0xBB0882F8u, 0x13C1E613u);
static const char kIdExtensions[16] = TV3_ID(0xB0329C7Bu, 0xD864426Bu, 0x84713A66u, 0x4E32C530u);
static const char kIdComponentClass[16] = TV3_ID(0x4F52564Cu, 0x54563301u, (uint32_t)TV3_CID_TAG, 0x00000001u);
static const char kIdControllerClass[16] = TV3_ID(0x4F52564Cu, 0x54563301u, (uint32_t)TV3_CID_TAG, 0x00000002u);

typedef struct TV3FactoryInfo
{
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
} TV3FactoryInfo;

typedef struct TV3ClassInfo
{
    char cid[16];
    int32_t cardinality;
    char category[32];
    char name[64];
} TV3ClassInfo;

typedef struct TV3ClassInfo2
{
    char cid[16];
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
} TV3ClassInfo2;

typedef struct TV3BusInfo
{
    int32_t mediaType;
    int32_t direction;
    int32_t channelCount;
    uint16_t name[128];
    int32_t busType;
    uint32_t flags;
} TV3BusInfo;

typedef struct TV3ProcessSetup
{
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    double sampleRate;
} TV3ProcessSetup;

typedef struct TV3AudioBuffers
{
    int32_t numChannels;
    uint64_t silenceFlags;
    float** channels;
} TV3AudioBuffers;

typedef struct TV3Context
{
    uint32_t state;
    double sampleRate;
    int64_t projectTimeSamples;
    int64_t systemTime;
    int64_t continuousTimeSamples;
    double projectTimeMusic;
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t chord;
    int32_t smpteOffsetSubframes;
    uint32_t framesPerSecond;
    uint32_t frameRateFlags;
    int32_t samplesToNextClock;
} TV3Context;

typedef struct TV3Event
{
    int32_t busIndex;
    int32_t sampleOffset;
    double ppqPosition;
    uint16_t flags;
    uint16_t type;
    union
    {
        struct
        {
            int16_t channel;
            int16_t pitch;
            float tuning;
            float velocity;
            int32_t length;
            int32_t noteId;
        } noteOn;
        struct
        {
            int16_t channel;
            int16_t pitch;
            float velocity;
            int32_t noteId;
            float tuning;
        } noteOff;
        struct
        {
            uint32_t size;
            uint32_t type;
            const unsigned char* bytes;
        } data;
        struct
        {
            int16_t channel;
            int16_t pitch;
            float pressure;
            int32_t noteId;
        } polyPressure;
        struct
        {
            uint8_t controlNumber;
            int8_t channel;
            int8_t value;
            int8_t value2;
        } midiCC;
        char space[24];
    } u;
} TV3Event;

typedef struct TV3ParameterInfo
{
    uint32_t id;
    uint16_t title[128];
    uint16_t shortTitle[128];
    uint16_t units[128];
    int32_t stepCount;
    double defaultNormalizedValue;
    int32_t unitId;
    int32_t flags;
} TV3ParameterInfo;

typedef struct TV3UnitInfo
{
    int32_t id;
    int32_t parentUnitId;
    uint16_t name[128];
    int32_t programListId;
} TV3UnitInfo;

typedef struct TV3ProgramListInfo
{
    int32_t id;
    uint16_t name[128];
    int32_t programCount;
} TV3ProgramListInfo;

_Static_assert(sizeof(TV3FactoryInfo) == 452, "factory record");
_Static_assert(sizeof(TV3ClassInfo) == 116, "class record");
_Static_assert(sizeof(TV3ClassInfo2) == 440, "second class record");
_Static_assert(sizeof(TV3BusInfo) == 276, "bus record");
_Static_assert(sizeof(TV3ProcessSetup) == 24, "set-up record");
_Static_assert(sizeof(TV3AudioBuffers) == 24, "bus buffers");
_Static_assert(sizeof(TV3Context) == 112, "context");
_Static_assert(sizeof(TV3Event) == 48, "event");
_Static_assert(sizeof(TV3ParameterInfo) == 792, "parameter record");
_Static_assert(sizeof(TV3UnitInfo) == 268, "unit record");
_Static_assert(sizeof(TV3ProgramListInfo) == 264, "program list record");

#define TV3_PARAM_CAN_AUTOMATE 1
#define TV3_PARAM_READ_ONLY 2
#define TV3_PARAM_HIDDEN 16
#define TV3_PARAM_PROGRAM_CHANGE 0x8000
#define TV3_PARAM_BYPASS 0x10000

/* Every vtable starts with the three operations of the root interface. */
#define TV3_UNKNOWN_SLOTS                                                                                      \
    tv3_result (*queryInterface)(void* self, const char* iid, void** obj);                                     \
    uint32_t (*addRef)(void* self);                                                                            \
    uint32_t (*release)(void* self)

typedef struct TV3UnknownVtbl
{
    TV3_UNKNOWN_SLOTS;
} TV3UnknownVtbl;
typedef struct TV3Unknown
{
    const TV3UnknownVtbl* vtbl;
} TV3Unknown;

/* Host objects this module calls. */
typedef struct TV3HostAppVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*getName)(void* self, uint16_t* name);
    tv3_result (*createInstance)(void* self, const char* cid, const char* iid, void** obj);
} TV3HostAppVtbl;
typedef struct TV3InterfaceSupportVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*isPlugInterfaceSupported)(void* self, const char* iid);
} TV3InterfaceSupportVtbl;
typedef struct TV3AttributesVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*setInt)(void* self, const char* id, int64_t value);
    tv3_result (*getInt)(void* self, const char* id, int64_t* value);
    tv3_result (*setFloat)(void* self, const char* id, double value);
    tv3_result (*getFloat)(void* self, const char* id, double* value);
    tv3_result (*setString)(void* self, const char* id, const uint16_t* text);
    tv3_result (*getString)(void* self, const char* id, uint16_t* text, uint32_t sizeInBytes);
    tv3_result (*setBinary)(void* self, const char* id, const void* data, uint32_t size);
    tv3_result (*getBinary)(void* self, const char* id, const void** data, uint32_t* size);
} TV3AttributesVtbl;
typedef struct TV3MessageVtbl
{
    TV3_UNKNOWN_SLOTS;
    const char* (*getMessageID)(void* self);
    void (*setMessageID)(void* self, const char* id);
    void* (*getAttributes)(void* self);
} TV3MessageVtbl;
typedef struct TV3StreamVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*read)(void* self, void* buffer, int32_t size, int32_t* done);
    tv3_result (*write)(void* self, void* buffer, int32_t size, int32_t* done);
    tv3_result (*seek)(void* self, int64_t pos, int32_t mode, int64_t* result);
    tv3_result (*tell)(void* self, int64_t* pos);
} TV3StreamVtbl;
typedef struct TV3EventListVtbl
{
    TV3_UNKNOWN_SLOTS;
    int32_t (*getEventCount)(void* self);
    tv3_result (*getEvent)(void* self, int32_t index, TV3Event* e);
    tv3_result (*addEvent)(void* self, TV3Event* e);
} TV3EventListVtbl;
typedef struct TV3QueueVtbl
{
    TV3_UNKNOWN_SLOTS;
    uint32_t (*getParameterId)(void* self);
    int32_t (*getPointCount)(void* self);
    tv3_result (*getPoint)(void* self, int32_t index, int32_t* offset, double* value);
    tv3_result (*addPoint)(void* self, int32_t offset, double value, int32_t* index);
} TV3QueueVtbl;
typedef struct TV3ChangesVtbl
{
    TV3_UNKNOWN_SLOTS;
    int32_t (*getParameterCount)(void* self);
    void* (*getParameterData)(void* self, int32_t index);
    void* (*addParameterData)(void* self, const uint32_t* id, int32_t* index);
} TV3ChangesVtbl;
typedef struct TV3HandlerVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*beginEdit)(void* self, uint32_t id);
    tv3_result (*performEdit)(void* self, uint32_t id, double value);
    tv3_result (*endEdit)(void* self, uint32_t id);
    tv3_result (*restartComponent)(void* self, int32_t flags);
} TV3HandlerVtbl;

#define TV3_CALL(object, type, slot, ...) ((*(const type* const*)(object))->slot((object), __VA_ARGS__))
#define TV3_CALL0(object, type, slot) ((*(const type* const*)(object))->slot((object)))

typedef struct TV3ProcessData
{
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    TV3AudioBuffers* inputs;
    TV3AudioBuffers* outputs;
    void* inputParameterChanges;
    void* outputParameterChanges;
    void* inputEvents;
    void* outputEvents;
    TV3Context* context;
} TV3ProcessData;
_Static_assert(sizeof(TV3ProcessData) == 80, "process data");

/* Vtables of this module's objects. */
typedef struct TV3FactoryVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*getFactoryInfo)(void* self, TV3FactoryInfo* info);
    int32_t (*countClasses)(void* self);
    tv3_result (*getClassInfo)(void* self, int32_t index, TV3ClassInfo* info);
    tv3_result (*createInstance)(void* self, const char* cid, const char* iid, void** obj);
    tv3_result (*getClassInfo2)(void* self, int32_t index, TV3ClassInfo2* info);
} TV3FactoryVtbl;

typedef struct TV3ComponentVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*initialize)(void* self, void* context);
    tv3_result (*terminate)(void* self);
    tv3_result (*getControllerClassId)(void* self, char* cid);
    tv3_result (*setIoMode)(void* self, int32_t mode);
    int32_t (*getBusCount)(void* self, int32_t type, int32_t dir);
    tv3_result (*getBusInfo)(void* self, int32_t type, int32_t dir, int32_t index, TV3BusInfo* bus);
    tv3_result (*getRoutingInfo)(void* self, void* inInfo, void* outInfo);
    tv3_result (*activateBus)(void* self, int32_t type, int32_t dir, int32_t index, uint8_t state);
    tv3_result (*setActive)(void* self, uint8_t state);
    tv3_result (*setState)(void* self, void* stream);
    tv3_result (*getState)(void* self, void* stream);
} TV3ComponentVtbl;

typedef struct TV3ProcessorVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*setBusArrangements)(void* self, uint64_t* inputs, int32_t numIns, uint64_t* outputs, int32_t numOuts);
    tv3_result (*getBusArrangement)(void* self, int32_t dir, int32_t index, uint64_t* arrangement);
    tv3_result (*canProcessSampleSize)(void* self, int32_t size);
    uint32_t (*getLatencySamples)(void* self);
    tv3_result (*setupProcessing)(void* self, TV3ProcessSetup* setup);
    tv3_result (*setProcessing)(void* self, uint8_t state);
    tv3_result (*process)(void* self, TV3ProcessData* data);
    uint32_t (*getTailSamples)(void* self);
} TV3ProcessorVtbl;

typedef struct TV3ConnectionVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*connect)(void* self, void* other);
    tv3_result (*disconnect)(void* self, void* other);
    tv3_result (*notify)(void* self, void* message);
} TV3ConnectionVtbl;

typedef struct TV3ControllerVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*initialize)(void* self, void* context);
    tv3_result (*terminate)(void* self);
    tv3_result (*setComponentState)(void* self, void* stream);
    tv3_result (*setState)(void* self, void* stream);
    tv3_result (*getState)(void* self, void* stream);
    int32_t (*getParameterCount)(void* self);
    tv3_result (*getParameterInfo)(void* self, int32_t index, TV3ParameterInfo* info);
    tv3_result (*getParamStringByValue)(void* self, uint32_t id, double value, uint16_t* text);
    tv3_result (*getParamValueByString)(void* self, uint32_t id, uint16_t* text, double* value);
    double (*normalizedParamToPlain)(void* self, uint32_t id, double value);
    double (*plainParamToNormalized)(void* self, uint32_t id, double plain);
    double (*getParamNormalized)(void* self, uint32_t id);
    tv3_result (*setParamNormalized)(void* self, uint32_t id, double value);
    tv3_result (*setComponentHandler)(void* self, void* handler);
    void* (*createView)(void* self, const char* name);
} TV3ControllerVtbl;

typedef struct TV3Controller2Vtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*setKnobMode)(void* self, int32_t mode);
    tv3_result (*openHelp)(void* self, uint8_t onlyCheck);
    tv3_result (*openAboutBox)(void* self, uint8_t onlyCheck);
} TV3Controller2Vtbl;

typedef struct TV3UnitInfoVtbl
{
    TV3_UNKNOWN_SLOTS;
    int32_t (*getUnitCount)(void* self);
    tv3_result (*getUnitInfo)(void* self, int32_t index, TV3UnitInfo* info);
    int32_t (*getProgramListCount)(void* self);
    tv3_result (*getProgramListInfo)(void* self, int32_t index, TV3ProgramListInfo* info);
    tv3_result (*getProgramName)(void* self, int32_t listId, int32_t index, uint16_t* name);
    tv3_result (*getProgramInfo)(void* self, int32_t listId, int32_t index, const char* attribute, uint16_t* value);
    tv3_result (*hasProgramPitchNames)(void* self, int32_t listId, int32_t index);
    tv3_result (*getProgramPitchName)(void* self, int32_t listId, int32_t index, int16_t pitch, uint16_t* name);
    int32_t (*getSelectedUnit)(void* self);
    tv3_result (*selectUnit)(void* self, int32_t unit);
    tv3_result (*getUnitByBus)(void* self, int32_t type, int32_t dir, int32_t bus, int32_t channel, int32_t* unit);
    tv3_result (*setUnitProgramData)(void* self, int32_t listOrUnit, int32_t index, void* stream);
} TV3UnitInfoVtbl;

typedef struct TV3MidiMappingVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*getMidiControllerAssignment)(void* self, int32_t bus, int16_t channel, int16_t controller,
                                              uint32_t* id);
} TV3MidiMappingVtbl;

typedef struct TV3ExtensionsVtbl
{
    TV3_UNKNOWN_SLOTS;
    int (*call)(void* self, int code, void* data, int* size);
} TV3ExtensionsVtbl;

/* ---- journal --------------------------------------------------------------------- */

static CTestVst3Journal g_journal;

TV3_EXPORT void OrvelTestVst3Reset(void)
{
    memset(&g_journal, 0, sizeof(g_journal));
    g_journal.failProgramName = -1;
    g_journal.extensionVersion = 1;
    g_journal.emitParamValue = -1;
    g_journal.emitAtCall = -1;
    g_journal.knobMode = -1;
    strcpy(g_journal.subCategories, "Fx|Dynamics");
    strcpy(g_journal.classVendor, "Orvel Test Class Vendor");
    strcpy(g_journal.factoryVendor, "Orvel Test Factory");
}

TV3_EXPORT CTestVst3Journal* OrvelTestVst3Journal(void)
{
    return &g_journal;
}

__attribute__((constructor)) static void tv3_start(void)
{
    OrvelTestVst3Reset();
}

/* ---- parameters ------------------------------------------------------------------------ */

#define TV3_GAIN_ID 1000u
#define TV3_BYPASS_ID 2000u
#define TV3_PROGRAM_ID 3000u
#define TV3_PROGRAM_LIST_ID 7

static uint32_t tv3_param_id(int index)
{
#if TV3_HAS_PROGRAM && defined(TV3_PROGRAM_AT_ZERO)
    if (index == 0)
        return TV3_PROGRAM_ID;
    index -= 1;
#endif
    if (index < TV3_PARAM_COUNT)
        return TV3_GAIN_ID + (uint32_t)index;
    index -= TV3_PARAM_COUNT;
#if TV3_HAS_PROGRAM && !defined(TV3_PROGRAM_AT_ZERO)
    if (index == 0)
        return TV3_PROGRAM_ID;
    index -= 1;
#endif
    return TV3_BYPASS_ID;
}

static int tv3_param_index(uint32_t id)
{
    for (int i = 0; i < TV3_TOTAL_PARAMS; ++i)
        if (tv3_param_id(i) == id)
            return i;
    return -1;
}

static void tv3_utf16(uint16_t* out, int capacity, const char* text)
{
    int i = 0;
    for (; text[i] != '\0' && i < capacity - 1; ++i)
        out[i] = (unsigned char)text[i];
    out[i] = 0;
}

static double tv3_default_value(uint32_t id)
{
    return id == TV3_GAIN_ID ? 0.5 : 0.0;
}

#ifdef TV3_HOST_SIDE
#include "tests/platform/vst3/plugins/TestVst3HostSide.inc.c"
#endif

/* ---- instances: a component, a separate controller, or both in one --------------- */

typedef struct TV3Instance
{
    const TV3ComponentVtbl* componentFace;
    const TV3ProcessorVtbl* processorFace;
    const TV3ConnectionVtbl* connectionFace;
    const TV3ControllerVtbl* controllerFace;
    const TV3Controller2Vtbl* controller2Face;
    const TV3UnitInfoVtbl* unitInfoFace;
    const TV3MidiMappingVtbl* midiMappingFace;
    const TV3ExtensionsVtbl* extensionsFace;
    int refs;
    int isComponent;
    int isController;
    void* handler; /* the host's component handler, one reference held */
    double values[TV3_TOTAL_PARAMS]; /* the controller's normalised values */
    double processorValues[TV3_TOTAL_PARAMS]; /* the processor's copy */
    uint64_t inputArrangements[TV3_MAX_BUSES];
    uint64_t outputArrangements[TV3_MAX_BUSES];
    int inputActive[TV3_MAX_BUSES];
    int outputActive[TV3_MAX_BUSES];
} TV3Instance;

#define TV3_SELF(self, face) ((TV3Instance*)((char*)(self) - offsetof(TV3Instance, face)))

static tv3_result tv3_query(TV3Instance* instance, const char* iid, void** obj)
{
    void* face = NULL;
    if (instance->isComponent &&
        (memcmp(iid, kIdComponent, 16) == 0 || memcmp(iid, kIdPluginBase, 16) == 0 || memcmp(iid, kIdUnknown, 16) == 0))
        face = &instance->componentFace;
    else if (instance->isComponent && memcmp(iid, kIdAudioProcessor, 16) == 0)
        face = &instance->processorFace;
    else if (memcmp(iid, kIdConnectionPoint, 16) == 0)
        face = &instance->connectionFace;
    else if (instance->isController &&
             (memcmp(iid, kIdEditController, 16) == 0 || memcmp(iid, kIdPluginBase, 16) == 0 ||
              memcmp(iid, kIdUnknown, 16) == 0))
        face = &instance->controllerFace;
    else if (instance->isController && memcmp(iid, kIdEditController2, 16) == 0)
        face = &instance->controller2Face;
    else if (instance->isController && memcmp(iid, kIdUnitInfo, 16) == 0)
        face = &instance->unitInfoFace;
#ifdef TV3_MIDI_MAPPING
    else if (instance->isController && memcmp(iid, kIdMidiMapping, 16) == 0)
        face = &instance->midiMappingFace;
#endif
#ifdef TV3_EXTENSIONS
    else if (instance->isComponent && memcmp(iid, kIdExtensions, 16) == 0)
        face = &instance->extensionsFace;
#endif
    if (face == NULL)
    {
        *obj = NULL;
        return TV3_NO_INTERFACE;
    }
    ++instance->refs;
    *obj = face;
    return TV3_OK;
}

static uint32_t tv3_release_instance(TV3Instance* instance)
{
    int left = --instance->refs;
    if (left == 0)
    {
        if (instance->handler != NULL)
            TV3_CALL0(instance->handler, TV3HandlerVtbl, release);
        --g_journal.liveObjects;
        free(instance);
    }
    return (uint32_t)left;
}

/* Root operations of each face. */
#define TV3_FACE_UNKNOWN(face)                                                                                 \
    static tv3_result face##_query(void* self, const char* iid, void** obj)                                    \
    {                                                                                                          \
        return tv3_query(TV3_SELF(self, face), iid, obj);                                                      \
    }                                                                                                          \
    static uint32_t face##_addRef(void* self)                                                                  \
    {                                                                                                          \
        return (uint32_t)++TV3_SELF(self, face)->refs;                                                         \
    }                                                                                                          \
    static uint32_t face##_release(void* self)                                                                 \
    {                                                                                                          \
        return tv3_release_instance(TV3_SELF(self, face));                                                     \
    }

TV3_FACE_UNKNOWN(componentFace)
TV3_FACE_UNKNOWN(processorFace)
TV3_FACE_UNKNOWN(connectionFace)
TV3_FACE_UNKNOWN(controllerFace)
TV3_FACE_UNKNOWN(controller2Face)
TV3_FACE_UNKNOWN(unitInfoFace)
TV3_FACE_UNKNOWN(midiMappingFace)
TV3_FACE_UNKNOWN(extensionsFace)

static void tv3_look_at_context(void* context)
{
    if (context == NULL)
        return;
    void* host = NULL;
    if (TV3_CALL(context, TV3UnknownVtbl, queryInterface, kIdHostApplication, &host) == TV3_OK && host != NULL)
    {
        uint16_t name[128];
        memset(name, 0, sizeof(name));
        if (TV3_CALL(host, TV3HostAppVtbl, getName, name) == TV3_OK)
        {
            int i = 0;
            for (; i < 127 && name[i] != 0; ++i)
                g_journal.hostName[i] = name[i] < 128 ? (char)name[i] : '?';
            g_journal.hostName[i] = '\0';
        }
        TV3_CALL0(host, TV3UnknownVtbl, release);
    }
    void* support = NULL;
    if (TV3_CALL(context, TV3UnknownVtbl, queryInterface, kIdPlugInterfaceSupport, &support) == TV3_OK &&
        support != NULL)
    {
        g_journal.hostSupportsView =
            TV3_CALL(support, TV3InterfaceSupportVtbl, isPlugInterfaceSupported, kIdPlugView) == TV3_OK;
        TV3_CALL0(support, TV3UnknownVtbl, release);
    }
}

/* --- component ------------------------------------------------------------------------- */

static void* g_componentContext; /* the host context, not counted: it outlives the component */

static tv3_result component_initialize(void* self, void* context)
{
    (void)self;
    ++g_journal.componentInitializes;
    g_componentContext = context;
    tv3_look_at_context(context);
    return TV3_OK;
}

static tv3_result component_terminate(void* self)
{
    (void)self;
    ++g_journal.componentTerminates;
    return TV3_OK;
}

static tv3_result component_getControllerClassId(void* self, char* cid)
{
    (void)self;
#ifdef TV3_SINGLE_COMPONENT
    (void)cid;
    return TV3_FALSE;
#else
    memcpy(cid, kIdControllerClass, 16);
    return TV3_OK;
#endif
}

static tv3_result component_setIoMode(void* self, int32_t mode)
{
    (void)self;
    (void)mode;
    return TV3_OK;
}

static int32_t tv3_bus_count(int32_t type, int32_t dir)
{
    if (type == 0)
        return dir == 0 ? TV3_AUDIO_INPUTS : TV3_AUDIO_OUTPUTS;
    return dir == 0 ? TV3_EVENT_INPUTS : TV3_EVENT_OUTPUTS;
}

static int32_t component_getBusCount(void* self, int32_t type, int32_t dir)
{
    (void)self;
    return tv3_bus_count(type, dir);
}

static int tv3_speakers(uint64_t arrangement)
{
    int count = 0;
    for (; arrangement != 0; arrangement &= arrangement - 1)
        ++count;
    return count;
}

static tv3_result component_getBusInfo(void* self, int32_t type, int32_t dir, int32_t index, TV3BusInfo* bus)
{
    TV3Instance* instance = TV3_SELF(self, componentFace);
    if (bus == NULL || index < 0 || index >= tv3_bus_count(type, dir))
        return TV3_INVALID_ARGUMENT;
    memset(bus, 0, sizeof(*bus));
    bus->mediaType = type;
    bus->direction = dir;
    char name[32];
    if (type == 0)
    {
        const uint64_t arrangement = dir == 0 ? instance->inputArrangements[index] : instance->outputArrangements[index];
        bus->channelCount = tv3_speakers(arrangement);
        snprintf(name, sizeof(name), dir == 0 ? "In %d" : "Out %d", (int)index + 1);
    }
    else
    {
        bus->channelCount = 16;
        snprintf(name, sizeof(name), dir == 0 ? "MIDI In %d" : "MIDI Out %d", (int)index + 1);
    }
    tv3_utf16(bus->name, 128, name);
    bus->busType = index == 0 ? 0 : 1;
    bus->flags = index == 0 ? 1u : 0u;
    return TV3_OK;
}

static tv3_result component_getRoutingInfo(void* self, void* inInfo, void* outInfo)
{
    (void)self;
    (void)inInfo;
    (void)outInfo;
    return TV3_NOT_IMPLEMENTED;
}

static tv3_result component_activateBus(void* self, int32_t type, int32_t dir, int32_t index, uint8_t state)
{
    TV3Instance* instance = TV3_SELF(self, componentFace);
    ++g_journal.activateBusCalls;
    if (index < 0 || index >= tv3_bus_count(type, dir) || index >= TV3_MAX_BUSES)
        return TV3_INVALID_ARGUMENT;
    if (type == 0 && dir == 0)
    {
        instance->inputActive[index] = state != 0;
        int bits = 0;
        for (int i = 0; i < TV3_AUDIO_INPUTS && i < TV3_MAX_BUSES; ++i)
            bits |= instance->inputActive[i] ? 1 << i : 0;
        g_journal.lastActiveInputs = bits;
    }
    else if (type == 0)
        instance->outputActive[index] = state != 0;
    return TV3_OK;
}

static tv3_result component_setActive(void* self, uint8_t state)
{
    (void)self;
    ++g_journal.setActiveCalls;
    g_journal.active = state != 0;
    return TV3_OK;
}

/* The component state: "TV3S", the gain (8 bytes), a 32-bit tag. */
static tv3_result component_setState(void* self, void* stream)
{
    TV3Instance* instance = TV3_SELF(self, componentFace);
    unsigned char bytes[16];
    int32_t done = 0;
    ++g_journal.componentStateSets;
    if (stream == NULL || TV3_CALL(stream, TV3StreamVtbl, read, bytes, 16, &done) != TV3_OK)
        return TV3_FALSE;
    g_journal.componentStateSize = done;
    if (done != 16 || memcmp(bytes, "TV3S", 4) != 0)
        return TV3_FALSE;
    double gain;
    memcpy(&gain, bytes + 4, 8);
    const int index = tv3_param_index(TV3_GAIN_ID);
    instance->processorValues[index] = gain;
    if (instance->isController)
        instance->values[index] = gain;
    g_journal.componentGain = gain;
    return TV3_OK;
}

static tv3_result component_getState(void* self, void* stream)
{
    TV3Instance* instance = TV3_SELF(self, componentFace);
    if (g_journal.failGetState || stream == NULL)
        return TV3_FALSE;
    unsigned char bytes[16];
    memcpy(bytes, "TV3S", 4);
    const double gain = instance->processorValues[tv3_param_index(TV3_GAIN_ID)];
    memcpy(bytes + 4, &gain, 8);
    const int32_t tag = 0x5EED;
    memcpy(bytes + 12, &tag, 4);
    int32_t done = 0;
    if (TV3_CALL(stream, TV3StreamVtbl, write, bytes, 16, &done) != TV3_OK || done != 16)
        return TV3_FALSE;
    return TV3_OK;
}

static const TV3ComponentVtbl kComponentVtbl = {
    componentFace_query, componentFace_addRef, componentFace_release, component_initialize,
    component_terminate, component_getControllerClassId, component_setIoMode, component_getBusCount,
    component_getBusInfo, component_getRoutingInfo, component_activateBus, component_setActive,
    component_setState, component_getState};

/* --- audio processor ------------------------------------------------------------------------- */

static int tv3_accepts(const uint64_t* arrangements, int32_t count)
{
#if TV3_ARRANGEMENT == 2
    (void)arrangements;
    (void)count;
    return 1;
#else
    const uint64_t wanted = TV3_ARRANGEMENT == 1 ? (1u << 19) : 3u;
    for (int32_t i = 0; i < count; ++i)
        if (arrangements[i] != wanted)
            return 0;
    return 1;
#endif
}

static tv3_result processor_setBusArrangements(void* self, uint64_t* inputs, int32_t numIns, uint64_t* outputs,
                                               int32_t numOuts)
{
    TV3Instance* instance = TV3_SELF(self, processorFace);
    ++g_journal.setBusArrangementsCalls;
    if (numIns != TV3_AUDIO_INPUTS || numOuts != TV3_AUDIO_OUTPUTS || (numIns > 0 && inputs == NULL) ||
        (numOuts > 0 && outputs == NULL))
        return TV3_INVALID_ARGUMENT;
    if (!tv3_accepts(inputs, numIns) || !tv3_accepts(outputs, numOuts))
        return TV3_FALSE;
    for (int32_t i = 0; i < numIns && i < TV3_MAX_BUSES; ++i)
        instance->inputArrangements[i] = inputs[i];
    for (int32_t i = 0; i < numOuts && i < TV3_MAX_BUSES; ++i)
        instance->outputArrangements[i] = outputs[i];
    ++g_journal.acceptedArrangements;
    return TV3_OK;
}

static tv3_result processor_getBusArrangement(void* self, int32_t dir, int32_t index, uint64_t* arrangement)
{
    TV3Instance* instance = TV3_SELF(self, processorFace);
    if (arrangement == NULL || index < 0 || index >= tv3_bus_count(0, dir))
        return TV3_INVALID_ARGUMENT;
    *arrangement = dir == 0 ? instance->inputArrangements[index] : instance->outputArrangements[index];
    return TV3_OK;
}

static tv3_result processor_canProcessSampleSize(void* self, int32_t size)
{
    (void)self;
    return size == 0 ? TV3_OK : TV3_FALSE;
}

static uint32_t processor_getLatencySamples(void* self)
{
    (void)self;
    return (uint32_t)g_journal.latency;
}

static tv3_result processor_setupProcessing(void* self, TV3ProcessSetup* setup)
{
    (void)self;
    ++g_journal.setupCalls;
    g_journal.setupMaxSamples = setup->maxSamplesPerBlock;
    g_journal.setupSampleRate = setup->sampleRate;
    g_journal.setupProcessMode = setup->processMode;
    return TV3_OK;
}

static tv3_result processor_setProcessing(void* self, uint8_t state)
{
    (void)self;
    g_journal.processing = state != 0;
    return TV3_OK;
}

static void tv3_record_event(const TV3Event* e, int call)
{
    if (g_journal.eventCount >= TV3_MAX_RECORDS)
        return;
    CTestVst3EventRecord* record = &g_journal.events[g_journal.eventCount++];
    memset(record, 0, sizeof(*record));
    record->type = e->type;
    record->sampleOffset = e->sampleOffset;
    record->call = call;
    switch (e->type)
    {
    case 0:
        record->channel = e->u.noteOn.channel;
        record->pitch = e->u.noteOn.pitch;
        record->value = e->u.noteOn.velocity;
        record->noteId = e->u.noteOn.noteId;
        break;
    case 1:
        record->channel = e->u.noteOff.channel;
        record->pitch = e->u.noteOff.pitch;
        record->value = e->u.noteOff.velocity;
        record->noteId = e->u.noteOff.noteId;
        break;
    case 2:
        record->dataSize = (int)e->u.data.size;
        memcpy(record->data, e->u.data.bytes, e->u.data.size < 16 ? e->u.data.size : 16);
        break;
    case 3:
        record->channel = e->u.polyPressure.channel;
        record->pitch = e->u.polyPressure.pitch;
        record->value = e->u.polyPressure.pressure;
        record->noteId = e->u.polyPressure.noteId;
        break;
    case 65535:
        record->channel = e->u.midiCC.channel;
        record->pitch = e->u.midiCC.controlNumber;
        record->value = e->u.midiCC.value;
        record->noteId = e->u.midiCC.value2;
        break;
    default:
        break;
    }
}

static void tv3_emit_events(void* outputEvents)
{
    static unsigned char sysex[TV3_MAX_EMIT][32];
    for (int i = 0; i < g_journal.emitCount && i < TV3_MAX_EMIT; ++i)
    {
        const CTestVst3Emit* emit = &g_journal.emit[i];
        TV3Event e;
        memset(&e, 0, sizeof(e));
        e.type = (uint16_t)emit->type;
        e.sampleOffset = emit->sampleOffset;
        if (emit->type == 0)
        {
            e.u.noteOn.channel = (int16_t)emit->channel;
            e.u.noteOn.pitch = (int16_t)emit->pitch;
            e.u.noteOn.velocity = emit->velocity;
            e.u.noteOn.noteId = -1;
        }
        else if (emit->type == 1)
        {
            e.u.noteOff.channel = (int16_t)emit->channel;
            e.u.noteOff.pitch = (int16_t)emit->pitch;
            e.u.noteOff.velocity = emit->velocity;
            e.u.noteOff.noteId = -1;
        }
        else if (emit->type == 2)
        {
            memcpy(sysex[i], emit->data, sizeof(sysex[i]));
            e.u.data.size = (uint32_t)(emit->dataSize < 32 ? emit->dataSize : 32);
            e.u.data.type = 0;
            e.u.data.bytes = sysex[i];
        }
        else
        {
            e.u.midiCC.controlNumber = (uint8_t)emit->controller;
            e.u.midiCC.channel = (int8_t)emit->channel;
            e.u.midiCC.value = (int8_t)emit->value;
            e.u.midiCC.value2 = (int8_t)emit->value2;
        }
        TV3_CALL(outputEvents, TV3EventListVtbl, addEvent, &e);
    }
    g_journal.emitCount = 0;
}

static tv3_result processor_process(void* self, TV3ProcessData* data)
{
    TV3Instance* instance = TV3_SELF(self, processorFace);
#ifdef TV3_NULL_PROCESS
    (void)instance;
    (void)data;
    __atomic_fetch_add(&g_journal.processCalls, 1, __ATOMIC_RELEASE);
    return TV3_OK;
#else
    /* Only the processing thread writes the count; a test on another thread
     * polls it, so it goes out last, after the records of this call. */
    const int call = __atomic_load_n(&g_journal.processCalls, __ATOMIC_RELAXED);
    if (call < TV3_MAX_RECORDS)
        g_journal.blockSizes[call] = data->numSamples;
    g_journal.lastProcessMode = data->processMode;
    if (data->context != NULL)
    {
        g_journal.lastContextState = data->context->state;
        g_journal.lastContextTempo = data->context->tempo;
        g_journal.lastSystemTime = data->context->systemTime;
    }
    if (data->inputParameterChanges != NULL)
    {
        const int32_t queues = TV3_CALL0(data->inputParameterChanges, TV3ChangesVtbl, getParameterCount);
        for (int32_t q = 0; q < queues; ++q)
        {
            void* queue = TV3_CALL(data->inputParameterChanges, TV3ChangesVtbl, getParameterData, q);
            if (queue == NULL)
                continue;
            const uint32_t id = TV3_CALL0(queue, TV3QueueVtbl, getParameterId);
            const int32_t points = TV3_CALL0(queue, TV3QueueVtbl, getPointCount);
            for (int32_t p = 0; p < points; ++p)
            {
                int32_t offset = 0;
                double value = 0;
                if (TV3_CALL(queue, TV3QueueVtbl, getPoint, p, &offset, &value) != TV3_OK)
                    continue;
                const int index = tv3_param_index(id);
                if (index >= 0)
                    instance->processorValues[index] = value;
                if (g_journal.pointCount < TV3_MAX_RECORDS)
                {
                    CTestVst3PointRecord* record = &g_journal.points[g_journal.pointCount++];
                    record->id = id;
                    record->sampleOffset = offset;
                    record->value = value;
                    record->call = call;
                }
            }
        }
    }
    if (data->inputEvents != NULL)
    {
        const int32_t count = TV3_CALL0(data->inputEvents, TV3EventListVtbl, getEventCount);
        for (int32_t i = 0; i < count; ++i)
        {
            TV3Event e;
            if (TV3_CALL(data->inputEvents, TV3EventListVtbl, getEvent, i, &e) == TV3_OK)
                tv3_record_event(&e, call);
        }
    }
    if (data->outputEvents != NULL && (g_journal.emitAtCall < 0 || g_journal.emitAtCall == call))
        tv3_emit_events(data->outputEvents);
    if (data->outputParameterChanges != NULL && g_journal.emitParamValue >= 0)
    {
        int32_t index = 0;
        const uint32_t id = TV3_GAIN_ID;
        void* queue = TV3_CALL(data->outputParameterChanges, TV3ChangesVtbl, addParameterData, &id, &index);
        if (queue != NULL)
            TV3_CALL(queue, TV3QueueVtbl, addPoint, 0, g_journal.emitParamValue, &index);
        g_journal.emitParamValue = -1;
    }
    /* Audio: every output channel is the same input channel times twice the gain,
     * silence when there is none; the bypass parameter passes the input through. */
    const double gain = 2.0 * instance->processorValues[tv3_param_index(TV3_GAIN_ID)];
#if TV3_HAS_BYPASS
    const int bypassed = instance->processorValues[tv3_param_index(TV3_BYPASS_ID)] > 0.5;
#else
    const int bypassed = 0;
#endif
    for (int32_t bus = 0; bus < data->numOutputs; ++bus)
    {
        const TV3AudioBuffers* out = &data->outputs[bus];
        const TV3AudioBuffers* in = bus < data->numInputs ? &data->inputs[bus] : NULL;
        for (int32_t c = 0; c < out->numChannels; ++c)
        {
            float* target = out->channels[c];
            const float* source = in != NULL && c < in->numChannels ? in->channels[c] : NULL;
            for (int32_t s = 0; s < data->numSamples; ++s)
                target[s] = source == NULL ? 0.0f : (float)(bypassed ? source[s] : source[s] * gain);
        }
    }
    __atomic_store_n(&g_journal.processCalls, call + 1, __ATOMIC_RELEASE);
    return TV3_OK;
#endif
}

static uint32_t processor_getTailSamples(void* self)
{
    (void)self;
    return (uint32_t)g_journal.tail;
}

static const TV3ProcessorVtbl kProcessorVtbl = {
    processorFace_query, processorFace_addRef, processorFace_release, processor_setBusArrangements,
    processor_getBusArrangement, processor_canProcessSampleSize, processor_getLatencySamples,
    processor_setupProcessing, processor_setProcessing, processor_process, processor_getTailSamples};

/* --- connection point: each side greets the other through a host-made message --------- */

static tv3_result connection_connect(void* self, void* other)
{
    TV3Instance* instance = TV3_SELF(self, connectionFace);
    ++g_journal.connects;
    if (other == NULL)
        return TV3_INVALID_ARGUMENT;
    if (other == self)
        g_journal.connectedToSelf = 1;
    if (instance->isComponent && g_componentContext != NULL)
    {
        void* host = NULL;
        if (TV3_CALL(g_componentContext, TV3UnknownVtbl, queryInterface, kIdHostApplication, &host) == TV3_OK)
        {
            void* message = NULL;
            if (TV3_CALL(host, TV3HostAppVtbl, createInstance, kIdMessage, kIdMessage, &message) == TV3_OK &&
                message != NULL)
            {
                TV3_CALL(message, TV3MessageVtbl, setMessageID, "TV3Hello");
                void* attributes = TV3_CALL0(message, TV3MessageVtbl, getAttributes);
                if (attributes != NULL)
                    TV3_CALL(attributes, TV3AttributesVtbl, setInt, "answer", 42);
                TV3_CALL(other, TV3ConnectionVtbl, notify, message);
                TV3_CALL0(message, TV3UnknownVtbl, release);
            }
            TV3_CALL0(host, TV3UnknownVtbl, release);
        }
    }
    return TV3_OK;
}

static tv3_result connection_disconnect(void* self, void* other)
{
    (void)self;
    (void)other;
    ++g_journal.disconnects;
    return TV3_OK;
}

static tv3_result connection_notify(void* self, void* message)
{
    (void)self;
    if (message == NULL)
        return TV3_INVALID_ARGUMENT;
    const char* id = TV3_CALL0(message, TV3MessageVtbl, getMessageID);
    void* attributes = TV3_CALL0(message, TV3MessageVtbl, getAttributes);
    int64_t answer = 0;
    if (id != NULL && strcmp(id, "TV3Hello") == 0 && attributes != NULL &&
        TV3_CALL(attributes, TV3AttributesVtbl, getInt, "answer", &answer) == TV3_OK && answer == 42)
        ++g_journal.messagesReceived;
    return TV3_OK;
}

static const TV3ConnectionVtbl kConnectionVtbl = {connectionFace_query, connectionFace_addRef,
                                                  connectionFace_release, connection_connect,
                                                  connection_disconnect, connection_notify};

/* --- edit controller ----------------------------------------------------------------------------- */

static tv3_result controller_initialize(void* self, void* context)
{
    (void)self;
    ++g_journal.controllerInitializes;
    tv3_look_at_context(context);
    return TV3_OK;
}

static tv3_result controller_terminate(void* self)
{
    (void)self;
    ++g_journal.controllerTerminates;
    return TV3_OK;
}

static tv3_result controller_setComponentState(void* self, void* stream)
{
    TV3Instance* instance = TV3_SELF(self, controllerFace);
    unsigned char bytes[16];
    int32_t done = 0;
    ++g_journal.controllerComponentStates;
    if (stream == NULL || TV3_CALL(stream, TV3StreamVtbl, read, bytes, 16, &done) != TV3_OK || done != 16 ||
        memcmp(bytes, "TV3S", 4) != 0)
        return TV3_FALSE;
    double gain;
    memcpy(&gain, bytes + 4, 8);
    instance->values[tv3_param_index(TV3_GAIN_ID)] = gain;
    return TV3_OK;
}

/* The controller's own state: "TV3C" and one double. */
static tv3_result controller_setState(void* self, void* stream)
{
    (void)self;
    unsigned char bytes[12];
    int32_t done = 0;
    ++g_journal.controllerStateSets;
    if (g_journal.controllerStateless)
        return TV3_NOT_IMPLEMENTED;
    if (stream == NULL || TV3_CALL(stream, TV3StreamVtbl, read, bytes, 12, &done) != TV3_OK)
        return TV3_FALSE;
    g_journal.controllerStateSize = done;
    return done == 12 && memcmp(bytes, "TV3C", 4) == 0 ? TV3_OK : TV3_FALSE;
}

static tv3_result controller_getState(void* self, void* stream)
{
    (void)self;
    if (g_journal.controllerStateless)
        return TV3_NOT_IMPLEMENTED;
    if (g_journal.failControllerGetState || stream == NULL)
        return TV3_FALSE;
    unsigned char bytes[12];
    memcpy(bytes, "TV3C", 4);
    const double extra = 0.25;
    memcpy(bytes + 4, &extra, 8);
    int32_t done = 0;
    return TV3_CALL(stream, TV3StreamVtbl, write, bytes, 12, &done) == TV3_OK && done == 12 ? TV3_OK : TV3_FALSE;
}

static int32_t controller_getParameterCount(void* self)
{
    (void)self;
    return TV3_TOTAL_PARAMS;
}

static tv3_result controller_getParameterInfo(void* self, int32_t index, TV3ParameterInfo* info)
{
    (void)self;
    if (info == NULL || index < 0 || index >= TV3_TOTAL_PARAMS)
        return TV3_INVALID_ARGUMENT;
    memset(info, 0, sizeof(*info));
    const uint32_t id = tv3_param_id(index);
    info->id = id;
    info->unitId = 0;
    info->defaultNormalizedValue = tv3_default_value(id);
    char title[32];
    if (id == TV3_BYPASS_ID)
    {
        strcpy(title, "Bypass");
        info->stepCount = 1;
        info->flags = TV3_PARAM_CAN_AUTOMATE | TV3_PARAM_BYPASS;
    }
    else if (id == TV3_PROGRAM_ID)
    {
        strcpy(title, "Program");
        info->stepCount = TV3_PROGRAM_COUNT - 1;
        info->flags = TV3_PARAM_PROGRAM_CHANGE;
    }
    else
    {
        snprintf(title, sizeof(title), id == TV3_GAIN_ID ? "Gain" : "Param %u", (unsigned)(id - TV3_GAIN_ID));
        info->flags = TV3_PARAM_CAN_AUTOMATE;
        tv3_utf16(info->units, 128, "dB");
    }
    tv3_utf16(info->title, 128, title);
    tv3_utf16(info->shortTitle, 128, title);
#ifdef TV3_HOST_SIDE
    tv3_host_side_param_info(index, info);
#endif
    return TV3_OK;
}

static tv3_result controller_getParamStringByValue(void* self, uint32_t id, double value, uint16_t* text)
{
    (void)self;
    if (text == NULL || tv3_param_index(id) < 0)
        return TV3_INVALID_ARGUMENT;
    char buffer[32];
    snprintf(buffer, sizeof(buffer), "%.3f", value);
    tv3_utf16(text, 128, buffer);
    return TV3_OK;
}

static tv3_result controller_getParamValueByString(void* self, uint32_t id, uint16_t* text, double* value)
{
    (void)self;
    if (text == NULL || value == NULL || tv3_param_index(id) < 0)
        return TV3_INVALID_ARGUMENT;
    char buffer[32];
    int i = 0;
    for (; i < 31 && text[i] != 0; ++i)
        buffer[i] = (char)text[i];
    buffer[i] = '\0';
    char* end = NULL;
    const double parsed = strtod(buffer, &end);
    if (end == buffer)
        return TV3_FALSE;
    *value = parsed;
    return TV3_OK;
}

/* Plain values: ten times the normalised one; programs count their steps. */
#define TV3_PROGRAM_STEPS (TV3_PROGRAM_COUNT > 1 ? TV3_PROGRAM_COUNT - 1 : 1)

static double controller_normalizedParamToPlain(void* self, uint32_t id, double value)
{
    (void)self;
#ifdef TV3_HOST_SIDE
    if (tv3_host_side_plain_range(id) > 0)
        return value * tv3_host_side_plain_range(id);
#endif
    return id == TV3_PROGRAM_ID ? value * TV3_PROGRAM_STEPS : value * 10.0;
}

static double controller_plainParamToNormalized(void* self, uint32_t id, double plain)
{
    (void)self;
#ifdef TV3_HOST_SIDE
    if (tv3_host_side_plain_range(id) > 0)
        return plain / tv3_host_side_plain_range(id);
#endif
    return id == TV3_PROGRAM_ID ? plain / TV3_PROGRAM_STEPS : plain / 10.0;
}

static double controller_getParamNormalized(void* self, uint32_t id)
{
    const int index = tv3_param_index(id);
    return index < 0 ? 0.0 : TV3_SELF(self, controllerFace)->values[index];
}

static tv3_result controller_setParamNormalized(void* self, uint32_t id, double value)
{
    const int index = tv3_param_index(id);
    ++g_journal.paramSets;
    g_journal.lastSetId = id;
    g_journal.lastSetValue = value;
    if (index < 0)
        return TV3_INVALID_ARGUMENT;
#ifdef TV3_HOST_SIDE
    if (tv3_host_side_read_only(id))
    {
        ++g_journal.refusedSets;
        return TV3_FALSE;
    }
#endif
    TV3Instance* instance = TV3_SELF(self, controllerFace);
    instance->values[index] = value;
#ifdef TV3_HOST_SIDE
    tv3_host_side_echo(instance->handler, id, value);
#endif
#if TV3_HAS_PROGRAM
    /* A program of the controller's own: it sets the gain without reporting it, then asks the host to
     * read the values again (restartComponent with kParamValuesChanged). */
    if (id == TV3_PROGRAM_ID && g_journal.programsRestart)
    {
        const int program = (int)(value * TV3_PROGRAM_STEPS + 0.5);
        instance->values[tv3_param_index(TV3_GAIN_ID)] = 0.1 + 0.2 * program;
        if (instance->handler != NULL)
        {
            ++g_journal.restartsSent;
            TV3_CALL(instance->handler, TV3HandlerVtbl, restartComponent, 4);
        }
    }
#endif
    return TV3_OK;
}

static tv3_result controller_setComponentHandler(void* self, void* handler)
{
    TV3Instance* instance = TV3_SELF(self, controllerFace);
    if (handler != NULL)
        TV3_CALL0(handler, TV3UnknownVtbl, addRef);
    if (instance->handler != NULL)
        TV3_CALL0(instance->handler, TV3UnknownVtbl, release);
    instance->handler = handler;
    g_journal.componentHandler = handler;
    return TV3_OK;
}

static void* controller_createView(void* self, const char* name)
{
    (void)self;
#ifdef TV3_HOST_SIDE
    return tv3_host_side_create_view(name);
#endif
    (void)name;
    return NULL;
}

static const TV3ControllerVtbl kControllerVtbl = {
    controllerFace_query, controllerFace_addRef, controllerFace_release, controller_initialize,
    controller_terminate, controller_setComponentState, controller_setState, controller_getState,
    controller_getParameterCount, controller_getParameterInfo, controller_getParamStringByValue,
    controller_getParamValueByString, controller_normalizedParamToPlain, controller_plainParamToNormalized,
    controller_getParamNormalized, controller_setParamNormalized, controller_setComponentHandler,
    controller_createView};

static tv3_result controller2_setKnobMode(void* self, int32_t mode)
{
    (void)self;
    g_journal.knobMode = mode;
    return TV3_OK;
}

static tv3_result controller2_open(void* self, uint8_t onlyCheck)
{
    (void)self;
    (void)onlyCheck;
    return TV3_FALSE;
}

static const TV3Controller2Vtbl kController2Vtbl = {controller2Face_query, controller2Face_addRef,
                                                    controller2Face_release, controller2_setKnobMode,
                                                    controller2_open, controller2_open};

/* --- units and the program list -------------------------------------------------------------- */

static int32_t unit_getUnitCount(void* self)
{
    (void)self;
    return 1;
}

static tv3_result unit_getUnitInfo(void* self, int32_t index, TV3UnitInfo* info)
{
    (void)self;
    if (info == NULL || index != 0)
        return TV3_INVALID_ARGUMENT;
    memset(info, 0, sizeof(*info));
    info->id = 0;
    info->parentUnitId = -1;
    tv3_utf16(info->name, 128, "Root");
    info->programListId = TV3_HAS_PROGRAM ? TV3_PROGRAM_LIST_ID : -1;
    return TV3_OK;
}

static int32_t unit_getProgramListCount(void* self)
{
    (void)self;
    return TV3_HAS_PROGRAM;
}

static tv3_result unit_getProgramListInfo(void* self, int32_t index, TV3ProgramListInfo* info)
{
    (void)self;
    if (info == NULL || index != 0 || !TV3_HAS_PROGRAM)
        return TV3_INVALID_ARGUMENT;
    memset(info, 0, sizeof(*info));
    info->id = TV3_PROGRAM_LIST_ID;
    tv3_utf16(info->name, 128, "Factory");
    info->programCount = TV3_PROGRAM_COUNT;
    return TV3_OK;
}

static tv3_result unit_getProgramName(void* self, int32_t listId, int32_t index, uint16_t* name)
{
    (void)self;
    if (name == NULL || listId != TV3_PROGRAM_LIST_ID || index < 0 || index >= TV3_PROGRAM_COUNT ||
        index == g_journal.failProgramName)
        return TV3_FALSE;
    char text[32];
    snprintf(text, sizeof(text), "Program %c", 'A' + index);
    tv3_utf16(name, 128, text);
    return TV3_OK;
}

static tv3_result unit_getProgramInfo(void* self, int32_t listId, int32_t index, const char* attribute, uint16_t* value)
{
    (void)self;
    (void)listId;
    (void)index;
    (void)attribute;
    (void)value;
    return TV3_FALSE;
}

static tv3_result unit_hasProgramPitchNames(void* self, int32_t listId, int32_t index)
{
    (void)self;
    (void)listId;
    (void)index;
    return TV3_FALSE;
}

static tv3_result unit_getProgramPitchName(void* self, int32_t listId, int32_t index, int16_t pitch, uint16_t* name)
{
    (void)self;
    (void)listId;
    (void)index;
    (void)pitch;
    (void)name;
    return TV3_FALSE;
}

static int32_t unit_getSelectedUnit(void* self)
{
    (void)self;
    return 0;
}

static tv3_result unit_selectUnit(void* self, int32_t unit)
{
    (void)self;
    return unit == 0 ? TV3_OK : TV3_FALSE;
}

static tv3_result unit_getUnitByBus(void* self, int32_t type, int32_t dir, int32_t bus, int32_t channel, int32_t* unit)
{
    (void)self;
    if (unit == NULL || type != 1 || dir != 0 || bus != 0 || channel < 0 || channel > 15)
        return TV3_FALSE;
    *unit = 0;
    return TV3_OK;
}

static tv3_result unit_setUnitProgramData(void* self, int32_t listOrUnit, int32_t index, void* stream)
{
    (void)self;
    (void)listOrUnit;
    (void)index;
    (void)stream;
    return TV3_NOT_IMPLEMENTED;
}

static const TV3UnitInfoVtbl kUnitInfoVtbl = {
    unitInfoFace_query, unitInfoFace_addRef, unitInfoFace_release, unit_getUnitCount, unit_getUnitInfo,
    unit_getProgramListCount, unit_getProgramListInfo, unit_getProgramName, unit_getProgramInfo,
    unit_hasProgramPitchNames, unit_getProgramPitchName, unit_getSelectedUnit, unit_selectUnit,
    unit_getUnitByBus, unit_setUnitProgramData};

static tv3_result mapping_getAssignment(void* self, int32_t bus, int16_t channel, int16_t controller, uint32_t* id)
{
    (void)self;
    (void)channel;
    if (id == NULL || bus != 0)
        return TV3_FALSE;
    if (controller == 7 || controller == 128 || controller == 129)
    {
        *id = TV3_GAIN_ID;
        return TV3_OK;
    }
    return TV3_FALSE;
}

static const TV3MidiMappingVtbl kMidiMappingVtbl = {midiMappingFace_query, midiMappingFace_addRef,
                                                    midiMappingFace_release, mapping_getAssignment};

/* --- the maker's extensions --------------------------------------------------------------------- */

static int extensions_call(void* self, int code, void* data, int* size)
{
    (void)self;
    if (g_journal.extensionCount < 16)
        g_journal.extensionCodes[g_journal.extensionCount] = code;
    ++g_journal.extensionCount;
    switch (code)
    {
    case 0:
        if (data == NULL || size == NULL || *size != 4)
            return 0;
        *(int*)data = g_journal.extensionVersion;
        return 1;
    case 1:
        if (data == NULL || size == NULL || *size != 4)
            return 0;
        g_journal.hostAnnounced = *(int*)data;
        return 1;
    case 2:
        ++g_journal.stateLocks;
        return 1;
    case 3:
        --g_journal.stateLocks;
        return 1;
    case 4:
        if (data == NULL || size == NULL || *size != 8)
            return 0;
        g_journal.editorScale = *(double*)data;
        return 1;
    default:
        return 0;
    }
}

static const TV3ExtensionsVtbl kExtensionsVtbl = {extensionsFace_query, extensionsFace_addRef,
                                                  extensionsFace_release, extensions_call};

static TV3Instance* tv3_new_instance(int isComponent, int isController)
{
    TV3Instance* instance = (TV3Instance*)calloc(1, sizeof(TV3Instance));
    if (instance == NULL)
        return NULL;
    instance->componentFace = &kComponentVtbl;
    instance->processorFace = &kProcessorVtbl;
    instance->connectionFace = &kConnectionVtbl;
    instance->controllerFace = &kControllerVtbl;
    instance->controller2Face = &kController2Vtbl;
    instance->unitInfoFace = &kUnitInfoVtbl;
    instance->midiMappingFace = &kMidiMappingVtbl;
    instance->extensionsFace = &kExtensionsVtbl;
    instance->refs = 1;
    instance->isComponent = isComponent;
    instance->isController = isController;
    for (int i = 0; i < TV3_TOTAL_PARAMS; ++i)
        instance->values[i] = instance->processorValues[i] = tv3_default_value(tv3_param_id(i));
    const uint64_t start = TV3_ARRANGEMENT == 1 ? (1u << 19) : 3u;
    for (int i = 0; i < TV3_MAX_BUSES; ++i)
    {
        instance->inputArrangements[i] = start;
        instance->outputArrangements[i] = start;
    }
    ++g_journal.liveObjects;
    return instance;
}

/* ---- the factory ---------------------------------------------------------------------------- */

typedef struct TV3Factory
{
    const TV3FactoryVtbl* vtbl;
    int refs;
} TV3Factory;

static TV3Factory g_factory;

static tv3_result factory_query(void* self, const char* iid, void** obj)
{
    TV3Factory* factory = (TV3Factory*)self;
    if (memcmp(iid, kIdUnknown, 16) == 0 || memcmp(iid, kIdFactory, 16) == 0
#ifndef TV3_NO_FACTORY2
        || memcmp(iid, kIdFactory2, 16) == 0
#endif
    )
    {
        ++factory->refs;
        *obj = factory;
        return TV3_OK;
    }
    *obj = NULL;
    return TV3_NO_INTERFACE;
}

static uint32_t factory_addRef(void* self)
{
    return (uint32_t)++((TV3Factory*)self)->refs;
}

static uint32_t factory_release(void* self)
{
    TV3Factory* factory = (TV3Factory*)self;
    if (--factory->refs == 0)
        --g_journal.liveObjects;
    return (uint32_t)factory->refs;
}

static tv3_result factory_getFactoryInfo(void* self, TV3FactoryInfo* info)
{
    (void)self;
    if (info == NULL)
        return TV3_INVALID_ARGUMENT;
    memset(info, 0, sizeof(*info));
    strncpy(info->vendor, g_journal.factoryVendor, sizeof(info->vendor) - 1);
    strcpy(info->url, "https://example.org/orvel-tests");
    strcpy(info->email, "tests@example.org");
    return TV3_OK;
}

static int32_t factory_countClasses(void* self)
{
    (void)self;
#ifdef TV3_SINGLE_COMPONENT
    return 1;
#else
    return 2;
#endif
}

static tv3_result factory_getClassInfo(void* self, int32_t index, TV3ClassInfo* info)
{
    if (info == NULL || index < 0 || index >= factory_countClasses(self) || g_journal.noClassRecord)
        return TV3_INVALID_ARGUMENT;
    memset(info, 0, sizeof(*info));
    info->cardinality = 0x7FFFFFFF;
    if (index == 0)
    {
        memcpy(info->cid, kIdComponentClass, 16);
        strcpy(info->category, "Audio Module Class");
        strcpy(info->name, "Test VST3 Plug-in");
    }
    else
    {
        memcpy(info->cid, kIdControllerClass, 16);
        strcpy(info->category, "Component Controller Class");
        strcpy(info->name, "Test VST3 Controller");
    }
    return TV3_OK;
}

static tv3_result factory_getClassInfo2(void* self, int32_t index, TV3ClassInfo2* info)
{
    TV3ClassInfo first;
    if (info == NULL || factory_getClassInfo(self, index, &first) != TV3_OK)
        return TV3_INVALID_ARGUMENT;
    memset(info, 0, sizeof(*info));
    memcpy(info->cid, first.cid, 16);
    info->cardinality = first.cardinality;
    memcpy(info->category, first.category, sizeof(first.category));
    strcpy(info->name, "Test VST3 Plug-in 2");
    strncpy(info->subCategories, g_journal.subCategories, sizeof(info->subCategories) - 1);
    strncpy(info->vendor, g_journal.classVendor, sizeof(info->vendor) - 1);
    strcpy(info->version, "1.2.3");
    strcpy(info->sdkVersion, "VST 3.7.0");
    return TV3_OK;
}

static tv3_result factory_createInstance(void* self, const char* cid, const char* iid, void** obj)
{
    (void)self;
    if (obj == NULL || cid == NULL || iid == NULL)
        return TV3_INVALID_ARGUMENT;
    *obj = NULL;
    if (g_journal.failCreate)
        return TV3_FALSE;
    TV3Instance* instance = NULL;
    if (memcmp(cid, kIdComponentClass, 16) == 0)
    {
#ifdef TV3_SINGLE_COMPONENT
        instance = tv3_new_instance(1, 1);
#else
        instance = tv3_new_instance(1, 0);
#endif
    }
#ifndef TV3_SINGLE_COMPONENT
    else if (memcmp(cid, kIdControllerClass, 16) == 0)
        instance = tv3_new_instance(0, 1);
#endif
    if (instance == NULL)
        return TV3_FALSE;
    const tv3_result result = tv3_query(instance, iid, obj);
    tv3_release_instance(instance);
    return result;
}

static const TV3FactoryVtbl kFactoryVtbl = {factory_query,          factory_addRef,      factory_release,
                                            factory_getFactoryInfo, factory_countClasses, factory_getClassInfo,
                                            factory_createInstance, factory_getClassInfo2};

/* ---- module exports ------------------------------------------------------------------------- */

TV3_EXPORT void* GetPluginFactory(void)
{
    if (g_factory.refs == 0)
    {
        g_factory.vtbl = &kFactoryVtbl;
        ++g_journal.liveObjects;
    }
    ++g_factory.refs;
    return &g_factory;
}

TV3_EXPORT _Bool ModuleEntry(void* handle)
{
    ++g_journal.entries;
    g_journal.entryHandle = handle;
    return g_journal.failEntry ? 0 : 1;
}

TV3_EXPORT _Bool ModuleExit(void)
{
    ++g_journal.exits;
    return 1;
}
