#pragma once

#include <type_traits>
#include <utility>

// Command objects: small heap objects that bind a target object to one of its
// member functions and are run through an interface. Every callback of the
// framework (event listeners, work handed to other threads, timers, skin
// actions) is one of these.
//
// Ownership: a command never owns its target; the target must outlive every
// run of the command. Whoever creates a command owns it and usually hands it
// on to the object that stores it. Commands carry no lock: a target reached
// from two threads guards itself. Commands are compared by identity (pointer).
namespace Orvel::Core
{

class ICommand
{
public:
    virtual void Execute() = 0;
    virtual ~ICommand() = default;
};

template <typename Arg>
class TIArgCommand
{
public:
    virtual void Execute(Arg arg) = 0;
    virtual ~TIArgCommand() = default;
};

template <typename R>
class TIReturnCommand
{
public:
    virtual R Execute() = 0;
    virtual ~TIReturnCommand() = default;
};

template <typename R, typename Arg>
class TIArgReturnCommand
{
public:
    virtual R Execute(Arg arg) = 0;
    virtual ~TIArgReturnCommand() = default;
};

// Calls target->method(). The target must not be null.
template <typename Owner>
class TCommand : public virtual ICommand
{
public:
    using Method = void (Owner::*)();

    TCommand(Owner* target, Method method) : m_method(method), m_target(target) {}
    TCommand(const TCommand&) = default;
    TCommand& operator=(const TCommand&) = delete;

    void Execute() override { (m_target->*m_method)(); }

private:
    const Method m_method;
    Owner* const m_target;
};

// Calls a const method on a const target. The target must not be null.
template <typename Owner>
class TConstCommand : public virtual ICommand
{
public:
    using Method = void (Owner::*)() const;

    TConstCommand(const Owner* target, Method method) : m_method(method), m_target(target) {}
    TConstCommand(const TConstCommand&) = default;
    TConstCommand& operator=(const TConstCommand&) = delete;

    void Execute() override { (m_target->*m_method)(); }

private:
    const Method m_method;
    const Owner* const m_target;
};

// Returns target->method(). The target must not be null.
template <typename Owner, typename R>
class TReturnCommand : public virtual TIReturnCommand<R>
{
public:
    using Method = R (Owner::*)();

    TReturnCommand(Owner* target, Method method) : m_method(method), m_target(target) {}
    TReturnCommand(const TReturnCommand&) = default;
    TReturnCommand& operator=(const TReturnCommand&) = delete;

    R Execute() override { return (m_target->*m_method)(); }

private:
    const Method m_method;
    Owner* const m_target;
};

// Calls target->method(arg); does nothing when the target or the method is null.
template <typename Owner, typename Arg>
class TArgCommand : public virtual TIArgCommand<Arg>
{
public:
    using ArgumentType = Arg;
    using Method = void (Owner::*)(Arg);

    TArgCommand(Owner* target, Method method) : m_method(method), m_target(target) {}
    TArgCommand(const TArgCommand&) = default;
    TArgCommand& operator=(const TArgCommand&) = delete;

    void Execute(Arg arg) override
    {
        if (m_target != nullptr && m_method != nullptr)
            (m_target->*m_method)(std::forward<Arg>(arg));
    }

private:
    const Method m_method;
    Owner* const m_target;
};

// Const form of TArgCommand; also does nothing when the target or the method is null.
template <typename Owner, typename Arg>
class TConstArgCommand : public virtual TIArgCommand<Arg>
{
public:
    using ArgumentType = Arg;
    using Method = void (Owner::*)(Arg) const;

    TConstArgCommand(const Owner* target, Method method) : m_method(method), m_target(target) {}
    TConstArgCommand(const TConstArgCommand&) = default;
    TConstArgCommand& operator=(const TConstArgCommand&) = delete;

    void Execute(Arg arg) override
    {
        if (m_target != nullptr && m_method != nullptr)
            (m_target->*m_method)(std::forward<Arg>(arg));
    }

private:
    const Method m_method;
    const Owner* const m_target;
};

// Returns target->method(arg). The target must not be null.
template <typename Owner, typename R, typename Arg>
class TArgReturnCommand : public virtual TIArgReturnCommand<R, Arg>
{
public:
    using Method = R (Owner::*)(Arg);

    TArgReturnCommand(Owner* target, Method method) : m_method(method), m_target(target) {}
    TArgReturnCommand(const TArgReturnCommand&) = default;
    TArgReturnCommand& operator=(const TArgReturnCommand&) = delete;

    R Execute(Arg arg) override { return (m_target->*m_method)(std::forward<Arg>(arg)); }

private:
    const Method m_method;
    Owner* const m_target;
};

// Runs an argument command (TArgCommand or TConstArgCommand, held by value)
// with an argument stored at construction. A reference argument is stored as a
// copy of the referred value. When the stored argument is a pointer and the
// ownership flag is 1, the wrapper deletes the pointed-to object on its own
// destruction; any other flag, or a value argument, leaves it alone.
// Not copyable: a copy would share (and might delete twice) the argument.
template <typename ArgCommand>
class TArgCommandWrapper : public virtual ICommand
{
public:
    using Argument = std::remove_cvref_t<typename ArgCommand::ArgumentType>;

    TArgCommandWrapper(const ArgCommand& command, Argument argument, int ownership)
        : m_command(command), m_argument(std::move(argument)), m_ownership(ownership)
    {
    }

    TArgCommandWrapper(const TArgCommandWrapper&) = delete;
    TArgCommandWrapper& operator=(const TArgCommandWrapper&) = delete;

    ~TArgCommandWrapper() override
    {
        if constexpr (std::is_pointer_v<Argument>)
        {
            if (m_ownership == 1)
                delete m_argument;
        }
    }

    void Execute() override { m_command.Execute(m_argument); }

private:
    ArgCommand m_command;
    Argument m_argument;
    const int m_ownership;
};

} // namespace Orvel::Core
