#pragma once

// Conditional values: the value of "value if true" where the condition holds,
// else of "value if false". One class per kind (constants, curves, surfaces),
// all from TIfFunction<T>.
//
// Evaluation passes the same arguments to the condition and then to exactly one
// of the two values. The condition holds when its value is above or below 0:
// +0, -0 and NaN select "value if false".
//
// Operands are never null. A conditional either owns its three operands (and
// deletes them with itself or when a restore replaces them) or borrows them
// (their owner keeps them alive longer). Copies own clones of the operands, and
// every restore leaves the conditional owning its operands: borrowed operands
// that a restore keeps are replaced by clones first, so a shared instance is
// never deleted.
//
// Stored form: the typed records "func1" (condition), "func2" (value if true)
// and "func3" (value if false). Restoring: a record of the operand's own class
// is read in place; another class replaces the operand; a stored null keeps the
// current operand. A record that cannot be read keeps the operand on a partial
// stream (the restore succeeds) and puts a default operand in its place on a
// complete stream (the restore fails).
//
// Evaluation is const and may run on several threads while nobody restores or
// destroys the object.

#include "math/functions/Function.h"

namespace Orvel::Math
{

template <class T> class TIfFunction : public virtual T
{
public:
    TIfFunction& operator=(const TIfFunction&) = delete;
    ~TIfFunction() override;

    // A new default operand of this kind, owned by the caller.
    virtual T* CreateDefaultOperand() const = 0;

    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    const T& GetCondition() const { return *m_condition; }
    const T& GetValueIfTrue() const { return *m_valueIfTrue; }
    const T& GetValueIfFalse() const { return *m_valueIfFalse; }
    bool OwnsOperands() const { return m_ownsOperands; }

protected:
    // Stores the operands as given. A null operand becomes a default one; a
    // borrowing conditional then owns clones of the other two as well.
    TIfFunction(T* condition, T* valueIfTrue, T* valueIfFalse, bool ownsOperands);
    // Owns clones of other's operands, whether other owns its operands or not.
    TIfFunction(const TIfFunction& other);

private:
    T* m_condition = nullptr;
    T* m_valueIfTrue = nullptr;
    T* m_valueIfFalse = nullptr;
    bool m_ownsOperands = false;
};

// Made by the registry: three owned constants 0 (evaluates to 0).
class CConstantsIf : public TIfFunction<IConstant>
{
public:
    CConstantsIf();
    CConstantsIf(IConstant* condition, IConstant* valueIfTrue, IConstant* valueIfFalse, bool ownsOperands);
    CConstantsIf(const CConstantsIf& other) = default;

    IConstant* CreateDefaultOperand() const override;
    const char* GetTypeId() const override;
    double GetValue() const override;
    IConstant* Clone() const override;
};

// Made by the registry: the shared Identity three times, borrowed (evaluates to x).
class CFunctionsIf : public TIfFunction<IFunction>
{
public:
    CFunctionsIf();
    CFunctionsIf(IFunction* condition, IFunction* valueIfTrue, IFunction* valueIfFalse, bool ownsOperands);
    CFunctionsIf(const CFunctionsIf& other) = default;

    IFunction* CreateDefaultOperand() const override;
    const char* GetTypeId() const override;
    double Evaluate(double x) const override;
    IFunction* Clone() const override;
};

// Made by the registry: the shared Average three times, borrowed (evaluates to (x + y) / 2).
class CBinaryFunctionsIf : public TIfFunction<IBinaryFunction>
{
public:
    CBinaryFunctionsIf();
    CBinaryFunctionsIf(IBinaryFunction* condition, IBinaryFunction* valueIfTrue,
                       IBinaryFunction* valueIfFalse, bool ownsOperands);
    CBinaryFunctionsIf(const CBinaryFunctionsIf& other) = default;

    IBinaryFunction* CreateDefaultOperand() const override;
    const char* GetTypeId() const override;
    double Evaluate(double x, double y) const override;
    IBinaryFunction* Clone() const override;
};

extern template class TIfFunction<IConstant>;
extern template class TIfFunction<IFunction>;
extern template class TIfFunction<IBinaryFunction>;

} // namespace Orvel::Math

ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CConstantsIf, "CConstantsIf", "{549EE09F-9F56-4242-88D7-AE4A6F915E8B}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CFunctionsIf, "CFunctionsIf", "{73BD765D-A0CB-4069-8B58-A08ABA3A88F7}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CBinaryFunctionsIf, "CBinaryFunctionsIf",
                        "{3CBEA486-8961-436A-8448-1A70D5E80E37}");
