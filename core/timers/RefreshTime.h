#pragma once

namespace Orvel::System
{

// The refresh period of an object that works on a timer.
class IRefreshTime
{
public:
    // Period in milliseconds; what 0 means is the implementer's to say.
    virtual void SetRefreshTime(int periodMs) = 0;
    virtual int GetRefreshTime() const = 0;

    virtual ~IRefreshTime() = default;
};

} // namespace Orvel::System
