#pragma once

// Restores a typed record ("isNull", "type", content; serialization/TypeSerializer.h)
// into an ownership holder of a typed object (core/base/Ownership.h). Built on the
// stack around the holder and handed to ReadObject under the member's name; the
// holder is referenced, not owned.
//
// The object read into:
// - an owned object is read in place when the record has its class;
// - an object the holder does not own (a shared instance, or the caller's) is
//   never changed: a partial record without "type" is applied to a clone of it,
//   any other record creates a new object;
// - another class is created through the class registry in T's category.
// On success the holder owns the result: a replaced owned object is deleted, and
// a record whose "isNull" is true empties the holder (it then holds null). On
// failure the holder is unchanged, anything made for the read is deleted, and
// the result is the stream's IsPartial.

#include "core/base/Ownership.h"
#include "serialization/TypeSerializer.h"

namespace Orvel::Serialization
{

template <class T> class TOwnershipWithCloneTypeDeSerializer : public virtual IDeSerialize
{
public:
    explicit TOwnershipWithCloneTypeDeSerializer(Core::TOwnershipWithClone<const T>& holder)
        : m_holder(holder)
    {
    }

    bool DeSerialize(const IReadDataStream& in) override
    {
        const T* held = m_holder.GetObject();
        T* start = nullptr;
        if (m_holder.IsOwned())
            start = const_cast<T*>(held);
        else if (held != nullptr)
        {
            CTypeDeSerializerTester tester;
            tester.DeSerialize(in);
            if (tester.IsPartial() && !tester.HasType())
                start = held->Clone();
        }

        T* result = start;
        TRuntimeDeSerializer<T> reader(result);
        const bool read = reader.DeSerialize(in);
        // The reader never deletes the object it started from: a clone taken
        // above that did not become the result (a stored null, a failed read) goes here.
        if (start != nullptr && start != held && start != result)
            delete start;
        if (read)
        {
            m_holder.Set(result, true);
            return true;
        }
        if (result != nullptr && result != held)
            delete result;
        return in.IsPartial();
    }

private:
    Core::TOwnershipWithClone<const T>& m_holder;
};

} // namespace Orvel::Serialization
