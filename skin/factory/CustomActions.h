#pragma once

// Custom actions of the model section: an ACTION element names a kind of
// action by type ("LoadURL", "ScanDirectory", a dialog of the skin's UI...),
// and the factory registered under that name makes the action from the
// element's attributes. Once every object of the section exists, the action
// looks up the model objects that its attributes name through an
// IAppModelConnect and keeps them until it is disconnected.
//
// Actions and factories belong to the thread of the model they serve.

#include "core/strings/CharString.h"
#include "core/base/Command.h"
#include "core/objects/DynamicObject.h"
#include "core/objects/MessageLog.h"

namespace Orvel::Core
{
class IConstNamedAttributes;
class IEventProvider;
class IMessageLog;
} // namespace Orvel::Core
namespace Orvel::Runtime
{
class IDynamicObject;
}
namespace Orvel::System
{
class IThreadInvoker;
class ITimerProvider;
} // namespace Orvel::System

namespace Orvel::AppEngine
{

// What an action sees of the model it is connected to.
class IAppModelConnect
{
public:
    // The model object of that identifier (not owned), or null.
    virtual Runtime::IDynamicObject* GetObject(const char* identifier) = 0;
    // The invoker and the timers of the thread that owns the model.
    virtual System::IThreadInvoker* GetThreadInvoker() = 0;
    virtual System::ITimerProvider* GetTimerProvider() = 0;

    virtual ~IAppModelConnect() = default;
};

// Running the action is ICommand::Execute; the action is deleted through ICommand.
class ICustomAction : public virtual Core::ICommand
{
public:
    // Where link errors go (not owned; null silences them); answers the previous log.
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    // Looks up and keeps the objects the action's attributes name; true when
    // every required one was found.
    virtual bool Connect(IAppModelConnect& model) = 0;
    // Forgets the objects, leaves their events and stops pending work.
    virtual void Disconnect() = 0;
    // Null for an action that finishes inside Execute; otherwise an event that
    // fires on the model's thread when the work that Execute started ends.
    virtual Core::IEventProvider* GetCompletionEvent() = 0;
};

class ICustomActionFactory
{
public:
    // A new factory of the same class without message log; the caller owns it.
    virtual ICustomActionFactory* Clone() const = 0;
    // Where creation errors go (not owned); answers the previous log.
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    // A new action (owned by the caller) configured from the element's
    // attributes, which it reads once; null when a required attribute is missing.
    virtual ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) = 0;

    virtual ~ICustomActionFactory() = default;
};

// Keeps the message log of a factory.
class CBaseCustomActionFactory : public virtual ICustomActionFactory
{
public:
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override
    {
        Core::IMessageLog* previous = m_log;
        m_log = log;
        return previous;
    }

protected:
    Core::IMessageLog* GetMessageLog() const { return m_log; }

private:
    Core::IMessageLog* m_log = nullptr;
};

// Keeps the message log of an action that finishes inside Execute.
class CBaseCustomAction : public virtual ICustomAction
{
public:
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override
    {
        Core::IMessageLog* previous = m_log;
        m_log = log;
        return previous;
    }
    Core::IEventProvider* GetCompletionEvent() override { return nullptr; }

protected:
    Core::IMessageLog* GetMessageLog() const { return m_log; }

private:
    Core::IMessageLog* m_log = nullptr;
};

// The object of that identifier as T, or null. With a log, a missing object
// logs "<id>: Unknown identifier (object does not exist)." and an object of
// another kind "<id>: Unknown <kindName> identifier (wrong object type)."
// (level 0); the kind name only enters that text ("string", "param",
// "property", "action", "collection", "event").
template <class T>
T* GetAppModelObject(IAppModelConnect& model, const char* identifier, Core::IMessageLog* log, const char* kindName)
{
    Runtime::IDynamicObject* object = model.GetObject(identifier);
    if (object == nullptr)
    {
        if (log != nullptr)
        {
            Core::CCharString text(identifier != nullptr ? identifier : "");
            text.AppendString(": Unknown identifier (object does not exist).");
            log->LogMessage(0, text.GetString(), 0);
        }
        return nullptr;
    }
    T* typed = Runtime::GetInterfaceAs<T>(object);
    if (typed == nullptr && log != nullptr)
    {
        Core::CCharString text(identifier != nullptr ? identifier : "");
        text.AppendString(": Unknown ");
        text.AppendString(kindName != nullptr ? kindName : "");
        text.AppendString(" identifier (wrong object type).");
        log->LogMessage(0, text.GetString(), 0);
    }
    return typed;
}

} // namespace Orvel::AppEngine
