#pragma once

#include "core/strings/CharString.h"
#include "core/base/RefCount.h"

namespace Orvel::Core
{

// Lets a reference-counted item hold a private copy of a text:
// MTRefCountItem<const char*, CCharString> copies the text given at construction
// (null reads as empty) and hands out its characters, "" for an empty text,
// never null.
template <>
struct THolderTraits<CCharString>
{
    using Source = const char*; // copied

    template <typename T>
    static T Get(const CCharString& holder)
    {
        return holder.GetString();
    }
};

} // namespace Orvel::Core
