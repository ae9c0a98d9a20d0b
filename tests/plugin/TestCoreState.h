#pragma once

// The internal state object of a test core: one level, saved as "level".
// A complete stream without it resets the level to 0, a partial one keeps it.

#include "serialization/DataStream.h"

#include <atomic>

namespace Orvel::Tests
{

class CTestCoreState : public virtual Serialization::ISerializable
{
public:
    bool Serialize(Serialization::IWriteDataStream& out) const override
    {
        ++writes;
        return out.WriteInt("level", level);
    }
    bool DeSerialize(const Serialization::IReadDataStream& in) override
    {
        ++reads;
        int read = 0;
        if (in.ReadInt("level", read))
            level = read;
        else if (!in.IsPartial())
            level = 0;
        return true;
    }

    int level = 0;
    mutable std::atomic<int> writes{0};
    std::atomic<int> reads{0};
};

} // namespace Orvel::Tests
