/* The host-side variants of the test VST 3 module (TV3_HOST_SIDE), included by
 * TestVst3Plugin.c: calls into the host's component handler from the test's
 * thread or from a thread of the module's own, parameter kinds, echoed edits and
 * renamed parameters, and with TV3_VIEW an editor view in an X window of its own
 * that asks the host's frame for resizes and serves a pipe and a timer through
 * the frame's run loop.
 *
 *   TV3_PARAM_KINDS        parameter 1001 has 4 steps over a plain range of 0..1,
 *                          parameter 1002 4 steps over 0..4
 *   TV3_LAST_AUTOMATABLE   parameters after this index cannot be automated
 *   TV3_GAIN_NOT_AUTOMATABLE  the gain (index 0) cannot be automated, the parameters after it can
 *   TV3_ACCESS_KINDS       parameter 1001 is read-only and hidden (a block size the plug-in was
 *                          given), 1002 hidden, 1003 read-only (a meter); a read-only one refuses
 *                          setParamNormalized
 *   TV3_VIEW               the view */

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#ifdef TV3_VIEW
#include <X11/Xlib.h>
#endif

/* The two further faces of the host's handler that OrvelTestVst3HandlerCall asks for: this one for
   codes 4 to 7, the next for 8 and 9. */
static const char kIdComponentHandler2[16] = TV3_ID(0xF040B4B3u, 0xA36045ECu, 0xABCDC045u, 0xB4D5A2CCu);
static const char kIdUnitHandler[16] = TV3_ID(0x4B5147F8u, 0x4654486Bu, 0x8DAB30BAu, 0x163A3C56u);

/* Laid over the table of an object the host owns, so the order and the signatures of the slots are
   a binary contract: moving one would call a different method of the host. */
typedef struct TV3Handler2Vtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*setDirty)(void* self, uint8_t state);
    tv3_result (*requestOpenEditor)(void* self, const char* name);
    tv3_result (*startGroupEdit)(void* self);
    tv3_result (*finishGroupEdit)(void* self);
} TV3Handler2Vtbl;

typedef struct TV3UnitHandlerVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*notifyUnitSelection)(void* self, int32_t unit);
    tv3_result (*notifyProgramListChange)(void* self, int32_t list, int32_t program);
} TV3UnitHandlerVtbl;

/* ---- parameters ---------------------------------------------------------------------- */

#define TV3_REAL_STEPS_ID 1001u
/* TV3_PARAM_KINDS and TV3_ACCESS_KINDS both use these two ids, for the steps and for the flags,
   and a build may define both. */
#define TV3_INTEGER_STEPS_ID 1002u

/* Adjusts what controller_getParameterInfo has already filled in, so id, flags and title must be
   set before the call. */
static void tv3_host_side_param_info(int32_t index, TV3ParameterInfo* info)
{
#ifdef TV3_PARAM_KINDS
    if (info->id == TV3_REAL_STEPS_ID || info->id == TV3_INTEGER_STEPS_ID)
    {
        /* Four steps make five values: 0, 0.25, 0.5, 0.75 and 1. The units are emptied because the
           general case has set "dB". */
        info->stepCount = 4;
        tv3_utf16(info->units, 128, "");
    }
#endif
#ifdef TV3_ACCESS_KINDS
    /* The first two cases add to the flags and keep the automation flag at this point; the third
       assigns, which drops it. */
    if (info->id == TV3_REAL_STEPS_ID)
        info->flags |= TV3_PARAM_READ_ONLY | TV3_PARAM_HIDDEN;
    else if (info->id == TV3_INTEGER_STEPS_ID)
        info->flags |= TV3_PARAM_HIDDEN;
    else if (info->id == TV3_GAIN_ID + 3u)
        info->flags = TV3_PARAM_READ_ONLY;
#endif
#ifdef TV3_GAIN_NOT_AUTOMATABLE
    if (info->id == TV3_GAIN_ID)
        info->flags &= ~TV3_PARAM_CAN_AUTOMATE;
#endif
#ifdef TV3_LAST_AUTOMATABLE
    /* Goes by index, not by id: with a limit of 2, parameters 0 to 2 stay as they are and those
       from 3 on lose the flag. */
    if (index > TV3_LAST_AUTOMATABLE)
        info->flags &= ~TV3_PARAM_CAN_AUTOMATE;
#else
    (void)index;
#endif
    /* Looked up on each query, so a test can switch the names while the module runs and the host
       sees them when it next asks. The short title keeps its old text. */
    if (g_journal.renamed && info->id == TV3_GAIN_ID)
    {
        tv3_utf16(info->title, 128, "Level");
        tv3_utf16(info->units, 128, "LU");
    }
}

/* Names the ids that get the read-only flag in tv3_host_side_param_info; the two lists have to
   agree, since controller_setParamNormalized refuses by this one. */
static int tv3_host_side_read_only(uint32_t id)
{
#ifdef TV3_ACCESS_KINDS
    return id == TV3_REAL_STEPS_ID || id == TV3_GAIN_ID + 3u;
#else
    (void)id;
    return 0;
#endif
}

/* The plain range of the kinds that differ from ten times the normalised value; -1 for the others. */
static double tv3_host_side_plain_range(uint32_t id)
{
#ifdef TV3_PARAM_KINDS
    /* A normalised 0.25 stays 0.25 here and becomes 1.0 with the range of 4 below. The callers
       take a range only when it is above 0, which is why -1 sends them on to their general rule. */
    if (id == TV3_REAL_STEPS_ID)
        return 1.0;
    if (id == TV3_INTEGER_STEPS_ID)
        return 4.0;
#else
    (void)id;
#endif
    return -1.0;
}

/* setParamNormalized of the controller reports the value back when asked. */
static void tv3_host_side_echo(void* handler, uint32_t id, double value)
{
    if (g_journal.echoEdits && handler != NULL)
    {
        ++g_journal.echoesSent;
        /* Runs inside the host's own setParamNormalized call and on its thread, with no beginEdit
           or endEdit around it, so the host is entered again before its call has returned. */
        TV3_CALL(handler, TV3HandlerVtbl, performEdit, id, value);
    }
}

/* ---- the handler, called from any thread ---------------------------------------------- */

/* what: 0 beginEdit, 1 performEdit, 2 endEdit, 3 restartComponent(id as flags), 4 setDirty(id),
 * 5 startGroupEdit, 6 finishGroupEdit, 7 requestOpenEditor, 8 notifyUnitSelection,
 * 9 notifyProgramListChange. -100 without a handler or when it lacks the face. */
TV3_EXPORT int OrvelTestVst3HandlerCall(int what, uint32_t id, double value)
{
    /* The pointer comes from the last controller_setComponentHandler and is not retained here, so
       the host must keep its handler alive during the call. */
    void* handler = g_journal.componentHandler;
    if (handler == NULL)
        return -100;
    /* Codes up to 3 belong to the handler's base face and need no query. The default branch below
       serves code 3. */
    if (what <= 3)
    {
        switch (what)
        {
        case 0:
            return TV3_CALL(handler, TV3HandlerVtbl, beginEdit, id);
        case 1:
            return TV3_CALL(handler, TV3HandlerVtbl, performEdit, id, value);
        case 2:
            return TV3_CALL(handler, TV3HandlerVtbl, endEdit, id);
        default:
            return TV3_CALL(handler, TV3HandlerVtbl, restartComponent, (int32_t)id);
        }
    }
    void* face = NULL;
    /* Code 5 asks for the second handler face, code 8 for the unit handler. A host that lacks the
       face gives -100, the same as having no handler. */
    const char* iid = what <= 7 ? kIdComponentHandler2 : kIdUnitHandler;
    if (TV3_CALL(handler, TV3UnknownVtbl, queryInterface, iid, &face) != TV3_OK || face == NULL)
        return -100;
    /* Stays -100 for codes above 9, which ask for the unit face but match no case. */
    int result = -100;
    switch (what)
    {
    case 4:
        result = TV3_CALL(face, TV3Handler2Vtbl, setDirty, (uint8_t)id);
        break;
    case 5:
        result = TV3_CALL0(face, TV3Handler2Vtbl, startGroupEdit);
        break;
    case 6:
        result = TV3_CALL0(face, TV3Handler2Vtbl, finishGroupEdit);
        break;
    case 7:
        result = TV3_CALL(face, TV3Handler2Vtbl, requestOpenEditor, "editor");
        break;
    case 8:
        result = TV3_CALL(face, TV3UnitHandlerVtbl, notifyUnitSelection, 0);
        break;
    case 9:
        /* The list id 7 and program 0 are fixed; the caller's id and value are not used here. */
        result = TV3_CALL(face, TV3UnitHandlerVtbl, notifyProgramListChange, 7, 0);
        break;
    }
    /* Gives back the reference queryInterface handed out; each path that obtained a face comes
       through here. */
    TV3_CALL0(face, TV3UnknownVtbl, release);
    return result;
}

/* There is one handle for one thread, so a started thread must be joined before the next start
   overwrites it. */
static pthread_t g_tv3EditThread;
static int g_tv3EditRounds;

/* Each round: a gesture on the gain with one value, and every third round a lone change. */
static void* tv3_edit_thread(void* unused)
{
    (void)unused;
    /* Read once for all the rounds and not retained: the handler must stay alive until the thread
       has been joined, and one set later is not picked up. */
    void* handler = g_journal.componentHandler;
    for (int i = 0; i < g_tv3EditRounds && handler != NULL; ++i)
    {
        /* Runs through 0.0 to 0.9 and starts again, so round 13 sends 0.3. */
        const double value = (double)(i % 10) / 10.0;
        TV3_CALL(handler, TV3HandlerVtbl, beginEdit, TV3_GAIN_ID);
        TV3_CALL(handler, TV3HandlerVtbl, performEdit, TV3_GAIN_ID, value);
        TV3_CALL(handler, TV3HandlerVtbl, endEdit, TV3_GAIN_ID);
        /* The lone change has no beginEdit or endEdit around it and sends the mirrored value:
           round 3 sends 0.3 in its gesture and then 0.7. Ten rounds make 14 performEdit calls, as
           rounds 0, 3, 6 and 9 have a second one. */
        if (i % 3 == 0)
            TV3_CALL(handler, TV3HandlerVtbl, performEdit, TV3_GAIN_ID, 1.0 - value);
    }
    return NULL;
}

TV3_EXPORT int OrvelTestVst3StartEditThread(int rounds)
{
    /* Set before the thread exists, so it sees the value without a lock. With 0 or fewer rounds
       the thread ends at once but still has to be joined. */
    g_tv3EditRounds = rounds;
    return pthread_create(&g_tv3EditThread, NULL, tv3_edit_thread, NULL) == 0;
}

/* Valid once after each successful start. When it returns, the thread makes no more calls into the
   handler. */
TV3_EXPORT void OrvelTestVst3JoinEditThread(void)
{
    pthread_join(g_tv3EditThread, NULL);
}

/* ---- the view ------------------------------------------------------------------------- */

#ifdef TV3_VIEW

static const char kIdPlugFrame[16] = TV3_ID(0x367FAF01u, 0xAFA94693u, 0x8D4DA2A0u, 0xED0882A3u);
/* Asked of the host's frame in view_attached; a frame without this face leaves the view with no
   pipe and no timer. */
static const char kIdRunLoop[16] = TV3_ID(0x18C35366u, 0x97764F1Au, 0x9C5B8385u, 0x7A871389u);
static const char kIdEventHandler[16] = TV3_ID(0x561E65C9u, 0x13A0496Fu, 0x813A2C35u, 0x654D7983u);
static const char kIdTimerHandler[16] = TV3_ID(0x10BDD94Fu, 0x41424774u, 0x821FAD8Fu, 0xECA72CA9u);

/* Holds edges, not sizes: the width is right minus left and the height bottom minus top. */
typedef struct TV3ViewRect
{
    int32_t left, top, right, bottom;
} TV3ViewRect;

typedef struct TV3ViewVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*isPlatformTypeSupported)(void* self, const char* type);
    tv3_result (*attached)(void* self, void* parent, const char* type);
    tv3_result (*removed)(void* self);
    tv3_result (*onWheel)(void* self, float distance);
    tv3_result (*onKeyDown)(void* self, uint16_t key, int16_t code, int16_t modifiers);
    tv3_result (*onKeyUp)(void* self, uint16_t key, int16_t code, int16_t modifiers);
    tv3_result (*getSize)(void* self, TV3ViewRect* size);
    tv3_result (*onSize)(void* self, TV3ViewRect* size);
    tv3_result (*onFocus)(void* self, uint8_t state);
    tv3_result (*setFrame)(void* self, void* frame);
    tv3_result (*canResize)(void* self);
    tv3_result (*checkSizeConstraint)(void* self, TV3ViewRect* rect);
} TV3ViewVtbl;

typedef struct TV3FrameVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*resizeView)(void* self, void* view, TV3ViewRect* size);
} TV3FrameVtbl;

typedef struct TV3RunLoopVtbl
{
    TV3_UNKNOWN_SLOTS;
    tv3_result (*registerEventHandler)(void* self, void* handler, int fd);
    tv3_result (*unregisterEventHandler)(void* self, void* handler);
    tv3_result (*registerTimer)(void* self, void* handler, uint64_t milliseconds);
    tv3_result (*unregisterTimer)(void* self, void* handler);
} TV3RunLoopVtbl;

typedef struct TV3EventHandlerVtbl
{
    TV3_UNKNOWN_SLOTS;
    void (*onFDIsSet)(void* self, int fd);
} TV3EventHandlerVtbl;

typedef struct TV3TimerHandlerVtbl
{
    TV3_UNKNOWN_SLOTS;
    void (*onTimer)(void* self);
} TV3TimerHandlerVtbl;

/* The table pointer must stay the first member: the host takes the object's address as a pointer
   to its table, and the view methods cast the same address back to TV3View. */
typedef struct TV3View
{
    const TV3ViewVtbl* viewFace;
    int refs;
    int width, height;
    void* frame;   /* not counted, as the interface has it */
    void* runLoop; /* one reference while attached */
    /* The end at 0 is watched by the host's run loop, and OrvelTestVst3ViewSignal writes to the
       end at 1. */
    int pipe[2];
    /* The thread that called attached; the callbacks are expected on this one. */
    pthread_t attachThread;
    Display* display;
    Window window;
} TV3View;

typedef struct TV3Callback
{
    const void* vtbl;
} TV3Callback;

/* The view created last, held without a reference for the exported functions and the thread check.
   view_release clears it when that view goes. */
static TV3View* g_tv3View;

static void tv3_callback_thread_check(void)
{
    /* A callback that comes when no view exists is counted as well, which also keeps attachThread
       from being read through a null pointer. */
    if (g_tv3View == NULL || !pthread_equal(pthread_self(), g_tv3View->attachThread))
        ++g_journal.callbacksOffThread;
}

static tv3_result tv3_callback_query(void* self, const char* iid, void** obj)
{
    (void)self;
    (void)iid;
    *obj = NULL;
    return TV3_NO_INTERFACE;
}
/* The two callback objects are static, so there is nothing to count or free; the constant 1 holds
   for both addRef and release. */
static uint32_t tv3_callback_addRef(void* self)
{
    (void)self;
    return 1;
}
static uint32_t tv3_callback_release(void* self)
{
    (void)self;
    return 1;
}
static void tv3_on_fd(void* self, int fd)
{
    (void)self;
    char byte;
    /* Empties the pipe and counts bytes, not callbacks: two signals before one callback add 2. The
       loop ends only because the read end is non-blocking; otherwise the last read would hold up
       the host's run loop. */
    while (read(fd, &byte, 1) == 1)
        ++g_journal.fdCalls;
    tv3_callback_thread_check();
}
static void tv3_on_timer(void* self)
{
    (void)self;
    ++g_journal.timerCalls;
    tv3_callback_thread_check();
}
static const TV3EventHandlerVtbl kEventHandlerVtbl = {tv3_callback_query, tv3_callback_addRef, tv3_callback_release,
                                                      tv3_on_fd};
static const TV3TimerHandlerVtbl kTimerHandlerVtbl = {tv3_callback_query, tv3_callback_addRef, tv3_callback_release,
                                                      tv3_on_timer};
static TV3Callback g_tv3EventHandler = {&kEventHandlerVtbl};
static TV3Callback g_tv3TimerHandler = {&kTimerHandlerVtbl};

/* One object serves both ids, so each success returns the same pointer with one more reference for
   the caller to release. For other ids the result is cleared. */
static tv3_result view_query(void* self, const char* iid, void** obj)
{
    TV3View* view = (TV3View*)self;
    if (memcmp(iid, kIdPlugView, 16) == 0 || memcmp(iid, kIdUnknown, 16) == 0)
    {
        ++view->refs;
        *obj = view;
        return TV3_OK;
    }
    *obj = NULL;
    return TV3_NO_INTERFACE;
}
static uint32_t view_addRef(void* self)
{
    return (uint32_t)++((TV3View*)self)->refs;
}
/* Frees the view at zero but closes neither its pipe nor its display; view_removed does that and
   has to come before the last release. */
static uint32_t view_release(void* self)
{
    TV3View* view = (TV3View*)self;
    const int left = --view->refs;
    if (left == 0)
    {
        /* A newer view may have taken the global already, and its pointer must survive the end of
           an older one. */
        if (g_tv3View == view)
            g_tv3View = NULL;
        free(view);
        --g_journal.liveObjects;
    }
    return (uint32_t)left;
}
static tv3_result view_isPlatformTypeSupported(void* self, const char* type)
{
    (void)self;
    return type != NULL && strcmp(type, "X11EmbedWindowID") == 0 ? TV3_OK : TV3_FALSE;
}
/* Opens the window and joins the host's run loop. Either part may be unavailable and the answer is
   still OK; only the wrong platform type is refused, after the journal has noted the attempt. The
   frame must have been set before, or the run loop part is skipped. */
static tv3_result view_attached(void* self, void* parent, const char* type)
{
    TV3View* view = (TV3View*)self;
    ++g_journal.viewAttaches;
    g_journal.viewParent = (unsigned long)(uintptr_t)parent;
    snprintf(g_journal.viewType, sizeof(g_journal.viewType), "%s", type != NULL ? type : "");
    if (view_isPlatformTypeSupported(self, type) != TV3_OK)
        return TV3_FALSE;
    /* Set before anything is registered, because the callbacks compare their thread with it. */
    view->attachThread = pthread_self();
    view->display = XOpenDisplay(NULL);
    if (view->display != NULL && parent != NULL)
    {
        /* The parent arrives as a pointer but carries an X window id, hence the cast. The child
           starts at 0,0 with the size held in the view, including one set by view_onSize before
           attaching. */
        view->window = XCreateSimpleWindow(view->display, (Window)(uintptr_t)parent, 0, 0, (unsigned)view->width,
                                           (unsigned)view->height, 0, 0, 0x336699);
        XMapWindow(view->display, view->window);
        /* Nothing else in this call sends the buffered requests on this connection, so without the
           flush the window might not appear. */
        XFlush(view->display);
        g_journal.viewWindow = (unsigned long)view->window;
    }
    /* The order matters: the query fills runLoop, which is then tested, and the pipe is made only
       once there is a loop to watch it. */
    if (view->frame != NULL &&
        TV3_CALL(view->frame, TV3UnknownVtbl, queryInterface, kIdRunLoop, &view->runLoop) == TV3_OK &&
        view->runLoop != NULL && pipe(view->pipe) == 0)
    {
        /* tv3_on_fd reads until nothing is left and depends on this. */
        fcntl(view->pipe[0], F_SETFL, O_NONBLOCK);
        const tv3_result events =
            TV3_CALL(view->runLoop, TV3RunLoopVtbl, registerEventHandler, &g_tv3EventHandler, view->pipe[0]);
        const tv3_result timer = TV3_CALL(view->runLoop, TV3RunLoopVtbl, registerTimer, &g_tv3TimerHandler, 20);
        /* True only when the host took both the pipe handler and the 20 millisecond timer. */
        g_journal.runLoopRegistered = events == TV3_OK && timer == TV3_OK;
    }
    return TV3_OK;
}
static tv3_result view_removed(void* self)
{
    TV3View* view = (TV3View*)self;
    ++g_journal.viewRemovals;
    if (view->runLoop != NULL)
    {
        /* Both handlers are withdrawn while the loop is still referenced and before the pipe is
           closed, so the host does not go on watching a closed descriptor. */
        TV3_CALL(view->runLoop, TV3RunLoopVtbl, unregisterEventHandler, &g_tv3EventHandler);
        TV3_CALL(view->runLoop, TV3RunLoopVtbl, unregisterTimer, &g_tv3TimerHandler);
        TV3_CALL0(view->runLoop, TV3UnknownVtbl, release);
        /* Makes a second removal skip this part, and makes OrvelTestVst3ViewSignal answer 0 from
           here on. */
        view->runLoop = NULL;
        close(view->pipe[0]);
        close(view->pipe[1]);
    }
    if (view->display != NULL)
    {
        /* The window goes first, since destroying it needs the open connection. */
        if (view->window != 0)
            XDestroyWindow(view->display, view->window);
        XCloseDisplay(view->display);
        view->display = NULL;
        view->window = 0;
    }
    return TV3_OK;
}
static tv3_result view_onWheel(void* self, float distance)
{
    (void)self;
    (void)distance;
    return TV3_FALSE;
}
/* Serves both the key-down and the key-up slot of kViewVtbl; no key is taken. */
static tv3_result view_onKey(void* self, uint16_t key, int16_t code, int16_t modifiers)
{
    (void)self;
    (void)key;
    (void)code;
    (void)modifiers;
    return TV3_FALSE;
}
static tv3_result view_getSize(void* self, TV3ViewRect* size)
{
    TV3View* view = (TV3View*)self;
    if (size == NULL)
        return TV3_INVALID_ARGUMENT;
    size->left = 0;
    size->top = 0;
    size->right = view->width;
    size->bottom = view->height;
    return TV3_OK;
}
/* The host tells the view its new size: edges 10, 20, 410, 320 give 400 by 300. Before attaching
   only the numbers are kept; with a window open it is resized at once. */
static tv3_result view_onSize(void* self, TV3ViewRect* size)
{
    TV3View* view = (TV3View*)self;
    if (size == NULL)
        return TV3_INVALID_ARGUMENT;
    ++g_journal.onSizeCalls;
    view->width = size->right - size->left;
    view->height = size->bottom - size->top;
    g_journal.onSizeWidth = view->width;
    g_journal.onSizeHeight = view->height;
    if (view->display != NULL && view->window != 0)
    {
        XResizeWindow(view->display, view->window, (unsigned)view->width, (unsigned)view->height);
        XFlush(view->display);
    }
    return TV3_OK;
}
static tv3_result view_onFocus(void* self, uint8_t state)
{
    (void)self;
    (void)state;
    return TV3_OK;
}
static tv3_result view_setFrame(void* self, void* frame)
{
    ((TV3View*)self)->frame = frame;
    ++g_journal.viewFrameSets;
    return TV3_OK;
}
static tv3_result view_canResize(void* self)
{
    (void)self;
    return TV3_OK;
}
static tv3_result view_checkSizeConstraint(void* self, TV3ViewRect* rect)
{
    (void)self;
    (void)rect;
    return TV3_OK;
}
static const TV3ViewVtbl kViewVtbl = {view_query,      view_addRef,          view_release,
                                      view_isPlatformTypeSupported, view_attached, view_removed,
                                      view_onWheel,    view_onKey,           view_onKey,
                                      view_getSize,    view_onSize,          view_onFocus,
                                      view_setFrame,   view_canResize,       view_checkSizeConstraint};

/* Answers only the name "editor". The caller owns the one reference the new view starts with. */
static void* tv3_host_side_create_view(const char* name)
{
    if (name == NULL || strcmp(name, "editor") != 0)
        return NULL;
    /* The zeroed memory matters: view_attached and view_removed take a null frame, run loop or
       display and a zero window to mean that the part is absent. */
    TV3View* view = (TV3View*)calloc(1, sizeof(TV3View));
    view->viewFace = &kViewVtbl;
    view->refs = 1;
    view->width = 400;
    view->height = 300;
    g_tv3View = view;
    ++g_journal.liveObjects;
    ++g_journal.viewsCreated;
    return view;
}

/* The view asks its frame for a new size; the frame's answer, or -100 without a view or frame. */
TV3_EXPORT int OrvelTestVst3ViewRequestResize(int width, int height)
{
    if (g_tv3View == NULL || g_tv3View->frame == NULL)
        return -100;
    /* The wanted size is given as a rectangle at the origin. The view's own width and height
       change only if the host then calls view_onSize. */
    TV3ViewRect rect = {0, 0, width, height};
    return TV3_CALL(g_tv3View->frame, TV3FrameVtbl, resizeView, g_tv3View, &rect);
}

/* Makes the view's pipe readable (from any thread). */
TV3_EXPORT int OrvelTestVst3ViewSignal(void)
{
    /* Answers 1 when the byte was written, which leads the run loop to call tv3_on_fd, and 0
       without a view or a run loop or when the write fails. */
    return g_tv3View != NULL && g_tv3View->runLoop != NULL && write(g_tv3View->pipe[1], "x", 1) == 1;
}

#else

/* Without TV3_VIEW the controller still calls this function, and NULL tells the host that there is
   no editor. */
static void* tv3_host_side_create_view(const char* name)
{
    (void)name;
    return NULL;
}

#endif
