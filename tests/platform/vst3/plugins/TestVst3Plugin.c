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
 * The journal (TestVst3Journal.h) holds settings and what the plug-in saw; the
 * binary interface is in TestVst3Abi.h, the audio processor and the edit
 * controller faces in TestVst3Processor.inc.c and TestVst3Controller.inc.c. */

#include "tests/platform/vst3/plugins/TestVst3Journal.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Keeps the marked functions reachable through dlsym even when the module is built with hidden
   visibility. */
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
/* Keep this at 1 or more: component_setState and component_getState use the index of the gain
   parameter without testing for -1. */
#define TV3_PARAM_COUNT 1
#endif
#ifndef TV3_PROGRAM_COUNT
#define TV3_PROGRAM_COUNT 5
#endif
#ifdef TV3_BYPASS_PARAM
/* Turned into 1 or 0 so that it can be added up in TV3_TOTAL_PARAMS; TV3_HAS_PROGRAM is also
   tested with #if. */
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
/* Length of the bus arrays in TV3Instance, so the audio bus counts must stay at 8 or below. */
#define TV3_MAX_BUSES 8

#include "tests/platform/vst3/plugins/TestVst3Abi.h"

/* This variant's classes. */
static const char kIdComponentClass[16] = TV3_ID(0x4F52564Cu, 0x54563301u, (uint32_t)TV3_CID_TAG, 0x00000001u);
/* Differs from the component's identifier in the last word alone, while the tag in the third word
   separates the variants. component_getControllerClassId hands out this value and
   factory_createInstance must recognise it. */
static const char kIdControllerClass[16] = TV3_ID(0x4F52564Cu, 0x54563301u, (uint32_t)TV3_CID_TAG, 0x00000002u);

/* ---- journal --------------------------------------------------------------------- */

static CTestVst3Journal g_journal;

/* Zeroes the whole journal, counters included, then sets the defaults that are not zero. Reset
   with no instance alive: if one is, liveObjects starts again at 0 and drops to -1 when that
   instance is freed. */
TV3_EXPORT void OrvelTestVst3Reset(void)
{
    memset(&g_journal, 0, sizeof(g_journal));
    /* The -1 defaults stand for "off" or "not set" where 0 is a real value: 0 is the first
       program, the first process call and a valid parameter value. */
    g_journal.failProgramName = -1;
    g_journal.extensionVersion = 1;
    g_journal.emitParamValue = -1;
    g_journal.emitAtCall = -1;
    g_journal.knobMode = -1;
    strcpy(g_journal.subCategories, "Fx|Dynamics");
    strcpy(g_journal.classVendor, "Orvel Test Class Vendor");
    strcpy(g_journal.factoryVendor, "Orvel Test Factory");
}

/* Hands out the static record itself, not a copy, so what a test writes takes effect at the next
   call that reads it. The pointer is good only while the module stays loaded. */
TV3_EXPORT CTestVst3Journal* OrvelTestVst3Journal(void)
{
    return &g_journal;
}

/* Runs while the library is being loaded, before dlopen returns, so the defaults are in place
   before a test changes a setting or the host calls ModuleEntry, and neither can be overwritten by
   it. */
__attribute__((constructor)) static void tv3_start(void)
{
    OrvelTestVst3Reset();
}

/* ---- parameters ------------------------------------------------------------------------ */

#define TV3_GAIN_ID 1000u
/* Plain parameters count up from 1000, so they would run into this identifier if there were more
   than 1000 of them. */
#define TV3_BYPASS_ID 2000u
#define TV3_PROGRAM_ID 3000u
#define TV3_PROGRAM_LIST_ID 7

/* Defines the parameter order for the whole module. With two plain parameters, a program and a
   bypass, indexes 0 to 3 give 1000, 1001, 3000, 2000; with TV3_PROGRAM_AT_ZERO they give 3000,
   1000, 1001, 2000. The index must lie between 0 and TV3_TOTAL_PARAMS - 1. */
static uint32_t tv3_param_id(int index)
{
#if TV3_HAS_PROGRAM && defined(TV3_PROGRAM_AT_ZERO)
    if (index == 0)
        return TV3_PROGRAM_ID;
    /* Takes the program's slot out, so that the plain parameters count from 0 again below. */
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
    /* Whatever index is left ends here without a further test, which is why callers have to stay
       within TV3_TOTAL_PARAMS. */
    return TV3_BYPASS_ID;
}

/* Searches through tv3_param_id instead of repeating its rules, so the order is written down in
   one place. An unknown identifier gives -1, which must not be used as an array index. */
static int tv3_param_index(uint32_t id)
{
    for (int i = 0; i < TV3_TOTAL_PARAMS; ++i)
        if (tv3_param_id(i) == id)
            return i;
    return -1;
}

/* Widens ASCII text to UTF-16. The capacity counts 16-bit units with the terminator and must be at
   least 1: "Gain" with capacity 4 becomes "Gai" and a zero. */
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
    /* The address of a face field is what the host holds as an interface pointer: it points to a
       pointer to a function table, the layout a C++ object with virtual methods has. The fields
       must stay in this structure, since TV3_SELF finds the instance from their offsets. */
    const TV3ComponentVtbl* componentFace;
    const TV3ProcessorVtbl* processorFace;
    const TV3ConnectionVtbl* connectionFace;
    const TV3ControllerVtbl* controllerFace;
    const TV3Controller2Vtbl* controller2Face;
    const TV3UnitInfoVtbl* unitInfoFace;
    const TV3MidiMappingVtbl* midiMappingFace;
    const TV3ExtensionsVtbl* extensionsFace;
    /* One count for all faces, so a reference taken through one face may be given back through
       another. */
    int refs;
    int isComponent;
    int isController;
    void* handler; /* the host's component handler, one reference held */
    double values[TV3_TOTAL_PARAMS]; /* the controller's normalised values */
    double processorValues[TV3_TOTAL_PARAMS]; /* the processor's copy */
    /* Speaker bit masks with one bit per channel; tv3_speakers turns them into channel counts. */
    uint64_t inputArrangements[TV3_MAX_BUSES];
    uint64_t outputArrangements[TV3_MAX_BUSES];
    int inputActive[TV3_MAX_BUSES];
    int outputActive[TV3_MAX_BUSES];
} TV3Instance;

/* Steps back from a face's address to the start of the instance. The face named must be the one
   the pointer came from: with 8-byte pointers processorFace lies 8 bytes in, so another name would
   give a wrong instance address. */
#define TV3_SELF(self, face) ((TV3Instance*)((char*)(self) - offsetof(TV3Instance, face)))

/* Picks the face for an interface identifier and counts a reference for the caller. The component
   branch comes first, so a combined object answers the unknown and plug-in base identifiers with
   its component face, the same pointer on every query; a separate controller answers them with its
   controller face. */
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
    /* Reached for an unknown identifier, for a face this role lacks and for one the variant leaves
       out. The caller's pointer is cleared and no reference is counted. */
    if (face == NULL)
    {
        *obj = NULL;
        return TV3_NO_INTERFACE;
    }
    ++instance->refs;
    *obj = face;
    return TV3_OK;
}

/* Shared by the release functions of all faces. The last reference gives the host's handler back
   before the memory goes, since the handler pointer is stored in the instance. */
static uint32_t tv3_release_instance(TV3Instance* instance)
{
    /* Kept in a local variable because the instance may already be freed when the count is
       returned. */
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

/* Each line makes three functions, such as componentFace_query, that differ only in the offset
   they subtract. The function tables name them, so even faces that tv3_query does not offer in a
   variant need theirs. */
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
        /* Cleared first, so the text ends properly even if the host writes only the characters. */
        memset(name, 0, sizeof(name));
        if (TV3_CALL(host, TV3HostAppVtbl, getName, name) == TV3_OK)
        {
            int i = 0;
            /* Stops at 127 to leave room for the terminator in hostName. Units of 128 and above
               become '?', so a character stored as a surrogate pair shows up as two of them. */
            for (; i < 127 && name[i] != 0; ++i)
                g_journal.hostName[i] = name[i] < 128 ? (char)name[i] : '?';
            g_journal.hostName[i] = '\0';
        }
        /* Gives back the reference that queryInterface took, whether or not getName succeeded. */
        TV3_CALL0(host, TV3UnknownVtbl, release);
    }
    void* support = NULL;
    if (TV3_CALL(context, TV3UnknownVtbl, queryInterface, kIdPlugInterfaceSupport, &support) == TV3_OK &&
        support != NULL)
    {
        /* Written only when the host offers the support interface; otherwise the field keeps its
           earlier value, 0 after a reset. */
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
    /* connection_connect needs this context to make its message, so a component connected before
       initialize sends no greeting. The variable belongs to the module, not the instance: the
       latest initialize decides it for all components. */
    g_componentContext = context;
    tv3_look_at_context(context);
    return TV3_OK;
}

static tv3_result component_terminate(void* self)
{
    (void)self;
    /* The atomic add loses no count when components are terminated on several threads at once. */
    __atomic_add_fetch(&g_journal.componentTerminates, 1, __ATOMIC_SEQ_CST);
    return TV3_OK;
}

static tv3_result component_getControllerClassId(void* self, char* cid)
{
    (void)self;
#ifdef TV3_SINGLE_COMPONENT
    (void)cid;
    /* Tells the host that there is no separate controller class, so it has to ask the component
       itself for the controller interface. */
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
    /* Media type 0 is audio and direction 0 is input; every other value counts as event or output. */
    if (type == 0)
        return dir == 0 ? TV3_AUDIO_INPUTS : TV3_AUDIO_OUTPUTS;
    return dir == 0 ? TV3_EVENT_INPUTS : TV3_EVENT_OUTPUTS;
}

static int32_t component_getBusCount(void* self, int32_t type, int32_t dir)
{
    (void)self;
    return tv3_bus_count(type, dir);
}

/* Clears the lowest set bit on each round, so the rounds equal the speakers: 3 becomes 2, then 0,
   which gives 2 channels; 1 << 19 gives 1. */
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
        /* Names count from 1 while indexes count from 0, so index 0 becomes "In 1" or "Out 1". */
        snprintf(name, sizeof(name), dir == 0 ? "In %d" : "Out %d", (int)index + 1);
    }
    else
    {
        /* An event bus has no speaker arrangement; its channel count is the 16 MIDI channels. */
        bus->channelCount = 16;
        snprintf(name, sizeof(name), dir == 0 ? "MIDI In %d" : "MIDI Out %d", (int)index + 1);
    }
    tv3_utf16(bus->name, 128, name);
    /* In VST 3, type 0 is a main bus and 1 an auxiliary one, and flag 1 marks a bus as active by
       default. The first bus of each kind is thus main and on, the others auxiliary and off. */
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
    /* Counted before the index is tested, so refused calls show up in the journal too. */
    ++g_journal.activateBusCalls;
    if (index < 0 || index >= tv3_bus_count(type, dir) || index >= TV3_MAX_BUSES)
        return TV3_INVALID_ARGUMENT;
    if (type == 0 && dir == 0)
    {
        instance->inputActive[index] = state != 0;
        int bits = 0;
        /* Rebuilds the mask from all inputs, so switching a bus off clears its bit: with inputs 0
           and 2 active the result is 1 + 4 = 5. */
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
    /* Stored before the content is tested, so a test can see how many bytes arrived even when the
       state is refused. */
    g_journal.componentStateSize = done;
    /* A short read or a foreign header leaves both value sets and componentGain as they were. */
    if (done != 16 || memcmp(bytes, "TV3S", 4) != 0)
        return TV3_FALSE;
    double gain;
    /* Copied rather than read through a double pointer, because offset 4 is not aligned for a
       double. */
    memcpy(&gain, bytes + 4, 8);
    const int index = tv3_param_index(TV3_GAIN_ID);
    instance->processorValues[index] = gain;
    /* Only a combined object updates its controller values here. A separate controller is another
       instance with values of its own, which this call cannot reach. */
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
    /* Saves the processor's copy, not the controller's, so a value that has reached only the
       controller is not in the state. */
    const double gain = instance->processorValues[tv3_param_index(TV3_GAIN_ID)];
    memcpy(bytes + 4, &gain, 8);
    /* Fills bytes 12 to 15 and brings the record to the 16 bytes component_setState insists on. */
    const int32_t tag = 0x5EED;
    memcpy(bytes + 12, &tag, 4);
    int32_t done = 0;
    /* A write that succeeds but takes fewer than 16 bytes counts as a failure too, since such a
       state could not be loaded again. */
    if (TV3_CALL(stream, TV3StreamVtbl, write, bytes, 16, &done) != TV3_OK || done != 16)
        return TV3_FALSE;
    return TV3_OK;
}

/* Filled by position, so the order must match TV3ComponentVtbl exactly; the host calls by slot,
   not by name. */
static const TV3ComponentVtbl kComponentVtbl = {
    componentFace_query, componentFace_addRef, componentFace_release, component_initialize,
    component_terminate, component_getControllerClassId, component_setIoMode, component_getBusCount,
    component_getBusInfo, component_getRoutingInfo, component_activateBus, component_setActive,
    component_setState, component_getState};

#include "tests/platform/vst3/plugins/TestVst3Processor.inc.c"

/* --- connection point: each side greets the other through a host-made message --------- */

static tv3_result connection_connect(void* self, void* other)
{
    TV3Instance* instance = TV3_SELF(self, connectionFace);
    ++g_journal.connects;
    if (other == NULL)
        return TV3_INVALID_ARGUMENT;
    /* Both pointers are connection faces, so they are equal when the host connects a combined
       object to itself. */
    if (other == self)
        g_journal.connectedToSelf = 1;
    /* Only an object with the component role sends the greeting, so connecting a separate pair in
       both directions delivers one message, not two. */
    if (instance->isComponent && g_componentContext != NULL)
    {
        void* host = NULL;
        if (TV3_CALL(g_componentContext, TV3UnknownVtbl, queryInterface, kIdHostApplication, &host) == TV3_OK)
        {
            void* message = NULL;
            if (TV3_CALL(host, TV3HostAppVtbl, createInstance, kIdMessage, kIdMessage, &message) == TV3_OK &&
                message != NULL)
            {
                /* The identifier and the attribute have to be set before notify, because
                   connection_notify checks both during that call. */
                TV3_CALL(message, TV3MessageVtbl, setMessageID, "TV3Hello");
                /* The list belongs to the message and comes without a reference of its own, so it
                   is not released here. */
                void* attributes = TV3_CALL0(message, TV3MessageVtbl, getAttributes);
                if (attributes != NULL)
                    TV3_CALL(attributes, TV3AttributesVtbl, setInt, "answer", 42);
                TV3_CALL(other, TV3ConnectionVtbl, notify, message);
                /* Drops the reference createInstance gave; a receiver that wants to keep the
                   message has to take its own. */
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

/* Counts a message only if its identifier, its attribute and the value 42 all arrived intact.
   Other messages are still answered with success, so a test has to look at messagesReceived rather
   than the result. */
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

#include "tests/platform/vst3/plugins/TestVst3Controller.inc.c"


static TV3Instance* tv3_new_instance(int isComponent, int isController)
{
    /* Zeroed memory means no handler and no active bus, which tv3_release_instance and
       component_activateBus rely on. */
    TV3Instance* instance = (TV3Instance*)calloc(1, sizeof(TV3Instance));
    if (instance == NULL)
        return NULL;
    /* All faces are filled in whatever the role; isComponent and isController decide in tv3_query
       which of them the host can get. */
    instance->componentFace = &kComponentVtbl;
    instance->processorFace = &kProcessorVtbl;
    instance->connectionFace = &kConnectionVtbl;
    instance->controllerFace = &kControllerVtbl;
    instance->controller2Face = &kController2Vtbl;
    instance->unitInfoFace = &kUnitInfoVtbl;
    instance->midiMappingFace = &kMidiMappingVtbl;
    instance->extensionsFace = &kExtensionsVtbl;
    /* This first reference belongs to the caller, who has to release it. */
    instance->refs = 1;
    instance->isComponent = isComponent;
    instance->isController = isController;
    /* Both copies start equal, so a state saved before any change holds the default gain of 0.5. */
    for (int i = 0; i < TV3_TOTAL_PARAMS; ++i)
        instance->values[i] = instance->processorValues[i] = tv3_default_value(tv3_param_id(i));
    /* Mono is the single speaker bit 19; the value 3 has two bits set for left and right. A
       variant that accepts every proposal also starts in stereo. */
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
    /* Must stay the first field: the factory's address itself serves as the interface pointer, and
       the functions cast it back without an offset. */
    const TV3FactoryVtbl* vtbl;
    int refs;
} TV3Factory;

static TV3Factory g_factory;

/* Both factory interfaces share one pointer, since the table of the second extends that of the
   first. TV3_NO_FACTORY2 only refuses the identifier; the longer table stays in place. */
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
    /* The factory is static, so nothing is freed at zero. It only stops counting as a live object,
       and GetPluginFactory counts it again on the next first reference. */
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
    /* The record was zeroed and the last byte is left alone, so a vendor name that is too long is
       cut but still terminated. */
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
    /* noClassRecord makes this fail while factory_countClasses still reports its classes, so the
       host sees classes it cannot describe. */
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
    /* Going through the first record applies the same index test and the noClassRecord setting
       here. */
    if (info == NULL || factory_getClassInfo(self, index, &first) != TV3_OK)
        return TV3_INVALID_ARGUMENT;
    memset(info, 0, sizeof(*info));
    memcpy(info->cid, first.cid, 16);
    info->cardinality = first.cardinality;
    memcpy(info->category, first.category, sizeof(first.category));
    /* The name differs from the one in factory_getClassInfo, which shows which of the two records
       the host has read. */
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
    /* Covers both a class identifier this variant does not make and a failed allocation. */
    if (instance == NULL)
        return TV3_FALSE;
    /* The instance starts with one reference and a successful query adds a second; the release
       below leaves the caller's one. If the interface is refused the count is still 1, so the
       release frees the instance and *obj stays NULL. */
    const tv3_result result = tv3_query(instance, iid, obj);
    tv3_release_instance(instance);
    return result;
}

/* Filled by position: getClassInfo2 comes last because the second factory interface appends it to
   the slots of the first. */
static const TV3FactoryVtbl kFactoryVtbl = {factory_query,          factory_addRef,      factory_release,
                                            factory_getFactoryInfo, factory_countClasses, factory_getClassInfo,
                                            factory_createInstance, factory_getClassInfo2};

/* ---- module exports ------------------------------------------------------------------------- */

TV3_EXPORT void* GetPluginFactory(void)
{
    /* The factory counts as one live object however many references are out, so liveObjects can
       return to 0 only after the host has released every one of them. */
    if (g_factory.refs == 0)
    {
        g_factory.vtbl = &kFactoryVtbl;
        ++g_journal.liveObjects;
    }
    /* Each call hands out a reference of its own, which the host has to release. */
    ++g_factory.refs;
    return &g_factory;
}

TV3_EXPORT _Bool ModuleEntry(void* handle)
{
    /* Counted before the answer, so an entry refused through failEntry is recorded as well. */
    ++g_journal.entries;
    g_journal.entryHandle = handle;
    return g_journal.failEntry ? 0 : 1;
}

TV3_EXPORT _Bool ModuleExit(void)
{
    /* Atomic like the terminate counter, so the count stays whole if threads overlap. */
    __atomic_add_fetch(&g_journal.exits, 1, __ATOMIC_SEQ_CST);
    return 1;
}
