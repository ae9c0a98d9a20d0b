#pragma once

// The effects of one VST 2 module as plug-in descriptions: a shell module gives
// one per sub-effect (its shell ID), any other module its one effect (ID 0,
// so that loading it takes whatever ID the effect reports).

#include "hosting/common/PluginPropertyValueFactory.h"
#include "hosting/vst2/VSTShellIterator.h"

#include <string>

namespace Orvel::Audio::VSTHost
{

class CVSTPluginPropertyValueFactory : public Hosting::IAudioPluginPropertyValueFactory
{
public:
    CVSTPluginPropertyValueFactory() = default;
    CVSTPluginPropertyValueFactory(std::string vendor, std::string name, std::string path, int pluginID);

    const char* GetVendor() const override { return m_vendor.c_str(); }
    const char* GetName() const override { return m_name.c_str(); }
    // The ID in decimal.
    const char* GetId() const override { return m_idText.c_str(); }
    const char* GetModulePath() const override { return m_path.c_str(); }
    int GetPluginID() const { return m_pluginID; }
    // Null for a negative ID (no effect), and with `loadNow` when the effect
    // cannot be created.
    PluginHost::IAudioPluginPropertyValue* CreateValue(bool loadNow) const override;
    IAudioPluginPropertyValueFactory* Clone() const override
    {
        return new CVSTPluginPropertyValueFactory(*this);
    }

    void Set(std::string vendor, std::string name, std::string path, int pluginID);

private:
    std::string m_vendor;
    std::string m_name;
    std::string m_path;
    int m_pluginID = -1;
    std::string m_idText = "-1";
};

// GetCurrent describes the current effect in one factory of the iterator's own,
// overwritten by the next call; Clone it to keep it. First loads the module;
// End (or destruction) frees it.
class CVSTPluginIterator : public Hosting::IPluginFactoryIterator
{
public:
    explicit CVSTPluginIterator(const char* path) : m_shell(path) {}

    bool IsEnd() const override { return m_shell.IsDone(); }
    void End() override { m_shell.End(); }
    void First() override { m_shell.Begin(); }
    void Next() override { m_shell.Next(); }
    const Hosting::IAudioPluginPropertyValueFactory& GetCurrent() const override;

private:
    CVSTShellIterator m_shell;
    mutable CVSTPluginPropertyValueFactory m_current;
};

} // namespace Orvel::Audio::VSTHost
