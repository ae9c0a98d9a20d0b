/* A shell module of three effects for the host's tests. Asked with the
 * current ID 0 it gives the shell, which lists its effects; asked with one of
 * their IDs it gives that effect (stereo pass-through). */

#include "TestVstJournal.h"

#include <stdlib.h>
#include <string.h>

#define TEST_VST_EXPORT __attribute__((visibility("default")))

/* One journal for the whole module: opens, closes and entries add up across the effects it makes
   and outlast each of them. */
static CTestVstJournal g_journal;

TEST_VST_EXPORT CTestVstJournal* OrvelTestVstJournal(void)
{
    return &g_journal;
}

static const int32_t kShellIds[3] = {0x53484131, 0x53484132, 0x53484133};
static const char* const kShellNames[3] = {"Shell One", "Shell Two", "Shell Three"};

typedef struct CShellEffect
{
    AEffect effect;
    int member; /* -1: the shell itself */
    /* Index of the next name to report, 0 after calloc. It only moves forward, so one shell
       instance lists its effects once. */
    int next;
} CShellEffect;

static intptr_t ShellDispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                              float option)
{
    (void)index;
    (void)value;
    (void)option;
    CShellEffect* self = (CShellEffect*)effect->object;
    switch (opcode)
    {
    case effOpen:
        g_journal.opens++;
        return 0;
    case effClose:
        g_journal.closes++;
        /* The AEffect lies inside this block, so the host's pointer is dead once effClose returns. */
        free(self);
        return 0;
    case effGetPlugCategory:
        return self->member < 0 ? kPlugCategShell : kPlugCategEffect;
    case effGetVendorString:
        strcpy((char*)pointer, "Orvel Shells");
        return 1;
    case effGetEffectName:
        strcpy((char*)pointer, self->member < 0 ? "Shell" : kShellNames[self->member]);
        return 1;
    case effShellGetNextPlugin:
        /* A return of 0 ends the list: for a member effect, for a journal set to emptyShell, and
           after the third name. With next at 2 the call gives "Shell Three" and moves next to 3,
           and the following call gives 0. */
        if (self->member >= 0 || g_journal.emptyShell || self->next >= 3)
            return 0;
        strcpy((char*)pointer, kShellNames[self->next]);
        return kShellIds[self->next++];
    default:
        return 0;
    }
}

static void ShellProcess(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    (void)effect;
    for (int c = 0; c < 2; ++c)
        memcpy(outputs[c], inputs[c], sizeof(float) * (size_t)frames);
}

TEST_VST_EXPORT AEffect* VSTPluginMain(VSTHostCallbackProc host)
{
    g_journal.entries++;
    /* The host's answer decides which effect is built, so it is asked before anything else is set
       up. */
    int32_t id = (int32_t)host(NULL, audioMasterCurrentId, 0, 0, NULL, 0.0f);
    g_journal.shellIdAtEntry = id;
    int member = -1;
    for (int i = 0; i < 3; ++i)
        if (kShellIds[i] == id)
            member = i;
    /* Member is -1 both for ID 0 and for an ID not in the table. Only the second is refused,
       before any memory is taken. */
    if (id != 0 && member < 0)
        return NULL;
    CShellEffect* self = (CShellEffect*)calloc(1, sizeof(CShellEffect));
    self->member = member;
    self->effect.magic = ORVEL_VST2_EFFECT_MAGIC;
    self->effect.dispatcher = ShellDispatch;
    self->effect.processReplacing = ShellProcess;
    self->effect.numInputs = 2;
    self->effect.numOutputs = 2;
    self->effect.uniqueID = member < 0 ? 0 : kShellIds[member];
    /* ShellDispatch finds its own state through this pointer, so it must be set before the effect
       is handed out. */
    self->effect.object = self;
    return &self->effect;
}
