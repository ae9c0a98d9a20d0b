/* A VST 2 synthesizer for the host's tests: no inputs, two silent outputs.
 * Each block it sends a note-on at frame 1 back to the host; a SysEx dump it
 * receives is sent back at once; while it is resumed a thread of its own
 * sends one note-off, outside any block. */

#include "TestVstJournal.h"

#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#define TEST_VST_EXPORT __attribute__((visibility("default")))

/* Holds the host callback that SendOne uses from the block, from the dispatcher and from the
   sender thread. */
static CTestVstJournal g_journal;
static pthread_t g_sender;
/* Nonzero from a successful pthread_create until the join, even if the thread has already ended.
   It lets each thread be joined exactly once. */
static int g_senderRunning;

TEST_VST_EXPORT CTestVstJournal* OrvelTestVstJournal(void)
{
    return &g_journal;
}

/* Set by the sender thread once its event was handed to the host. */
TEST_VST_EXPORT volatile int OrvelTestVstSynthThreadSent = 0;

/* The note and the echo live here and not on the stack, so their memory is still there after the
   callback returns, until the next block or dump overwrites it. */
typedef struct CSynthEffect
{
    AEffect effect;
    CVSTMidiEvent note;
    CVSTSysExEvent echo;
    char echoBytes[256];
} CSynthEffect;

/* A list header with its own event slots. SendOne fills one of the two, and the other stays null. */
typedef struct CSynthEventList
{
    int32_t numEvents;
    int32_t padding;
    intptr_t reserved;
    CVSTEvent* events[2];
} CSynthEventList;

/* The list is on the stack, so it is valid only during the callback. The event itself belongs to
   the caller. */
static void SendOne(AEffect* effect, CVSTEvent* event)
{
    CSynthEventList list;
    memset(&list, 0, sizeof(list));
    list.numEvents = 1;
    list.events[0] = event;
    g_journal.host(effect, audioMasterProcessEvents, 0, 0, &list, 0.0f);
}

/* Sends a note-off for key 61, which differs from the block's key 60, so a test can tell the two
   sources apart. The flag is stored after the callback has returned: whoever reads 1 knows that
   the host has had the event. */
static void* SenderThread(void* argument)
{
    AEffect* effect = (AEffect*)argument;
    CVSTMidiEvent off;
    memset(&off, 0, sizeof(off));
    off.type = kVstMidiType;
    off.byteSize = sizeof(off);
    off.midiData[0] = 0x80;
    off.midiData[1] = 61;
    SendOne(effect, (CVSTEvent*)&off);
    __atomic_store_n(&OrvelTestVstSynthThreadSent, 1, __ATOMIC_SEQ_CST);
    return NULL;
}

/* Waits for the sender to end. With no thread to join it does nothing, so a close after a suspend
   does not join twice. */
static void StopSender(void)
{
    if (g_senderRunning)
    {
        pthread_join(g_sender, NULL);
        g_senderRunning = 0;
    }
}

static intptr_t SynthDispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                              float option)
{
    (void)index;
    (void)option;
    CSynthEffect* self = (CSynthEffect*)effect->object;
    switch (opcode)
    {
    case effClose:
        /* The thread still uses the effect, so it has to be joined before the memory is freed. */
        StopSender();
        free(self);
        return 0;
    case effMainsChanged:
        /* A second resume without a suspend between starts no new thread, which would overwrite
           the g_sender handle that is yet to be joined. */
        if (value != 0 && !g_senderRunning)
        {
            /* Cleared before the thread exists. Done afterwards, it could wipe out the 1 that a
               quick thread had already stored. */
            __atomic_store_n(&OrvelTestVstSynthThreadSent, 0, __ATOMIC_SEQ_CST);
            g_senderRunning = pthread_create(&g_sender, NULL, SenderThread, effect) == 0;
        }
        else if (value == 0)
            StopSender();
        return 0;
    case effProcessEvents:
    {
        const CVSTEvents* list = (const CVSTEvents*)pointer;
        for (int i = 0; i < list->numEvents; ++i)
        {
            const CVSTEvent* event = list->events[i];
            if (event->type != kVstSysExType)
                continue;
            const CVSTSysExEvent* dump = (const CVSTSysExEvent*)event;
            memset(&self->echo, 0, sizeof(self->echo));
            self->echo.type = kVstSysExType;
            self->echo.byteSize = sizeof(self->echo);
            self->echo.deltaFrames = dump->deltaFrames;
            /* The echo is cut to the size of echoBytes: a dump of 300 bytes comes back as its
               first 256, one of 10 bytes whole. */
            self->echo.dumpBytes = dump->dumpBytes < 256 ? dump->dumpBytes : 256;
            memcpy(self->echoBytes, dump->sysexDump, (size_t)self->echo.dumpBytes);
            self->echo.sysexDump = self->echoBytes;
            /* Sent inside the loop because the next dump reuses the same echo buffer. The host is
               thus called back before its own effProcessEvents call has returned. */
            SendOne(effect, (CVSTEvent*)&self->echo);
        }
        return 1;
    }
    case effGetPlugCategory:
        return kPlugCategSynth;
    default:
        return 0;
    }
}

static void SynthProcess(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    (void)inputs;
    CSynthEffect* self = (CSynthEffect*)effect->object;
    for (int c = 0; c < 2; ++c)
        memset(outputs[c], 0, sizeof(float) * (size_t)frames);
    memset(&self->note, 0, sizeof(self->note));
    self->note.type = kVstMidiType;
    self->note.byteSize = sizeof(self->note);
    /* An offset of 1 instead of 0 lets a test see whether the position inside the block is kept. */
    self->note.deltaFrames = 1;
    self->note.midiData[0] = 0x90;
    self->note.midiData[1] = 60;
    self->note.midiData[2] = 100;
    SendOne(effect, (CVSTEvent*)&self->note);
    /* Counted after the note was sent, so a block that shows in the count has also delivered its
       event. */
    g_journal.processCalls++;
}

TEST_VST_EXPORT AEffect* VSTPluginMain(VSTHostCallbackProc host)
{
    g_journal.host = host;
    CSynthEffect* self = (CSynthEffect*)calloc(1, sizeof(CSynthEffect));
    self->effect.magic = ORVEL_VST2_EFFECT_MAGIC;
    self->effect.dispatcher = SynthDispatch;
    self->effect.processReplacing = SynthProcess;
    self->effect.flags = effFlagsIsSynth;
    self->effect.numInputs = 0;
    self->effect.numOutputs = 2;
    self->effect.uniqueID = 0x53594E54; /* "SYNT" */
    self->effect.object = self;
    return &self->effect;
}
