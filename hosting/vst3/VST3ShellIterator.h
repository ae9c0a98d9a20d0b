#pragma once

// A walk over the audio-module classes of one VST 3 module: First loads (and
// enters) the module when needed and moves to the first class of category
// "Audio Module Class", Next to the following one; the walk holds the module
// and its factory until Close or destruction. A walk closed and started again
// loads the module again.

#include "hosting/common/ModuleUtils.h"
#include "platform/vst3/VST3Base.h"

#include <string>

namespace Orvel::Audio::VST3Host
{

class CVST3ShellIterator
{
public:
    explicit CVST3ShellIterator(const char* modulePath);
    ~CVST3ShellIterator();
    CVST3ShellIterator(const CVST3ShellIterator&) = delete;
    CVST3ShellIterator& operator=(const CVST3ShellIterator&) = delete;

    void First();
    void Next();
    bool IsDone() const { return m_index == -1; }
    // Releases the factory and unloads the module.
    void Close();

    // The current class's record and the factory's record (valid while not done).
    const Platform::VST3::PClassInfo& GetClassInfo() const { return m_classInfo; }
    const Platform::VST3::PFactoryInfo& GetFactoryInfo() const { return m_factoryInfo; }
    const std::string& GetModulePath() const { return m_path; }

private:
    Platform::VST3::PClassInfo m_classInfo{};
    Platform::VST3::PFactoryInfo m_factoryInfo{};
    int m_index = -1;
    Hosting::ModuleHandle m_module = nullptr;
    Platform::VST3::IPluginFactory* m_factory = nullptr; // one reference held
    std::string m_path;
};

} // namespace Orvel::Audio::VST3Host
