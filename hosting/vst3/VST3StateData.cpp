/*
 * Refreshes a stored state record from a stream and writes it back out on request. New values are
 * gathered in a separate object and replace the stored ones at the end.
 */
#include "hosting/vst3/VST3StateData.h"

#include "hosting/common/HostedStateValues.h"

namespace Orvel::Audio::VST3Host
{

bool CVST3StateData::DeSerialize(const Serialization::IReadDataStream& in)
{
    using Hosting::EHostedStateKind;
    const bool partial = in.IsPartial();
    // The old values must survive until the end, since a partial input may still draw on them.
    Serialization::CMemDataObject next;
    // From the input; from the old copy when a partial input lacks it.
    const auto take = [&](const char* name, EHostedStateKind kind) {
        if (Hosting::CopyHostedStateValue(in, next, name, kind))
            return true;
        if (partial)
            Hosting::CopyHostedStateValue(m_values, next, name, kind);
        return false;
    };
    bool required = take("version", EHostedStateKind::Int);
    // The call to take comes before the test of required, so later values are copied even after
    // one was missing.
    required = take("bypassed", EHostedStateKind::Bool) && required;
    required = take("chunk", EHostedStateKind::Data) && required;
    take("controllerChunk", EHostedStateKind::Data);
    m_values.Clear();
    next.CopyTo(m_values);
    return required || partial;
}

bool CVST3StateData::Serialize(Serialization::IWriteDataStream& out) const
{
    m_values.CopyTo(out);
    return true;
}

} // namespace Orvel::Audio::VST3Host
