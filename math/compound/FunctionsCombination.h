#pragma once

// Combinations: two operands of one kind joined by a surface, the combining
// function, whose first argument is the value of func1 and second the value of
// func2. One class per kind (constants, curves, surfaces), all from
// TNFunctionsCombination<T>. Evaluation computes func1, then func2, then calls
// the combining function once; nothing is cached.
//
// Operands are never null. A combination either owns func1, func2 and the
// combining function (and deletes them, in that order, with itself or when a
// restore replaces them) or refers to them (their owner keeps them alive
// longer). Copies own clones, and every restore leaves the combination owning
// its operands: referred operands that a restore keeps are replaced by clones
// first, so a shared instance is never deleted.
//
// Stored form: the typed records "func1", "func2" and "combineFunction".
// Restoring: a record of the operand's own class is read in place; another class
// replaces the operand; a stored null keeps the current operand. A record that
// cannot be read keeps the operand on a partial stream (the restore succeeds)
// and puts a default in its place on a complete stream (the restore fails): the
// kind's default operand, or a clone of the shared Average as combining function.
//
// Evaluation is const and may run on several threads while nobody restores or
// destroys the object. It reads the operands through shortcuts (identity and
// flat operands without a call, library ones through their plain functions,
// see Detail::TOperandShortcut), which give the values of the objects.

#include "math/functions/Function.h"
#include "math/compound/Operands.h"

namespace Orvel::Math
{

template <class T> class TNFunctionsCombination : public virtual T
{
public:
    TNFunctionsCombination& operator=(const TNFunctionsCombination&) = delete;
    ~TNFunctionsCombination() override;

    // A new default operand of this kind, owned by the caller.
    virtual T* CreateDefaultOperand() const = 0;

    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    const T& GetFunc1() const { return *m_func1; }
    const T& GetFunc2() const { return *m_func2; }
    const IBinaryFunction& GetCombineFunction() const { return *m_combineFunction; }
    bool OwnsOperands() const { return m_owned; }

protected:
    // Stores the three objects as given; owned == 1 makes the combination own
    // them, any other value makes it refer to them. A null one becomes a
    // default; a referring combination then owns clones of the others as well.
    TNFunctionsCombination(T* func1, T* func2, IBinaryFunction* combineFunction, int owned);
    // Owns clones of other's three objects, whether other owns them or not.
    TNFunctionsCombination(const TNFunctionsCombination& other);

    // How evaluation reads func1 and func2.
    const Detail::TOperandShortcut<T>& GetShortcut1() const { return m_shortcut1; }
    const Detail::TOperandShortcut<T>& GetShortcut2() const { return m_shortcut2; }
    // The combining function applied to the values of func1 and func2.
    double Combine(double first, double second) const
    {
        return m_plainCombine != nullptr ? m_plainCombine(first, second)
                                         : m_combineFunction->Evaluate(first, second);
    }

private:
    // Looks up the shortcuts again; called whenever an operand changes.
    void TakeShortcuts();

    T* m_func1 = nullptr;
    T* m_func2 = nullptr;
    IBinaryFunction* m_combineFunction = nullptr;
    bool m_owned = false;

    Detail::TOperandShortcut<T> m_shortcut1;
    Detail::TOperandShortcut<T> m_shortcut2;
    PlainBinaryFunction m_plainCombine = nullptr;
};

// Made by the registry: owned constants 0 and 0 and a clone of Average (value 0).
class CConstantsCombination : public TNFunctionsCombination<IConstant>
{
public:
    CConstantsCombination();
    CConstantsCombination(IConstant* func1, IConstant* func2, IBinaryFunction* combineFunction, int owned);
    CConstantsCombination(const CConstantsCombination& other) = default;

    IConstant* CreateDefaultOperand() const override;
    const char* GetTypeId() const override;
    double GetValue() const override;
    IConstant* Clone() const override;
};

// Made by the registry: the shared Identity twice and the shared Average, referred to (value x).
class CFunctionsCombination : public TNFunctionsCombination<IFunction>
{
public:
    CFunctionsCombination();
    CFunctionsCombination(IFunction* func1, IFunction* func2, IBinaryFunction* combineFunction, int owned);
    CFunctionsCombination(const CFunctionsCombination& other) = default;

    IFunction* CreateDefaultOperand() const override;
    const char* GetTypeId() const override;
    double Evaluate(double x) const override;
    IFunction* Clone() const override;
};

// Made by the registry: the shared Average three times, referred to (value (x + y) / 2).
class CBinaryFunctionsCombination : public TNFunctionsCombination<IBinaryFunction>
{
public:
    CBinaryFunctionsCombination();
    CBinaryFunctionsCombination(IBinaryFunction* func1, IBinaryFunction* func2,
                                IBinaryFunction* combineFunction, int owned);
    CBinaryFunctionsCombination(const CBinaryFunctionsCombination& other) = default;

    IBinaryFunction* CreateDefaultOperand() const override;
    const char* GetTypeId() const override;
    double Evaluate(double x, double y) const override;
    IBinaryFunction* Clone() const override;
};

extern template class TNFunctionsCombination<IConstant>;
extern template class TNFunctionsCombination<IFunction>;
extern template class TNFunctionsCombination<IBinaryFunction>;

} // namespace Orvel::Math

ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CConstantsCombination, "CConstantsCombination",
                        "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CFunctionsCombination, "CFunctionsCombination",
                        "{FA439331-DF20-4e00-8922-1FEEE83F9B39}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CBinaryFunctionsCombination, "CBinaryFunctionsCombination",
                        "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}");
