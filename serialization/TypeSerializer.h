#pragma once

// Typed records of run-time created objects (functions, constants, custom
// property values): the bool "isNull", the string "type" holding the class
// identifier, and the object itself as a child under its content name, so that
// a reader can re-create the object through the class registry.

#include <cstring>
#include <memory>
#include <string>

#include "core/base/Command.h"
#include "core/objects/ObjectsFactory.h"
#include "serialization/DataStream.h"

namespace Orvel::Serialization
{

// The child name of a typed object's content: "content" followed by the type
// identifier, encoded with the name-safe Base64 alphabet so that it is a valid
// XML element name.
std::string MakeTypeContentName(const char* typeId);

// Reads the content of `object`, whose type identifier is `typeId` (null
// allowed): under the content name of the type, else under the plain name
// "content" of older files. The result of the last read.
bool ReadTypeContent(const IReadDataStream& in, const char* typeId, IDeSerialize& object);

// Writes one typed object, referenced without being owned; null writes only
// "isNull" (true), as does an object without type identifier ("isNull" false).
class CTypeSerializer : public virtual ISerialize
{
public:
    explicit CTypeSerializer(const ITypeSerializable* object) : m_object(object) {}

    // False when "isNull" or "type" cannot be written; else the content write's result.
    bool Serialize(IWriteDataStream& out) const override;

private:
    const ITypeSerializable* const m_object;
};

// Reads one typed object into a target pointer, re-creating it through the class
// registry in T's category (T's identifier is declared with
// ORVEL_DECLARE_TYPE_INFO). The target may hold the current value:
// - "isNull" true: the target becomes null; true.
// - "isNull" missing: fails on a complete stream.
// - "type" equal to the current object's identifier: that object is read in
//   place and the target is unchanged.
// - another "type": a new object is created, the creation command (when given)
//   is run on it, and it is read; the target receives it, or null when it cannot
//   be created or read (a new object that fails to read is deleted).
// - "type" missing: fails on a complete stream; a partial stream reads changes
//   into the current object (false when there is none).
// The reader never deletes the object that the target held: the caller keeps it
// and compares the target after the call. The target and the command are
// referenced, not owned.
template<class T>
class TRuntimeDeSerializer : public virtual IDeSerialize
{
public:
    explicit TRuntimeDeSerializer(T*& target, Core::TIArgCommand<T*>* creationCommand = nullptr)
        : m_target(&target), m_creationCommand(creationCommand)
    {
    }

    bool DeSerialize(const IReadDataStream& in) override
    {
        if (m_target == nullptr)
            return false;
        bool isNull = false;
        if (in.ReadBool("isNull", isNull))
        {
            if (isNull)
            {
                *m_target = nullptr;
                return true;
            }
        }
        else if (!in.IsPartial())
            return false;

        char* typeId = nullptr;
        if (!in.ReadString("type", typeId))
        {
            if (!in.IsPartial() || *m_target == nullptr)
                return false;
            return ReadTypeContent(in, (*m_target)->GetTypeId(), **m_target);
        }
        const std::unique_ptr<char[]> ownedTypeId(typeId);

        T* current = *m_target;
        if (current != nullptr && typeId != nullptr)
        {
            const char* currentTypeId = current->GetTypeId();
            if (currentTypeId != nullptr && std::strcmp(currentTypeId, typeId) == 0)
                return ReadTypeContent(in, typeId, *current);
        }

        T* created = typeId != nullptr ? Runtime::CreateRuntimeObjectAs<T>(typeId) : nullptr;
        bool result = false;
        if (created != nullptr)
        {
            if (m_creationCommand != nullptr)
                m_creationCommand->Execute(created);
            result = ReadTypeContent(in, typeId, *created);
            if (!result)
            {
                delete created;
                created = nullptr;
            }
        }
        *m_target = created;
        return result;
    }

private:
    T** const m_target;
    Core::TIArgCommand<T*>* const m_creationCommand;
};

// Probes a typed record without reading it: whether the stream is partial and,
// on a partial stream only, whether "isNull" and "type" are present. Its
// DeSerialize always answers true.
class CTypeDeSerializerTester : public virtual IDeSerialize
{
public:
    bool DeSerialize(const IReadDataStream& in) override;

    bool IsPartial() const { return m_partial; }
    // True once DeSerialize has run.
    bool IsProbed() const { return m_probed; }
    bool HasIsNull() const { return m_hasIsNull; }
    bool HasType() const { return m_hasType; }

private:
    bool m_partial = false;
    bool m_probed = false;
    bool m_hasIsNull = false;
    bool m_hasType = false;
};

} // namespace Orvel::Serialization
