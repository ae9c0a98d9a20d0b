#pragma once

// Model objects written into data streams together with their metadata, and
// read back, under a persistency policy (null: everything is written and read).
//
// Layout of an object named N:
//   "N.meta"  object, present when at least one metadata item is written: for
//             each written item M, in the metadata's name order, "M.meta" (the
//             item's own metadata, by the same rule) and then M's value;
//   "N"       the object's value, as its value serialiser writes it.
// "N.meta" always comes before "N". Only items that can be read back (those
// with a value deserialiser: the editable ones) are written.
//
// On reading, a missing "N.meta" on a complete stream resets the object's
// restorable metadata items to their defaults; a partial stream leaves them.
// An object the policy refuses keeps its value when read and is left out when
// written, while its ".meta" object is still written and read.
//
// Objects are reached through their facets (IDynamicObject): IValueSerialize,
// IValueDeSerialize, IValueSerializable, IConstObjectInfo and the capture kinds.

#include "core/objects/DynamicObject.h"
#include "core/objects/DynamicObjectsDictionary.h"
#include "core/objects/NamedObjectsFactory.h"
#include "datamodel/persistence/ObjectsGroup.h"
#include "datamodel/persistence/PersistencyPolicy.h"
#include "serialization/DataStream.h"

#include <map>
#include <memory>
#include <string>

namespace Orvel::DataModel
{

// The value serialiser's Serialize on a holder over `name` of the stream.
bool WriteValueUnderName(Serialization::IWriteDataStream& stream, const char* name,
                         const Serialization::IValueSerialize& serializer);
bool ReadValueUnderName(const Serialization::IReadDataStream& stream, const char* name,
                        Serialization::IValueDeSerialize& deserializer);

// Writes "N.meta"; the answer is the policy's ShouldSave for the object (true
// without info, metadata or policy), and `skipIfDefault` receives the
// policy's wish to leave a default value out.
bool WriteObjectMetadata(Serialization::IWriteDataStream& stream, const char* name,
                         const IConstObjectInfo* info, const IDataModelPersistencyPolicy* policy,
                         bool* skipIfDefault);
// Reads "N.meta"; the answer is the policy's ShouldRestore for the object.
bool ReadObjectMetadata(const Serialization::IReadDataStream& stream, const char* name,
                        const IConstObjectInfo* info, const IDataModelPersistencyPolicy* policy);

// One object: false without a value serialiser (deserialiser); an object the
// policy refuses, or one left out at its default, answers true.
bool WriteObjectWithMetadata(Serialization::IWriteDataStream& stream, const char* name,
                             const Runtime::IDynamicObject& object,
                             const IDataModelPersistencyPolicy* policy);
bool ReadObjectWithMetadata(const Serialization::IReadDataStream& stream, const char* name,
                            Runtime::IDynamicObject& object, const IDataModelPersistencyPolicy* policy);

// Every object of a dictionary under its name, in the dictionary's order; true
// when every object answered true (the others are still written or read).
// Reading takes the objects with "persistence_priority" above 0 first.
bool WriteObjectsWithMetadata(Serialization::IWriteDataStream& stream,
                              const Runtime::IConstDynamicObjectsDictionary& objects,
                              const IDataModelPersistencyPolicy* policy);
bool ReadObjectsWithMetadata(const Serialization::IReadDataStream& stream,
                             const Runtime::IConstDynamicObjectsDictionary& objects,
                             const IDataModelPersistencyPolicy* policy);

// Whether the metadata item of that name holds its default (see IsObjectAtDefault).
bool IsNamedObjectAtDefault(const Runtime::INamedObjectsFactory& metadata, const char* name);

// One model object or metadata item seen as a dynamic object: each facet is
// asked of the metadata once (by item name and interface identifier) and kept
// until the proxy goes, when it is handed back to the metadata.
class CMetadataItemPersistentProxy : public virtual Runtime::IDynamicObject
{
public:
    // The metadata is not owned and outlives the proxy.
    CMetadataItemPersistentProxy(const Runtime::INamedObjectsFactory& metadata, const char* name);
    CMetadataItemPersistentProxy(const CMetadataItemPersistentProxy&) = delete;
    CMetadataItemPersistentProxy& operator=(const CMetadataItemPersistentProxy&) = delete;
    ~CMetadataItemPersistentProxy() override;

    const void* GetConstInterface(const char* interfaceId) const override;
    void* GetInterface(const char* interfaceId) override;

    // The identifier of the first read-only facet the object has, in the order
    // parameter, string, curve, surface, custom property, objects group; null
    // when it has none. The clipboard format of an object's value is built on it.
    static const char* GetTypeName(const Runtime::IDynamicObject& object);

private:
    const Runtime::INamedObjectsFactory& m_metadata;
    const std::string m_name;
    mutable std::map<std::string, void*> m_answers; // null answers too
};

// The members of a group, with their metadata.
class CObjectsGroupContentSerializer : public virtual Serialization::ISerialize
{
public:
    CObjectsGroupContentSerializer(const IConstObjectsGroup& group, const IDataModelPersistencyPolicy* policy)
        : m_group(group), m_policy(policy)
    {
    }
    bool Serialize(Serialization::IWriteDataStream& out) const override;

private:
    const IConstObjectsGroup& m_group;
    const IDataModelPersistencyPolicy* const m_policy;
};

class CObjectsGroupContentDeSerializer : public virtual Serialization::IDeSerialize
{
public:
    CObjectsGroupContentDeSerializer(IObjectsGroup& group, const IDataModelPersistencyPolicy* policy)
        : m_group(group), m_policy(policy)
    {
    }
    // Always true: a member that fails to read does not fail the group.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;
    // Whether DeSerialize ran, that is whether the stream held the group at all.
    bool WasRead() const { return m_read; }

private:
    IObjectsGroup& m_group;
    const IDataModelPersistencyPolicy* const m_policy;
    bool m_read = false;
};

// The value serialisers of a group: its members as one object.
class CObjectsGroupContentValueSerializer : public virtual Serialization::IValueSerialize
{
public:
    CObjectsGroupContentValueSerializer(const IConstObjectsGroup& group,
                                        const IDataModelPersistencyPolicy* policy)
        : m_group(group), m_policy(policy)
    {
    }
    bool Serialize(Serialization::IWriteDataHolder& out) const override;

private:
    const IConstObjectsGroup& m_group;
    const IDataModelPersistencyPolicy* const m_policy;
};

// A group missing from the holder reads an empty object instead, so that each
// member applies its own rule for a missing value (its default on a complete
// holder); the answer is the holder's.
class CObjectsGroupContentValueDeSerializer : public CObjectsGroupContentValueSerializer,
                                              public virtual Serialization::IValueSerializable
{
public:
    CObjectsGroupContentValueDeSerializer(IObjectsGroup& group, const IDataModelPersistencyPolicy* policy)
        : CObjectsGroupContentValueSerializer(group, policy), m_group(group), m_policy(policy)
    {
    }
    using CObjectsGroupContentValueSerializer::Serialize;
    bool DeSerialize(const Serialization::IReadDataHolder& in) override;

private:
    IObjectsGroup& m_group;
    const IDataModelPersistencyPolicy* const m_policy;
};

} // namespace Orvel::DataModel
