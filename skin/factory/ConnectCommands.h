#pragma once

// Deferred bindings of the model section. An element creates its object at
// once, but the objects it names may be declared further down, in an included
// file, by a collection or by the parent model; so each binding "object A
// receives the model object named X" is queued as a command and run once every
// object of the section exists. Only then is X looked up (GetTypedObject), and
// a failed mandatory lookup logs its one error line and fails the command
// without stopping the other commands.
//
// The three forms differ in what the target operation takes and whether the
// binding may be optional:
// - TConnectCommand: a pointer to the source; optional when `required` is
//   cleared (then a missing source is neither reported nor a failure);
// - TConnectByRefCommand: a reference to the source; always mandatory;
// - TConnectByRefWithIdCommand: a name and a reference to the source; the
//   name is the alias given by the element, else the identifier; mandatory.
//
// The target operation may be any member function of Target or of one of its
// bases taking those arguments (the by-reference forms also accept an
// operation that takes a pointer); its result is ignored. Neither the target nor
// the dictionary is owned: the model owns the target and outlives the command.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "core/base/Command.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/factory/TypedLookup.h"

namespace Orvel::AppEngine
{

namespace Detail
{

// An owned copy of a text that may be null.
class COptionalText
{
public:
    explicit COptionalText(const char* text = nullptr) { Set(text); }
    void Set(const char* text)
    {
        m_present = text != nullptr;
        m_text = m_present ? text : "";
    }
    const char* Get() const { return m_present ? m_text.c_str() : nullptr; }

private:
    std::string m_text;
    bool m_present = false;
};

// The found source as the target operation takes it: a reference, or its
// address for an operation that takes a pointer.
template <class Param, class Source>
decltype(auto) PassSource(Source& source)
{
    if constexpr (std::is_pointer_v<Param>)
        return &source;
    else
        return (source);
}

template <class Param, class Source>
concept CSourceParam = std::is_convertible_v<Source&, Param> || std::is_convertible_v<Source*, Param>;

} // namespace Detail

template <class Target, class Source>
class TConnectCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    template <class C, class R>
    requires std::is_base_of_v<C, Target>
    TConnectCommand(const Runtime::IConstAppObjectsDictionary& dictionary, Target* target,
                    R (C::*operation)(Source*), const char* id)
        : m_dictionary(dictionary), m_target(target),
          m_operation([operation](Target& object, Source* source) { (object.*operation)(source); }), m_id(id)
    {
    }
    TConnectCommand(const TConnectCommand&) = delete;
    TConnectCommand& operator=(const TConnectCommand&) = delete;

    // Cleared: a missing source is neither reported nor a failure.
    void SetRequired(bool required) { m_required = required; }
    bool IsRequired() const { return m_required; }

    bool Execute() override
    {
        Source* source = GetTypedObject<Source>(m_dictionary, m_id.Get(), m_required);
        if (source != nullptr && m_target != nullptr)
            m_operation(*m_target, source);
        return source != nullptr || !m_required;
    }

private:
    const Runtime::IConstAppObjectsDictionary& m_dictionary;
    Target* const m_target;
    const std::function<void(Target&, Source*)> m_operation;
    const Detail::COptionalText m_id;
    bool m_required = true;
};

template <class Target, class Source>
class TConnectByRefCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    template <class C, class R, class Param>
    requires std::is_base_of_v<C, Target> && Detail::CSourceParam<Param, Source>
    TConnectByRefCommand(const Runtime::IConstAppObjectsDictionary& dictionary, Target* target,
                         R (C::*operation)(Param), const char* id)
        : m_dictionary(dictionary), m_target(target),
          m_operation([operation](Target& object, Source& source)
                      { (object.*operation)(Detail::PassSource<Param>(source)); }),
          m_id(id)
    {
    }
    TConnectByRefCommand(const TConnectByRefCommand&) = delete;
    TConnectByRefCommand& operator=(const TConnectByRefCommand&) = delete;

    bool Execute() override
    {
        Source* source = GetTypedObject<Source>(m_dictionary, m_id.Get(), true);
        if (source != nullptr && m_target != nullptr)
            m_operation(*m_target, *source);
        return source != nullptr;
    }

private:
    const Runtime::IConstAppObjectsDictionary& m_dictionary;
    Target* const m_target;
    const std::function<void(Target&, Source&)> m_operation;
    const Detail::COptionalText m_id;
};

template <class Target, class Source>
class TConnectByRefWithIdCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    template <class C, class R, class Param>
    requires std::is_base_of_v<C, Target> && Detail::CSourceParam<Param, Source>
    TConnectByRefWithIdCommand(const Runtime::IConstAppObjectsDictionary& dictionary, Target* target,
                               R (C::*operation)(const char*, Param), const char* id)
        : m_dictionary(dictionary), m_target(target),
          m_operation([operation](Target& object, const char* name, Source& source)
                      { (object.*operation)(name, Detail::PassSource<Param>(source)); }),
          m_id(id)
    {
    }
    TConnectByRefWithIdCommand(const TConnectByRefWithIdCommand&) = delete;
    TConnectByRefWithIdCommand& operator=(const TConnectByRefWithIdCommand&) = delete;

    // The name under which the target is to know the source (copied; null:
    // the identifier).
    void SetAlias(const char* alias) { m_alias.Set(alias); }

    bool Execute() override
    {
        Source* source = GetTypedObject<Source>(m_dictionary, m_id.Get(), true);
        if (source != nullptr && m_target != nullptr)
            m_operation(*m_target, m_alias.Get() != nullptr ? m_alias.Get() : m_id.Get(), *source);
        return source != nullptr;
    }

private:
    const Runtime::IConstAppObjectsDictionary& m_dictionary;
    Target* const m_target;
    const std::function<void(Target&, const char*, Source&)> m_operation;
    const Detail::COptionalText m_id;
    Detail::COptionalText m_alias;
};

} // namespace Orvel::AppEngine
