/*
 * Passes each change straight to the effect on the calling thread, with no lock or queue, so the
 * caller must keep processReplacing from running meanwhile.
 */
#include "hosting/vst2/VSTEffectChanges.h"

namespace Orvel::Audio::VSTHost
{

using namespace Platform::VST2;

void CVSTDirectEffectChanges::SetProgram(int program)
{
    m_effect->dispatcher(m_effect, effSetProgram, 0, program, nullptr, 0.0f);
}

void CVSTDirectEffectChanges::SetProgramName(char* name)
{
    m_effect->dispatcher(m_effect, effSetProgramName, 0, 0, name, 0.0f);
}

void CVSTDirectEffectChanges::SetChunk(bool program, void* data, intptr_t size)
{
    // The index picks the chunk: 1 for the program, 0 for the bank.
    m_effect->dispatcher(m_effect, effSetChunk, program ? 1 : 0, size, data, 0.0f);
}

void CVSTDirectEffectChanges::SetParameter(int index, float value)
{
    m_effect->setParameter(m_effect, index, value);
}

} // namespace Orvel::Audio::VSTHost
