/* A VST 2 effect with an editor for the host's tests: the editor is an Xlib
 * child window of the window the host gives, on a display connection of the
 * effect's own. Its rectangle, size requests and idle calls go into the
 * journal. */

#include "TestVstJournal.h"

#include <X11/Xlib.h>

#include <stdlib.h>
#include <string.h>

/* Keeps the symbol visible to dlsym even when the module is built with hidden visibility. */
#define TEST_VST_EXPORT __attribute__((visibility("default")))

/* One journal for the whole module; fields not named here start at zero. */
static CTestVstJournal g_journal = {.editorWidth = 320, .editorHeight = 200};

/* Returns the live journal, not a copy, so a test can read the counts and also change the size or
   the rectangle answer. */
TEST_VST_EXPORT CTestVstJournal* OrvelTestVstJournal(void)
{
    return &g_journal;
}

typedef struct CEditorEffect
{
    AEffect effect;
    /* Kept in the effect because the host receives a pointer to it that must outlast the call. */
    CVSTRect rect;
    /* Null while no editor is open; window is meaningful only when this is set. */
    Display* display;
    Window window;
} CEditorEffect;

/* Appends one letter and leaves the last byte zero, so the text stays terminated; letters that no
   longer fit are dropped. */
static void Record(char what)
{
    size_t used = strlen(g_journal.idleOrder);
    if (used + 1 < sizeof(g_journal.idleOrder))
        g_journal.idleOrder[used] = what;
}

static intptr_t EditorDispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                               float option)
{
    (void)index;
    (void)value;
    (void)option;
    CEditorEffect* self = (CEditorEffect*)effect->object;
    switch (opcode)
    {
    case effOpen:
        g_journal.opens++;
        return 0;
    case effClose:
        g_journal.closes++;
        /* Frees the AEffect too, as it is part of this block; the host must not touch the effect
           afterwards. */
        free(self);
        return 0;
    case effEditGetRect:
        /* The origin is not zero, so size is a difference: 320 by 200 gives right 340 and bottom
           210, and a host that took right for the width would be 20 off. */
        self->rect.top = 10;
        self->rect.left = 20;
        self->rect.bottom = (int16_t)(10 + g_journal.editorHeight);
        self->rect.right = (int16_t)(20 + g_journal.editorWidth);
        *(CVSTRect**)pointer = g_journal.rectAnswerNull ? NULL : &self->rect;
        return g_journal.rectAnswerNull ? 0 : 1;
    case effEditOpen:
        g_journal.editorOpens++;
        g_journal.editorParent = (unsigned long)(uintptr_t)pointer;
        self->display = XOpenDisplay(NULL);
        if (self->display == NULL)
            return 0;
        self->window = XCreateSimpleWindow(self->display, (Window)(uintptr_t)pointer, 0, 0,
                                           (unsigned)g_journal.editorWidth, (unsigned)g_journal.editorHeight, 0, 0,
                                           WhitePixel(self->display, DefaultScreen(self->display)));
        XMapWindow(self->display, self->window);
        /* Waits until the server has handled the requests, so the window exists for other
           connections before its ID is put in the journal. */
        XSync(self->display, False);
        g_journal.editorWindow = self->window;
        return 1;
    case effEditClose:
        g_journal.editorCloses++;
        /* Skipped when opening found no display or the editor is already closed. */
        if (self->display != NULL)
        {
            XDestroyWindow(self->display, self->window);
            XCloseDisplay(self->display);
            self->display = NULL;
        }
        g_journal.editorWindow = 0;
        return 0;
    case effIdle:
        g_journal.idleCalls++;
        /* The letters show how the two idle calls interleave, which the counters cannot. */
        Record('i');
        return 0;
    case effEditIdle:
        g_journal.editorIdleCalls++;
        Record('e');
        return 0;
    case effCanDo:
        return 0;
    default:
        return 0;
    }
}

TEST_VST_EXPORT AEffect* VSTPluginMain(VSTHostCallbackProc host)
{
    g_journal.entries++;
    g_journal.host = host;
    /* Zeroed memory leaves display null and the unset callbacks null. */
    CEditorEffect* self = (CEditorEffect*)calloc(1, sizeof(CEditorEffect));
    self->effect.magic = ORVEL_VST2_EFFECT_MAGIC;
    self->effect.dispatcher = EditorDispatch;
    self->effect.flags = effFlagsHasEditor;
    self->effect.numInputs = 2;
    self->effect.numOutputs = 2;
    self->effect.uniqueID = 0x45444954; /* "EDIT" */
    /* The dispatcher finds its way back to this block through the object pointer. */
    self->effect.object = self;
    g_journal.effect = &self->effect;
    return &self->effect;
}
