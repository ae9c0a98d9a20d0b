#pragma once

// Parametrised functions: a constant, curve or surface built from a formula,
// with the open names of the formula as parameters set by name.
//
// A formula has three sorts of parameter, each with its own name space:
// - constant parameters, names used as values ("offset" in "x + offset");
//   0 until set;
// - function parameters, names called with one argument ("shape(x)");
//   the identity until set;
// - binary-function parameters, names called with two arguments ("mix(a, b)");
//   the average of the two arguments until set.
// Names are compared byte for byte ("Gain" and "gain" differ). Every occurrence
// of a name in the formula is one parameter object inside the function tree;
// setting the name sets all of them.
//
// There are no change notifications: the holder sets parameters and evaluates
// GetFunction() on one thread, or serialises both itself.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/Collections.h"
#include "math/functions/Constant.h"
#include "math/functions/ConstantFunction.h"
#include "math/functions/Function.h"
#include "math/functions/FunctionProxy.h"

namespace Orvel::Math
{

template<class T>
class TIParametrizedFunction
{
public:
    // The function built from the formula; it stays owned by the parametrised function.
    virtual T* GetFunction() const = 0;
    // Gives `value` to every occurrence of the constant parameter `name`. False
    // (nothing changed) for a null name or a name the formula does not use as a value.
    virtual bool SetConstantParameter(const char* name, double value) = 0;
    // Makes every occurrence of the function parameter `name` forward to its own
    // clone of `function`; later changes to `function` do not reach the formula.
    // False (nothing changed) for a null name or a name not called with one argument.
    virtual bool SetFunctionParameter(const char* name, const IFunction& function) = 0;
    // The same for names called with two arguments.
    virtual bool SetBinaryFunctionParameter(const char* name, const IBinaryFunction& function) = 0;

    // New iterators over the names of each sort, owned by the caller, at their
    // end (call First), each name once, in no defined order. They read the live
    // parametrised function and must be deleted before it.
    virtual Core::IConstValueIterator<const char*>* CreateConstantParametersIterator() = 0;
    virtual Core::IConstValueIterator<const char*>* CreateFunctionParametersIterator() = 0;
    virtual Core::IConstValueIterator<const char*>* CreateBinaryFunctionParametersIterator() = 0;

    virtual ~TIParametrizedFunction() = default;
};

// The constant class of each kind: the objects that stand for constant parameters.
template<class T> struct TConstantParameterOf;
template<> struct TConstantParameterOf<IConstant> { using Type = CConstant; };
template<> struct TConstantParameterOf<IFunction> { using Type = CConstantFunction; };
template<> struct TConstantParameterOf<IBinaryFunction> { using Type = CConstantBinaryFunction; };

// Filled by the parametrised formula builders: every parameter object they put
// into the tree is added under its name, then the finished tree is handed over
// with SetFunction. The lists refer to objects that the tree owns.
template<class T>
class TParametrizedFunction : public virtual TIParametrizedFunction<T>
{
public:
    using ConstantParameter = typename TConstantParameterOf<T>::Type;

    TParametrizedFunction() = default;
    TParametrizedFunction(const TParametrizedFunction&) = delete;
    TParametrizedFunction& operator=(const TParametrizedFunction&) = delete;
    ~TParametrizedFunction() override;

    // Deletes the current root and takes ownership of `root` (null allowed).
    // The parameter objects added so far must belong to `root`'s tree.
    virtual void SetFunction(T* root);

    // Record one occurrence of a name; the object is not owned here.
    void AddConstantParameter(const char* name, ConstantParameter* parameter);
    void AddFunctionParameter(const char* name, CFunctionProxy* parameter);
    void AddBinaryFunctionParameter(const char* name, CBinaryFunctionProxy* parameter);

    T* GetFunction() const override { return m_root.get(); }
    bool SetConstantParameter(const char* name, double value) override;
    bool SetFunctionParameter(const char* name, const IFunction& function) override;
    bool SetBinaryFunctionParameter(const char* name, const IBinaryFunction& function) override;
    Core::IConstValueIterator<const char*>* CreateConstantParametersIterator() override;
    Core::IConstValueIterator<const char*>* CreateFunctionParametersIterator() override;
    Core::IConstValueIterator<const char*>* CreateBinaryFunctionParametersIterator() override;

private:
    template<class P>
    using TParameterMap = std::unordered_map<std::string, std::vector<P*>>;

    TParameterMap<ConstantParameter> m_constants;
    TParameterMap<CFunctionProxy> m_functions;
    TParameterMap<CBinaryFunctionProxy> m_binaryFunctions;
    std::unique_ptr<T> m_root;
};

extern template class TParametrizedFunction<IConstant>;
extern template class TParametrizedFunction<IFunction>;
extern template class TParametrizedFunction<IBinaryFunction>;

} // namespace Orvel::Math
