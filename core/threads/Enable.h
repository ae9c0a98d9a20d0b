#pragma once

namespace Orvel::Core
{

class IEventProvider;

// Reading whether an object is switched on.
class IConstEnable
{
public:
    virtual bool IsEnabled() const = 0;
    // Notified after every change of the enabled state. The provider lives as
    // long as the object.
    virtual IEventProvider& GetEnabledChangedEvent() const = 0;

    virtual ~IConstEnable() = default;
};

// Switching an object on and off.
class IEnable : public virtual IConstEnable
{
public:
    virtual void SetEnabled(bool enabled) = 0;
};

} // namespace Orvel::Core
