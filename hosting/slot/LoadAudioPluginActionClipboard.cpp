// The slot's copy to the clipboard: the plug-in value (typed, so a paste can
// make the value's own class again), the custom name, the list of mapped
// parameters and the extra object's data, each in a format of its own.

#include "hosting/slot/LoadAudioPluginActionClipboard.h"

#include "actions/objects/ObjectClipboardData.h"
#include "gui/win32/dragdrop/Clipboard.h"
#include "gui/win32/dragdrop/DragDropData.h"
#include "hosting/slot/LoadAudioPluginAction.h"
#include "pluginhost/ParamsMappingTable.h"
#include "serialization/ObjectClipboard.h"
#include "serialization/StdContainerSerializer.h"

#include <cstring>
#include <memory>

namespace Orvel::Audio::PluginHost
{

namespace
{

// The copy and the paste share these constants, so both sides agree on them. Changing one also
// means that content copied by a process with the old value no longer pastes here.
constexpr const char kSlotNameTypeId[] = "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}";
constexpr const char kSlotMapItemPrefix[] = "item";
constexpr const char kSlotExtraDataType[] = "AudioPluginExtraData";

} // namespace

std::string SlotClipboardNameFormat()
{
    std::string format;
    return Serialization::BuildClipboardFormatName(kSlotNameTypeId, "PluginName", format);
}

std::string ReadSlotClipboardName(System::IClipboard& clipboard)
{
    // The buffer returned by GetData is owned here and freed on every return path. A missing
    // entry, a null data pointer and a size of zero or less all read as an empty name.
    const std::unique_ptr<Core::IConstBuffer> data(clipboard.GetData(SlotClipboardNameFormat().c_str()));
    if (data == nullptr || data->GetData() == nullptr || data->GetSize() <= 0)
    {
        return std::string();
    }
    const auto* text = static_cast<const char*>(data->GetData());
    const auto size = static_cast<size_t>(data->GetSize());
    // The search is bounded by the reported size, so data without a zero byte is not read past its
    // end. Eight bytes holding "Lead", a zero and "xyz" give "Lead"; four bytes holding just
    // "Lead" give all four.
    const void* end = std::memchr(text, 0, size);
    return std::string(text, end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - text) : size);
}

void RegisterSlotClipboardFormats()
{
    std::string value;
    std::string map;
    Serialization::BuildClipboardFormatName(Runtime::TypeIdOf<IAudioPluginPropertyValue>(), "", value);
    Serialization::BuildClipboardFormatName("", kSlotParamsMapName, map);
    for (const std::string& name : {value, SlotClipboardNameFormat(), map})
    {
        GUI::GetClipboardFormatId(name.c_str());
    }
}

bool ReadSlotClipboardParamsMap(System::IClipboard& clipboard, std::vector<int>& indexes)
{
    Serialization::CObjectClipboard objects(&clipboard);
    // The reader fills the caller's vector directly. Its item prefix and the map name must match
    // those of the writer in CopyPlugin, or the list is not found.
    Serialization::TStdContainerDeSerializer<int, std::vector<int>> reader(indexes, kSlotMapItemPrefix);
    return objects.PasteObject(reader, nullptr, kSlotParamsMapName);
}

void CLoadAudioPluginAction::ConnectExtraData(AppEngine::IAppModelConnect& model)
{
    // Dropping the old pair first means a reconnect with an empty id or an unknown object leaves
    // both pointers null, which CopyPlugin and OnPaste take as "no extra data".
    DisconnectExtraData();
    Runtime::IDynamicObject* object =
        m_config.copyPasteExtraObjectId.empty() ? nullptr : model.GetObject(m_config.copyPasteExtraObjectId.c_str());
    if (object == nullptr)
    {
        return;
    }
    m_extraProvider = std::make_unique<AppEngine::CObjectDataProvider>();
    m_extraProvider->SetApplicativeType(kSlotExtraDataType);
    m_extraProvider->SetObject(object);
    m_extraReceiver = std::make_unique<AppEngine::GUIActions::CObjectDataReceiver>();
    // The receiver carries the same type string as the provider, so a paste looks for exactly what
    // a copy wrote.
    m_extraReceiver->SetApplicativeType(kSlotExtraDataType);
    m_extraReceiver->SetObject(object);
}

void CLoadAudioPluginAction::DisconnectExtraData()
{
    m_extraProvider.reset();
    m_extraReceiver.reset();
}

void CLoadAudioPluginAction::CopyPlugin()
{
    if (m_bound.constPluginProperty == nullptr)
    {
        return;
    }
    const DataModel::Objects::IDynamicPropertyValue& value = m_bound.constPluginProperty->GetValue();
    // This test comes before Clear(), so copying from a slot without a plug-in value leaves the
    // clipboard as it was.
    if (Runtime::GetConstInterfaceAs<IAudioPluginPropertyValue>(&value) == nullptr)
    {
        return;
    }
    System::IClipboard& system = GUI::GetSystemClipboard();
    Serialization::CObjectClipboard clipboard(&system);
    // Each entry is tried even when an earlier one failed: a partial copy still
    // pastes what it holds.
    clipboard.Clear();
    // OnPaste asks for the same type id and empty name, so the two calls have to change together.
    clipboard.CopyTypedObject(value, Runtime::TypeIdOf<IAudioPluginPropertyValue>(), "");

    if (m_bound.customName != nullptr && m_bound.customName->GetValue() != nullptr)
    {
        const char* name = m_bound.customName->GetValue();
        // The size includes the closing zero: "Bass" is stored as five bytes. An empty name is
        // still written, as one byte.
        system.SetData(name, static_cast<int>(std::strlen(name) + 1), SlotClipboardNameFormat().c_str());
    }

    if (m_bound.mappingProperty != nullptr && m_config.mappingIndex != -1)
    {
        if (const auto* table = Runtime::GetConstInterfaceAs<CParamsMappingTable>(&m_bound.mappingProperty->GetValue()))
        {
            std::vector<int> indexes;
            for (const auto& mapping : table->GetMap())
            {
                for (const auto& record : mapping.params)
                {
                    // Keeps the records that belong to this slot and name a real parameter. With
                    // mappingIndex 2, the records (2, 5), (1, 7), (2, -1) and (2, 9) give the list
                    // 5, 9. The table's order is kept, and OnPasteWithMap assigns in that order.
                    if (record.pluginPropIndex == m_config.mappingIndex && record.paramIndex >= 0)
                    {
                        indexes.push_back(record.paramIndex);
                    }
                }
            }
            // No entry is written for an empty list, so a slot without mapped parameters pastes
            // only its other data.
            if (!indexes.empty())
            {
                Serialization::TStdContainerSerializer<std::vector<int>> writer(indexes, kSlotMapItemPrefix);
                clipboard.CopyObject(writer, nullptr, kSlotParamsMapName);
            }
        }
    }

    if (m_extraProvider != nullptr)
    {
        m_extraProvider->SaveDataForType(system, nullptr);
    }
}

} // namespace Orvel::Audio::PluginHost
