#pragma once

// A walk over the effects of a VST 2 module: a shell module lists its
// sub-effects by ID and name; an ordinary module gives its one effect (ID 0).
// The walk holds the module (and, for a shell, the shell effect) from Begin
// to End or destruction.

#include "hosting/common/ModuleUtils.h"
#include "platform/vst2/VST2Interface.h"

#include <string>

namespace Orvel::Audio::VSTHost
{

class CVSTShellIterator
{
public:
    explicit CVSTShellIterator(const char* path);
    ~CVSTShellIterator();
    CVSTShellIterator(const CVSTShellIterator&) = delete;
    CVSTShellIterator& operator=(const CVSTShellIterator&) = delete;

    void Begin();
    void Next();
    void End();
    bool IsDone() const { return m_currentID == -1; }

    int GetCurrentID() const { return m_currentID; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetVendor() const { return m_vendor; }
    bool IsShell() const { return m_isShell; }
    const std::string& GetModulePath() const { return m_path; }

private:
    int m_currentID = -1;
    std::string m_vendor;
    std::string m_name;
    Hosting::ModuleHandle m_module = nullptr;
    Platform::VST2::AEffect* m_effect = nullptr;
    std::string m_path;
    bool m_isShell = false;
};

} // namespace Orvel::Audio::VSTHost
