#pragma once

// The value serialisers of model objects: one capture object stored as one
// unnamed value of a data holder, under a name its container chooses.
// Parameters are doubles, strings are texts, curves, surfaces and custom
// properties typed records ("isNull", "type", content) that the class registry
// re-creates on reading. Whether an object takes part in a save or restore is
// its container's decision (the persistency policy); these always write and read.
//
// Reading, for every kind: a value that was read is set on the object; a
// missing or unreadable value on a complete holder resets the object to its
// description's default and answers false; on a partial holder the object
// keeps its value and the answer is true.
//
// The serialisers reference their capture object, which outlives them.

#include "core/Command.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/objects/CaptureObject.h"
#include "datamodel/capture/base/Connect.h"
#include "datamodel/persistence/MetadataItems.h"
#include "math/Function.h"
#include "serialization/DataStream.h"
#include "serialization/TypeSerializer.h"

#include <memory>
#include <type_traits>

namespace Orvel::DataModel
{

namespace Detail
{
// The value type and description of a capture object type.
template <typename O>
struct TCaptureTraits;
template <typename T, typename Info>
struct TCaptureTraits<TIConstCaptureObject<T, Info>>
{
    using Value = T;
    using InfoType = Info;
};
template <typename T, typename Info>
struct TCaptureTraits<TICaptureObject<T, Info>>
{
    using Value = T;
    using InfoType = Info;
};
} // namespace Detail

// Parameters (WriteDouble) and strings (WriteString).
template <typename O>
class ModelValueSerializer : public virtual Serialization::IValueSerialize
{
public:
    explicit ModelValueSerializer(const O& object) : m_object(object) {}

    bool Serialize(Serialization::IWriteDataHolder& out) const override
    {
        if constexpr (std::is_same_v<typename Detail::TCaptureTraits<O>::Value, double>)
            return out.WriteDouble(m_object.GetValue());
        else
            return out.WriteString(m_object.GetValue());
    }

private:
    const O& m_object;
};

template <typename O>
class ModelValueDeSerializer : public ModelValueSerializer<O>,
                               public virtual Serialization::IValueSerializable
{
public:
    explicit ModelValueDeSerializer(O& object) : ModelValueSerializer<O>(object), m_object(object) {}

    using ModelValueSerializer<O>::Serialize;

    bool DeSerialize(const Serialization::IReadDataHolder& in) override
    {
        using Info = typename Detail::TCaptureTraits<O>::InfoType;
        if constexpr (std::is_same_v<typename Detail::TCaptureTraits<O>::Value, double>)
        {
            double value = 0.0;
            if (in.ReadDouble(value))
            {
                m_object.SetValue(value);
                return true;
            }
        }
        else
        {
            char* text = nullptr;
            if (in.ReadString(text))
            {
                const std::unique_ptr<char[]> owned(text);
                m_object.SetValue(text);
                return true;
            }
        }
        if (in.IsPartial())
            return true;
        m_object.SetValue(TCaptureKind<Info>::GetDefault(m_object.GetInfo()));
        return false;
    }

private:
    O& m_object;
};

// Curves, surfaces and custom properties: a typed record of the current value.
template <typename O>
class ModelTypedValueSerializer : public virtual Serialization::IValueSerialize
{
public:
    explicit ModelTypedValueSerializer(const O& object) : m_object(object) {}

    bool Serialize(Serialization::IWriteDataHolder& out) const override
    {
        return out.WriteObject(Serialization::CTypeSerializer(&m_object.GetValue()));
    }

private:
    const O& m_object;
};

// Reads a typed record: a record of the current value's type is read into a
// copy of the current value; another type gives a new value of that type
// (after the creation command, when there is one, has prepared it). An object
// whose description carries "is_reference" above 0 always re-creates its value
// from the type on a complete holder or when the record names a type.
template <typename O>
class ModelTypedValueDeSerializer : public ModelTypedValueSerializer<O>,
                                    public virtual Serialization::IValueSerializable
{
public:
    using T = std::remove_cv_t<std::remove_reference_t<typename Detail::TCaptureTraits<O>::Value>>;
    using Info = typename Detail::TCaptureTraits<O>::InfoType;

    // The command (owned) prepares newly created values; the connector (not
    // owned: a face of the same object as the command) is bound to the object's
    // description before each read.
    explicit ModelTypedValueDeSerializer(O& object, Core::TIArgCommand<T*>* creationCommand = nullptr,
                                         Core::TIConnect<const Info>* connector = nullptr)
        : ModelTypedValueSerializer<O>(object), m_object(object), m_creationCommand(creationCommand),
          m_connector(connector)
    {
    }
    ModelTypedValueDeSerializer(const ModelTypedValueDeSerializer&) = delete;
    ModelTypedValueDeSerializer& operator=(const ModelTypedValueDeSerializer&) = delete;

    using ModelTypedValueSerializer<O>::Serialize;

    bool DeSerialize(const Serialization::IReadDataHolder& in) override
    {
        Serialization::CTypeDeSerializerTester probe;
        in.ReadObject(probe);

        T* prototype = m_object.GetValue().Clone();
        if ((!in.IsPartial() || probe.HasType()) && IsReferenceObject(&m_object.GetInfo()))
        {
            delete prototype;
            prototype = nullptr;
        }
        if (m_connector != nullptr)
            m_connector->Connect(m_object.GetInfo());

        T* value = prototype;
        Serialization::TRuntimeDeSerializer<T> reader(value, m_creationCommand.get());
        const bool read = in.ReadObject(reader);
        if (read && value != nullptr)
        {
            OnValueRead(value);
            m_object.SetValue(*value);
        }
        else if (!in.IsPartial())
        {
            m_object.SetValue(TCaptureKind<Info>::GetDefault(m_object.GetInfo()));
        }
        if (value != prototype)
            delete value;
        delete prototype;
        return in.IsPartial() ? true : read;
    }

protected:
    // Called with each freshly read value before it is set on the object.
    virtual void OnValueRead(T* /*value*/) {}

    O& GetObject() { return m_object; }

private:
    O& m_object;
    std::unique_ptr<Core::TIArgCommand<T*>> m_creationCommand;
    Core::TIConnect<const Info>* const m_connector;
};

} // namespace Orvel::DataModel
