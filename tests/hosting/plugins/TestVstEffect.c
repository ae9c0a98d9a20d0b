/* A small VST 2 effect for the host's tests: stereo gain with four parameters
 * (up to eight when the journal appends some) and three named programs. Built
 * as several modules from this one source:
 *   TEST_VST_CHUNKS      its programs are opaque chunks
 *   TEST_VST_ENTRY_MAIN  its entry is exported only as "main"
 *   TEST_VST_UNIQUE_ID   another unique ID (the same name as the others)
 * Everything it sees goes into its journal (TestVstJournal.h). Like many
 * effects it does not stand setParameter during processReplacing: it counts
 * such calls instead of crashing, and so every other call that meets its
 * processing on another thread. */

#include "TestVstJournal.h"
#include "platform/vst2/VST2Extensions.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sched.h>
#include <pthread.h>
#include <time.h>

/* The entry function allocates one effect, fills its callback table from the journal's settings
   and hands it to the host, which then drives it through those callbacks until effClose frees it.
   Dispatcher and setParameter calls are bracketed by EnterCall and LeaveCall, which compare two
   counters kept by ProcessReplacing to tell whether a block ran meanwhile. Parameter values live
   per program, so a read or write first looks up the current program. The journal is one static
   object that outlives the effects, so it can still be written after an effect is freed. Its hold
   flags let a test park a block or a state change midway and provoke an overlap on purpose. */
#define TEST_VST_EXPORT __attribute__((visibility("default")))

enum
{
    kTestParams = 4,
    kTestMaxParams = 8,
    kTestPrograms = 3
};

#ifndef TEST_VST_UNIQUE_ID
#define TEST_VST_UNIQUE_ID 0x54475631 /* "TGV1" */
#endif

/* The host receives the address of the effect member, and effect.object leads the callbacks back
   to this structure. CreateEffect allocates it and effClose frees it, so no callback may use it
   after that. */
typedef struct CTestEffect
{
    AEffect effect;
    /* Index into programNames and values. effSetProgram stores it only when it is within 0 to 2,
       so readers use it without a check. */
    int program;
    char programNames[kTestPrograms][32];
    /* Fixed at creation, from 4 to 8, and the bound for parameter index checks. It stays valid
       even when negativeCounts makes effect.numParams report -2. */
    int params;
    float values[kTestPrograms][kTestMaxParams];
    /* Holds the last chunk handed out by effGetChunk. The host gets a pointer into it, which stays
       valid until effClose, but its bytes change at the next effGetChunk. */
    unsigned char chunk[16];
} CTestEffect;

/* Shared by all effects made from the same loaded module, so counters add up across instances.
   Settings not named here start at zero, which means off. */
static CTestVstJournal g_journal = {.latency = 64, .tailAnswer = 0, .effectName = "Test Gain"};

TEST_VST_EXPORT CTestVstJournal* OrvelTestVstJournal(void)
{
    return &g_journal;
}

static const char* const kParamNames[kTestMaxParams] = {"Gain", "Mix", "Tone", "Drive",
                                                        "Extra1", "Extra2", "Extra3", "Extra4"};
static const char* const kParamLabels[kTestMaxParams] = {"dB", "%", "Hz", "", "", "", "", ""};

/* The values are shared by the audio thread and the host's others. */
static float LoadValue(const float* value)
{
    float result;
    /* The generic builtin goes through a result variable because the _n forms take integers and
       pointers, not floats. */
    __atomic_load(value, &result, __ATOMIC_SEQ_CST);
    return result;
}

static void StoreValue(float* value, float newValue)
{
    __atomic_store(value, &newValue, __ATOMIC_SEQ_CST);
}

/* The program too: the host reads parameters from any thread while another sets it. */
static int Program(const CTestEffect* self)
{
    return __atomic_load_n(&self->program, __ATOMIC_SEQ_CST);
}

/* The size includes the terminator, so 25 leaves room for 24 characters. strncpy fills the unused
   rest with zeros, so the target must really have that many bytes even for a short text. */
static void CopyText(void* target, const char* text, size_t size)
{
    if (target == NULL)
        return;
    strncpy((char*)target, text, size - 1);
    ((char*)target)[size - 1] = 0;
}

static void RecordEvents(const CVSTEvents* list)
{
    g_journal.processEventsCalls++;
    for (int i = 0; i < list->numEvents; ++i)
    {
        const CVSTEvent* event = list->events[i];
        /* The limit covers all calls together, since nothing here resets eventCount. Once 64
           events are stored the later ones are dropped, while processEventsCalls still goes up. */
        if (g_journal.eventCount >= TEST_VST_MAX_EVENTS)
            return;
        CTestVstEventRecord* record = &g_journal.events[g_journal.eventCount++];
        record->type = event->type;
        record->deltaFrames = event->deltaFrames;
        if (event->type == kVstMidiType)
        {
            const CVSTMidiEvent* midi = (const CVSTMidiEvent*)event;
            record->size = 3;
            memcpy(record->bytes, midi->midiData, 3);
        }
        else if (event->type == kVstSysExType)
        {
            const CVSTSysExEvent* sysex = (const CVSTSysExEvent*)event;
            /* The size keeps the full dump length although at most 16 bytes are copied: a dump of
               20 bytes gives size 20 and its first 16 bytes. */
            record->size = sysex->dumpBytes;
            memcpy(record->bytes, sysex->sysexDump, sysex->dumpBytes < 16 ? (size_t)sysex->dumpBytes : 16);
        }
    }
}

static intptr_t Extension(CTestEffect* self, intptr_t value, void* pointer, float option)
{
    (void)self;
    (void)value;
    /* The selector of the extension call travels in the float option, so 2.0 becomes 2 here. It is
       counted before the switch, so selectors below 8 that get the answer 0 are counted too. */
    int which = (int)option;
    if (which >= 0 && which < 8)
        g_journal.extensionCalls[which]++;
    switch (which)
    {
    case kVstExtGetVersion:
        *(int*)pointer = g_journal.extensionsVersion;
        return ORVEL_VST2_EXTENSIONS_MAGIC;
    case kVstExtSetDisplayScale:
        g_journal.lastScale = *(double*)pointer;
        return ORVEL_VST2_EXTENSIONS_MAGIC;
    case kVstExtGetBypass:
        *(int*)pointer = g_journal.bypassAnswer;
        return ORVEL_VST2_EXTENSIONS_MAGIC;
    default:
        return 0;
    }
}

/* The thread inside processReplacing, while it is there: its own calls never overlap its
   processing. Not thread-local storage: a module with TLS that a thread touched leaves that
   thread's TLS vector pointing at freed memory once it is unloaded, where LeakSanitizer's
   scan at exit crashes. */
static pthread_t g_processThread;
/* Says whether g_processThread holds a current thread, as pthread_t has no portable value for
   "none". It must be tested before the thread is compared. */
static int g_processThreadSet;

static int OnProcessThread(void)
{
    return __atomic_load_n(&g_processThreadSet, __ATOMIC_SEQ_CST) &&
           pthread_equal(__atomic_load_n(&g_processThread, __ATOMIC_SEQ_CST), pthread_self());
}

/* A call met processReplacing on another thread when a block ran as it began or began before it
   returned. A block announces itself before it counts itself, the call looks in the other order, so
   neither case escapes. */
typedef struct CTestCall
{
    int tracked;
    int processStarts;
    int met;
} CTestCall;

static CTestCall EnterCall(void)
{
    CTestCall call = {0, 0, 0};
    /* A call made from inside the block, for example by the host answering a callback, stays
       untracked and LeaveCall ignores it. */
    if (OnProcessThread())
        return call;
    call.tracked = 1;
    /* processStarts must be read before inProcess. If a block begins between the two reads, either
       inProcess is already seen set, or the block has ended and the count differs when LeaveCall
       reads it again. */
    call.processStarts = __atomic_load_n(&g_journal.processStarts, __ATOMIC_SEQ_CST);
    call.met = __atomic_load_n(&g_journal.inProcess, __ATOMIC_SEQ_CST);
    return call;
}

/* Takes no effect pointer and touches only the journal, so it can run after effClose has freed the
   effect. */
static void LeaveCall(CTestCall call, int opcode, int changes)
{
    if (!call.tracked)
        return;
    /* With 7 starts on entry and 8 now, a block began during the call, and it counts even if that
       block has already ended. With equal counts and met at 0 there was no overlap. */
    if (!call.met && __atomic_load_n(&g_journal.processStarts, __ATOMIC_SEQ_CST) == call.processStarts)
        return;
    __atomic_add_fetch(changes ? &g_journal.changesDuringProcess : &g_journal.queriesDuringProcess, 1,
                       __ATOMIC_SEQ_CST);
    if (changes)
        __atomic_store_n(&g_journal.lastChangeDuringProcess, opcode, __ATOMIC_SEQ_CST);
}

/* While the journal says so, a program or chunk change takes as long as the test wants. */
static void HoldChange(void)
{
    if (!__atomic_load_n(&g_journal.holdChanges, __ATOMIC_SEQ_CST))
        return;
    /* Raised before the wait so that a test can see the call is parked here, then clear
       holdChanges to release it. */
    __atomic_store_n(&g_journal.changeHeld, 1, __ATOMIC_SEQ_CST);
    while (__atomic_load_n(&g_journal.holdChanges, __ATOMIC_SEQ_CST))
        sched_yield();
    __atomic_store_n(&g_journal.changeHeld, 0, __ATOMIC_SEQ_CST);
}

/* As effects that tell the host from inside a program or chunk change what it changed. */
static void ReportChange(CTestEffect* self)
{
    /* Called after the change is in place, so the value sent belongs to the new program or chunk.
       The host is called back before its own dispatcher call has returned. */
    if (!g_journal.reportChanges || g_journal.host == NULL)
        return;
    g_journal.host(&self->effect, audioMasterAutomate, 0, 0, NULL, LoadValue(&self->values[Program(self)][0]));
    g_journal.host(&self->effect, audioMasterUpdateDisplay, 0, 0, NULL, 0.0f);
}

static intptr_t DispatchCall(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                             float option)
{
    CTestEffect* self = (CTestEffect*)effect->object;
    switch (opcode)
    {
    case effOpen:
        __atomic_add_fetch(&g_journal.opens, 1, __ATOMIC_SEQ_CST);
        return 0;
    case effClose:
        /* The journal remembers the effect created last. Closing an older one must not erase a
           newer one's entry. */
        if (g_journal.effect == effect)
            g_journal.effect = NULL;
        /* Neither self nor effect may be read after this. Dispatch finishes the call with the
           opcode and the journal alone. */
        free(self);
        return 0;
    case effSetProgram:
        g_journal.setProgramCalls++;
        /* The wait comes before the store, so the old program stays in force while the change is
           held. An index out of range is still counted, held and reported, but leaves the program
           as it was. */
        HoldChange();
        if (value >= 0 && value < kTestPrograms)
            __atomic_store_n(&self->program, (int)value, __ATOMIC_SEQ_CST);
        ReportChange(self);
        return 0;
    case effGetProgram:
        return Program(self);
    case effSetProgramName:
        g_journal.setProgramNameCalls++;
        CopyText(self->programNames[Program(self)], (const char*)pointer, 25);
        return 0;
    case effGetProgramName:
        CopyText(pointer, self->programNames[Program(self)], 25);
        return 0;
    case effGetProgramNameIndexed:
        if (index < 0 || index >= kTestPrograms)
            return 0;
        CopyText(pointer, self->programNames[index], 25);
        return 1;
    case effGetParamLabel:
        if (index >= 0 && index < self->params)
            CopyText(pointer, kParamLabels[index], 9);
        return 0;
    case effGetParamName:
        if (index >= 0 && index < self->params)
            CopyText(pointer, g_journal.renameParams ? "Renamed" : kParamNames[index], 9);
        return 0;
    case effString2Parameter:
        if (g_journal.parseTexts && pointer != NULL && index >= 0 && index < self->params)
        {
            /* The inverse of effGetParamDisplay, limited to 0 to 1: "7.5" gives 0.75, "12" gives
               1.0, and a text without a number gives 0. */
            float parsed = strtof((const char*)pointer, NULL) / 10.0f;
            /* Writing a value through its text counts like a setParameter call that meets
               processing. */
            if (__atomic_load_n(&g_journal.inProcess, __ATOMIC_SEQ_CST))
                __atomic_add_fetch(&g_journal.setParameterDuringProcess, 1, __ATOMIC_SEQ_CST);
            StoreValue(&self->values[Program(self)][index], parsed < 0.0f ? 0.0f : parsed > 1.0f ? 1.0f : parsed);
            return 1;
        }
        /* Effects may edit the host's text in place: this one writes its
           canonical form of "scribble" over the whole buffer it assumes. */
        if (pointer != NULL && strcmp((const char*)pointer, "scribble") == 0)
        {
            /* After the copy the text ends at byte 2, with 'x' left in bytes 3 to 253. The host's
               buffer must hold at least 254 bytes, and the answer 0 still says the text was not
               taken. */
            memset(pointer, 'x', 254);
            strcpy((char*)pointer, "40");
        }
        return 0;
    case effGetParamDisplay:
        /* A stored 0.25 is shown as "2.5". The size of 9 allows 8 characters and the terminator. */
        if (index >= 0 && index < self->params)
            snprintf((char*)pointer, 9, "%.1f", LoadValue(&self->values[Program(self)][index]) * 10.0f);
        return 0;
    case effSetSampleRate:
        g_journal.sampleRate = option;
        return 0;
    case effSetBlockSize:
        g_journal.blockSize = (int)value;
        return 0;
    case effMainsChanged:
        g_journal.mainsOn = (int)value;
        g_journal.mainsChanges++;
        return 0;
    case effGetChunk:
        self->chunk[0] = 'C';
        self->chunk[1] = 'K';
        self->chunk[2] = (unsigned char)index;
        self->chunk[3] = (unsigned char)Program(self);
        /* Three floats fill bytes 4 to 15, which makes the 16 bytes returned below. The fourth
           parameter and the appended ones are not part of the chunk. */
        memcpy(self->chunk + 4, self->values[Program(self)], 3 * sizeof(float));
        *(void**)pointer = self->chunk;
        return 16;
    case effSetChunk:
        g_journal.setChunkCalls++;
        HoldChange();
        g_journal.lastSetChunkIndex = index;
        g_journal.lastSetChunkSize = (int)value;
        /* The journal keeps the first 64 bytes at most, while lastSetChunkSize holds the full size
           given. */
        memcpy(g_journal.lastChunk, pointer, value < 64 ? (size_t)value : 64);
        /* Data shorter than 16 bytes or not starting with 'C' is journaled but changes no
           parameter. The program stored in byte 3 is not consulted: the values go into the current
           program. */
        if (value >= 16 && ((const unsigned char*)pointer)[0] == 'C')
            memcpy(self->values[Program(self)], (const unsigned char*)pointer + 4, 3 * sizeof(float));
        ReportChange(self);
        return 1;
    case effProcessEvents:
        RecordEvents((const CVSTEvents*)pointer);
        return 1;
    case effGetInputProperties:
    case effGetOutputProperties:
        if (index < 0 || index > 1)
            return 0;
        snprintf(((CVSTPinProperties*)pointer)->label, 64, "%s %s", opcode == effGetInputProperties ? "In" : "Out",
                 index == 0 ? "L" : "R");
        return 1;
    case effGetPlugCategory:
        return g_journal.category;
    case effSetSpeakerArrangement:
    {
        /* This opcode passes two pointers, the input arrangement in value and the output
           arrangement in pointer. Both are recorded before the answer, so a refused arrangement
           can be checked too. */
        const CVSTSpeakerArrangement* in = (const CVSTSpeakerArrangement*)value;
        const CVSTSpeakerArrangement* out = (const CVSTSpeakerArrangement*)pointer;
        g_journal.arrangementCalls++;
        g_journal.inputArrangementType = in->type;
        g_journal.inputArrangementChannels = in->numChannels;
        g_journal.outputArrangementType = out->type;
        g_journal.outputArrangementChannels = out->numChannels;
        return g_journal.refuseArrangement ? 0 : 1;
    }
    case effSetBypass:
        g_journal.setBypassCalls++;
        g_journal.lastSetBypass = (int)value;
        return 1;
    case effGetEffectName:
        if (g_journal.unterminatedTexts)
        {
            /* Writes all 256 bytes with no terminator, so the host must offer that much room and
               bound its own reading. */
            memset(pointer, 'N', 256);
            return 1;
        }
        CopyText(pointer, g_journal.effectName, 33);
        return 1;
    case effGetVendorString:
        if (g_journal.unterminatedTexts)
        {
            memset(pointer, 'V', 256);
            return 1;
        }
        CopyText(pointer, "Orvel Tests", 65);
        return 1;
    case effGetProductString:
        CopyText(pointer, "Test Gain Product", 65);
        return 1;
    case effVendorSpecific:
        /* Both extensions arrive through this one opcode and are told apart by index. With its
           setting off, each falls through to the answer 0, as for an effect that doesn't know it. */
        if (index == ORVEL_VST2_EXTENSIONS_MAGIC && g_journal.extensionsVersion > 0)
            return Extension(self, value, pointer, option);
        if (index == ORVEL_VST2_DISPLAY_EXTENSION_INDEX && g_journal.displayExtension && pointer != NULL)
        {
            /* The option is echoed as text with two decimals, so 1.5 gives "v1.50" and a test can
               see which value arrived. */
            snprintf((char*)pointer, 256, "v%.2f", option);
            return ORVEL_VST2_DISPLAY_EXTENSION_ANSWER;
        }
        return 0;
    case effCanDo:
        if (pointer == NULL)
            return 0;
        if (strcmp((const char*)pointer, "bypass") == 0)
            return g_journal.canBypass;
        if (strcmp((const char*)pointer, "receiveTimeInfo") == 0)
            return g_journal.wantsTimeInfo;
        if (strcmp((const char*)pointer, "hasZentrikExtensions") == 0)
            return g_journal.extensionsVersion > 0 ? ORVEL_VST2_EXTENSIONS_MAGIC : 0;
        if (strcmp((const char*)pointer, "hasCockosExtensions") == 0)
            return g_journal.displayExtension ? (intptr_t)0xBEEF0000 : 0;
        return 0;
    case effGetTailSize:
        return g_journal.tailAnswer;
    default:
        return 0;
    }
}

/* The bracket spans the whole call, including any hold and any callback to the host, so a block
   that starts during those is noticed as well. */
static intptr_t Dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer, float option)
{
    const CTestCall call = EnterCall();
    const intptr_t answer = DispatchCall(effect, opcode, index, value, pointer, option);
    LeaveCall(call, opcode, TestVstOpcodeChangesState(opcode));
    /* Counted last: a host that waits for the close may reuse the journal at once. */
    if (opcode == effClose)
        __atomic_add_fetch(&g_journal.closes, 1, __ATOMIC_SEQ_CST);
    return answer;
}

static void SetParameter(AEffect* effect, int32_t index, float value)
{
    CTestEffect* self = (CTestEffect*)effect->object;
    const CTestCall call = EnterCall();
    __atomic_add_fetch(&g_journal.setParameterCalls, 1, __ATOMIC_SEQ_CST);
    /* Unlike EnterCall this doesn't look at the thread: a call the host makes from within the
       block's own callbacks counts here, but not in changesDuringProcess. */
    if (__atomic_load_n(&g_journal.inProcess, __ATOMIC_SEQ_CST))
        __atomic_add_fetch(&g_journal.setParameterDuringProcess, 1, __ATOMIC_SEQ_CST);
    /* An index out of range stores nothing in the effect, yet the call is counted and its value
       kept in lastSetValue. The value is stored without clamping. */
    if (index >= 0 && index < self->params)
        StoreValue(&self->values[Program(self)][index], value);
    StoreValue(&g_journal.lastSetValue, value);
    /* As effects that forward every change to the host, even the host's own. */
    if (g_journal.echoAutomate && g_journal.host != NULL)
        g_journal.host(effect, audioMasterAutomate, index, 0, NULL, value);
    /* The opcode -1 stands for setParameter, which has none, and it always counts as a change. */
    LeaveCall(call, -1, 1);
}

/* Not bracketed by EnterCall and LeaveCall, so reading a parameter during a block leaves no trace
   in the journal. An unknown index gives 0. */
static float GetParameter(AEffect* effect, int32_t index)
{
    CTestEffect* self = (CTestEffect*)effect->object;
    return index >= 0 && index < self->params ? LoadValue(&self->values[Program(self)][index]) : 0.0f;
}

static long ElapsedMicros(const struct timespec* since)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    /* The nanosecond part may be negative and still adds up: from 1.9 s to 2.1 s is 1000000 -
       800000 = 200000 microseconds. */
    return (long)(now.tv_sec - since->tv_sec) * 1000000L + (now.tv_nsec - since->tv_nsec) / 1000L;
}

static void ProcessReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    CTestEffect* self = (CTestEffect*)effect->object;
    struct timespec started;
    /* Taken before anything else, so time spent held or in host callbacks counts towards
       processMicros. */
    clock_gettime(CLOCK_MONOTONIC, &started);
    /* The thread is stored before its flag, and both before inProcess, so that a call from this
       thread is recognised as its own for as long as the block is visible. */
    __atomic_store_n(&g_processThread, pthread_self(), __ATOMIC_SEQ_CST);
    __atomic_store_n(&g_processThreadSet, 1, __ATOMIC_SEQ_CST);
    __atomic_store_n(&g_journal.inProcess, 1, __ATOMIC_SEQ_CST);
    __atomic_add_fetch(&g_journal.processStarts, 1, __ATOMIC_SEQ_CST);
    __atomic_add_fetch(&g_journal.processedPrograms[Program(self)], 1, __ATOMIC_SEQ_CST);
    /* Read once, before the hold, so the whole block uses one gain and a parameter set while it is
       held takes effect from the next block. */
    const float gain = LoadValue(&self->values[Program(self)][0]);
    StoreValue(&g_journal.gainAtProcess, gain);
    if (__atomic_load_n(&g_journal.holdProcess, __ATOMIC_SEQ_CST))
    {
        __atomic_store_n(&g_journal.processHeld, 1, __ATOMIC_SEQ_CST);
        while (__atomic_load_n(&g_journal.holdProcess, __ATOMIC_SEQ_CST))
            sched_yield();
        __atomic_store_n(&g_journal.processHeld, 0, __ATOMIC_SEQ_CST);
    }
    /* The sizes of the first 64 blocks are kept, and processCalls goes on counting after that. */
    if (g_journal.processCalls < TEST_VST_MAX_CALLS)
        g_journal.processFrames[g_journal.processCalls] = frames;
    g_journal.processCalls++;
    if (g_journal.askTimeInProcess && g_journal.host != NULL)
    {
        const CVSTTimeInfo* time = (const CVSTTimeInfo*)g_journal.host(effect, audioMasterGetTime, 0, 0, NULL, 0.0f);
        g_journal.timeAsked++;
        /* The structure is copied at once, so the journal doesn't depend on how long the host's
           pointer stays valid. A null answer leaves the previous time in place. */
        if (time != NULL)
            g_journal.lastTime = *time;
    }
    /* At most two channels are written. With negativeCounts both counts are -2, so the loop
       doesn't run and the outputs stay untouched. */
    for (int c = 0; c < 2 && c < effect->numInputs && c < effect->numOutputs; ++c)
        for (int i = 0; i < frames; ++i)
            outputs[c][i] = inputs[c][i] * gain;
    if (__atomic_load_n(&g_journal.reportInProcess, __ATOMIC_SEQ_CST) && g_journal.host != NULL && self->params > 1)
    {
        const int gestures = __atomic_load_n(&g_journal.gesturesInProcess, __ATOMIC_SEQ_CST);
        if (gestures)
            g_journal.host(effect, audioMasterBeginEdit, 1, 0, NULL, 0.0f);
        /* Stored before the reports, so that the one for parameter 1 already carries processValue. */
        if (__atomic_load_n(&g_journal.processSets, __ATOMIC_SEQ_CST))
            StoreValue(&self->values[Program(self)][1], LoadValue(&g_journal.processValue));
        for (int i = 0; i < 2; ++i)
            g_journal.host(effect, audioMasterAutomate, i, 0, NULL, LoadValue(&self->values[Program(self)][i]));
        if (gestures)
        {
            g_journal.host(effect, audioMasterEndEdit, 1, 0, NULL, 0.0f);
            g_journal.host(effect, audioMasterUpdateDisplay, 0, 0, NULL, 0.0f);
            g_journal.host(effect, audioMasterIOChanged, 0, 0, NULL, 0.0f);
        }
    }
    /* inProcess stays set during this wait, which widens the window in which other calls can meet
       the block. */
    if (g_journal.processMicros > 0)
        while (ElapsedMicros(&started) < g_journal.processMicros)
            sched_yield();
    /* Cleared in the reverse order of the start: if the thread flag went first, the block would
       still look active without its thread being known. */
    __atomic_store_n(&g_journal.inProcess, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n(&g_processThreadSet, 0, __ATOMIC_SEQ_CST);
}

static AEffect* CreateEffect(VSTHostCallbackProc host)
{
    g_journal.entries++;
    g_journal.host = host;
    /* Asked with a null effect, because none exists yet at this point. */
    g_journal.shellIdAtEntry = (int)host(NULL, audioMasterCurrentId, 0, 0, NULL, 0.0f);
    /* The refusal comes after the entry, the host and the shell ID are journaled, so a test can
       still see that the module was entered. */
    if (g_journal.returnNull)
        return NULL;
    CTestEffect* self = (CTestEffect*)calloc(1, sizeof(CTestEffect));
    AEffect* effect = &self->effect;
    effect->magic = ORVEL_VST2_EFFECT_MAGIC;
    effect->dispatcher = Dispatch;
    effect->setParameter = SetParameter;
    effect->getParameter = GetParameter;
    effect->processReplacing = ProcessReplacing;
    /* Limited to 0 to 4: a setting of 6 gives 8 parameters in all, and -1 gives 4. */
    const int appended = g_journal.appendedParams < 0 ? 0 : g_journal.appendedParams;
    self->params = kTestParams + (appended > kTestMaxParams - kTestParams ? kTestMaxParams - kTestParams : appended);
    effect->numPrograms = kTestPrograms;
    effect->numParams = self->params;
    effect->numInputs = 2;
    effect->numOutputs = 2;
    effect->flags = g_journal.extraFlags;
#ifdef TEST_VST_CHUNKS
    effect->flags |= effFlagsProgramChunks;
#endif
    /* Replaces only the counts the host sees. The effect keeps its real programs and parameters
       for its own index checks. */
    if (g_journal.negativeCounts)
    {
        effect->numPrograms = -2;
        effect->numParams = -2;
        effect->numInputs = -2;
        effect->numOutputs = -2;
    }
    /* Copied once, so changing the journal's latency later affects the next effect created, not
       this one. */
    effect->initialDelay = g_journal.latency;
    effect->uniqueID = TEST_VST_UNIQUE_ID;
    effect->version = 1100;
    effect->object = self;
    static const char* const names[kTestPrograms] = {"Init", "Bright", "Dark"};
    for (int p = 0; p < kTestPrograms; ++p)
    {
        CopyText(self->programNames[p], names[p], 25);
        /* Each program gets distinct values, which lets a test tell them apart: program 1,
           parameter 2 starts at 0.5 + 0.125 = 0.625. */
        for (int i = 0; i < kTestParams; ++i)
            self->values[p][i] = 0.25f * (float)(p + 1) + 0.0625f * (float)i;
        /* The appended parameters start in the middle of their range, not at its bottom. */
        for (int i = kTestParams; i < kTestMaxParams; ++i)
            self->values[p][i] = 0.55f + 0.1f * (float)(i - kTestParams);
    }
    /* Replaces the 0.25 from the loop, so a newly loaded effect, which starts on program 0, passes
       audio unchanged. */
    self->values[0][0] = 1.0f;
    g_journal.effect = effect;
    return effect;
}

#ifdef TEST_VST_ENTRY_MAIN
/* Older modules export their entry as "main". */
TEST_VST_EXPORT AEffect* TestVstMainEntry(VSTHostCallbackProc host) __asm__("main");
/* The assembler label above sets the exported symbol, while the C name stays different, so the
   compiler doesn't treat this as the program's own main with its fixed signature. */
TEST_VST_EXPORT AEffect* TestVstMainEntry(VSTHostCallbackProc host)
{
    return CreateEffect(host);
}
#else
TEST_VST_EXPORT AEffect* VSTPluginMain(VSTHostCallbackProc host)
{
    return CreateEffect(host);
}
#endif
