#pragma once

// TNFunctionsAggregate<IFunction>: a numbered list of curves behind the curves
// made of several others (function compositions, function operations). An
// element may be null: the position then holds no function, and evaluation
// skips it. The aggregate either owns its elements (deletes them with itself,
// when they are replaced and when the count drops them) or refers to them
// (their owner keeps them alive longer and clears them before they go).
//
// Stored form: a child "functions" holding "itemCount" and the typed records
// "item0", "item1", ... (a null element is a null record).
// Restoring:
// - an aggregate that refers to its elements never reads into them or deletes
//   them: on a partial stream it first takes clones of them, on a complete one
//   every element is read anew;
// - success: elements past the stored count are dropped, and each element takes
//   the object read for it (on a partial stream a record that yields nothing
//   keeps the element); the aggregate then owns its elements; true;
// - failure: objects made for the read are deleted; a complete stream empties
//   the aggregate; the result is the stream's IsPartial.
//
// Evaluation is const and may run on several threads while nobody changes,
// restores or destroys the aggregate.

#include "core/base/Collections.h"
#include "core/base/DynamicVector.h"
#include "math/functions/Function.h"
#include "math/compound/Operands.h"

namespace Orvel::Math
{

template <class T> class TNFunctionsAggregate : public virtual T, public virtual Core::ICount
{
public:
    TNFunctionsAggregate& operator=(const TNFunctionsAggregate&) = delete;
    ~TNFunctionsAggregate() override;

    // A new copy of the concrete object, owned by the caller; serves Clone.
    virtual TNFunctionsAggregate* Duplicate() const = 0;
    T* Clone() const override { return Duplicate(); }

    int GetCount() const override { return m_functions.GetCount(); }
    // Dropped elements are deleted when owned; added ones are null. Negative counts count as 0.
    void SetCount(int count) override;

    // Stores `function` (null allowed) at `index`, owned under the aggregate's
    // rule; the element it replaces is deleted when owned. An index outside
    // 0 .. count - 1 is ignored (and `function` is then not taken).
    void SetFunction(int index, T* function);
    // Null for an empty position or an index out of range.
    const T* GetFunction(int index) const
    {
        return index >= 0 && index < m_functions.GetCount() ? m_functions[index] : nullptr;
    }
    bool OwnsFunctions() const { return m_owned == 1; }

    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

protected:
    using Plain = typename Detail::TPlainFunctionOf<T>::Type;

    // `count` null elements; owned == 1 makes the aggregate own what it is given.
    TNFunctionsAggregate(int count, int owned);
    // Clones every present element of other and owns the clones.
    TNFunctionsAggregate(const TNFunctionsAggregate& other);

    // The plain function behind the element at `index` when it is a library
    // object (math/functions/ScalarFunctions.h), for evaluation to call directly; null
    // otherwise. Kept for the first few elements only: the compositions that
    // formulas build have two.
    Plain GetPlainFunction(int index) const
    {
        return index >= 0 && index < kShortcutCount ? m_plainFunctions[index] : nullptr;
    }

private:
    static constexpr int kShortcutCount = 2;

    void DeleteOwned(int from);
    // Looks up the plain functions again; called whenever an element changes.
    void TakeShortcuts();

    Core::TDynamicVector<T*> m_functions;
    int m_owned = 0;
    Plain m_plainFunctions[kShortcutCount] = {};
};

extern template class TNFunctionsAggregate<IFunction>;

} // namespace Orvel::Math
