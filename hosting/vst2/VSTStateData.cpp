#include "hosting/vst2/VSTStateData.h"

#include <memory>
#include <string>

namespace Orvel::Audio::VSTHost
{

namespace
{

enum class EVSTStateKind
{
    Int,
    Bool,
    Double,
    Data,
    String
};

struct SStateArrayDeleter
{
    void operator()(void* p) const { delete[] static_cast<char*>(p); }
};

// Copies one value of that kind; false when `from` has none.
bool CopyVSTStateValue(const Serialization::IReadDataStream& from, Serialization::IWriteDataStream& to,
                       const char* name, EVSTStateKind kind)
{
    switch (kind)
    {
    case EVSTStateKind::Int:
    {
        int value = 0;
        return from.ReadInt(name, value) && to.WriteInt(name, value);
    }
    case EVSTStateKind::Bool:
    {
        bool value = false;
        return from.ReadBool(name, value) && to.WriteBool(name, value);
    }
    case EVSTStateKind::Double:
    {
        double value = 0.0;
        return from.ReadDouble(name, value) && to.WriteDouble(name, value);
    }
    case EVSTStateKind::Data:
    {
        void* data = nullptr;
        std::size_t size = 0;
        if (!from.ReadData(name, data, size))
            return false;
        std::unique_ptr<void, SStateArrayDeleter> owned(data);
        return to.WriteData(name, data, size);
    }
    case EVSTStateKind::String:
    {
        char* text = nullptr;
        if (!from.ReadString(name, text))
            return false;
        std::unique_ptr<void, SStateArrayDeleter> owned(text);
        return to.WriteString(name, text);
    }
    }
    return false;
}

} // namespace

int CVSTStateData::GetVersion() const
{
    int version = 2;
    m_values.ReadInt("version", version);
    return version;
}

bool CVSTStateData::DeSerialize(const Serialization::IReadDataStream& in)
{
    const bool partial = in.IsPartial();
    Serialization::CMemDataObject next;
    // From the input; from the old copy when a partial input lacks it.
    const auto take = [&](const char* name, EVSTStateKind kind) {
        if (CopyVSTStateValue(in, next, name, kind))
            return true;
        if (partial)
            CopyVSTStateValue(m_values, next, name, kind);
        return false;
    };

    int version = GetVersion();
    in.ReadInt("version", version);
    bool required = take("version", EVSTStateKind::Int);
    required = take("bypassed", EVSTStateKind::Bool) && required;
    required = take("uniqueID", EVSTStateKind::Int) && required;
    const bool hasChunk = take("chunk", EVSTStateKind::Data);
    if (version > 1)
    {
        required = take("programNumber", EVSTStateKind::Int) && required;
        required = take("programName", EVSTStateKind::String) && required;
    }
    for (int i = 0;; ++i)
    {
        const std::string name = "p" + std::to_string(i);
        if (hasChunk)
        {
            // A chunk carries the parameters itself: the values held stay as they were.
            if (!CopyVSTStateValue(m_values, next, name.c_str(), EVSTStateKind::Double))
                break;
        }
        else if (!take(name.c_str(), EVSTStateKind::Double) && !next.Contains(name.c_str()))
            break;
    }
    m_values.Clear();
    next.CopyTo(m_values);
    return required || partial;
}

bool CVSTStateData::Serialize(Serialization::IWriteDataStream& out) const
{
    return m_values.CopyTo(out);
}

} // namespace Orvel::Audio::VSTHost
