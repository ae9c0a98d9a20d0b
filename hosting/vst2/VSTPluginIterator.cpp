#include "hosting/vst2/VSTPluginIterator.h"

#include "hosting/vst2/VSTPluginPropertyValue.h"

#include <memory>

namespace Orvel::Audio::VSTHost
{

CVSTPluginPropertyValueFactory::CVSTPluginPropertyValueFactory(std::string vendor, std::string name,
                                                               std::string path, int pluginID)
{
    Set(std::move(vendor), std::move(name), std::move(path), pluginID);
}

void CVSTPluginPropertyValueFactory::Set(std::string vendor, std::string name, std::string path, int pluginID)
{
    m_vendor = std::move(vendor);
    m_name = std::move(name);
    m_path = std::move(path);
    m_pluginID = pluginID;
    m_idText = std::to_string(pluginID);
}

PluginHost::IAudioPluginPropertyValue* CVSTPluginPropertyValueFactory::CreateValue(bool loadNow) const
{
    if (m_pluginID < 0)
        return nullptr;
    auto value = std::make_unique<CVSTPluginPropertyValue>();
    if (loadNow)
    {
        if (!value->LoadPlugin(m_path, m_pluginID))
            return nullptr;
    }
    else
        value->SetIdentity(m_path, m_pluginID, m_name);
    return value.release();
}

const Hosting::IAudioPluginPropertyValueFactory& CVSTPluginIterator::GetCurrent() const
{
    m_current.Set(m_shell.GetVendor(), m_shell.GetName(), m_shell.GetModulePath(), m_shell.GetCurrentID());
    return m_current;
}

} // namespace Orvel::Audio::VSTHost
