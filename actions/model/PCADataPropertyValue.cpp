/*
 * Holds a set of observations with the decomposition and plane map derived from them, and turns
 * the observations into a stored block and back. Copying and reading take the same path: rows go
 * into the model, then Rebuild computes the model and builds the map over it. The map points at
 * the model inside the same object, so a copy gets its map by rebuilding and not from the source
 * object. Serialize and DeSerialize share one block layout and have to change together.
 */
#include "actions/model/PCADataPropertyValue.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/objects/StaticFactory.h"
#include "serialization/DataStream.h"

namespace Orvel::AppEngine
{

namespace
{

// Doubles are stored little-endian whatever the machine.
void StorePCADouble(double value, unsigned char* out)
{
    // Shifting the integer fixes the byte order on any machine: 1.0 has the bits
    // 0x3FF0000000000000, so out receives six zero bytes, then F0, then 3F.
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    for (int byte = 0; byte < 8; ++byte, bits >>= 8)
        out[byte] = static_cast<unsigned char>(bits & 0xFF);
}

double LoadPCADouble(const unsigned char* in)
{
    std::uint64_t bits = 0;
    for (int byte = 7; byte >= 0; --byte)
        bits = (bits << 8) | in[byte];
    return std::bit_cast<double>(bits);
}

// Owns the buffer ReadData hands back and frees it on every way out of DeSerialize. The buffer
// must come from new char[] to match the delete[]; a null pointer is left alone.
struct SPCADataBlock
{
    ~SPCADataBlock() { delete[] static_cast<char*>(data); }
    void* data = nullptr;
    std::size_t size = 0;
};

} // namespace

CPCADataPropertyValue::CPCADataPropertyValue(const CPCADataPropertyValue& other)
{
    const Math::SDenseMatrix& observations = other.m_model.GetObservations();
    // Set before the rows are added, because AddObservation gets a bare pointer and the model
    // alone knows how many doubles a row has. Rows lie one after another: with 3 columns, row 2
    // starts at value 6.
    m_model.SetVariablesCount(other.m_model.GetVariablesCount());
    for (int row = 0; row < observations.rows; ++row)
        m_model.AddObservation(observations.values.data() + static_cast<std::size_t>(row) * observations.columns);
    Rebuild();
}

void CPCADataPropertyValue::Rebuild()
{
    m_model.Compute();
    m_map.Build();
}

const void* CPCADataPropertyValue::GetConstInterface(const char* interfaceId) const
{
    return const_cast<CPCADataPropertyValue*>(this)->GetInterface(interfaceId);
}

// Answers for the concrete type only and returns exactly that pointer as void, which is what lets
// Equals cast it back. The base is virtual, so a base pointer returned here would make that cast
// wrong.
void* CPCADataPropertyValue::GetInterface(const char* interfaceId)
{
    if (interfaceId != nullptr && std::strcmp(interfaceId, Runtime::TypeIdOf<CPCADataPropertyValue>()) == 0)
        return this;
    return nullptr;
}

const char* CPCADataPropertyValue::GetTypeId() const
{
    return Runtime::TypeIdOf<CPCADataPropertyValue>();
}

bool CPCADataPropertyValue::Equals(const IDynamicPropertyValue& other) const
{
    const auto* value = static_cast<const CPCADataPropertyValue*>(
        other.GetConstInterface(Runtime::TypeIdOf<CPCADataPropertyValue>()));
    if (value == nullptr)
        return false;
    // Comparing bits also means that 0.0 and -0.0 differ. Empty matrices are settled before
    // memcmp, as their data pointers may be null.
    const Math::SDenseMatrix& mine = m_model.GetObservations();
    const Math::SDenseMatrix& theirs = value->m_model.GetObservations();
    // Bit for bit: a stored NaN equals itself after a round trip.
    return m_model.GetVariablesCount() == value->m_model.GetVariablesCount() && mine.rows == theirs.rows &&
           mine.values.size() == theirs.values.size() &&
           (mine.values.empty() ||
            std::memcmp(mine.values.data(), theirs.values.data(), mine.values.size() * sizeof(double)) == 0);
}

bool CPCADataPropertyValue::Serialize(Serialization::IWriteDataStream& out) const
{
    const Math::SDenseMatrix& observations = m_model.GetObservations();
    const std::int64_t variables = m_model.GetVariablesCount();
    const std::int64_t values = observations.rows;
    // The matrix is held row by row but stored column by column. With 2 variables and 3 rows,
    // column 1, row 2 is number 1 * 3 + 2 = 5 and starts at byte 40.
    std::vector<unsigned char> block(static_cast<std::size_t>(variables * values) * 8);
    for (std::int64_t column = 0; column < variables; ++column)
        for (std::int64_t row = 0; row < values; ++row)
            StorePCADouble(observations.At(static_cast<int>(row), static_cast<int>(column)),
                           block.data() + static_cast<std::size_t>(column * values + row) * 8);
    bool result = out.WriteInt64("variables_count", variables);
    // The call stands left of the && so that later fields are still written after an earlier one
    // failed.
    result = out.WriteInt64("values_count", values) && result;
    result = out.WriteData("binary_data", block.data(), block.size()) && result;
    return result;
}

bool CPCADataPropertyValue::DeSerialize(const Serialization::IReadDataStream& in)
{
    std::int64_t variables = m_model.GetVariablesCount();
    std::int64_t values = m_model.GetObservationsCount();
    in.ReadInt64("variables_count", variables);
    in.ReadInt64("values_count", values);
    SPCADataBlock block;
    in.ReadData("binary_data", block.data, block.size);

    m_model.Clear();
    m_model.SetVariablesCount(0);
    std::uint64_t cells = 0;
    std::uint64_t bytes = 0;
    // Checked before anything is allocated from the counts. Two counts of INT_MAX still multiply
    // within 64 bits, but times 8 they do not, hence the second overflow test.
    const bool result = variables >= 0 && values >= 0 && variables <= INT_MAX && values <= INT_MAX &&
                        !__builtin_mul_overflow(static_cast<std::uint64_t>(variables),
                                                static_cast<std::uint64_t>(values), &cells) &&
                        !__builtin_mul_overflow(cells, std::uint64_t{8}, &bytes) && bytes == block.size;
    if (result && cells > 0)
    {
        m_model.SetVariablesCount(static_cast<int>(variables));
        const auto* data = static_cast<const unsigned char*>(block.data);
        std::vector<double> row(static_cast<std::size_t>(variables));
        for (std::int64_t r = 0; r < values; ++r)
        {
            for (std::int64_t c = 0; c < variables; ++c)
                row[static_cast<std::size_t>(c)] = LoadPCADouble(data + static_cast<std::size_t>(c * values + r) * 8);
            m_model.AddObservation(row.data());
        }
    }
    // The map is made anew for this model, and Rebuild runs for a refused form too, so no map of
    // the earlier observations remains.
    m_map = Math::CPCAPlaneMap(&m_model);
    Rebuild();
    return result;
}

} // namespace Orvel::AppEngine

ORVEL_REGISTER_CLASS(Orvel::AppEngine::CPCADataPropertyValue, Orvel::DataModel::Objects::IDynamicPropertyValue);
