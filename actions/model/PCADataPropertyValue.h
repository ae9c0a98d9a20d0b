#pragma once

// The value of a custom property that holds a preset map: the observations
// of a principal component analysis (one row per analysed file, one column
// per parameter position) with the decomposition and the map computed from
// them. Only the observations are stored:
//   "variables_count"  64-bit integer, the columns
//   "values_count"     64-bit integer, the rows
//   "binary_data"      the observations as little-endian doubles, column by
//                      column, variables_count x values_count x 8 bytes
// The decomposition and the map are rebuilt whenever the value is read.
//
// Stored forms come from presets and settings files: a form whose block does
// not hold exactly the counted numbers is refused (false) and leaves an empty
// model, whatever its counts claim.

#include "datamodel/description/DynamicPropertyValue.h"
#include "math/geometry/PCAModel.h"

namespace Orvel::AppEngine
{

class CPCADataPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    CPCADataPropertyValue() = default;
    CPCADataPropertyValue(const CPCADataPropertyValue& other);
    CPCADataPropertyValue& operator=(const CPCADataPropertyValue&) = delete;

    // The model, for filling with observations; Rebuild afterwards.
    Math::CPCAModel& GetModel() { return m_model; }
    const Math::CPCAModel& GetModel() const { return m_model; }
    const Math::CPCAPlaneMap& GetMap() const { return m_map; }
    // Computes the decomposition and builds the map over the current observations.
    void Rebuild();

    const void* GetConstInterface(const char* interfaceId) const override;
    void* GetInterface(const char* interfaceId) override;
    const char* GetTypeId() const override;
    IDynamicPropertyValue* Clone() const override { return new CPCADataPropertyValue(*this); }
    // Same counts and exactly the same observations.
    bool Equals(const IDynamicPropertyValue& other) const override;
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // A missing count keeps the current one. Counts of 0 give an empty model
    // (true); counts that are negative, beyond an int, or whose product of 8
    // bytes is not the size of "binary_data" give an empty model and false.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    Math::CPCAModel m_model{0};
    Math::CPCAPlaneMap m_map{&m_model};
};

} // namespace Orvel::AppEngine

ORVEL_DECLARE_TYPE_INFO(Orvel::AppEngine::CPCADataPropertyValue, "CPCADataPropertyValue",
                        "{8A0BC79F-ADAB-4435-9537-FBEF9CBB138C}");
