/*
 * Moves one model object's value to and from the clipboard as Unicode text, as a file path, or as
 * a serialised object with its metadata. ChooseObject records the object and derives the clipboard
 * format name from the applicative type. Saving, testing and loading then branch on that same
 * applicative type, so the two directions agree on the form. For the serialised form both sides
 * also use the same type part, format data type and context attributes, without which a copied
 * object would not be recognised on paste.
 */
#include "actions/objects/ObjectClipboardData.h"

#include "core/system/ClipboardExchange.h"
#include "core/objects/DynamicObject.h"
#include "core/objects/NamedAttributes.h"
#include "core/base/StdIterators.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/persistence/MetadataPersistence.h"
#include "datamodel/persistence/PersistencyPolicy.h"
#include "serialization/DataStream.h"
#include "serialization/ObjectClipboard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

namespace Orvel::AppEngine
{

namespace Obj = DataModel::Objects;

namespace
{

constexpr char kTextApplicativeType[] = "system::text";
constexpr char kFilePathApplicativeType[] = "system::filepath";
// Put before the object's kind in the name of an object format.
constexpr char kModelObjectFormatId[] = "{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}";

// The object's value under "content", with its metadata, as in a saved-object file.
class CModelObjectSerializer : public Serialization::ISerialize
{
public:
    explicit CModelObjectSerializer(const Runtime::IDynamicObject& object) : m_object(object) {}
    bool Serialize(Serialization::IWriteDataStream& out) const override
    {
        // The "content" key and the persistency policy have to stay the same as in
        // CModelObjectDeserializer, which reads back what is written here.
        return DataModel::WriteObjectWithMetadata(out, "content", m_object,
                                                  DataModel::GetDefaultPersistencyPolicy());
    }

private:
    // Held by reference, so the object has to outlive the serializer; SaveDataForType uses it as a
    // temporary within one call.
    const Runtime::IDynamicObject& m_object;
};

class CModelObjectDeserializer : public Serialization::IDeSerialize
{
public:
    explicit CModelObjectDeserializer(Runtime::IDynamicObject& object) : m_object(object) {}
    bool DeSerialize(const Serialization::IReadDataStream& in) override
    {
        return DataModel::ReadObjectWithMetadata(in, "content", m_object,
                                                 DataModel::GetDefaultPersistencyPolicy());
    }

private:
    Runtime::IDynamicObject& m_object;
};

// The "ApplicativeContext" attribute set that the object's (de)serialisation
// sees, when there is a context.
std::optional<Core::CNamedAttributes> MakeObjectClipboardContext(const std::string& context)
{
    // No context gives no attribute set at all, rather than a set with an empty value, and the
    // callers then skip SetContext.
    if (context.empty())
        return std::nullopt;
    std::optional<Core::CNamedAttributes> attributes(std::in_place);
    attributes->SetValue("ApplicativeContext", context.c_str());
    return attributes;
}

} // namespace

// Needs m_applicativeType to be set already, because the format name is worked out from it here. A
// null object is accepted: the type part is then the bare format id.
void CObjectClipboardExchange::ChooseObject(Runtime::IDynamicObject* object)
{
    m_object = object;
    // Plain assignment discards the kind of the object chosen before; the new kind is then
    // appended directly behind the id.
    m_objectTypePart = kModelObjectFormatId;
    if (object != nullptr)
        if (const char* kind = DataModel::CMetadataItemPersistentProxy::GetTypeName(*object))
            m_objectTypePart += kind;
    // Text and file paths take the system's own format names, so they can be exchanged with other
    // programs; the type part plays no role in those two names.
    if (m_applicativeType == kTextApplicativeType)
        m_formatName = System::GetUnicodeTextDataType();
    else if (m_applicativeType == kFilePathApplicativeType)
        m_formatName = System::GetFileDropDataType();
    else
        Serialization::BuildClipboardFormatName(m_objectTypePart.c_str(), m_applicativeType.c_str(),
                                                m_formatName);
}

// The iterator is created with new and handed to the caller. It is built on the address of
// m_formatName with a count of 1, so exactly one format is offered.
Core::IConstValueIterator<const char*>* CObjectClipboardExchange::BuildFormatIterator() const
{
    return new Core::TConstValueIteratorCArrayAdapter<const char*, std::string>(&m_formatName, 1);
}

bool CObjectDataProvider::SaveDataForType(GUI::IClipboard& clipboard, const char* type) const
{
    const Runtime::IDynamicObject* object = GetObject();
    // A null type means the caller accepts whatever format is on offer. A name that differs from
    // ours is refused before the clipboard is touched.
    if (object == nullptr || (type != nullptr && GetFormatName() != type))
        return false;
    const std::string& applicativeType = GetApplicativeType();
    const auto* text = Runtime::GetConstInterfaceAs<Obj::IConstCaptureString>(object);
    if (applicativeType == kTextApplicativeType)
    {
        if (text != nullptr)
        {
            // A null string value still counts as copied and goes out as empty text.
            System::SetUnicodeText(clipboard, text->GetValue() != nullptr ? text->GetValue() : "");
            return true;
        }
        const auto* param = Runtime::GetConstInterfaceAs<Obj::IConstCaptureParam>(object);
        if (param == nullptr)
            return false;
        // ValueToText hands back an array that the unique_ptr below releases. The same converter's
        // TextToValue reads the text again in LoadText.
        char* valueText = nullptr;
        param->GetInfo().GetValueToText().ValueToText(param->GetValue(), &valueText);
        const std::unique_ptr<char[]> owned(valueText);
        System::SetUnicodeText(clipboard, valueText != nullptr ? valueText : "");
        return true;
    }
    if (applicativeType == kFilePathApplicativeType)
    {
        // A file path can come from a string object alone; a parameter is refused here, although
        // the text form accepts it.
        if (text == nullptr)
            return false;
        System::SetFileDrop(clipboard, text->GetValue());
        return true;
    }
    Serialization::CObjectClipboard objects(&clipboard);
    // Kept as a local of the whole function because SetContext receives the address of the
    // optional's content, which has to be valid during CopyObject.
    const std::optional<Core::CNamedAttributes> context = MakeObjectClipboardContext(GetContext());
    if (context)
        objects.SetContext(&*context);
    return objects.CopyObject(CModelObjectSerializer(*object), GetObjectTypePart().c_str(),
                              GetFormatDataType());
}

namespace GUIActions
{

// Tests the format alone, not whether the value fits the object. A true here can still be followed
// by a false from LoadData, for instance when the text names no number for a parameter.
bool CObjectDataReceiver::CanLoadData(GUI::IClipboard& clipboard) const
{
    if (GetObject() == nullptr)
        return false;
    if (GetApplicativeType() == kTextApplicativeType)
        return System::HasUnicodeText(clipboard);
    if (GetApplicativeType() == kFilePathApplicativeType)
        return System::HasFileDrop(clipboard);
    Serialization::CObjectClipboard objects(&clipboard);
    const std::optional<Core::CNamedAttributes> context = MakeObjectClipboardContext(GetContext());
    if (context)
        objects.SetContext(&*context);
    return objects.CanPaste(GetObjectTypePart().c_str(), GetFormatDataType());
}

bool CObjectDataReceiver::LoadData(GUI::IClipboard& clipboard)
{
    Runtime::IDynamicObject* object = GetObject();
    if (object == nullptr)
        return false;
    // Brackets the whole load in one capture; an object without this interface is loaded without
    // it.
    auto* gesture = Runtime::GetInterfaceAs<Core::ICapture>(object);
    if (gesture != nullptr)
        gesture->Capture();
    Obj::ICaptureParam* alive = m_alive;
    // A parameter that is already 0 is left alone and not raised afterwards, so a load inside
    // another load does not end the outer one's quiet phase. With 1 before, it goes 1, 0, 1,
    // whether or not the load succeeds.
    const bool wasAlive = alive != nullptr && alive->GetValue() != 0.0;
    if (wasAlive)
        alive->SetValue(0.0);
    bool loaded = false;
    if (GetApplicativeType() == kTextApplicativeType)
        loaded = LoadText(clipboard);
    else if (GetApplicativeType() == kFilePathApplicativeType)
        loaded = LoadFilePath(clipboard);
    else
        loaded = LoadObject(clipboard);
    if (wasAlive)
        alive->SetValue(1.0);
    if (gesture != nullptr)
        gesture->Release();
    return loaded;
}

bool CObjectDataReceiver::LoadText(GUI::IClipboard& clipboard)
{
    char* read = nullptr;
    if (!System::GetUnicodeText(clipboard, read))
        return false;
    const std::unique_ptr<char[]> text(read);
    // The string interface is tried first, so an object that offers it takes the text unchanged,
    // with no number parsing.
    if (auto* string = Runtime::GetInterfaceAs<Obj::ICaptureString>(GetObject()))
    {
        string->SetValue(text.get());
        return true;
    }
    auto* param = Runtime::GetInterfaceAs<Obj::ICaptureParam>(GetObject());
    if (param == nullptr)
        return false;
    const Obj::IConstParamInfo& info = param->GetInfo();
    // The checks below run in order: null text never reaches the converter, and a NaN or infinity
    // never reaches the clamp. On a refusal the parameter keeps its value.
    double value = 0.0;
    // Text from another program may name no number the parameter can hold.
    if (text == nullptr || !info.GetValueToText().TextToValue(text.get(), &value) || !std::isfinite(value))
        return false;
    // std::clamp requires its low bound not to exceed the high one, and a parameter's range may
    // run downwards. With min 10, max 0 and a text of 12, the bounds become 0 and 10 and the value
    // set is 10.
    const double low = std::min(info.GetMin(), info.GetMax());
    const double high = std::max(info.GetMin(), info.GetMax());
    param->SetValue(std::clamp(value, low, high));
    return true;
}

bool CObjectDataReceiver::LoadFilePath(GUI::IClipboard& clipboard)
{
    char* read = nullptr;
    if (!System::GetDroppedFile(clipboard, read))
        return false;
    // Takes ownership before the interface check, so the early return releases the array too.
    const std::unique_ptr<char[]> path(read);
    auto* string = Runtime::GetInterfaceAs<Obj::ICaptureString>(GetObject());
    if (string == nullptr)
        return false;
    string->SetValue(path.get());
    return true;
}

bool CObjectDataReceiver::LoadObject(GUI::IClipboard& clipboard)
{
    Serialization::CObjectClipboard objects(&clipboard);
    const std::optional<Core::CNamedAttributes> context = MakeObjectClipboardContext(GetContext());
    if (context)
        objects.SetContext(&*context);
    // Reads into the existing object rather than creating a new one, so pointers to it held
    // elsewhere stay valid.
    CModelObjectDeserializer reader(*GetObject());
    return objects.PasteObject(reader, GetObjectTypePart().c_str(), GetFormatDataType());
}

} // namespace GUIActions

} // namespace Orvel::AppEngine
