#pragma once

// Which parameters of hosted plug-ins follow each mapping control of a skin.
// Several plug-in slots share one table through a custom property: entry i
// belongs to the skin's mapping control i and lists the plug-in parameters
// mapped to it, each with the part of the parameter's range that the control's
// travel covers and a response curve.
//
// Stored form: "map" { "mCount", "m0", ... }; a mapping { "pCount", "p0", ...,
// "refIndex" }; a record { "pluginPropIndex", "paramIndex", "min", "max",
// "curve" }. Mappings stored by older versions hold one record's values
// directly. Stored counts above kMaxMappingTableCount (or negative) are
// refused: the read fails and the table keeps what it held.

#include "datamodel/description/DynamicPropertyValue.h"

#include <vector>

namespace Orvel::Audio::PluginHost
{

// Largest count of mappings, or of records in one mapping, that a read accepts.
constexpr int kMaxMappingTableCount = 4096;

// The control's new position for a mapped parameter at position x (0 to 1
// within the record's range); `current`, the control's present position,
// chooses the branch of curves 5 to 7. Curves outside 0 to 7 answer x.
double ApplyMappingCurve(int curve, double x, double current);

class CParamsMappingTable : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    // One plug-in parameter that follows the control.
    class PluginParamIndex : public virtual Serialization::ISerializable
    {
    public:
        PluginParamIndex() = default;
        PluginParamIndex(int pluginProp, int param) : pluginPropIndex(pluginProp), paramIndex(param) {}
        PluginParamIndex(const PluginParamIndex&) = default;
        PluginParamIndex& operator=(const PluginParamIndex&) = default;

        bool Serialize(Serialization::IWriteDataStream& out) const override;
        // True when both indexes were read (always on a partial stream). A
        // curve outside 0 to 7 keeps the current one.
        bool DeSerialize(const Serialization::IReadDataStream& in) override;

        bool operator==(const PluginParamIndex& other) const;

        // The plug-in slot (its mapping index) and the parameter in its plug-in.
        int pluginPropIndex = -1;
        int paramIndex = -1;
        // Normalised positions of the parameter at the bottom and top of the control's travel.
        double min = 0.0;
        double max = 1.0;
        // Response curve, 0 to 7.
        int curve = 0;
    };

    // The parameters that follow one control.
    class PluginParamIndexes : public virtual Serialization::ISerializable
    {
    public:
        PluginParamIndexes() = default;
        PluginParamIndexes(const PluginParamIndexes&) = default;
        PluginParamIndexes& operator=(const PluginParamIndexes&) = default;

        // Appends (pluginProp, param) with the full range and curve 0, unless that pair is present.
        void AddParam(int pluginPropIndex, int paramIndex);
        // Remove every record of that pair / of that slot; true when one went.
        // The others keep their order and refIndex stays on its record (-1 when it went).
        bool RemoveParam(int pluginPropIndex, int paramIndex);
        bool RemovePlugin(int pluginPropIndex);
        bool IsEmpty() const { return params.empty(); }

        bool Serialize(Serialization::IWriteDataStream& out) const override;
        // Reads either form; on a malformed count the mapping is left as it was.
        bool DeSerialize(const Serialization::IReadDataStream& in) override;
        // As DeSerialize, but leaves restoring to the caller: `malformed` is set
        // when a stored count was refused (the mapping may then be half read).
        bool DeSerialize(const Serialization::IReadDataStream& in, bool& malformed);

        bool operator==(const PluginParamIndexes& other) const;

        std::vector<PluginParamIndex> params;
        // The reference record's index in params; -1 = none.
        int refIndex = -1;

    private:
        template <class Match> bool RemoveWhere(Match match);
    };

    // `mappings` empty mappings (the factory makes none).
    explicit CParamsMappingTable(int mappings = 0);
    CParamsMappingTable(const CParamsMappingTable&) = default;
    CParamsMappingTable& operator=(const CParamsMappingTable&) = default;

    std::vector<PluginParamIndexes>& GetMap() { return m_map; }
    const std::vector<PluginParamIndexes>& GetMap() const { return m_map; }

    // The table itself for its class identifier; null otherwise.
    const void* GetConstInterface(const char* interfaceId) const override;
    void* GetInterface(const char* interfaceId) override;
    // Always true.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // The read's result, or true on a partial stream; a refused count fails
    // and leaves the whole table as it was.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;
    const char* GetTypeId() const override;
    IDynamicPropertyValue* Clone() const override;
    // False for a value of another type; otherwise the same mappings, each
    // with the same refIndex and records in the same order.
    bool Equals(const IDynamicPropertyValue& other) const override;

private:
    std::vector<PluginParamIndexes> m_map;
};

} // namespace Orvel::Audio::PluginHost

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::PluginHost::CParamsMappingTable, "CParamsMappingTable",
                        "{D0A22DA4-83B1-4dd4-A037-7509D066EE26}");
