#pragma once

// Reading a stored vector of typed objects (functions) into a vector of owned
// pointers, the steps shared by the function aggregates and the swept curves.

#include "core/base/DynamicVector.h"
#include "serialization/VectorSerializer.h"

namespace Orvel::Math::Detail
{

template <class T> using TObjectPointers = Core::TDynamicVector<T*>;

// Reads the child `childName` as a vector of typed records with `prefix` into
// `results`, which starts as a copy of `starts`: each record is read into the
// object at its index (in place when the record has its class), records past
// the starts from nothing. A result that differs from its start is a new object
// owned by the caller; the starts are never deleted here. On failure every new
// object is deleted again and `results` is emptied.
template <class T>
bool ReadTypedObjects(const Serialization::IReadDataStream& in, const char* childName, const char* prefix,
                      const TObjectPointers<T>& starts, TObjectPointers<T>& results)
{
    results = starts;
    Serialization::TDynamicVectorDeSerializer<TObjectPointers<T>> reader(results, prefix);
    if (in.ReadObject(childName, reader))
        return true;
    for (int i = 0; i < results.GetCount(); ++i)
    {
        T* result = results[i];
        if (result != nullptr && (i >= starts.GetCount() || result != starts[i]))
            delete result;
    }
    results.SetCount(0, true);
    return false;
}

// A new vector of `count` null pointers.
template <class T> TObjectPointers<T> NullPointers(int count)
{
    TObjectPointers<T> pointers(count);
    for (int i = 0; i < pointers.GetCount(); ++i)
        pointers[i] = nullptr;
    return pointers;
}

} // namespace Orvel::Math::Detail
