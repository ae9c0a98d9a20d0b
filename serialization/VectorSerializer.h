#pragma once

// Serialisers of the framework's growable vectors (core/base/DynamicVector.h): the
// element count as an int under prefix + "Count", then element i under prefix
// + i in decimal ("value0", "value1", ...). An owner builds one on the stack
// around a member and hands it to WriteObject / ReadObject under the member's
// name. The vector, the prefix and the further serialiser are referenced, not
// owned; they must outlive the serialiser.
//
// Elements are written and read through TVectorElementIO<Element>: doubles,
// ints, serialisable objects (child objects), and pointers to typed objects
// (typed records: "isNull", "type", content), which are read through the
// class registry (serialization/TypeSerializer.h).

#include <cstddef>
#include <string>
#include <type_traits>

#include "serialization/DataStream.h"
#include "serialization/StdContainerSerializer.h"
#include "serialization/TypeSerializer.h"

namespace Orvel::Serialization
{

// Stored counts outside 0 .. kMaxVectorCount are malformed: the reader refuses
// them rather than allocating without bound (the same cap as the list readers).
constexpr int kMaxVectorCount = kMaxStdContainerCount;

// Serialisable objects: child objects under the element's name.
template <class Element> struct TVectorElementIO
{
    static bool Write(IWriteDataStream& out, const char* name, const Element& element)
    {
        static_assert(std::is_base_of_v<ISerialize, Element>, "no TVectorElementIO for this element type");
        return out.WriteObject(name, element);
    }
    static bool Read(const IReadDataStream& in, const char* name, Element& element)
    {
        static_assert(std::is_base_of_v<IDeSerialize, Element>, "no TVectorElementIO for this element type");
        return in.ReadObject(name, element);
    }
};

template <> struct TVectorElementIO<double>
{
    static bool Write(IWriteDataStream& out, const char* name, const double& element)
    {
        return out.WriteDouble(name, element);
    }
    static bool Read(const IReadDataStream& in, const char* name, double& element)
    {
        return in.ReadDouble(name, element);
    }
};

template <> struct TVectorElementIO<int>
{
    static bool Write(IWriteDataStream& out, const char* name, const int& element)
    {
        return out.WriteInt(name, element);
    }
    static bool Read(const IReadDataStream& in, const char* name, int& element)
    {
        return in.ReadInt(name, element);
    }
};

// Typed objects held by pointer (null allowed, written as a null record). A read
// follows TRuntimeDeSerializer<T>: the element may end up pointing at a new
// object, or at null, and the object it pointed at before is never deleted
// here: whoever owns the elements compares and cleans up after the read.
template <class T> struct TVectorElementIO<T*>
{
    static bool Write(IWriteDataStream& out, const char* name, const T* element)
    {
        return out.WriteObject(name, CTypeSerializer(element));
    }
    static bool Read(const IReadDataStream& in, const char* name, T*& element)
    {
        TRuntimeDeSerializer<T> reader(element);
        return in.ReadObject(name, reader);
    }
};

// Writes count and elements (see the file comment).
template <class V> class TVectorSerializer : public virtual ISerialize
{
public:
    TVectorSerializer(const V& vector, const char* prefix, const ISerialize* further = nullptr)
        : m_vector(vector), m_prefix(prefix != nullptr ? prefix : ""), m_further(further)
    {
    }

    // True only when the count and every element were written; the further
    // serialiser writes into the same stream and its result is not used.
    bool Serialize(IWriteDataStream& out) const override
    {
        using Element = std::remove_cv_t<std::remove_reference_t<decltype(m_vector.GetArray()[0])>>;
        const int count = m_vector.GetCount();
        bool written = out.WriteInt((m_prefix + "Count").c_str(), count);
        for (int i = 0; i < count; ++i)
        {
            const std::string name = MakeStdContainerItemName(m_prefix.c_str(), static_cast<std::size_t>(i));
            written = TVectorElementIO<Element>::Write(out, name.c_str(), m_vector.GetArray()[i]) && written;
        }
        if (m_further != nullptr)
            m_further->Serialize(out);
        return written;
    }

private:
    const V& m_vector;
    const std::string m_prefix;
    const ISerialize* const m_further;
};

// Reads the elements of a vector of fixed size, in place: the stored count is
// not consulted. A missing element keeps its value. True when every element
// (and the further de-serialiser, when set) was read; otherwise the stream's
// IsPartial, since only a partial stream may lack values.
template <class V> class TVectorDeSerializer : public virtual IDeSerialize
{
public:
    TVectorDeSerializer(V& vector, const char* prefix, IDeSerialize* further = nullptr)
        : m_vector(vector), m_prefix(prefix != nullptr ? prefix : ""), m_further(further)
    {
    }

    bool DeSerialize(const IReadDataStream& in) override { return ReadElements(in); }

protected:
    using Element = std::remove_reference_t<decltype(std::declval<V&>().GetArray()[0])>;

    bool ReadElements(const IReadDataStream& in)
    {
        bool allRead = true;
        const int count = m_vector.GetCount();
        for (int i = 0; i < count; ++i)
        {
            const std::string name = MakeStdContainerItemName(m_prefix.c_str(), static_cast<std::size_t>(i));
            allRead = TVectorElementIO<Element>::Read(in, name.c_str(), m_vector.GetArray()[i]) && allRead;
        }
        if (m_further != nullptr)
            allRead = m_further->DeSerialize(in) && allRead;
        return allRead || in.IsPartial();
    }

    V& m_vector;
    const std::string m_prefix;
    IDeSerialize* const m_further;
};

// Reads a vector of stored size. V must keep its elements across a resize
// (TDynamicVector):
// - the count is read: it is resized to it (elements added by the resize are
//   value-initialised: 0, or null pointers), then the elements are read as by
//   TVectorDeSerializer, whose result is the result;
// - the count is missing: a partial stream reads the elements into the current
//   size, a complete one leaves the vector untouched; false either way;
// - the count is negative or above kMaxVectorCount: false, vector untouched.
template <class V> class TDynamicVectorDeSerializer : public TVectorDeSerializer<V>
{
    using Base = TVectorDeSerializer<V>;

public:
    using Base::Base;

    bool DeSerialize(const IReadDataStream& in) override
    {
        int count = 0;
        if (!in.ReadInt((this->m_prefix + "Count").c_str(), count))
        {
            if (in.IsPartial())
                Base::ReadElements(in);
            return false;
        }
        if (count < 0 || count > kMaxVectorCount)
            return false;

        const int oldCount = this->m_vector.GetCount();
        this->m_vector.SetCount(count, true);
        for (int i = oldCount; i < count; ++i)
            this->m_vector.GetArray()[i] = typename Base::Element{};
        return Base::ReadElements(in);
    }
};

} // namespace Orvel::Serialization
