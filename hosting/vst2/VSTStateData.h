#pragma once

// The stored copy of a hosted VST 2 effect's state record, kept by the plug-in
// property value so that the record survives while the effect is not loaded.
// Reading a record copies its values in the record's order; writing gives
// the stored values back unchanged.

#include "serialization/DataStream.h"
#include "serialization/MemDataObject.h"

namespace Orvel::Audio::VSTHost
{

class CVSTStateData : public virtual Serialization::ISerializable
{
public:
    // Copies "version", "bypassed", "uniqueID", "chunk", for version 2 and
    // later "programNumber" and "programName", and without a chunk the values
    // p0, p1, ... up to the first one missing (with a chunk the values held
    // stay untouched). A value the input lacks is dropped, unless the input is
    // partial (the stored one then stays); names of no state are never kept.
    // False when a required value is missing from a complete input.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;
    bool Serialize(Serialization::IWriteDataStream& out) const override;

    // The stored record, for reading by name.
    const Serialization::IReadDataStream& GetValues() const { return m_values; }
    bool Remove(const char* name) { return m_values.Remove(name); }
    // The version the copy holds: 2 when it holds none.
    int GetVersion() const;

private:
    Serialization::CMemDataObject m_values;
};

} // namespace Orvel::Audio::VSTHost
