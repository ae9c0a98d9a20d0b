/*
 * Provides a command, a property value and a function that are just real enough to be passed where
 * the interfaces are expected. Each keeps its state in plain members, and the value and the
 * function clone through their copy constructors, so a clone is independent of its source. Their
 * serialization moves no data.
 */
#pragma once

// Small doubles shared by the tests of value objects, actions and links.

#include "core/base/Command.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "math/functions/Function.h"

#include <functional>
#include <memory>

namespace Orvel::Tests
{

// Counts its runs and optionally does something on each.
class CCountingCommand : public Orvel::Core::ICommand
{
public:
    CCountingCommand() = default;
    explicit CCountingCommand(std::function<void()> action) : m_action(std::move(action)) {}

    void Execute() override
    {
        // Counted before the action runs, so an action that reads GetCount already sees its own
        // run, and one that throws is still counted.
        ++m_count;
        if (m_action)
            m_action();
    }
    int GetCount() const { return m_count; }
    // Keeps the action; the next Execute still runs it.
    void Reset() { m_count = 0; }

private:
    int m_count = 0;
    std::function<void()> m_action;
};

// A property value holding one integer; equal to another of the same integer.
class CIntPropertyValue : public virtual Orvel::DataModel::Objects::IDynamicPropertyValue
{
public:
    explicit CIntPropertyValue(int value) : m_value(value) {}
    CIntPropertyValue(const CIntPropertyValue& other) : m_value(other.m_value) {}

    const void* GetConstInterface(const char*) const override { return nullptr; }
    void* GetInterface(const char*) override { return nullptr; }
    // Reports success without writing anything, and DeSerialize leaves m_value as it was, so a
    // round trip through a stream does not carry the integer over.
    bool Serialize(Orvel::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return "{7C0F5D2E-0000-4000-8000-00000000A001}"; }
    // The caller receives a new heap object and has to delete it.
    IDynamicPropertyValue* Clone() const override { return new CIntPropertyValue(*this); }
    bool Equals(const IDynamicPropertyValue& other) const override
    {
        // The pointer form of dynamic_cast gives null for a value of another type, which makes the
        // comparison false instead of throwing.
        const auto* value = dynamic_cast<const CIntPropertyValue*>(&other);
        return value != nullptr && value->m_value == m_value;
    }

    int GetValue() const { return m_value; }
    void SetValue(int value) { m_value = value; }

private:
    int m_value;
};

// y = slope * x.
class CLinearFunction : public virtual Orvel::Math::IFunction
{
public:
    explicit CLinearFunction(double slope) : m_slope(slope) {}
    CLinearFunction(const CLinearFunction& other) : m_slope(other.m_slope) {}

    double Evaluate(double x) const override { return m_slope * x; }
    IFunction* Clone() const override { return new CLinearFunction(*this); }
    const char* GetTypeId() const override { return "{7C0F5D2E-0000-4000-8000-00000000A002}"; }
    bool Serialize(Orvel::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream&) override { return true; }

private:
    double m_slope;
};

} // namespace Orvel::Tests
