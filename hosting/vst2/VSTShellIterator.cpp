/*
 * Loads a VST 2 module, makes its effect and steps through what it offers, with an ID of -1
 * marking the end of the walk. Begin finds out whether the effect is a shell: a shell is kept and
 * asked for one sub-effect per step, while an ordinary effect is read once and closed at once. End
 * closes an effect still held and then unloads the module.
 */
#include "hosting/vst2/VSTShellIterator.h"

#include "hosting/common/HostedText.h"
#include "hosting/vst2/VSTLoader.h"

#include <vector>

namespace Orvel::Audio::VSTHost
{

using namespace Platform::VST2;

namespace
{

std::string AskVSTShellText(AEffect* effect, int opcode, std::size_t size)
{
    std::vector<char> buffer(size + 1, 0);
    effect->dispatcher(effect, opcode, 0, 0, buffer.data(), 0.0f);
    // The extra byte is zeroed after the call, so the text ends inside the buffer even when the
    // effect fills all the bytes before it.
    buffer[size] = 0;
    return Hosting::MakeHostedTextUTF8(buffer.data());
}

} // namespace

CVSTShellIterator::CVSTShellIterator(const char* path) : m_path(path != nullptr ? path : "") {}

CVSTShellIterator::~CVSTShellIterator()
{
    End();
}

void CVSTShellIterator::Begin()
{
    m_currentID = -1;
    if (m_module == nullptr)
        m_module = Hosting::LoadModule(m_path.c_str(), nullptr);
    if (m_module == nullptr)
        return;
    VSTPluginMainProc entry = FindVSTEntry(m_module);
    if (entry == nullptr)
        return;
    if (m_effect == nullptr)
        m_effect = CallVSTEntry(entry, 0);
    if (m_effect == nullptr)
        return;
    m_effect->hostReserved1 = nullptr;
    m_effect->hostReserved2 = nullptr;
    m_isShell = m_effect->dispatcher(m_effect, effGetPlugCategory, 0, 0, nullptr, 0.0f) == kPlugCategShell;
    if (m_isShell)
    {
        m_vendor = AskVSTShellText(m_effect, effGetVendorString, 256);
        Next();
        return;
    }
    m_effect->dispatcher(m_effect, effOpen, 0, 0, nullptr, 0.0f);
    m_name = AskVSTShellText(m_effect, effGetEffectName, 256);
    if (m_name.empty())
        m_name = Hosting::GetModuleFileStem(m_path.c_str());
    // ID 0 marks the one effect; the following Next finds no shell and sets -1, which ends the
    // walk.
    m_currentID = 0;
    m_vendor = AskVSTShellText(m_effect, effGetVendorString, 256);
    m_effect->dispatcher(m_effect, effClose, 0, 0, nullptr, 0.0f);
    m_effect = nullptr;
}

void CVSTShellIterator::Next()
{
    if (!m_isShell || m_effect == nullptr)
    {
        m_currentID = -1;
        return;
    }
    std::vector<char> name(kVstMaxShellNameLen + 1, 0);
    const intptr_t id = m_effect->dispatcher(m_effect, effShellGetNextPlugin, 0, 0, name.data(), 0.0f);
    name[kVstMaxShellNameLen] = 0;
    // A shell answers 0 after its last sub-effect.
    if (id == 0)
    {
        m_currentID = -1;
        return;
    }
    m_currentID = static_cast<int>(id);
    m_name = Hosting::MakeHostedTextUTF8(name.data());
}

void CVSTShellIterator::End()
{
    // The effect's code lives in the module, so the effect is closed before the module is freed.
    if (m_effect != nullptr)
    {
        m_effect->dispatcher(m_effect, effClose, 0, 0, nullptr, 0.0f);
        m_effect = nullptr;
    }
    if (m_module != nullptr)
    {
        Hosting::FreeModule(m_module);
        m_module = nullptr;
    }
    m_currentID = -1;
}

} // namespace Orvel::Audio::VSTHost
