/*
 * Turns the classes found by a shell iterator into plug-in descriptions, and a description into a
 * property value. GetCurrent fills one factory from the class record and the module-wide factory
 * record, and CreateValue hands the stored path and class identifier on to a new value.
 */
#include "hosting/vst3/VST3PluginIterator.h"

#include "core/objects/DynamicObject.h"
#include "hosting/common/HostedText.h"
#include "hosting/vst3/VST3PluginPropertyValue.h"

#include <memory>

namespace Orvel::Audio::VST3Host
{

namespace
{

std::string ReadVST3DescriptionText(const char* buffer, std::size_t size)
{
    return Hosting::MakeHostedTextUTF8(Hosting::ReadHostedTextBuffer(buffer, size).c_str());
}

} // namespace

CVST3PluginPropertyValueFactory::CVST3PluginPropertyValueFactory(std::string vendor, std::string name,
                                                                 std::string path,
                                                                 const Platform::VST3::CVST3ClassID& classId)
{
    Set(std::move(vendor), std::move(name), std::move(path), classId);
}

// The ID text is rebuilt from the class identifier here, so the two stay in step when the iterator
// refills the same factory.
void CVST3PluginPropertyValueFactory::Set(std::string vendor, std::string name, std::string path,
                                          const Platform::VST3::CVST3ClassID& classId)
{
    m_vendor = std::move(vendor);
    m_name = std::move(name);
    m_path = std::move(path);
    m_classId = classId;
    m_idText = std::string(Runtime::TypeIdOf<CVST3PluginPropertyValue>()) + "-" + FormatVST3ClassID(classId);
}

PluginHost::IAudioPluginPropertyValue* CVST3PluginPropertyValueFactory::CreateValue(bool loadNow) const
{
    auto value = std::make_unique<CVST3PluginPropertyValue>();
    // A failed load returns null, and the unique_ptr frees the half-made value. Without a load the
    // listed name goes along, since no plug-in is there to give one.
    if (loadNow)
    {
        if (!value->LoadPlugin(m_path, m_classId))
            return nullptr;
    }
    else
        value->SetIdentity(m_path, m_classId, m_name);
    return value.release();
}

const Hosting::IAudioPluginPropertyValueFactory& CVST3PluginIterator::GetCurrent() const
{
    const Platform::VST3::PClassInfo& info = m_shell.GetClassInfo();
    const Platform::VST3::PFactoryInfo& factory = m_shell.GetFactoryInfo();
    // The records are held by reference, so sizeof sees the whole text arrays and not a pointer's
    // size.
    m_current.Set(ReadVST3DescriptionText(factory.vendor, sizeof(factory.vendor)),
                  ReadVST3DescriptionText(info.name, sizeof(info.name)), m_shell.GetModulePath(),
                  Platform::VST3::CVST3ClassID(info.cid));
    return m_current;
}

} // namespace Orvel::Audio::VST3Host
