// The state record of a hosted VST 2 effect.

#include "hosting/vst2/VSTPluginAdapter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace Orvel::Audio::VSTHost
{

using namespace Platform::VST2;

namespace
{

std::string VSTStateParamName(int index)
{
    return "p" + std::to_string(index);
}

struct SReadArrayDeleter
{
    void operator()(void* p) const { delete[] static_cast<char*>(p); }
};
using CReadArray = std::unique_ptr<void, SReadArrayDeleter>;

} // namespace

bool CVSTPluginAdapter::Serialize(Serialization::IWriteDataStream& out) const
{
    bool ok = out.WriteInt("version", 2);
    ok = out.WriteBool("bypassed", m_processor->IsBypassed()) && ok;
    ok = out.WriteInt("uniqueID", m_effect->uniqueID) && ok;
    if ((m_effect->flags & effFlagsProgramChunks) != 0)
    {
        void* chunk = nullptr;
        const intptr_t size = m_effect->dispatcher(m_effect, effGetChunk, 0, 0, &chunk, 0.0f);
        const bool hasChunk = chunk != nullptr && size > 0;
        ok = out.WriteData("chunk", chunk, hasChunk ? static_cast<std::size_t>(size) : 0) && ok;
    }
    else
    {
        const Plugin::CConstParamObjects& params = m_processor->GetConstParams();
        for (int i = 0; i < params.GetCount(); ++i)
            ok = out.WriteDouble(VSTStateParamName(i).c_str(), params.GetAt(i).GetValue()) && ok;
    }
    const int program = static_cast<int>(m_effect->dispatcher(m_effect, effGetProgram, 0, 0, nullptr, 0.0f));
    ok = out.WriteInt("programNumber", program) && ok;
    char name[97] = {};
    m_effect->dispatcher(m_effect, effGetProgramName, 0, 0, name, 0.0f);
    name[96] = 0;
    ok = out.WriteString("programName", name) && ok;
    return ok;
}

bool CVSTPluginAdapter::DeSerialize(const Serialization::IReadDataStream& in)
{
    int version = 0;
    if (in.ReadInt("version", version))
        m_stateVersion = version;
    else if (!in.IsPartial())
        m_stateVersion = 1;

    bool bypassed = m_processor->IsBypassed();
    const bool hasBypassed = in.ReadBool("bypassed", bypassed);
    // A record of another effect is refused before anything of it is applied.
    int uniqueID = 0;
    const bool hasUniqueID = in.ReadInt("uniqueID", uniqueID);
    if (hasUniqueID && uniqueID != m_effect->uniqueID)
        return false;
    // The whole record at once: no block hears a part of it.
    const CVSTEffectChangeScope change(*m_processor);
    if (hasBypassed)
        m_processor->SetBypass(bypassed);

    const bool chunks = (m_effect->flags & effFlagsProgramChunks) != 0;
    bool hasChunk = false;
    if (chunks)
    {
        void* data = nullptr;
        std::size_t size = 0;
        hasChunk = in.ReadData("chunk", data, size);
        CReadArray owned(data);
        if (hasChunk && size > 0 && data != nullptr)
            m_processor->SetChunk(m_stateVersion < 2, data, static_cast<intptr_t>(size));
    }
    if (m_stateVersion > 1)
    {
        int program = 0;
        if (in.ReadInt("programNumber", program) && program >= 0 && program < m_effect->numPrograms)
            m_processor->SetProgram(program);
        char* name = nullptr;
        if (in.ReadString("programName", name) && name != nullptr)
        {
            CReadArray owned(name);
            // The effect's program names hold 24 characters.
            char bounded[kVstMaxProgNameLen + 1] = {};
            std::strncpy(bounded, name, kVstMaxProgNameLen);
            m_processor->SetProgramName(bounded);
        }
    }
    if (!chunks)
    {
        Plugin::CParamObjects& params = m_processor->GetParams();
        for (int i = 0; i < params.GetCount(); ++i)
        {
            double value = 0.0;
            if (in.ReadDouble(VSTStateParamName(i).c_str(), value))
                params.GetAt(i).SetValue(value);
            else
                params.GetAt(i).SetValue(params.GetAt(i).GetInfo().GetDefault());
        }
    }
    return (hasBypassed && hasUniqueID && (!chunks || hasChunk)) || in.IsPartial();
}

} // namespace Orvel::Audio::VSTHost
