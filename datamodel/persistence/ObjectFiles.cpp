#include "datamodel/persistence/ObjectFiles.h"

#include "core/TypeInfo.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/persistence/MetadataPersistence.h"
#include "datamodel/persistence/PersistencyPolicy.h"
#include "datamodel/persistence/PropertyValueFiles.h"
#include "serialization/XmlDataObject.h"

#include <cstring>
#include <memory>
#include <optional>

namespace Orvel::DataModel
{

namespace
{

bool IsEmptyObjectFileText(const char* text)
{
    return text == nullptr || *text == '\0';
}

// The context the object's serialisation sees: a copy of the caller's
// attributes plus "ApplicativeContext"; none when neither is given.
std::optional<Core::CNamedAttributes> MakeObjectFileContext(const char* context,
                                                            const Core::IConstNamedAttributes* attributes)
{
    if (attributes == nullptr && IsEmptyObjectFileText(context))
        return std::nullopt;
    std::optional<Core::CNamedAttributes> set(std::in_place);
    if (attributes != nullptr)
        set->CopyAttributes(*attributes);
    if (!IsEmptyObjectFileText(context))
        set->SetValue("ApplicativeContext", context);
    return set;
}

// The string value N of the document's root, or nothing when it has none.
std::optional<std::string> ReadObjectFileString(const Serialization::CXmlDataObject& xml, const char* name)
{
    char* text = nullptr;
    if (!xml.ReadString(name, text))
        return std::nullopt;
    const std::unique_ptr<char[]> owned(text);
    return std::string(text != nullptr ? text : "");
}

} // namespace

bool SaveObjectToFile(Runtime::IDynamicObject& object, const char* path, const char* applicativeType,
                      const char* context, const Core::IConstNamedAttributes* attributes)
{
    if (path == nullptr || *path == '\0')
        return false;
    if (auto* saver = static_cast<IFileSaver*>(object.GetInterface(Runtime::TypeIdOf<IFileSaver>()));
        saver != nullptr && saver->SaveFile(path))
        return true;

    Serialization::CXmlDataObject xml("Export", Serialization::kValuesAsAttributes);
    const std::optional<Core::CNamedAttributes> set = MakeObjectFileContext(context, attributes);
    if (set)
        xml.SetContext(&*set);
    const char* typeName = CMetadataItemPersistentProxy::GetTypeName(object);
    // All three are written whatever the others answer.
    bool ok = xml.WriteString("applicative_type", applicativeType != nullptr ? applicativeType : "");
    ok = xml.WriteString("data_type", typeName != nullptr ? typeName : "") && ok;
    ok = WriteObjectWithMetadata(xml, "content", object, GetDefaultPersistencyPolicy()) && ok;
    return ok && xml.SaveFile(path);
}

bool LoadObjectFromFile(Runtime::IDynamicObject& object, const char* path, const char* applicativeType,
                        const char* context, const Core::IConstNamedAttributes* attributes)
{
    if (path == nullptr)
        return false;
    if (applicativeType != nullptr && std::strcmp(applicativeType, kFilePathApplicativeType) == 0)
    {
        if (auto* text = static_cast<Objects::ICaptureString*>(
                object.GetInterface(Runtime::TypeIdOf<Objects::ICaptureString>()));
            text != nullptr)
        {
            text->SetValue(path);
            return true;
        }
    }
    if (auto* loader = static_cast<IFileLoader*>(object.GetInterface(Runtime::TypeIdOf<IFileLoader>()));
        loader != nullptr && loader->LoadFile(path))
        return true;

    Serialization::CXmlDataObject xml("Root", Serialization::kValuesAsAttributes);
    const std::optional<Core::CNamedAttributes> set = MakeObjectFileContext(context, attributes);
    if (set)
        xml.SetContext(&*set);
    if (!xml.LoadFile(path))
        return false;
    bool ok = true;
    if (const std::optional<std::string> stored = ReadObjectFileString(xml, "applicative_type");
        stored && !IsEmptyObjectFileText(applicativeType))
        ok = *stored == applicativeType;
    const char* typeName = CMetadataItemPersistentProxy::GetTypeName(object);
    if (const std::optional<std::string> stored = ReadObjectFileString(xml, "data_type");
        stored && typeName != nullptr)
        ok = ok && *stored == typeName;
    return ok && ReadObjectWithMetadata(xml, "content", object, GetDefaultPersistencyPolicy());
}

} // namespace Orvel::DataModel
