#pragma once

// Binding and switching interfaces of the objects that join other objects:
// actions, links, connections, animations and wrappers.

namespace Orvel::Core
{

class IEventProvider;

// Lets go of whatever the object is bound to (a command, a source, a target).
class IDisconnect
{
public:
    virtual void Disconnect() = 0;
    virtual ~IDisconnect() = default;
};

// Binds the object to another one, which it does not own.
template <typename T>
class TIConnect
{
public:
    virtual void Connect(T& object) = 0;
    virtual ~TIConnect() = default;
};

} // namespace Orvel::Core

namespace Orvel::DataModel
{

// A pause is the light form of switching off: the object keeps its bindings
// and re-synchronises when the pause is lifted.
class IDisconnectAndPause : public virtual Core::IDisconnect
{
public:
    virtual void Pause(bool paused) = 0;
};

class IReverse
{
public:
    virtual void SetReverse(bool reverse) = 0;
    virtual bool IsReversed() const = 0;
    // Fires after each change of the reverse flag.
    virtual Core::IEventProvider& GetReverseChangedEvent() const = 0;
    virtual ~IReverse() = default;
};

} // namespace Orvel::DataModel
