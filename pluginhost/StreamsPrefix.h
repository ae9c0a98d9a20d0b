#pragma once

// The first streams of another vector, presented without copying or
// allocating, for handing a processor fewer channels than a block has; and a
// writable face of a read-only vector, for handing a block's inputs to a
// processor record whose inputs are writable (processors never write them).

#include "datamodel/processing/AudioStream.h"

namespace Orvel::Audio::PluginHost
{

class CStreamsPrefix : public virtual Core::IVector<DSP::IAudioStream>
{
public:
    CStreamsPrefix(Core::IVector<DSP::IAudioStream>& source, int count) : m_source(source), m_count(count) {}
    int GetCount() const override { return m_count; }
    const DSP::IAudioStream& GetAt(int index) const override
    {
        return static_cast<const Core::IVector<DSP::IAudioStream>&>(m_source).GetAt(index);
    }
    DSP::IAudioStream& GetAt(int index) override { return m_source.GetAt(index); }

private:
    Core::IVector<DSP::IAudioStream>& m_source;
    int m_count;
};

class CConstStreamsFace : public virtual Core::IVector<DSP::IAudioStream>
{
public:
    explicit CConstStreamsFace(const Core::IConstVector<DSP::IAudioStream>& source) : m_source(source) {}
    int GetCount() const override { return m_source.GetCount(); }
    const DSP::IAudioStream& GetAt(int index) const override { return m_source.GetAt(index); }
    DSP::IAudioStream& GetAt(int index) override { return const_cast<DSP::IAudioStream&>(m_source.GetAt(index)); }

private:
    const Core::IConstVector<DSP::IAudioStream>& m_source;
};

} // namespace Orvel::Audio::PluginHost
