#pragma once

/* The journal of one test VST 3 bundle: settings a test makes before the host
 * loads the module, and what the plug-in saw. The test reaches it through the
 * module's export "OrvelTestVst3Journal" (dlsym) and restores the defaults
 * with "OrvelTestVst3Reset". Plain C records, shared by the C bundles and the
 * C++ tests; nothing here uses the host's declarations. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TV3_MAX_RECORDS 256
#define TV3_MAX_EMIT 8

typedef struct CTestVst3EventRecord
{
    int type; /* the event's type word */
    int sampleOffset;
    int channel;
    int pitch;
    float value; /* velocity or pressure */
    int noteId;
    int dataSize; /* data events: byte count; the first bytes follow */
    unsigned char data[16];
    int call; /* index of the process call that brought it */
} CTestVst3EventRecord;

typedef struct CTestVst3PointRecord
{
    uint32_t id;
    int sampleOffset;
    double value;
    int call; /* index of the process call (processCalls before it) */
} CTestVst3PointRecord;

/* An event the plug-in puts into its output list at its next process call. */
typedef struct CTestVst3Emit
{
    int type; /* 0 note on, 1 note off, 2 data (SysEx), 65535 legacy controller */
    int sampleOffset;
    int channel;
    int pitch;
    float velocity;
    int controller; /* legacy controller: number, value, value2 */
    int value;
    int value2;
    int dataSize;
    unsigned char data[32];
} CTestVst3Emit;

typedef struct CTestVst3Journal
{
    /* settings, read at each call */
    int failEntry; /* ModuleEntry answers false */
    int failCreate; /* createInstance fails */
    int noClassRecord; /* every getClassInfo and getClassInfo2 fails */
    int failGetState; /* the component's getState fails */
    int failControllerGetState;
    int controllerStateless; /* the controller's getState and setState answer "not implemented" */
    int programsRestart; /* the controller loads a program itself (the gain becomes 0.1 + 0.2 x the
                            program) and calls restartComponent with kParamValuesChanged */
    int programsQuiet; /* the controller loads a program itself as above and tells the host nothing */
    int failProgramName; /* getProgramName fails for this index; -1: never */
    int latency;
    int tail;
    int extensionVersion; /* answered to extension code 0 */
    char subCategories[128];
    char classVendor[64];
    char factoryVendor[64];
    double emitParamValue; /* >= 0: the next process call reports it for parameter 1000 */
    int emitCount;
    int emitAtCall; /* the process call (index) that emits them; -1: the next one */
    CTestVst3Emit emit[TV3_MAX_EMIT];

    /* what the plug-in saw */
    int entries;
    int exits;
    void* entryHandle;
    int liveObjects; /* instances made and not yet destroyed */
    int componentInitializes;
    int componentTerminates;
    int controllerInitializes;
    int controllerTerminates;
    int connects; /* connect calls, either side */
    int disconnects;
    int connectedToSelf; /* a connect handed the object one of its own faces */
    int messagesReceived; /* notify calls carrying the greeting with its attribute */
    char hostName[128]; /* the context's getName, as ASCII */
    int hostSupportsView; /* the context's IPlugInterfaceSupport answered for the view interface */
    int componentStateSets;
    int componentStateSize; /* bytes that setState read */
    int controllerComponentStates; /* setComponentState calls */
    int controllerStateSets;
    int controllerStateSize;
    double componentGain; /* the component's own copy of parameter 1000 */
    int setBusArrangementsCalls;
    int acceptedArrangements;
    int activateBusCalls;
    int lastActiveInputs; /* active bits of the input buses after the last activateBus */
    int setupCalls;
    int setupMaxSamples;
    double setupSampleRate;
    int setupProcessMode;
    int setActiveCalls;
    int active;
    int processing;
    int processCalls;
    int lastProcessMode; /* the process mode of the last process call */
    int blockSizes[TV3_MAX_RECORDS];
    int eventCount;
    CTestVst3EventRecord events[TV3_MAX_RECORDS];
    int pointCount;
    CTestVst3PointRecord points[TV3_MAX_RECORDS];
    uint32_t lastContextState;
    double lastContextTempo;
    int64_t lastSystemTime;
    int restartsSent; /* restartComponent calls of programsRestart */
    int paramSets; /* setParamNormalized calls */
    int refusedSets; /* setParamNormalized calls on a read-only parameter (TV3_ACCESS_KINDS) */
    uint32_t lastSetId;
    double lastSetValue;
    void* componentHandler; /* the last handler given to the controller */
    int knobMode; /* -1 until set */
    int extensionCount;
    int extensionCodes[16];
    int hostAnnounced;
    int stateLocks; /* codes 2 minus codes 3 */
    double editorScale;

    /* host-side variants (TestVst3HostSide.inc.c): settings */
    int echoEdits; /* setParamNormalized reports the value back through performEdit */
    /* process reports the gain through performEdit, as plug-ins that edit from their audio thread (atomic) */
    int performInProcess;
    double performValue;
    /* with performInProcess, process wraps the edit in beginEdit and endEdit and then calls
       restartComponent with these flags (0: none), as plug-ins whose editor runs on their audio thread (atomic) */
    int gesturesInProcess;
    int restartInProcess;
    int renamed;   /* the gain's title reads "Level", its units "LU" */
    /* and what the plug-in saw */
    int echoesSent;
    int viewsCreated;
    int viewFrameSets;
    int viewAttaches;
    int viewRemovals;
    unsigned long viewParent; /* the XID given to attached */
    unsigned long viewWindow; /* the view's own X window */
    char viewType[32];
    int onSizeCalls;
    int onSizeWidth;
    int onSizeHeight;
    int runLoopRegistered;
    int fdCalls;
    int timerCalls;
    int callbacksOffThread; /* run-loop callbacks on a thread other than attached's */
} CTestVst3Journal;

typedef CTestVst3Journal* (*TestVst3JournalProc)(void);
typedef void (*TestVst3ResetProc)(void);

#ifdef __cplusplus
}
#endif
