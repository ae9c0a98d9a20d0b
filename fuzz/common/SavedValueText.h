#pragma once

// The XML text a value saves, for fuzz targets that check a value read back
// from its own output equals the one that wrote it.

#include "serialization/DataStream.h"
#include "serialization/XmlDataObject.h"

#include <string>

namespace Orvel::Fuzzing
{

// `value` written as an element "Value"; traps when it does not save, since a
// value always saves.
inline std::string SavedValueText(const Serialization::ISerialize& value)
{
    Serialization::CXmlDataObject data("Value");
    if (!value.Serialize(data))
        __builtin_trap();
    char* text = nullptr;
    data.SaveToText(text);
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

} // namespace Orvel::Fuzzing
