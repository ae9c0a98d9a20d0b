/*
 * Steps through a module's factory by index, skipping classes of other categories, with an index
 * of -1 standing for both not started and finished. First opens what is not open yet, Next
 * searches onward from the index, and Close undoes the opening in reverse.
 */
#include "hosting/vst3/VST3ShellIterator.h"

#include "hosting/vst3/VST3ModuleLoader.h"

#include <cstring>

namespace Orvel::Audio::VST3Host
{

using namespace Platform::VST3;

CVST3ShellIterator::CVST3ShellIterator(const char* modulePath) : m_path(modulePath != nullptr ? modulePath : "") {}

CVST3ShellIterator::~CVST3ShellIterator()
{
    Close();
}

void CVST3ShellIterator::First()
{
    m_index = -1;
    if (m_module == nullptr)
        m_module = LoadVST3Module(m_path.c_str());
    if (m_module == nullptr)
        return;
    if (m_factory == nullptr)
        m_factory = GetVST3ModuleFactory(m_module);
    if (m_factory == nullptr)
        return;
    m_factoryInfo = PFactoryInfo{};
    m_factory->getFactoryInfo(&m_factoryInfo);
    Next();
}

void CVST3ShellIterator::Next()
{
    if (m_factory == nullptr)
    {
        m_index = -1;
        return;
    }
    const int32 classes = m_factory->countClasses();
    for (int32 i = m_index + 1; i < classes; ++i)
    {
        PClassInfo info{};
        if (m_factory->getClassInfo(i, &info) == kResultOk &&
            std::strncmp(info.category, kVstAudioEffectClass, sizeof(info.category)) == 0)
        {
            m_classInfo = info;
            m_index = i;
            return;
        }
    }
    // A further Next from here would begin again at class 0, so IsDone has to be tested first.
    m_index = -1;
}

void CVST3ShellIterator::Close()
{
    // The factory's code lives in the module, so it is released before the unload.
    if (m_factory != nullptr)
        m_factory->release();
    m_factory = nullptr;
    if (m_module != nullptr)
        UnloadVST3Module(m_module);
    m_module = nullptr;
    m_index = -1;
}

} // namespace Orvel::Audio::VST3Host
