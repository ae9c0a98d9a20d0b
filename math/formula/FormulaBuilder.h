#pragma once

// Formula builders: the formula texts of skins turned into constants, curves
// and surfaces. A build parses the text with the formula grammar and walks the
// syntax tree into a tree of library objects: clones of the shared library
// functions, constants, combinations, compositions, conditionals and, for the
// parametrised builds, parameter objects.
//
// Every build parses anew (no cache of texts or results; only the thread's
// recognizers are reused, see math/formula/FormulaParse.h) and returns a new object
// owned by the caller, or null. Null is the only failure signal; the builders write no
// message of their own (the parser shows syntax errors on standard error). A
// build fails for a null text, a syntax error, a string or date literal, an
// unknown name (plain builds), an unknown call, a call with the wrong number of
// arguments, a number that does not convert, or a formula nested deeper than
// kMaxFormulaDepth; a failed build leaves nothing behind.
//
// Numbers use '.' as decimal point whatever the process locale. Builds may run
// on several threads at once.

#include <memory>
#include <string>
#include <string_view>

#include "math/functions/Function.h"
#include "math/formula/ParametrizedFunction.h"

struct ANTLR3_BASE_TREE_struct;

namespace Orvel::Math
{

// The deepest formula that builds: at most this many levels of parentheses, and
// at most this many levels in the syntax tree, leaves included (a chain
// 1 + 1 + ... of n operands is n levels deep, -(-(1)) is 3). Deeper texts give
// null; they are refused before parsing when their parentheses alone go too
// deep, so no text can exhaust the stack of the parser, the builder, or the
// evaluation of the built tree.
inline constexpr int kMaxFormulaDepth = 256;

// A constant; the only name it knows is "pi".
IConstant* CreateConstantFromFormula(const char* formula);
// A curve of `variable` (null: no variable).
IFunction* CreateFunctionFromFormula(const char* formula, const char* variable);
// Formulas whose other names are parameters (see math/formula/ParametrizedFunction.h):
// names used as values are constant parameters, names called with one argument
// function parameters, with two arguments binary-function parameters.
TIParametrizedFunction<IConstant>* CreateParametrizedConstantFromFormula(const char* formula);
TIParametrizedFunction<IFunction>* CreateParametrizedFunctionFromFormula(const char* formula,
                                                                          const char* variable);
// A surface of (xVariable, yVariable); when both names are equal, x wins.
TIParametrizedFunction<IBinaryFunction>* CreateParametrizedBinaryFunctionFromFormula(const char* formula,
                                                                                      const char* xVariable,
                                                                                      const char* yVariable);

// ---------------------------------------------------------------------------
// The builders behind the entry points. Each is made for one build; the node
// handlers return a new object for a syntax-tree node, or null when the node
// cannot be built.

using FormulaNode = ANTLR3_BASE_TREE_struct*;

template<class T>
class TLocalFormulaBuilder
{
public:
    TLocalFormulaBuilder() = default;
    TLocalFormulaBuilder(const TLocalFormulaBuilder&) = delete;
    TLocalFormulaBuilder& operator=(const TLocalFormulaBuilder&) = delete;
    virtual ~TLocalFormulaBuilder() = default;

    // The whole build of one text: a new root owned by the caller, or null.
    T* Build(const char* formula);

protected:
    std::unique_ptr<T> BuildNode(FormulaNode node);
    // A node with two operand children joined by `combiner`.
    std::unique_ptr<T> BuildOperator(FormulaNode node, std::unique_ptr<IBinaryFunction> combiner);
    // A call node, handed to the handler of its number of arguments.
    std::unique_ptr<T> BuildCall(FormulaNode node);

    // A name used as a value.
    virtual std::unique_ptr<T> BuildParameter(FormulaNode node) = 0;
    // `outer` applied to the node's only child.
    virtual std::unique_ptr<T> BuildComposition(FormulaNode node, std::unique_ptr<IFunction> outer);
    virtual std::unique_ptr<T> BuildUnaryCall(FormulaNode node);
    virtual std::unique_ptr<T> BuildBinaryCall(FormulaNode node);
    virtual std::unique_ptr<T> BuildTernaryCall(FormulaNode node);

    // "pi" in every kind; null for any other name.
    std::unique_ptr<T> BuildNamedConstant(std::string_view name) const;

private:
    int m_depth = 0;
};

class CConstantFormulaBuilder : public TLocalFormulaBuilder<IConstant>
{
protected:
    std::unique_ptr<IConstant> BuildParameter(FormulaNode node) override;
};

class CFunctionFormulaBuilder : public TLocalFormulaBuilder<IFunction>
{
public:
    // Null sets an empty name, which matches no identifier.
    explicit CFunctionFormulaBuilder(const char* variable = "x");

protected:
    std::unique_ptr<IFunction> BuildParameter(FormulaNode node) override;

private:
    std::string m_variable;
};

class CBinaryFunctionFormulaBuilder : public TLocalFormulaBuilder<IBinaryFunction>
{
public:
    // Null sets an empty name, which matches no identifier.
    CBinaryFunctionFormulaBuilder(const char* xVariable = "x", const char* yVariable = "y");

protected:
    std::unique_ptr<IBinaryFunction> BuildParameter(FormulaNode node) override;

private:
    std::string m_xVariable;
    std::string m_yVariable;
};

template<class T> struct TPlainFormulaBuilderOf;
template<> struct TPlainFormulaBuilderOf<IConstant> { using Type = CConstantFormulaBuilder; };
template<> struct TPlainFormulaBuilderOf<IFunction> { using Type = CFunctionFormulaBuilder; };
template<> struct TPlainFormulaBuilderOf<IBinaryFunction> { using Type = CBinaryFunctionFormulaBuilder; };

// The plain builder of kind T, with every name that the plain builder does not
// know turned into a parameter of the parametrised function being built.
template<class T>
class TParametrizedFunctionFormulaBuilder : public TPlainFormulaBuilderOf<T>::Type
{
    using Base = typename TPlainFormulaBuilderOf<T>::Type;

public:
    using Base::Base;

    // A new parametrised function owned by the caller, or null.
    TIParametrizedFunction<T>* BuildParametrized(const char* formula);

protected:
    std::unique_ptr<T> BuildParameter(FormulaNode node) override;
    std::unique_ptr<T> BuildUnaryCall(FormulaNode node) override;
    std::unique_ptr<T> BuildBinaryCall(FormulaNode node) override;

private:
    TParametrizedFunction<T>* m_target = nullptr;
};

class CParametrizedFunctionFormulaBuilder : public TParametrizedFunctionFormulaBuilder<IFunction>
{
public:
    using TParametrizedFunctionFormulaBuilder<IFunction>::TParametrizedFunctionFormulaBuilder;
};

class CParametrizedBinaryFunctionFormulaBuilder : public TParametrizedFunctionFormulaBuilder<IBinaryFunction>
{
public:
    using TParametrizedFunctionFormulaBuilder<IBinaryFunction>::TParametrizedFunctionFormulaBuilder;
};

extern template class TLocalFormulaBuilder<IConstant>;
extern template class TLocalFormulaBuilder<IFunction>;
extern template class TLocalFormulaBuilder<IBinaryFunction>;
extern template class TParametrizedFunctionFormulaBuilder<IConstant>;
extern template class TParametrizedFunctionFormulaBuilder<IFunction>;
extern template class TParametrizedFunctionFormulaBuilder<IBinaryFunction>;

} // namespace Orvel::Math
