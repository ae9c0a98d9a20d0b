#pragma once

// Compositions feed the value of one function into another; the inner operand
// is always evaluated first, each operand once per call:
// - CConstantComposition: function(constFunction), a curve applied to a constant;
// - CBinaryFunctionComposition: function(binaryFunction(x, y)), a curve applied
//   to a surface;
// - CFunctionsComposition: a chain of curves applied one after the other to x,
//   element 0 first (empty elements are skipped; with none the value is x).
//
// The first two keep their operands in ownership holders: an operand that is not
// owned (a shared instance, or the caller's) must outlive the composition and is
// never changed or deleted by it. Copies own clones of both operands. Operands
// are never null: a null given to a constructor, and a stored null record, give
// the default operand (the shared Identity curve, a constant 0, the shared
// Average surface).
//
// Stored forms: typed records "function" and "constFunction", or "function" and
// "binaryFunction". Restoring reads each record into its holder (in place when
// it has the held object's class; a borrowed operand is never read into). A
// member that is missing or unreadable keeps its operand on a partial stream and
// gets its default on a complete one; a null record gets its default on both. A
// constant composition reports true only when both members were read; a
// binary-function composition also reports true on a partial stream.
//
// CFunctionsComposition stores and restores the list of TNFunctionsAggregate.
//
// Evaluation is const and may run on several threads while nobody restores,
// changes or destroys the object.

#include "core/base/Ownership.h"
#include "math/compound/FunctionsAggregate.h"

namespace Orvel::Math
{

class CConstantComposition final : public virtual IConstant
{
public:
    // Made by the registry: an owned clone of Identity applied to an owned constant 0.
    CConstantComposition();
    // Both holders take their pointer with the same flag (owned == 1: the
    // composition deletes them).
    CConstantComposition(const IFunction* function, const IConstant* constFunction, int owned);
    CConstantComposition(const CConstantComposition& other) = default;
    CConstantComposition& operator=(const CConstantComposition&) = delete;

    const IFunction& GetFunction() const { return *m_function.GetObject(); }
    const IConstant& GetConstFunction() const { return *m_constFunction.GetObject(); }

    double GetValue() const override;
    IConstant* Clone() const override;
    const char* GetTypeId() const override;
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    Core::TOwnershipWithClone<const IFunction> m_function;
    Core::TOwnershipWithClone<const IConstant> m_constFunction;
};

class CBinaryFunctionComposition final : public virtual IBinaryFunction
{
public:
    // Made by the registry: the shared Identity applied to the shared Average,
    // neither owned (value (x + y) / 2).
    CBinaryFunctionComposition();
    // Both holders take their pointer with the same flag (owned == 1: the
    // composition deletes them).
    CBinaryFunctionComposition(const IFunction* function, const IBinaryFunction* binaryFunction, int owned);
    CBinaryFunctionComposition(const CBinaryFunctionComposition& other) = default;
    CBinaryFunctionComposition& operator=(const CBinaryFunctionComposition&) = delete;

    const IFunction& GetFunction() const { return *m_function.GetObject(); }
    const IBinaryFunction& GetBinaryFunction() const { return *m_binaryFunction.GetObject(); }

    double Evaluate(double x, double y) const override;
    IBinaryFunction* Clone() const override;
    const char* GetTypeId() const override;
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    Core::TOwnershipWithClone<const IFunction> m_function;
    Core::TOwnershipWithClone<const IBinaryFunction> m_binaryFunction;
};

class CFunctionsComposition final : public TNFunctionsAggregate<IFunction>
{
public:
    // `count` empty elements; owned == 1 makes the composition own what it is
    // given. Made by the registry with no elements, not owning (value x).
    explicit CFunctionsComposition(int count = 0, int owned = 0);
    // Owns clones of other's present elements.
    CFunctionsComposition(const CFunctionsComposition& other) = default;

    TNFunctionsAggregate* Duplicate() const override;
    const char* GetTypeId() const override;
    double Evaluate(double x) const override;
};

} // namespace Orvel::Math

ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CConstantComposition, "CConstantComposition",
                        "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CBinaryFunctionComposition, "CBinaryFunctionComposition",
                        "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CFunctionsComposition, "CFunctionsComposition",
                        "{C6B18AB7-10C4-46c3-975E-91255060ECA9}");
