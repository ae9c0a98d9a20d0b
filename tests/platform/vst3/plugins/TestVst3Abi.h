/* The VST 3 binary interface as the test module spells it (included by
 * TestVst3Plugin.c): result codes, identifiers, the
 * records the host and the module exchange, and each face's vtable. */

#pragma once

#include <stdint.h>


/* Results travel as a signed 32-bit integer, the width the C++ side's result codes must share. */
typedef int32_t tv3_result;
enum
{
    TV3_NO_INTERFACE = -1,
    /* Success is zero, so a result used bare as a condition reads the wrong way round; compare it
       with TV3_OK. */
    TV3_OK = 0,
    TV3_FALSE = 1,
    TV3_INVALID_ARGUMENT = 2,
    TV3_NOT_IMPLEMENTED = 3
};

/* Identifiers: four words, each stored most significant byte first. */
#define TV3_B(w) (char)(((w) >> 24) & 0xFF), (char)(((w) >> 16) & 0xFF), (char)(((w) >> 8) & 0xFF), (char)((w) & 0xFF)
/* Expands to a braced list of sixteen chars, so it works only as an initializer. For example
   0x22888DDBu becomes 22 88 8D DB, whatever the machine's own byte order. */
#define TV3_ID(a, b, c, d) {TV3_B(a), TV3_B(b), TV3_B(c), TV3_B(d)}

/* The root interface keeps COM's well-known IUnknown identifier. */
static const char kIdUnknown[16] = TV3_ID(0x00000000u, 0x00000000u, 0xC0000000u, 0x00000046u);
/* From here on each identifier must equal the host's byte for byte. One wrong digit doesn't crash:
   the query simply ends in TV3_NO_INTERFACE, and the feature looks absent. */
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

/* Records such as this cross the boundary by address, so field order and width are the contract.
   Here it is 64 + 256 + 128 bytes of text and a 4-byte integer, 452 in all. */
typedef struct TV3FactoryInfo
{
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
} TV3FactoryInfo;

/* 16 + 4 + 32 + 64 gives 116 bytes. The identifier is raw bytes without a terminator and must not
   be handled as a string. */
typedef struct TV3ClassInfo
{
    char cid[16];
    int32_t cardinality;
    char category[32];
    char name[64];
} TV3ClassInfo;

/* Starts with the same four fields as TV3ClassInfo and goes on from byte 116: 4 + 128 + 3 times 64
   more bytes make 440. */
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
    /* 128 units of 16 bits, so 256 bytes with the terminator included. uint16_t stands in for the
       C++ side's UTF-16 character type, which has the same width. */
    uint16_t name[128];
    int32_t busType;
    uint32_t flags;
} TV3BusInfo;

typedef struct TV3ProcessSetup
{
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    /* The double needs 8-byte alignment, so 4 bytes of padding follow the three integers and the
       record takes 24 bytes, not 20. */
    double sampleRate;
} TV3ProcessSetup;

typedef struct TV3AudioBuffers
{
    int32_t numChannels;
    /* One bit per channel, set when that channel holds silence. Padding before it brings it to
       offset 8. */
    uint64_t silenceFlags;
    /* An array of numChannels pointers, each to one channel's samples. It is typed for 32-bit
       floats, so it fits only blocks whose symbolicSampleSize says so. */
    float** channels;
} TV3AudioBuffers;

typedef struct TV3Context
{
    /* Bits that tell which of the fields below are valid. A field must not be read before its bit
       is checked, since the host may leave the others at zero. */
    uint32_t state;
    double sampleRate;
    int64_t projectTimeSamples;
    int64_t systemTime;
    int64_t continuousTimeSamples;
    double projectTimeMusic;
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    /* At offset 72: the 4-byte state and its padding, then eight 8-byte fields. A field lost or
       added above would make the module read a different number as the tempo. */
    double tempo;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    /* The C++ chord record is four bytes, kept here as one integer to hold its place. */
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
    /* Selects the member of the union; read it before touching u. */
    uint16_t type;
    /* Begins at offset 24: the fields above end at 20, and the pointer inside data raises the
       union's alignment to 8. */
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
        /* Not the same order as noteOn: velocity sits at offset 4 here and at 8 there, where
           tuning takes offset 4. Reading a note-off through noteOn would therefore give the wrong
           number. */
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
            /* Only the address is in the event; the bytes stay with whoever made it, so a module
               that wants them after the call has to copy them. */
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
            /* This member packs its fields into single bytes, the channel too, which is 16 bits
               wide in the note members. */
            uint8_t controlNumber;
            int8_t channel;
            int8_t value;
            int8_t value2;
        } midiCC;
        /* Pins the union to 24 bytes. The largest member above, noteOn, takes 20, which alignment
           would round up to the same size. */
        char space[24];
    } u;
} TV3Event;

/* The three texts fill bytes 4 to 772 and stepCount ends at 776, a multiple of 8, so the double
   follows without padding and the record ends at 792. */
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

/* Compile-time guards for the layouts above. They catch a wrong width or a missing field, but not
   two fields of equal size that changed places, so field order still has to be compared by eye. */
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

/* Single bits to be combined with OR: a bypass that can also be automated is 0x10001. */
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
    /* The macro ends without a semicolon, so each use supplies it. */
    TV3_UNKNOWN_SLOTS;
} TV3UnknownVtbl;
/* The view of any interface pointer: the object's first field is the address of its vtable, which
   is also how the C++ compilers on this platform lay out an object with virtual functions. */
typedef struct TV3Unknown
{
    const TV3UnknownVtbl* vtbl;
} TV3Unknown;

/* Host objects this module calls. */
typedef struct TV3HostAppVtbl
{
    TV3_UNKNOWN_SLOTS;
    /* Takes no size, so the caller must provide the full 128 units of a VST 3 string. */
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
    /* The C++ side declares value as a reference. The binary interface passes a reference as an
       address, so a pointer here matches it; the same holds for the other out parameters in this
       header. */
    tv3_result (*getInt)(void* self, const char* id, int64_t* value);
    tv3_result (*setFloat)(void* self, const char* id, double value);
    tv3_result (*getFloat)(void* self, const char* id, double* value);
    tv3_result (*setString)(void* self, const char* id, const uint16_t* text);
    /* The size counts bytes, not characters: a buffer of four units is passed as 8. */
    tv3_result (*getString)(void* self, const char* id, uint16_t* text, uint32_t sizeInBytes);
    tv3_result (*setBinary)(void* self, const char* id, const void* data, uint32_t size);
    /* Gives the address and size of the host's own bytes; nothing is copied to the caller. */
    tv3_result (*getBinary)(void* self, const char* id, const void** data, uint32_t* size);
} TV3AttributesVtbl;
typedef struct TV3MessageVtbl
{
    TV3_UNKNOWN_SLOTS;
    /* Returns the text itself, not a result code, and null as long as no id has been set. */
    const char* (*getMessageID)(void* self);
    void (*setMessageID)(void* self, const char* id);
    /* Untyped; the caller treats the result as an object with a TV3AttributesVtbl. */
    void* (*getAttributes)(void* self);
} TV3MessageVtbl;
typedef struct TV3StreamVtbl
{
    TV3_UNKNOWN_SLOTS;
    /* A read near the end may succeed with fewer bytes than asked for, so done decides how much of
       the buffer is filled. */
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
    /* The id goes by address because the C++ declaration takes it as a const reference; passing
       the number itself would make the host read from that address. */
    void* (*addParameterData)(void* self, const uint32_t* id, int32_t* index);
} TV3ChangesVtbl;
/* An edit is reported as beginEdit, any number of performEdit calls and endEdit, all with the same
   parameter id. */
typedef struct TV3HandlerVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*beginEdit)(void* self, uint32_t id);
    tv3_result (*performEdit)(void* self, uint32_t id, double value);
    tv3_result (*endEdit)(void* self, uint32_t id);
    tv3_result (*restartComponent)(void* self, int32_t flags);
} TV3HandlerVtbl;

/* Reads the vtable address from the object's first field and passes the object as self. The object
   expression is evaluated twice, so it must have no side effects. The compiler can't check that
   type fits the object: a wrong one silently calls another slot. */
#define TV3_CALL(object, type, slot, ...) ((*(const type* const*)(object))->slot((object), __VA_ARGS__))
/* For slots with no further argument, where TV3_CALL would leave a dangling comma. */
#define TV3_CALL0(object, type, slot) ((*(const type* const*)(object))->slot((object)))

typedef struct TV3ProcessData
{
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    /* Five 4-byte integers end at 20, so padding moves this pointer to 24. */
    TV3AudioBuffers* inputs;
    TV3AudioBuffers* outputs;
    /* Host objects, called through TV3ChangesVtbl and, for the events, TV3EventListVtbl. The host
       may leave any of them null, so each needs a check before a call. */
    void* inputParameterChanges;
    void* outputParameterChanges;
    void* inputEvents;
    void* outputEvents;
    TV3Context* context;
} TV3ProcessData;
/* 24 bytes and seven 8-byte pointers. The sum holds only where pointers are 8 bytes wide, so a
   32-bit build stops here. */
_Static_assert(sizeof(TV3ProcessData) == 80, "process data");

/* Vtables of this module's objects. */
typedef struct TV3FactoryVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*getFactoryInfo)(void* self, TV3FactoryInfo* info);
    int32_t (*countClasses)(void* self);
    tv3_result (*getClassInfo)(void* self, int32_t index, TV3ClassInfo* info);
    tv3_result (*createInstance)(void* self, const char* cid, const char* iid, void** obj);
    /* The second factory interface extends the first by this slot at the end, so one table can
       serve both identifiers. */
    tv3_result (*getClassInfo2)(void* self, int32_t index, TV3ClassInfo2* info);
} TV3FactoryVtbl;

/* Slot order is the interface: a caller picks a function by position, so a slot moved or left out
   shifts all later ones without a compile error. */
typedef struct TV3ComponentVtbl
{
    TV3_UNKNOWN_SLOTS;
    /* This slot and terminate belong to the plug-in base interface, so the table's first five
       slots also answer for kIdPluginBase. */
    tv3_result (*initialize)(void* self, void* context);
    tv3_result (*terminate)(void* self);
    /* Writes sixteen raw bytes into cid. A component that has no separate controller returns
       something other than TV3_OK, and the caller then must not use the bytes. */
    tv3_result (*getControllerClassId)(void* self, char* cid);
    tv3_result (*setIoMode)(void* self, int32_t mode);
    int32_t (*getBusCount)(void* self, int32_t type, int32_t dir);
    tv3_result (*getBusInfo)(void* self, int32_t type, int32_t dir, int32_t index, TV3BusInfo* bus);
    tv3_result (*getRoutingInfo)(void* self, void* inInfo, void* outInfo);
    /* Booleans cross the boundary as one byte, hence uint8_t for state here and in setActive. */
    tv3_result (*activateBus)(void* self, int32_t type, int32_t dir, int32_t index, uint8_t state);
    tv3_result (*setActive)(void* self, uint8_t state);
    tv3_result (*setState)(void* self, void* stream);
    tv3_result (*getState)(void* self, void* stream);
} TV3ComponentVtbl;

typedef struct TV3ProcessorVtbl
{
    TV3_UNKNOWN_SLOTS;
    /* Each array holds one 64-bit speaker mask per bus, with its length given by the count after
       it. */
    tv3_result (*setBusArrangements)(void* self, uint64_t* inputs, int32_t numIns, uint64_t* outputs, int32_t numOuts);
    tv3_result (*getBusArrangement)(void* self, int32_t dir, int32_t index, uint64_t* arrangement);
    tv3_result (*canProcessSampleSize)(void* self, int32_t size);
    uint32_t (*getLatencySamples)(void* self);
    /* Comes before activation: maxSamplesPerBlock is the upper bound for numSamples in later
       process calls. */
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
    /* The message is a host-made object, called through TV3MessageVtbl. */
    tv3_result (*notify)(void* self, void* message);
} TV3ConnectionVtbl;

typedef struct TV3ControllerVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*initialize)(void* self, void* context);
    tv3_result (*terminate)(void* self);
    /* Takes the stream the component's getState wrote, while setState and getState below carry the
       controller's own data. */
    tv3_result (*setComponentState)(void* self, void* stream);
    tv3_result (*setState)(void* self, void* stream);
    tv3_result (*getState)(void* self, void* stream);
    int32_t (*getParameterCount)(void* self);
    tv3_result (*getParameterInfo)(void* self, int32_t index, TV3ParameterInfo* info);
    tv3_result (*getParamStringByValue)(void* self, uint32_t id, double value, uint16_t* text);
    tv3_result (*getParamValueByString)(void* self, uint32_t id, uint16_t* text, double* value);
    /* This slot and the two below return the number directly, so there is no result code to tell
       of an unknown id. */
    double (*normalizedParamToPlain)(void* self, uint32_t id, double value);
    double (*plainParamToNormalized)(void* self, uint32_t id, double plain);
    double (*getParamNormalized)(void* self, uint32_t id);
    tv3_result (*setParamNormalized)(void* self, uint32_t id, double value);
    tv3_result (*setComponentHandler)(void* self, void* handler);
    void* (*createView)(void* self, const char* name);
} TV3ControllerVtbl;

/* Starts again with the root slots instead of extending TV3ControllerVtbl, so an object offering
   both needs a separate vtable pointer for each. */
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
    /* Programs are addressed by the list's id and an index within it; the id is the one from
       TV3ProgramListInfo, not the list's position. */
    tv3_result (*getProgramName)(void* self, int32_t listId, int32_t index, uint16_t* name);
    tv3_result (*getProgramInfo)(void* self, int32_t listId, int32_t index, const char* attribute, uint16_t* value);
    tv3_result (*hasProgramPitchNames)(void* self, int32_t listId, int32_t index);
    tv3_result (*getProgramPitchName)(void* self, int32_t listId, int32_t index, int16_t pitch, uint16_t* name);
    int32_t (*getSelectedUnit)(void* self);
    tv3_result (*selectUnit)(void* self, int32_t unit);
    /* The answer comes back through unit; the return value only tells whether there is one. */
    tv3_result (*getUnitByBus)(void* self, int32_t type, int32_t dir, int32_t bus, int32_t channel, int32_t* unit);
    tv3_result (*setUnitProgramData)(void* self, int32_t listOrUnit, int32_t index, void* stream);
} TV3UnitInfoVtbl;

typedef struct TV3MidiMappingVtbl
{
    TV3_UNKNOWN_SLOTS;
    /* channel and controller are 16 bits wide, unlike bus; the parameter's id is written through
       the last argument. */
    tv3_result (*getMidiControllerAssignment)(void* self, int32_t bus, int16_t channel, int16_t controller,
                                              uint32_t* id);
} TV3MidiMappingVtbl;

typedef struct TV3ExtensionsVtbl
{
    TV3_UNKNOWN_SLOTS;
    /* Returns a plain int, and size goes by address, so the callee can change it. */
    int (*call)(void* self, int code, void* data, int* size);
} TV3ExtensionsVtbl;
