#pragma once

// One entry of a named table in a data stream: the string "name" and the
// object "value", which is the pointed object's own serialised form.

#include <string>

#include "serialization/DataStream.h"

namespace Orvel::Skin
{

template <class T>
class TSerializableNamedPointer : public virtual Serialization::ISerializable
{
public:
    TSerializableNamedPointer(std::string entryName, T* entryValue)
        : name(std::move(entryName)), value(entryValue)
    {
    }

    // True when both values were written.
    bool Serialize(Serialization::IWriteDataStream& out) const override
    {
        const bool nameWritten = out.WriteString("name", name.c_str());
        const bool valueWritten = value != nullptr && out.WriteObject("value", *value);
        return nameWritten && valueWritten;
    }

    // True when both were read, or when the stream is partial.
    bool DeSerialize(const Serialization::IReadDataStream& in) override
    {
        char* text = nullptr;
        const bool nameRead = in.ReadString("name", text);
        if (nameRead)
        {
            name = text != nullptr ? text : "";
            delete[] text;
        }
        const bool valueRead = value != nullptr && in.ReadObject("value", *value);
        return (nameRead && valueRead) || in.IsPartial();
    }

    std::string name;
    T* value;
};

} // namespace Orvel::Skin
