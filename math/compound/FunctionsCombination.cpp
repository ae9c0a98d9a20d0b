/*
 * Evaluates two operands on the same arguments and merges the two results with a binary function.
 * The template holds ownership, copying and restoring for the three operand kinds; the classes
 * after it add evaluation, the default operand and the type id. One flag covers all three
 * operands, so they are owned together or borrowed together. Construction and restoring leave no
 * operand null, which is why copying, writing and evaluating use them unchecked. Both also end in
 * TakeShortcuts, because evaluation goes through what it stores.
 */
#include "math/compound/FunctionsCombination.h"

#include "core/objects/StaticFactory.h"
#include "math/functions/BinaryFunctions.h"
#include "math/functions/Constant.h"
#include "math/compound/Operands.h"
#include "math/functions/ScalarFunctions.h"

namespace Orvel::Math
{

namespace
{
// Serialize and DeSerialize share these names; after a rename, operands in data stored earlier
// would no longer be found.
constexpr char kFunc1Name[] = "func1";
constexpr char kFunc2Name[] = "func2";
constexpr char kCombineFunctionName[] = "combineFunction";
} // namespace

// Three present operands are taken as given, owned or borrowed. If one is missing, its default is
// a new object that must be deleted here, so borrowed operands are cloned first and the
// combination becomes the owner of all. For example, (f, null, g) with `owned` 0 ends as a clone
// of f, a new default and a clone of g, while f and g stay with the caller.
template <class T>
TNFunctionsCombination<T>::TNFunctionsCombination(T* func1, T* func2, IBinaryFunction* combineFunction,
                                                  int owned)
    : m_func1(func1), m_func2(func2), m_combineFunction(combineFunction), m_owned(owned == 1)
{
    if (m_func1 != nullptr && m_func2 != nullptr && m_combineFunction != nullptr)
    {
        TakeShortcuts();
        return;
    }
    if (!m_owned)
    {
        Detail::TakeClone(m_func1);
        Detail::TakeClone(m_func2);
        Detail::TakeClone(m_combineFunction);
        m_owned = true;
    }
    // The default comes from the template function and not from CreateDefaultOperand, whose
    // implementations belong to derived classes that are not constructed yet at this point.
    if (m_func1 == nullptr)
        m_func1 = Detail::NewDefaultOperand<T>();
    if (m_func2 == nullptr)
        m_func2 = Detail::NewDefaultOperand<T>();
    if (m_combineFunction == nullptr)
        m_combineFunction = Detail::NewDefaultOperand<IBinaryFunction>();
    TakeShortcuts();
}

// Clones even when `other` only borrows, so the copy does not depend on how long those operands
// live.
template <class T>
TNFunctionsCombination<T>::TNFunctionsCombination(const TNFunctionsCombination& other)
    : m_func1(other.m_func1->Clone()), m_func2(other.m_func2->Clone()),
      m_combineFunction(other.m_combineFunction->Clone()), m_owned(true)
{
    TakeShortcuts();
}

// Must run after any change of an operand pointer; otherwise the shortcuts would still describe
// the operand that was replaced.
template <class T> void TNFunctionsCombination<T>::TakeShortcuts()
{
    m_plainCombine = PlainFunctionOf(m_combineFunction);
    m_shortcut1.Take(m_func1);
    m_shortcut2.Take(m_func2);
}

template <class T> TNFunctionsCombination<T>::~TNFunctionsCombination()
{
    // Borrowed operands can be the shared library instances, as in a default-built
    // CFunctionsCombination, and must outlive this object.
    if (!m_owned)
        return;
    delete m_func1;
    delete m_func2;
    delete m_combineFunction;
}

template <class T> bool TNFunctionsCombination<T>::Serialize(Serialization::IWriteDataStream& out) const
{
    using Serialization::CTypeSerializer;
    bool written = out.WriteObject(kFunc1Name, CTypeSerializer(m_func1));
    // The write stands before `&& written`, so a failed record does not keep the later ones from
    // being written.
    written = out.WriteObject(kFunc2Name, CTypeSerializer(m_func2)) && written;
    written = out.WriteObject(kCombineFunctionName, CTypeSerializer(m_combineFunction)) && written;
    return written;
}

template <class T> bool TNFunctionsCombination<T>::DeSerialize(const Serialization::IReadDataStream& in)
{
    const bool partial = in.IsPartial();
    // A partial record changes only what it names, so the rest must become ours first.
    if (!m_owned && partial)
    {
        Detail::TakeClone(m_func1);
        Detail::TakeClone(m_func2);
        Detail::TakeClone(m_combineFunction);
        m_owned = true;
    }

    // A borrowed operand is withheld from the reader, which could otherwise change a shared
    // instance in place. After the step above this happens only on a complete stream.
    T* func1 = m_owned ? m_func1 : nullptr;
    T* func2 = m_owned ? m_func2 : nullptr;
    IBinaryFunction* combineFunction = m_owned ? m_combineFunction : nullptr;
    const auto defaultOperand = [this] { return CreateDefaultOperand(); };
    bool allRead = Detail::ReadOperand(in, kFunc1Name, func1, defaultOperand);
    // Reading comes first in the expression, so that each operand gets its object or its default
    // even after an earlier failure.
    allRead = Detail::ReadOperand(in, kFunc2Name, func2, defaultOperand) && allRead;
    allRead = Detail::ReadOperand(in, kCombineFunctionName, combineFunction,
                                  [] { return Detail::NewDefaultOperand<IBinaryFunction>(); }) &&
              allRead;

    // All three replacements need the ownership from before the restore, so the flag changes only
    // after them.
    Detail::ReplaceOperand(m_func1, func1, m_owned);
    Detail::ReplaceOperand(m_func2, func2, m_owned);
    Detail::ReplaceOperand(m_combineFunction, combineFunction, m_owned);
    m_owned = true;
    TakeShortcuts();
    // A complete stream without a readable "func2" leaves a default there, keeps the other two as
    // read, and returns false. On a partial stream the same failure keeps the present func2 and
    // returns true.
    return allRead || partial;
}

// The member definitions are in this file, so a further operand kind needs its own line here.
template class TNFunctionsCombination<IConstant>;
template class TNFunctionsCombination<IFunction>;
template class TNFunctionsCombination<IBinaryFunction>;

// CConstantsCombination -------------------------------------------------------------

CConstantsCombination::CConstantsCombination()
    : TNFunctionsCombination(new CConstant(0.0), new CConstant(0.0), GetAverageBinaryFunction()->Clone(), 1)
{
}

CConstantsCombination::CConstantsCombination(IConstant* func1, IConstant* func2,
                                             IBinaryFunction* combineFunction, int owned)
    : TNFunctionsCombination(func1, func2, combineFunction, owned)
{
}

IConstant* CConstantsCombination::CreateDefaultOperand() const
{
    return Detail::NewDefaultOperand<IConstant>();
}

const char* CConstantsCombination::GetTypeId() const
{
    return Runtime::TypeIdOf<CConstantsCombination>();
}

// Nothing is cached: the operands are asked on each call, so a changed operand shows in the next
// value.
double CConstantsCombination::GetValue() const
{
    const double first = GetFunc1().GetValue();
    const double second = GetFunc2().GetValue();
    return Combine(first, second);
}

IConstant* CConstantsCombination::Clone() const
{
    return new CConstantsCombination(*this);
}

// CFunctionsCombination -------------------------------------------------------------

CFunctionsCombination::CFunctionsCombination()
    : TNFunctionsCombination(GetIdentityFunction(), GetIdentityFunction(), GetAverageBinaryFunction(), 0)
{
}

CFunctionsCombination::CFunctionsCombination(IFunction* func1, IFunction* func2,
                                             IBinaryFunction* combineFunction, int owned)
    : TNFunctionsCombination(func1, func2, combineFunction, owned)
{
}

IFunction* CFunctionsCombination::CreateDefaultOperand() const
{
    return Detail::NewDefaultOperand<IFunction>();
}

const char* CFunctionsCombination::GetTypeId() const
{
    return Runtime::TypeIdOf<CFunctionsCombination>();
}

// Each shortcut must be paired with the operand it was taken from. For operands f and g, x = 2
// gives Combine(f(2), g(2)), in that order, which matters when the combining function is not
// symmetric.
double CFunctionsCombination::Evaluate(double x) const
{
    const double first = GetShortcut1().Evaluate(GetFunc1(), x);
    const double second = GetShortcut2().Evaluate(GetFunc2(), x);
    return Combine(first, second);
}

// The copy owns its operands even when this object borrows them.
IFunction* CFunctionsCombination::Clone() const
{
    return new CFunctionsCombination(*this);
}

// CBinaryFunctionsCombination -------------------------------------------------------

CBinaryFunctionsCombination::CBinaryFunctionsCombination()
    : TNFunctionsCombination(GetAverageBinaryFunction(), GetAverageBinaryFunction(),
                             GetAverageBinaryFunction(), 0)
{
}

CBinaryFunctionsCombination::CBinaryFunctionsCombination(IBinaryFunction* func1, IBinaryFunction* func2,
                                                         IBinaryFunction* combineFunction, int owned)
    : TNFunctionsCombination(func1, func2, combineFunction, owned)
{
}

IBinaryFunction* CBinaryFunctionsCombination::CreateDefaultOperand() const
{
    return Detail::NewDefaultOperand<IBinaryFunction>();
}

const char* CBinaryFunctionsCombination::GetTypeId() const
{
    return Runtime::TypeIdOf<CBinaryFunctionsCombination>();
}

// Both operands receive the same x and y; their results, not the arguments, go to the combining
// function.
double CBinaryFunctionsCombination::Evaluate(double x, double y) const
{
    const double first = GetShortcut1().Evaluate(GetFunc1(), x, y);
    const double second = GetShortcut2().Evaluate(GetFunc2(), x, y);
    return Combine(first, second);
}

IBinaryFunction* CBinaryFunctionsCombination::Clone() const
{
    return new CBinaryFunctionsCombination(*this);
}

} // namespace Orvel::Math

// These lines stand outside the namespace, hence the full names; each pairs a class with the
// interface its Clone returns.
ORVEL_REGISTER_CLASS(Orvel::Math::CConstantsCombination, Orvel::Math::IConstant);
ORVEL_REGISTER_CLASS(Orvel::Math::CFunctionsCombination, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CBinaryFunctionsCombination, Orvel::Math::IBinaryFunction);
