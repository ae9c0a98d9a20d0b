#pragma once

// Copying single named values of a hosted plug-in's state record between
// streams, for the stored copies of records that plug-ins not loaded keep.

#include "serialization/DataStream.h"

namespace Orvel::Audio::Hosting
{

enum class EHostedStateKind
{
    Int,
    Bool,
    Double,
    Data,
    String
};

// Copies the value `name` of that kind from `from` to `to`; false when `from`
// has none (or `to` refuses it).
bool CopyHostedStateValue(const Serialization::IReadDataStream& from, Serialization::IWriteDataStream& to,
                          const char* name, EHostedStateKind kind);

} // namespace Orvel::Audio::Hosting
