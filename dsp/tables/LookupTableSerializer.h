#pragma once

// The stored form of a lookup table (dsp/tables/LookupTable.h), in this order:
//   "min", "max"     FLOAT for float tables, DOUBLE for double tables
//   "valuesCount"    INTEGER, the number of points n
//   "values"         DATA, the n points as little-endian IEEE 754 values of the
//                    table's type (n * 4 or n * 8 bytes), guards excluded
//
// Reading keeps the current value of a missing "min", "max" or "valuesCount" on
// a partial stream and sets it to 0 on a complete one. The table takes the
// count that was read; the points are replaced only by a "values" block of
// exactly count values, so a block of another size leaves the earlier points
// (up to the new count) in place. The read succeeds when "min", "max" and
// "values" were all present, whatever the block's size, or when the stream is
// partial.
//
// Both classes are made on the stack around one table, which they reference.

#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "serialization/DataStream.h"
#include "serialization/StdContainerSerializer.h"

namespace Orvel::Serialization
{

namespace LookupTableDetail
{

inline bool WriteNumber(IWriteDataStream& out, const char* name, float value)
{
    return out.WriteFloat(name, value);
}

inline bool WriteNumber(IWriteDataStream& out, const char* name, double value)
{
    return out.WriteDouble(name, value);
}

inline bool ReadNumber(const IReadDataStream& in, const char* name, float& value)
{
    return in.ReadFloat(name, value);
}

inline bool ReadNumber(const IReadDataStream& in, const char* name, double& value)
{
    return in.ReadDouble(name, value);
}

inline bool ReadNumber(const IReadDataStream& in, const char* name, int& value)
{
    return in.ReadInt(name, value);
}

// Reverses the byte order of each value on a big-endian machine; nothing on a
// little-endian one.
inline void ToLittleEndian(unsigned char* bytes, std::size_t valueCount, std::size_t valueSize)
{
    if constexpr (std::endian::native != std::endian::little)
    {
        for (std::size_t k = 0; k < valueCount; ++k)
        {
            unsigned char* value = bytes + k * valueSize;
            for (std::size_t i = 0; i < valueSize / 2; ++i)
                std::swap(value[i], value[valueSize - 1 - i]);
        }
    }
}

// `name` read as `value`; on failure `value` keeps `current` on a partial
// stream and becomes 0 otherwise.
template <class V>
bool ReadOrKeep(const IReadDataStream& in, const char* name, V& value, V current)
{
    value = current;
    if (ReadNumber(in, name, value))
        return true;
    if (!in.IsPartial())
        value = V(0);
    return false;
}

} // namespace LookupTableDetail

template <class Table>
class TLookupTableSerializer : public virtual ISerialize
{
public:
    explicit TLookupTableSerializer(const Table& table) : m_table(table) {}

    // True only when every value was written.
    bool Serialize(IWriteDataStream& out) const override
    {
        using T = typename Table::ValueType;
        const int count = m_table.GetCount();
        bool ok = LookupTableDetail::WriteNumber(out, "min", m_table.GetMin());
        ok = LookupTableDetail::WriteNumber(out, "max", m_table.GetMax()) && ok;
        ok = out.WriteInt("valuesCount", count) && ok;
        const std::size_t size = static_cast<std::size_t>(count) * sizeof(T);
        if constexpr (std::endian::native == std::endian::little)
            ok = out.WriteData("values", count > 0 ? m_table.GetValues() : nullptr, size) && ok;
        else
        {
            std::vector<unsigned char> bytes(size);
            if (size > 0)
                std::memcpy(bytes.data(), m_table.GetValues(), size);
            LookupTableDetail::ToLittleEndian(bytes.data(), static_cast<std::size_t>(count), sizeof(T));
            ok = out.WriteData("values", bytes.data(), size) && ok;
        }
        return ok;
    }

private:
    const Table& m_table;
};

template <class Table>
class TLookupTableDeSerializer : public virtual IDeSerialize
{
public:
    explicit TLookupTableDeSerializer(Table& table) : m_table(table) {}

    bool DeSerialize(const IReadDataStream& in) override
    {
        using T = typename Table::ValueType;
        T min{};
        const bool minRead = LookupTableDetail::ReadOrKeep(in, "min", min, m_table.GetMin());
        m_table.SetMin(min);
        T max{};
        const bool maxRead = LookupTableDetail::ReadOrKeep(in, "max", max, m_table.GetMax());
        m_table.SetMax(max);
        int count = 0;
        LookupTableDetail::ReadOrKeep(in, "valuesCount", count, m_table.GetCount());
        // A forged count must not make the reader allocate without bound.
        const bool countValid = count <= kMaxStdContainerCount;
        if (!countValid)
            count = m_table.GetCount();
        m_table.SetCount(count);
        count = m_table.GetCount();

        void* data = nullptr;
        int size = 0;
        const bool valuesRead = in.ReadData32("values", data, size);
        if (valuesRead && static_cast<long long>(size) == static_cast<long long>(count) * static_cast<long long>(sizeof(T)))
        {
            // The block need not be aligned for T: copy it into place.
            std::vector<T> values(static_cast<std::size_t>(count));
            if (size > 0)
                std::memcpy(values.data(), data, static_cast<std::size_t>(size));
            LookupTableDetail::ToLittleEndian(reinterpret_cast<unsigned char*>(values.data()),
                                              values.size(), sizeof(T));
            m_table.SetValues(values.data(), count);
        }
        delete[] static_cast<char*>(data);
        return (minRead && maxRead && valuesRead && countValid) || in.IsPartial();
    }

private:
    Table& m_table;
};

} // namespace Orvel::Serialization
