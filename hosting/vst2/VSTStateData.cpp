/*
 * Keeps a hosted effect's state as named values and rebuilds it on each read in a fresh object,
 * which replaces the stored one only at the end. Until then the old values stay available to fill
 * what a partial input leaves out.
 */
#include "hosting/vst2/VSTStateData.h"

#include "hosting/common/HostedStateValues.h"

#include <memory>
#include <string>

namespace Orvel::Audio::VSTHost
{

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
    const auto take = [&](const char* name, Hosting::EHostedStateKind kind) {
        if (Hosting::CopyHostedStateValue(in, next, name, kind))
            return true;
        if (partial)
            Hosting::CopyHostedStateValue(m_values, next, name, kind);
        return false;
    };

    int version = GetVersion();
    in.ReadInt("version", version);
    bool required = take("version", Hosting::EHostedStateKind::Int);
    // take stands left of && so that it runs, and copies, even after an earlier value was missing.
    required = take("bypassed", Hosting::EHostedStateKind::Bool) && required;
    required = take("uniqueID", Hosting::EHostedStateKind::Int) && required;
    // True only for a chunk in the input itself, not for one filled in from the old copy.
    const bool hasChunk = take("chunk", Hosting::EHostedStateKind::Data);
    if (version > 1)
    {
        required = take("programNumber", Hosting::EHostedStateKind::Int) && required;
        required = take("programName", Hosting::EHostedStateKind::String) && required;
    }
    // A partial input may skip numbers: take then returns false but has put the old value into
    // next, so the walk goes on. With p0 and p2 sent and p0 to p2 held, p1 comes from the old copy
    // and p3 ends the loop.
    for (int i = 0;; ++i)
    {
        const std::string name = "p" + std::to_string(i);
        if (hasChunk)
        {
            // A chunk carries the parameters itself: the values held stay as they were.
            if (!Hosting::CopyHostedStateValue(m_values, next, name.c_str(), Hosting::EHostedStateKind::Double))
                break;
        }
        else if (!take(name.c_str(), Hosting::EHostedStateKind::Double) && !next.Contains(name.c_str()))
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
