/* A VST 2 effect for the impulse-capture tests, stereo in and out, whose
 * response the test sets through the export "OrvelTestImpulseSettings"
 * before the host loads it:
 *   delay      both outputs are the input delayed by this many samples (also
 *              reported as the effect's latency)
 *   rightGain  the right output is scaled by it (1: both outputs equal)
 *   endless    every sample after the first input sample is 0.5 (a tail
 *              that never ends)
 * and which records the block sizes it was given. */

#include "platform/vst2/VST2Interface.h"

#include <stdlib.h>
#include <string.h>

#define TEST_VST_EXPORT __attribute__((visibility("default")))

enum
{
    kImpulseRing = 1 << 17
};

typedef struct CTestImpulseSettings
{
    int delay;
    float rightGain;
    int endless;
    /* what the effect saw */
    int processCalls;
    int minFrames;
    int maxFrames;
} CTestImpulseSettings;

typedef struct CTestImpulseEffect
{
    AEffect effect;
    float ring[2][kImpulseRing];
    long long position;
    int excited;
} CTestImpulseEffect;

static CTestImpulseSettings g_settings = {.delay = 0, .rightGain = 1.0f, .endless = 0};

TEST_VST_EXPORT CTestImpulseSettings* OrvelTestImpulseSettings(void)
{
    return &g_settings;
}

static void CopyImpulseText(void* target, const char* text, size_t size)
{
    if (target == NULL)
        return;
    strncpy((char*)target, text, size - 1);
    ((char*)target)[size - 1] = 0;
}

static intptr_t DispatchImpulse(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                                float option)
{
    (void)index;
    (void)value;
    (void)option;
    CTestImpulseEffect* self = (CTestImpulseEffect*)effect->object;
    switch (opcode)
    {
    case effClose:
        free(self);
        return 0;
    case effGetEffectName:
        CopyImpulseText(pointer, "Test Impulse", 33);
        return 1;
    case effGetVendorString:
        CopyImpulseText(pointer, "Orvel Tests", 65);
        return 1;
    case effGetProductString:
        CopyImpulseText(pointer, "Test Impulse", 65);
        return 1;
    default:
        return 0;
    }
}

static void ProcessImpulse(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    CTestImpulseEffect* self = (CTestImpulseEffect*)effect->object;
    if (g_settings.processCalls == 0 || frames < g_settings.minFrames)
        g_settings.minFrames = frames;
    if (frames > g_settings.maxFrames)
        g_settings.maxFrames = frames;
    g_settings.processCalls++;
    const int delay = g_settings.delay > 0 && g_settings.delay < kImpulseRing ? g_settings.delay : 0;
    for (int i = 0; i < frames; ++i, ++self->position)
    {
        for (int c = 0; c < 2; ++c)
        {
            const float in = inputs[c][i];
            if (in != 0.0f)
                self->excited = 1;
            float* ring = self->ring[c];
            ring[self->position % kImpulseRing] = in;
            float out = ring[(self->position - delay + kImpulseRing) % kImpulseRing];
            if (g_settings.endless && self->excited && in == 0.0f)
                out = 0.5f;
            outputs[c][i] = c == 1 ? out * g_settings.rightGain : out;
        }
    }
}

static void SetImpulseParameter(AEffect* effect, int32_t index, float value)
{
    (void)effect;
    (void)index;
    (void)value;
}

static float GetImpulseParameter(AEffect* effect, int32_t index)
{
    (void)effect;
    (void)index;
    return 0.0f;
}

TEST_VST_EXPORT AEffect* VSTPluginMain(VSTHostCallbackProc host)
{
    (void)host;
    CTestImpulseEffect* self = (CTestImpulseEffect*)calloc(1, sizeof(CTestImpulseEffect));
    if (self == NULL)
        return NULL;
    AEffect* effect = &self->effect;
    effect->magic = ORVEL_VST2_EFFECT_MAGIC;
    effect->dispatcher = DispatchImpulse;
    effect->setParameter = SetImpulseParameter;
    effect->getParameter = GetImpulseParameter;
    effect->processReplacing = ProcessImpulse;
    effect->numPrograms = 0;
    effect->numParams = 0;
    effect->numInputs = 2;
    effect->numOutputs = 2;
    effect->initialDelay = g_settings.delay;
    effect->uniqueID = 0x54495231; /* "TIR1" */
    effect->version = 1000;
    effect->object = self;
    return effect;
}
