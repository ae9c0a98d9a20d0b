#pragma once

// The one way into a hosted VST 2 effect for a change of its state other
// than a single parameter value: a program made current or renamed, a chunk
// given, the values of a program image. The preset, the program and bank
// files and the state record change the effect only through it.
//
// CVSTAudioProcessor is the implementation for an effect whose blocks run:
// every change waits for a block in progress and keeps later blocks from
// calling the effect until it is done, so that a change never meets
// processReplacing. CVSTDirectEffectChanges calls the effect at once, for an
// effect record that no processor runs.
//
// BeginChanges and EndChanges group several changes into one (they nest on
// one thread): no block calls the effect between them, so the audio hears the
// old state or the new one, never a mix. The effect may call the host back
// from inside a change, on the same thread; what the callback does may
// change the effect again (a value set by a listener of a parameter), which
// goes straight to it.

#include "platform/vst2/VST2Interface.h"

#include <cstdint>

namespace Orvel::Audio::VSTHost
{

class IVSTEffectChanges
{
public:
    virtual void BeginChanges() = 0;
    virtual void EndChanges() = 0;
    virtual void SetProgram(int program) = 0;
    // The effect reads at most 24 characters and may write into the buffer.
    virtual void SetProgramName(char* name) = 0;
    // A program's chunk (else the bank's): `size` bytes at `data`.
    virtual void SetChunk(bool program, void* data, intptr_t size) = 0;
    virtual void SetParameter(int index, float value) = 0;

    virtual ~IVSTEffectChanges() = default;
};

class CVSTDirectEffectChanges : public IVSTEffectChanges
{
public:
    explicit CVSTDirectEffectChanges(Platform::VST2::AEffect* effect) : m_effect(effect) {}

    void BeginChanges() override {}
    void EndChanges() override {}
    void SetProgram(int program) override;
    void SetProgramName(char* name) override;
    void SetChunk(bool program, void* data, intptr_t size) override;
    void SetParameter(int index, float value) override;

private:
    Platform::VST2::AEffect* m_effect;
};

// BeginChanges for the lifetime of the scope.
class CVSTEffectChangeScope
{
public:
    explicit CVSTEffectChangeScope(IVSTEffectChanges& changes) : m_changes(changes) { m_changes.BeginChanges(); }
    ~CVSTEffectChangeScope() { m_changes.EndChanges(); }
    CVSTEffectChangeScope(const CVSTEffectChangeScope&) = delete;
    CVSTEffectChangeScope& operator=(const CVSTEffectChangeScope&) = delete;

private:
    IVSTEffectChanges& m_changes;
};

} // namespace Orvel::Audio::VSTHost
