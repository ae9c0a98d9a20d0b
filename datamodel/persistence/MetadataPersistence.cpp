#include "datamodel/persistence/MetadataPersistence.h"

#include "datamodel/persistence/MetadataItems.h"
#include "serialization/DataStreamAttribute.h"
#include "serialization/EmptyDataObject.h"

#include <cstring>

namespace Orvel::DataModel
{

using namespace Objects;
using Runtime::GetConstInterfaceAs;
using Runtime::GetInterfaceAs;
using Runtime::IDynamicObject;
using Serialization::IReadDataStream;
using Serialization::IValueDeSerialize;
using Serialization::IValueSerializable;
using Serialization::IValueSerialize;
using Serialization::IWriteDataStream;
using NamesIterator = Core::IConstValueIterator<const char*>;

namespace
{

std::string MetaName(const char* name)
{
    return std::string(name != nullptr ? name : "") + ".meta";
}

const IConstObjectInfo* InfoOf(const IDynamicObject& item)
{
    return GetConstInterfaceAs<IConstObjectInfo>(&item);
}

// Step one of writing a metadata item: its own metadata, then its value unless
// the policy refuses it or wants it left out at its default. True when the
// value was written or deliberately left out.
bool WriteItem(IWriteDataStream& out, const char* name, const Runtime::INamedObjectsFactory& metadata,
               CMetadataItemPersistentProxy& item, const IDataModelPersistencyPolicy* policy)
{
    const auto* serializer = GetConstInterfaceAs<IValueSerializable>(&item);
    if (serializer == nullptr)
        return true;
    bool skip = false;
    if (!WriteObjectMetadata(out, name, InfoOf(item), policy, &skip))
        return true;
    if (skip && IsNamedObjectAtDefault(metadata, name))
        return true;
    return WriteValueUnderName(out, name, *serializer);
}

bool WriteMetadataItem(IWriteDataStream& out, const char* name, const Runtime::INamedObjectsFactory& metadata,
                       const IDataModelPersistencyPolicy* policy)
{
    if (policy != nullptr && !policy->ShouldSaveMetadataItem(out.GetContext(), &metadata, name))
        return true;
    CMetadataItemPersistentProxy item(metadata, name);
    return WriteItem(out, name, metadata, item, policy);
}

// Reads one item: its own metadata, then its value when the policy lets it.
bool ReadItem(const IReadDataStream& in, const char* name, CMetadataItemPersistentProxy& item,
              const IDataModelPersistencyPolicy* policy)
{
    auto* deserializer = GetInterfaceAs<IValueDeSerialize>(&item);
    if (deserializer == nullptr)
        return true;
    if (!ReadObjectMetadata(in, name, InfoOf(item), policy))
        return true;
    return ReadValueUnderName(in, name, *deserializer);
}

bool ReadMetadataItem(const IReadDataStream& in, const char* name,
                      const Runtime::INamedObjectsFactory& metadata,
                      const IDataModelPersistencyPolicy* policy)
{
    if (policy != nullptr && !policy->ShouldRestoreMetadataItem(in.GetContext(), &metadata, name))
        return true;
    CMetadataItemPersistentProxy item(metadata, name);
    return ReadItem(in, name, item, policy);
}

} // namespace

// The inside of a ".meta" object, from the first item to be written on.
class CMetaDataValueSerializer : public virtual Serialization::ISerialize
{
public:
    CMetaDataValueSerializer(const Runtime::INamedObjectsFactory& metadata, NamesIterator& names,
                             const IDataModelPersistencyPolicy* policy)
        : m_metadata(metadata), m_names(names), m_policy(policy)
    {
    }

    bool Serialize(IWriteDataStream& out) const override
    {
        if (m_names.IsEnd())
            return true;
        const std::string first = m_names.GetCurrent();
        bool result = true;
        {
            CMetadataItemPersistentProxy item(m_metadata, first.c_str());
            result = WriteItem(out, first.c_str(), m_metadata, item, m_policy);
        }
        for (m_names.Next(); !m_names.IsEnd(); m_names.Next())
            WriteMetadataItem(out, m_names.GetCurrent(), m_metadata, m_policy);
        return result;
    }

private:
    const Runtime::INamedObjectsFactory& m_metadata;
    NamesIterator& m_names;
    const IDataModelPersistencyPolicy* const m_policy;
};

class CMetaDataValueDeserializer : public virtual Serialization::IDeSerialize
{
public:
    CMetaDataValueDeserializer(const Runtime::INamedObjectsFactory& metadata, NamesIterator& names,
                               const IDataModelPersistencyPolicy* policy)
        : m_metadata(metadata), m_names(names), m_policy(policy)
    {
    }

    bool DeSerialize(const IReadDataStream& in) override
    {
        m_invoked = true;
        if (m_names.IsEnd())
            return true;
        const std::string first = m_names.GetCurrent();
        bool result = true;
        {
            CMetadataItemPersistentProxy item(m_metadata, first.c_str());
            result = ReadItem(in, first.c_str(), item, m_policy);
        }
        for (m_names.Next(); !m_names.IsEnd(); m_names.Next())
            ReadMetadataItem(in, m_names.GetCurrent(), m_metadata, m_policy);
        return result;
    }

    bool WasInvoked() const { return m_invoked; }

private:
    const Runtime::INamedObjectsFactory& m_metadata;
    NamesIterator& m_names;
    const IDataModelPersistencyPolicy* const m_policy;
    bool m_invoked = false;
};

namespace
{

void WriteMetadataItems(IWriteDataStream& stream, const std::string& childName,
                        const Runtime::INamedObjectsFactory& metadata,
                        const IDataModelPersistencyPolicy* policy)
{
    const std::unique_ptr<NamesIterator> names(metadata.CreateNamesIterator());
    if (!names)
        return;
    for (names->First(); !names->IsEnd(); names->Next())
    {
        const char* name = names->GetCurrent();
        if (policy != nullptr && !policy->ShouldSaveMetadataItem(stream.GetContext(), &metadata, name))
            continue;
        CMetadataItemPersistentProxy item(metadata, name);
        if (GetConstInterfaceAs<IValueSerializable>(&item) == nullptr)
            continue;
        if (policy != nullptr)
        {
            bool skip = false;
            if (!policy->ShouldSave(stream.GetContext(), InfoOf(item), &skip))
                continue;
            if (skip && IsNamedObjectAtDefault(metadata, name))
                continue;
        }
        stream.WriteObject(childName.c_str(), CMetaDataValueSerializer(metadata, *names, policy));
        return;
    }
}

void ReadMetadataItems(const IReadDataStream& stream, const std::string& childName,
                       const Runtime::INamedObjectsFactory& metadata,
                       const IDataModelPersistencyPolicy* policy)
{
    const std::unique_ptr<NamesIterator> names(metadata.CreateNamesIterator());
    if (!names)
        return;
    for (names->First(); !names->IsEnd(); names->Next())
    {
        const char* name = names->GetCurrent();
        if (policy != nullptr && !policy->ShouldRestoreMetadataItem(stream.GetContext(), &metadata, name))
            continue;
        CMetadataItemPersistentProxy item(metadata, name);
        if (GetInterfaceAs<IValueDeSerialize>(&item) == nullptr)
            continue;
        CMetaDataValueDeserializer deserializer(metadata, *names, policy);
        stream.ReadObject(childName.c_str(), deserializer);
        if (!deserializer.WasInvoked() && !stream.IsPartial())
        {
            // Every restorable item then applies its rule for a missing value.
            const Serialization::CEmptyDataObject empty(stream.IsPartial(), stream.GetContext());
            deserializer.DeSerialize(empty);
        }
        return;
    }
}

} // namespace

bool WriteValueUnderName(IWriteDataStream& stream, const char* name, const IValueSerialize& serializer)
{
    Serialization::CWriteDataStreamAttribute holder(stream, name);
    return serializer.Serialize(holder);
}

bool ReadValueUnderName(const IReadDataStream& stream, const char* name, IValueDeSerialize& deserializer)
{
    const Serialization::CReadDataStreamAttribute holder(stream, name);
    return deserializer.DeSerialize(holder);
}

bool WriteObjectMetadata(IWriteDataStream& stream, const char* name, const IConstObjectInfo* info,
                         const IDataModelPersistencyPolicy* policy, bool* skipIfDefault)
{
    const Runtime::INamedObjectsFactory* metadata = info != nullptr ? info->GetUserData() : nullptr;
    if (metadata == nullptr)
        return true;
    WriteMetadataItems(stream, MetaName(name), *metadata, policy);
    return policy != nullptr ? policy->ShouldSave(stream.GetContext(), info, skipIfDefault) : true;
}

bool ReadObjectMetadata(const IReadDataStream& stream, const char* name, const IConstObjectInfo* info,
                        const IDataModelPersistencyPolicy* policy)
{
    const Runtime::INamedObjectsFactory* metadata = info != nullptr ? info->GetUserData() : nullptr;
    if (metadata == nullptr)
        return true;
    ReadMetadataItems(stream, MetaName(name), *metadata, policy);
    return policy != nullptr ? policy->ShouldRestore(stream.GetContext(), info) : true;
}

bool WriteObjectWithMetadata(IWriteDataStream& stream, const char* name, const IDynamicObject& object,
                             const IDataModelPersistencyPolicy* policy)
{
    const auto* serializer = GetConstInterfaceAs<IValueSerialize>(&object);
    if (serializer == nullptr)
        return false;
    bool skip = false;
    if (!WriteObjectMetadata(stream, name, InfoOf(object), policy, &skip))
        return true;
    if (skip && IsObjectAtDefault(&object))
        return true;
    return WriteValueUnderName(stream, name, *serializer);
}

bool ReadObjectWithMetadata(const IReadDataStream& stream, const char* name, IDynamicObject& object,
                            const IDataModelPersistencyPolicy* policy)
{
    auto* deserializer = GetInterfaceAs<IValueDeSerialize>(&object);
    if (deserializer == nullptr)
        return false;
    if (!ReadObjectMetadata(stream, name, InfoOf(object), policy))
        return true;
    return ReadValueUnderName(stream, name, *deserializer);
}

bool WriteObjectsWithMetadata(IWriteDataStream& stream,
                              const Runtime::IConstDynamicObjectsDictionary& objects,
                              const IDataModelPersistencyPolicy* policy)
{
    const std::unique_ptr<Core::IConstIterator<IDynamicObject>> items(objects.CreateConstIterator());
    const std::unique_ptr<NamesIterator> names(objects.CreateNamesIterator());
    bool all = true;
    for (items->First(), names->First(); !items->IsEnd() && !names->IsEnd(); items->Next(), names->Next())
        all = WriteObjectWithMetadata(stream, names->GetCurrent(), items->GetCurrent(), policy) && all;
    return all;
}

bool ReadObjectsWithMetadata(const IReadDataStream& stream,
                             const Runtime::IConstDynamicObjectsDictionary& objects,
                             const IDataModelPersistencyPolicy* policy)
{
    bool all = true;
    for (const bool priorityPass : {true, false})
    {
        const std::unique_ptr<Core::IIterator<IDynamicObject>> items(objects.CreateIterator());
        const std::unique_ptr<NamesIterator> names(objects.CreateNamesIterator());
        for (items->First(), names->First(); !items->IsEnd() && !names->IsEnd(); items->Next(), names->Next())
        {
            IDynamicObject& object = items->GetCurrent();
            if (HasPersistencePriority(&object) != priorityPass)
                continue;
            all = ReadObjectWithMetadata(stream, names->GetCurrent(), object, policy) && all;
        }
    }
    return all;
}

bool IsNamedObjectAtDefault(const Runtime::INamedObjectsFactory& metadata, const char* name)
{
    const CMetadataItemPersistentProxy item(metadata, name);
    return IsObjectAtDefault(&item);
}

// CMetadataItemPersistentProxy --------------------------------------------------------

CMetadataItemPersistentProxy::CMetadataItemPersistentProxy(const Runtime::INamedObjectsFactory& metadata,
                                                           const char* name)
    : m_metadata(metadata), m_name(name != nullptr ? name : "")
{
}

CMetadataItemPersistentProxy::~CMetadataItemPersistentProxy()
{
    for (const auto& [interfaceId, answer] : m_answers)
    {
        if (answer != nullptr)
            m_metadata.ServesInterface(answer, interfaceId.c_str());
    }
}

const void* CMetadataItemPersistentProxy::GetConstInterface(const char* interfaceId) const
{
    if (interfaceId == nullptr)
        return nullptr;
    const auto found = m_answers.find(interfaceId);
    if (found != m_answers.end())
        return found->second;
    void* answer = m_metadata.GetObject(m_name.c_str(), interfaceId, nullptr);
    m_answers.emplace(interfaceId, answer);
    return answer;
}

void* CMetadataItemPersistentProxy::GetInterface(const char* interfaceId)
{
    return const_cast<void*>(GetConstInterface(interfaceId));
}

const char* CMetadataItemPersistentProxy::GetTypeName(const IDynamicObject& object)
{
    const char* const kinds[] = {
        Runtime::TypeIdOf<IConstCaptureParam>(),          Runtime::TypeIdOf<IConstCaptureString>(),
        Runtime::TypeIdOf<IConstCaptureCurve>(),          Runtime::TypeIdOf<IConstCaptureSurface>(),
        Runtime::TypeIdOf<IConstCaptureCustomProperty>(), Runtime::TypeIdOf<IConstObjectsGroup>(),
    };
    for (const char* kind : kinds)
    {
        if (object.GetConstInterface(kind) != nullptr)
            return kind;
    }
    return nullptr;
}

// Groups ------------------------------------------------------------------------------

bool CObjectsGroupContentSerializer::Serialize(IWriteDataStream& out) const
{
    return WriteObjectsWithMetadata(out, m_group.GetObjects(), m_policy);
}

bool CObjectsGroupContentDeSerializer::DeSerialize(const IReadDataStream& in)
{
    m_read = true;
    ReadObjectsWithMetadata(in, m_group.GetObjects(), m_policy);
    return true;
}

bool CObjectsGroupContentValueSerializer::Serialize(Serialization::IWriteDataHolder& out) const
{
    return out.WriteObject(CObjectsGroupContentSerializer(m_group, m_policy));
}

bool CObjectsGroupContentValueDeSerializer::DeSerialize(const Serialization::IReadDataHolder& in)
{
    CObjectsGroupContentDeSerializer content(m_group, m_policy);
    const bool read = in.ReadObject(content);
    if (!content.WasRead())
    {
        const Serialization::CEmptyDataObject empty(in.IsPartial(), in.GetContext());
        content.DeSerialize(empty);
    }
    return read;
}

} // namespace Orvel::DataModel
