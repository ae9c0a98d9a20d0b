#pragma once

// The audio-module classes of one VST 3 bundle as plug-in descriptions: one
// per class of category "Audio Module Class" (controller classes are not
// plug-ins), named by the class, with the factory's vendor.

#include "hosting/common/PluginPropertyValueFactory.h"
#include "hosting/vst3/VST3ShellIterator.h"
#include "platform/vst3/VST3ClassID.h"

#include <string>

namespace Orvel::Audio::VST3Host
{

class CVST3PluginPropertyValueFactory : public Hosting::IAudioPluginPropertyValueFactory
{
public:
    CVST3PluginPropertyValueFactory() = default;
    CVST3PluginPropertyValueFactory(std::string vendor, std::string name, std::string path,
                                    const Platform::VST3::CVST3ClassID& classId);

    const char* GetVendor() const override { return m_vendor.c_str(); }
    const char* GetName() const override { return m_name.c_str(); }
    // The value class's type ID, "-", and the class identifier's 32 hex digits:
    // unique beside the VST 2 descriptions' decimal IDs.
    const char* GetId() const override { return m_idText.c_str(); }
    const char* GetModulePath() const override { return m_path.c_str(); }
    const Platform::VST3::CVST3ClassID& GetClassID() const { return m_classId; }
    // With `loadNow`, null when the class cannot be created.
    PluginHost::IAudioPluginPropertyValue* CreateValue(bool loadNow) const override;
    IAudioPluginPropertyValueFactory* Clone() const override { return new CVST3PluginPropertyValueFactory(*this); }

    void Set(std::string vendor, std::string name, std::string path, const Platform::VST3::CVST3ClassID& classId);

private:
    std::string m_vendor;
    std::string m_name;
    std::string m_path;
    Platform::VST3::CVST3ClassID m_classId;
    std::string m_idText;
};

// GetCurrent describes the current class in one factory of the iterator's own,
// overwritten by the next call; Clone it to keep it. First loads the bundle;
// End (or destruction) frees it.
class CVST3PluginIterator : public Hosting::IPluginFactoryIterator
{
public:
    explicit CVST3PluginIterator(const char* path) : m_shell(path) {}

    bool IsEnd() const override { return m_shell.IsDone(); }
    void End() override { m_shell.Close(); }
    void First() override { m_shell.First(); }
    void Next() override { m_shell.Next(); }
    const Hosting::IAudioPluginPropertyValueFactory& GetCurrent() const override;

private:
    CVST3ShellIterator m_shell;
    mutable CVST3PluginPropertyValueFactory m_current;
};

} // namespace Orvel::Audio::VST3Host
