#pragma once

// The stored copy of a hosted VST 3 plug-in's state record ("version",
// "bypassed", "chunk", "controllerChunk"), kept by the plug-in property value
// so that the record survives while the plug-in is not loaded.

#include "serialization/DataStream.h"
#include "serialization/MemDataObject.h"

namespace Orvel::Audio::VST3Host
{

class CVST3StateData : public virtual Serialization::ISerializable
{
public:
    // Copies the four values; one the input lacks is dropped, unless the input
    // is partial (the stored one then stays). False when "version", "bypassed"
    // or "chunk" is missing from a complete input.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;
    // The stored values, unchanged; true.
    bool Serialize(Serialization::IWriteDataStream& out) const override;

    // The stored record, for reading by name.
    const Serialization::IReadDataStream& GetValues() const { return m_values; }

private:
    Serialization::CMemDataObject m_values;
};

} // namespace Orvel::Audio::VST3Host
