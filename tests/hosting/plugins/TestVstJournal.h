#pragma once

/* The journal of one test effect module: settings a test makes before the
 * host loads the module, and what the effect saw. The test reaches it through
 * the module's export "OrvelTestVstJournal" (dlsym), so host and test share one
 * copy. C and C++. */

#include "platform/vst2/VST2Interface.h"

#ifdef __cplusplus
extern "C" {
using Orvel::Platform::VST2::AEffect;
using Orvel::Platform::VST2::CVSTTimeInfo;
using Orvel::Platform::VST2::VSTHostCallbackProc;
#endif

#define TEST_VST_MAX_CALLS 64
#define TEST_VST_MAX_EVENTS 64

typedef struct CTestVstEventRecord
{
    int type;
    int deltaFrames;
    int size; /* 3 for MIDI, the dump length for SysEx */
    unsigned char bytes[16];
} CTestVstEventRecord;

typedef struct CTestVstJournal
{
    /* settings, read by the entry or at each call */
    int returnNull;
    int category;
    int extraFlags;
    int refuseArrangement;
    int canBypass;
    int wantsTimeInfo;
    int askTimeInProcess;
    int tailAnswer;
    int latency;
    int extensionsVersion; /* 0: no maker extensions */
    int displayExtension;
    int emptyShell;
    int bypassAnswer;
    int negativeCounts; /* programs, parameters and channels of -2 */
    int renameParams; /* parameter names become "Renamed" */
    int unterminatedTexts; /* text answers fill their whole buffer without a terminator */
    char effectName[64]; /* empty: the effect gives an empty name */
    int echoAutomate; /* setParameter reports the new value back through audioMasterAutomate */
    int appendedParams; /* 0..4 parameters after the first four, as a later version of the effect has */
    int parseTexts; /* effString2Parameter parses every text as its display (value x 10) and answers 1 */
    int holdProcess; /* processReplacing waits while it is set (atomic); processHeld tells it waits */

    /* what the effect saw */
    VSTHostCallbackProc host;
    AEffect* effect;
    int entries;
    int opens;
    int closes;
    float sampleRate;
    int blockSize;
    int mainsOn;
    int mainsChanges;
    int inputArrangementType;
    int inputArrangementChannels;
    int outputArrangementType;
    int outputArrangementChannels;
    int arrangementCalls;
    int setBypassCalls;
    int lastSetBypass;
    int processCalls;
    int processFrames[TEST_VST_MAX_CALLS];
    int processEventsCalls;
    int eventCount;
    CTestVstEventRecord events[TEST_VST_MAX_EVENTS];
    int timeAsked;
    CVSTTimeInfo lastTime;
    int setChunkCalls;
    int lastSetChunkIndex;
    int lastSetChunkSize;
    unsigned char lastChunk[64];
    int setProgramCalls;
    int setProgramNameCalls;
    int shellIdAtEntry;
    int extensionCalls[8]; /* per option */
    double lastScale;
    int editorOpens;
    int editorCloses;
    int idleCalls;
    int editorIdleCalls;
    char idleOrder[64]; /* 'i' for the effect idle, 'e' for the editor idle, in order */
    unsigned long editorParent;
    unsigned long editorWindow;
    int rectAnswerNull;
    int editorWidth;
    int editorHeight;
    /* shared with the audio thread: read and written with __atomic builtins */
    int inProcess;
    int processHeld;
    int setParameterCalls;
    int setParameterDuringProcess; /* setParameter calls that met processReplacing */
    float gainAtProcess; /* parameter 0 as processReplacing last began */
    float lastSetValue; /* the value of the last setParameter call */
    /* Calls that met processReplacing running on another thread, whichever of the two began first
       (atomic): calls that change the effect's state (TestVstOpcodeChangesState, and setParameter) and
       the others. processStarts counts the blocks begun. */
    int processStarts;
    int changesDuringProcess;
    int queriesDuringProcess;
    int lastChangeDuringProcess; /* its opcode, -1 for setParameter */
    int processedPrograms[4]; /* blocks processed on each program (atomic) */
    int holdChanges; /* effSetProgram and effSetChunk wait while it is set (atomic); changeHeld tells it waits */
    int changeHeld;
    int reportChanges; /* effSetProgram and effSetChunk report parameter 0 and a new display through the host */
    int processMicros; /* processReplacing takes at least this long, as a heavier effect would */
    /* processReplacing reports parameters 0 and 1 through audioMasterAutomate, as effects do that tell
       the host their values after a program load; with processSets, parameter 1 first takes processValue. */
    int reportInProcess;
    int processSets;
    float processValue;
    /* With reportInProcess, processReplacing wraps its reports in audioMasterBeginEdit and
       audioMasterEndEdit of parameter 1, then sends audioMasterUpdateDisplay and audioMasterIOChanged,
       as effects do whose editor runs on their audio thread (atomic). */
    int gesturesInProcess;
} CTestVstJournal;

#ifdef __cplusplus
#define TEST_VST_OPCODE(name) Orvel::Platform::VST2::name
#else
#define TEST_VST_OPCODE(name) name
#endif

/* Whether a dispatcher call changes the effect's state (every other opcode the host uses only asks). */
static inline int TestVstOpcodeChangesState(int opcode)
{
    switch (opcode)
    {
    case TEST_VST_OPCODE(effOpen):
    case TEST_VST_OPCODE(effClose):
    case TEST_VST_OPCODE(effSetProgram):
    case TEST_VST_OPCODE(effSetProgramName):
    case TEST_VST_OPCODE(effSetSampleRate):
    case TEST_VST_OPCODE(effSetBlockSize):
    case TEST_VST_OPCODE(effMainsChanged):
    case TEST_VST_OPCODE(effSetChunk):
    case TEST_VST_OPCODE(effSetSpeakerArrangement):
    case TEST_VST_OPCODE(effSetBypass):
    case TEST_VST_OPCODE(effString2Parameter):
        return 1;
    default:
        return 0;
    }
}

typedef CTestVstJournal* (*TestVstJournalProc)(void);

#ifdef __cplusplus
}
#endif
