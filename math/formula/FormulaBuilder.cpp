/*
 * Turns a formula text into a tree of function objects by walking the parser's syntax tree. An
 * entry point makes a builder, whose Build checks the bracket depth, parses, and hands the root to
 * BuildNode. BuildNode chooses a handler by token kind, and the handlers call BuildNode again for
 * the children before joining the finished parts. The virtual handlers decide what a name means:
 * the plain builders know pi and their variables, while the parametrised ones register other names
 * in m_target, which is set only while BuildParametrized runs. Failure travels up as null, and the
 * unique_ptrs delete the parts already built.
 */
#include "math/formula/FormulaBuilder.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "core/strings/StringFunctions.h"
#include "math/functions/BinaryFunctions.h"
#include "math/functions/Constant.h"
#include "math/functions/ConstantFunction.h"
#include "math/formula/FormulaParse.h"
#include "math/compound/FunctionsCombination.h"
#include "math/compound/FunctionsComposition.h"
#include "math/compound/IfFunction.h"
#include "math/functions/ScalarFunctions.h"

// Last: the generated headers define the token kinds as macros (OR, NOT, PLUS ...).
#include "FormulaLexer.h"
#include "FormulaParser.h"

// The token kinds that syntax trees carry are part of the language (the vocabulary
// file fixes them for the generator); a grammar edit must not renumber them.
static_assert(PARAM == 4 && NEGATE == 5 && STRING == 6 && OR == 7 && AND == 8 && EQUALS == 9 &&
              NOTEQUALS == 10 && LTH == 11 && LTEQ == 12 && GT == 13 && GTEQ == 14 && PLUS == 15 &&
              MINUS == 16 && MULT == 17 && DIV == 18 && MOD == 19 && POW == 20 && NOT == 21 &&
              INTEGER == 22 && FLOAT == 23 && DATETIME == 24 && BOOLEAN == 25 && IDENT == 26 && WS == 30 &&
              T__31 == 31 && T__32 == 32 && T__33 == 33,
              "token kinds of the formula language");

namespace Orvel::Math
{

namespace
{

constexpr double kPi = 3.141592653589793;

// The objects of each kind that the builders create; each takes ownership of
// what it is given only once it exists, so nothing leaks when allocation fails.
template<class T> struct TFormulaKind;

// Constant formulas are built as objects too, not folded into one number: sqrt(4) becomes a
// composition of a square-root clone and a CConstant of 4.
template<> struct TFormulaKind<IConstant>
{
    using Combination = CConstantsCombination;
    using Conditional = CConstantsIf;

    static std::unique_ptr<IConstant> NewConstant(double value) { return std::make_unique<CConstant>(value); }

    static std::unique_ptr<IConstant> NewComposition(std::unique_ptr<IFunction>& outer,
                                                     std::unique_ptr<IConstant>& inner)
    {
        // The operands are lent with get() and released only after make_unique returns. Calling
        // release() in the argument list would lose both if the allocation threw.
        auto composition = std::make_unique<CConstantComposition>(outer.get(), inner.get(), 1);
        outer.release();
        inner.release();
        return composition;
    }
};

template<> struct TFormulaKind<IFunction>
{
    using Combination = CFunctionsCombination;
    using Conditional = CFunctionsIf;

    static std::unique_ptr<IFunction> NewConstant(double value)
    {
        return std::make_unique<CConstantFunction>(value);
    }

    // outer(inner(x)): the operand is element 0, the applied function element 1.
    static std::unique_ptr<IFunction> NewComposition(std::unique_ptr<IFunction>& outer,
                                                     std::unique_ptr<IFunction>& inner)
    {
        // The allocation comes before either release(), so both operands still have an owner if it
        // throws.
        auto composition = std::make_unique<CFunctionsComposition>(2, 1);
        composition->SetFunction(0, inner.release());
        composition->SetFunction(1, outer.release());
        return composition;
    }
};

template<> struct TFormulaKind<IBinaryFunction>
{
    using Combination = CBinaryFunctionsCombination;
    using Conditional = CBinaryFunctionsIf;

    static std::unique_ptr<IBinaryFunction> NewConstant(double value)
    {
        return std::make_unique<CConstantBinaryFunction>(value);
    }

    // outer(inner(x, y)): the outer function takes one argument, because only the inner one sees
    // both variables, as in abs(x - y).
    static std::unique_ptr<IBinaryFunction> NewComposition(std::unique_ptr<IFunction>& outer,
                                                           std::unique_ptr<IBinaryFunction>& inner)
    {
        auto composition = std::make_unique<CBinaryFunctionComposition>(outer.get(), inner.get(), 1);
        outer.release();
        inner.release();
        return composition;
    }
};

// Left and right keep the order of the text, which matters for combiners such as difference and
// division.
template<class T>
std::unique_ptr<T> NewCombination(std::unique_ptr<T>& left, std::unique_ptr<T>& right,
                                  std::unique_ptr<IBinaryFunction>& combiner)
{
    using Combination = typename TFormulaKind<T>::Combination;
    auto combination = std::make_unique<Combination>(left.get(), right.get(), combiner.get(), 1);
    left.release();
    right.release();
    combiner.release();
    return combination;
}

// The condition has the same kind as the two values: in a curve formula, if(x > 1, x, 0) has a
// curve for its condition, built like any other comparison.
template<class T>
std::unique_ptr<T> NewConditional(std::unique_ptr<T>& condition, std::unique_ptr<T>& valueIfTrue,
                                  std::unique_ptr<T>& valueIfFalse)
{
    using Conditional = typename TFormulaKind<T>::Conditional;
    auto conditional = std::make_unique<Conditional>(condition.get(), valueIfTrue.get(), valueIfFalse.get(), true);
    condition.release();
    valueIfTrue.release();
    valueIfFalse.release();
    return conditional;
}

// A built tree owns its nodes, so every use of a shared library function needs a clone of its own.
// The argument is dereferenced unchecked and must not be null.
template<class F>
std::unique_ptr<F> CloneOf(const F* shared)
{
    return std::unique_ptr<F>(shared->Clone());
}

// ------------------------------------------------------------- the tree ---

int ChildCount(FormulaNode node)
{
    // The ANTLR C runtime stores its methods as function pointers in the node, hence the node
    // passed to its own call. The node must not be null.
    return static_cast<int>(node->getChildCount(node));
}

// Callers compare ChildCount with the number they expect before they ask for a child.
FormulaNode ChildAt(FormulaNode node, int index)
{
    return static_cast<FormulaNode>(node->getChild(node, static_cast<ANTLR3_UINT32>(index)));
}

// The token text of a node; empty when it has none. The text of a token that
// the lexer read is the piece of the formula it covers, read in place: asking
// the runtime for it would make a new string object at every look.
std::string_view TextOf(FormulaNode node)
{
    // The returned view borrows memory of the parse, so nothing that outlives the build may keep
    // it. It is not null-terminated in general.
    if (node == nullptr)
        return {};
    const pANTLR3_COMMON_TOKEN token = node->getToken(node);
    // Only a token without a text of its own can be read in place; one whose text was set
    // separately goes through getText below.
    if (token != nullptr && token->textState == ANTLR3_TEXT_NONE && token->input != nullptr)
    {
        // Tokens of an 8-bit stream mark their first and last characters by address.
        const auto data = reinterpret_cast<std::uintptr_t>(token->input->data);
        const auto first = static_cast<std::uintptr_t>(token->start);
        const auto last = static_cast<std::uintptr_t>(token->stop);
        // Marks outside the buffer or in the wrong order fall through to getText. The stop mark is
        // the last character itself, hence the + 1: marks at data + 4 and data + 6 give 3
        // characters.
        if (first >= data && last >= first && last < data + token->input->sizeBuf)
            return {reinterpret_cast<const char*>(first), last - first + 1};
    }
    const pANTLR3_STRING text = node->getText(node);
    if (text == nullptr || text->chars == nullptr)
        return {};
    return {reinterpret_cast<const char*>(text->chars), text->len};
}

// The name of a PARAM node: the text of its only child.
std::string_view ParameterName(FormulaNode node)
{
    // Any other child count gives an empty name, which every BuildParameter turns into null.
    return ChildCount(node) == 1 ? TextOf(ChildAt(node, 0)) : std::string_view();
}

// The one-argument library functions that calls may name.
IFunction* FindUnaryCall(std::string_view name)
{
    struct SEntry
    {
        std::string_view name;
        IFunction* (*shared)();
    };
    // The table holds getters rather than objects, so it can be constexpr and a shared instance is
    // fetched only on a match. The parametrised builder uses the same lookup to see which names
    // are taken: a name added here can no longer be a function parameter.
    static constexpr SEntry kCalls[] = {
        {"exp", &GetExpFunction},     {"log", &GetLogFunction},     {"cosh", &GetCoshFunction},
        {"sinh", &GetSinhFunction},   {"tanh", &GetTanhFunction},   {"sqrt", &GetSquareRootFunction},
        {"cos", &GetCosFunction},     {"sin", &GetSinFunction},     {"tan", &GetTanFunction},
        {"floor", &GetFloorFunction}, {"ceil", &GetCeilFunction},   {"round", &GetRoundFunction},
        {"abs", &GetAbsFunction},
    };
    for (const SEntry& entry : kCalls)
    {
        // The comparison is exact, so case counts: "Sin" does not match.
        if (entry.name == name)
            return entry.shared();
    }
    return nullptr;
}

// The two-argument library functions that calls may name.
IBinaryFunction* FindBinaryCall(std::string_view name)
{
    // These names are taken for two arguments only. In a parametrised build, min called with one
    // argument becomes a function parameter.
    if (name == "min")
        return GetMinBinaryFunction();
    if (name == "max")
        return GetMaxBinaryFunction();
    if (name == "bitvalue")
        return GetBitValueBinaryFunction();
    return nullptr;
}

// The combining function of an operator token, or null.
IBinaryFunction* FindOperator(ANTLR3_UINT32 type)
{
    // NEGATE and NOT are absent because they have one operand; BuildNode handles them before it
    // looks here.
    switch (type)
    {
    case OR: return GetOrBinaryFunction();
    case AND: return GetAndBinaryFunction();
    case EQUALS: return GetEqualityBinaryFunction();
    case NOTEQUALS: return GetNotEqualBinaryFunction();
    case LTH: return GetLowerThanBinaryFunction();
    case LTEQ: return GetLowerThanEqualBinaryFunction();
    case GT: return GetGreaterThanBinaryFunction();
    case GTEQ: return GetGreaterThanEqualBinaryFunction();
    case PLUS: return GetSumBinaryFunction();
    case MINUS: return GetDifferenceBinaryFunction();
    case MULT: return GetProductBinaryFunction();
    case DIV: return GetDivisionBinaryFunction();
    case MOD: return GetModuloBinaryFunction();
    case POW: return GetPowerBinaryFunction();
    // String and date tokens end here too, which is how BuildNode comes to refuse them.
    default: return nullptr;
    }
}

// The recursive-descent parser needs several stack frames per level of
// parentheses, so texts nested too deeply are refused before parsing. Brackets
// inside string or date literals count too: such texts never build anyway.
bool IsNestedTooDeeply(const char* formula)
{
    int depth = 0;
    for (const char* c = formula; *c != '\0'; ++c)
    {
        // The depth rises only on an opening bracket. With a limit of 256 the 257th bracket still
        // open is refused, while any number of pairs side by side stays at depth 1.
        if (*c == '(' && ++depth > kMaxFormulaDepth)
            return true;
        // A surplus closing bracket is ignored; a negative depth would let that many more opening
        // brackets pass the limit.
        if (*c == ')' && depth > 0)
            --depth;
    }
    return false;
}

// Counts one level of the tree walk for as long as it lives.
class CDepthGuard
{
public:
    // Raising here and lowering in the destructor keeps the count right on early returns and
    // exceptions, so siblings start from the same level: both operands of 1 + 2 are at level 2.
    explicit CDepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
    // A copy would lower the counter a second time without having raised it.
    CDepthGuard(const CDepthGuard&) = delete;
    CDepthGuard& operator=(const CDepthGuard&) = delete;
    ~CDepthGuard() { --m_depth; }

    bool IsTooDeep() const { return m_depth > kMaxFormulaDepth; }

private:
    int& m_depth;
};

} // namespace

// ------------------------------------------------------------ the walk ---

template<class T>
T* TLocalFormulaBuilder<T>::Build(const char* formula)
{
    if (formula == nullptr || IsNestedTooDeeply(formula))
        return nullptr;
    try
    {
        // The walk reads nodes and token texts throughout, so the parse stays in scope until the
        // finished root is released.
        CFormulaParse parse(formula);
        const FormulaNode root = parse.Parse();
        if (root == nullptr)
            return nullptr;
        m_depth = 0;
        return BuildNode(root).release();
    }
    catch (...)
    {
        // A failed allocation becomes null like any other failure; unwinding has already freed the
        // partial tree.
        return nullptr;
    }
}

template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildNode(FormulaNode node)
{
    const CDepthGuard level(m_depth);
    // The root is level 1, so a chain 1 + 1 + ... of 256 operands builds and one of 257 does not.
    if (node == nullptr || level.IsTooDeep())
        return nullptr;

    const ANTLR3_UINT32 type = node->getType(node);
    switch (type)
    {
    case PARAM:
        return BuildParameter(node);
    case NEGATE:
        // Negation is a function applied to its operand: -(3) becomes the negate curve composed
        // with the constant 3.
        return BuildComposition(node, CloneOf(GetNegateFunction()));
    case NOT:
        return BuildComposition(node, CloneOf(GetNotFunction()));
    case INTEGER:
    case FLOAT:
    {
        // ParseDouble needs a terminated string, while the view of the 2 in "2+3" is followed
        // directly by the rest of the formula.
        const std::string text(TextOf(node));
        double value = 0.0;
        if (text.empty() || Core::ParseDouble(text.c_str(), value) == 0)
            return nullptr;
        return TFormulaKind<T>::NewConstant(value);
    }
    case BOOLEAN:
    {
        // Truth values become ordinary constants, so they can stand wherever a number can.
        const std::string_view text = TextOf(node);
        if (text == "true")
            return TFormulaKind<T>::NewConstant(1.0);
        if (text == "false")
            return TFormulaKind<T>::NewConstant(0.0);
        return nullptr;
    }
    case IDENT:
        // A name used as a value arrives as PARAM, so an IDENT is a call. One without arguments
        // fails in BuildCall.
        return BuildCall(node);
    default:
        break;
    }
    if (IBinaryFunction* combiner = FindOperator(type))
        return BuildOperator(node, CloneOf(combiner));
    // Strings and dates parse but stand for no number.
    return nullptr;
}

// Serves infix operators and two-argument calls alike, since both are nodes with two children: x +
// 1 and max(x, 1) differ only in the combiner.
template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildOperator(FormulaNode node, std::unique_ptr<IBinaryFunction> combiner)
{
    if (ChildCount(node) != 2 || combiner == nullptr)
        return nullptr;
    // Left is built before right, so a parametrised build registers names in the order of the
    // text: for gain - bias, first gain, then bias.
    std::unique_ptr<T> left = BuildNode(ChildAt(node, 0));
    std::unique_ptr<T> right = BuildNode(ChildAt(node, 1));
    if (left == nullptr || right == nullptr)
        return nullptr;
    return NewCombination(left, right, combiner);
}

template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildCall(FormulaNode node)
{
    // The argument count alone chooses the handler; the name is looked up there, so one name can
    // mean different things with one and with two arguments.
    switch (ChildCount(node))
    {
    case 1: return BuildUnaryCall(node);
    case 2: return BuildBinaryCall(node);
    case 3: return BuildTernaryCall(node);
    default: return nullptr;
    }
}

// Shared by negation, logical not, library calls and function parameters. The outer function stays
// owned here while the argument is built, so a failing argument frees it.
template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildComposition(FormulaNode node, std::unique_ptr<IFunction> outer)
{
    if (ChildCount(node) != 1 || outer == nullptr)
        return nullptr;
    std::unique_ptr<T> inner = BuildNode(ChildAt(node, 0));
    if (inner == nullptr)
        return nullptr;
    return TFormulaKind<T>::NewComposition(outer, inner);
}

template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildUnaryCall(FormulaNode node)
{
    // The parametrised override passes on nodes with another child count, and this test turns them
    // into null.
    if (ChildCount(node) != 1)
        return nullptr;
    IFunction* shared = FindUnaryCall(TextOf(node));
    return shared != nullptr ? BuildComposition(node, CloneOf(shared)) : nullptr;
}

template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildBinaryCall(FormulaNode node)
{
    if (ChildCount(node) != 2)
        return nullptr;
    IBinaryFunction* shared = FindBinaryCall(TextOf(node));
    return shared != nullptr ? BuildOperator(node, CloneOf(shared)) : nullptr;
}

template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildTernaryCall(FormulaNode node)
{
    // No builder here overrides this handler, so a three-argument call under any other name fails
    // in parametrised builds too.
    if (ChildCount(node) != 3 || TextOf(node) != "if")
        return nullptr;
    // Each part is built only when the one before it succeeded, so a bad condition costs no walk
    // through the two values.
    std::unique_ptr<T> condition = BuildNode(ChildAt(node, 0));
    if (condition == nullptr)
        return nullptr;
    std::unique_ptr<T> valueIfTrue = BuildNode(ChildAt(node, 1));
    if (valueIfTrue == nullptr)
        return nullptr;
    std::unique_ptr<T> valueIfFalse = BuildNode(ChildAt(node, 2));
    if (valueIfFalse == nullptr)
        return nullptr;
    return NewConditional(condition, valueIfTrue, valueIfFalse);
}

template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildNamedConstant(std::string_view name) const
{
    if (name == "pi")
        return TFormulaKind<T>::NewConstant(kPi);
    return nullptr;
}

// ------------------------------------------------------ plain builders ---

std::unique_ptr<IConstant> CConstantFormulaBuilder::BuildParameter(FormulaNode node)
{
    return BuildNamedConstant(ParameterName(node));
}

CFunctionFormulaBuilder::CFunctionFormulaBuilder(const char* variable)
    : m_variable(variable != nullptr ? variable : "")
{
}

std::unique_ptr<IFunction> CFunctionFormulaBuilder::BuildParameter(FormulaNode node)
{
    const std::string_view name = ParameterName(node);
    // The named constant is tried first, so a variable called "pi" is never reached.
    if (auto constant = BuildNamedConstant(name))
        return constant;
    // Without the empty test, a builder made without a variable would take a node without a name
    // for its variable, as both are empty.
    if (!name.empty() && m_variable == name)
        return CloneOf(GetIdentityFunction());
    return nullptr;
}

CBinaryFunctionFormulaBuilder::CBinaryFunctionFormulaBuilder(const char* xVariable, const char* yVariable)
    : m_xVariable(xVariable != nullptr ? xVariable : ""), m_yVariable(yVariable != nullptr ? yVariable : "")
{
}

std::unique_ptr<IBinaryFunction> CBinaryFunctionFormulaBuilder::BuildParameter(FormulaNode node)
{
    const std::string_view name = ParameterName(node);
    if (auto constant = BuildNamedConstant(name))
        return constant;
    // Either stored name may be empty, so an empty name must be refused before the comparisons.
    if (name.empty())
        return nullptr;
    if (m_xVariable == name)
        return CloneOf(GetXBinaryFunction());
    if (m_yVariable == name)
        return CloneOf(GetYBinaryFunction());
    return nullptr;
}

// ------------------------------------------------ parametrised builders ---

template<class T>
TIParametrizedFunction<T>* TParametrizedFunctionFormulaBuilder<T>::BuildParametrized(const char* formula)
{
    try
    {
        // The target must exist before the walk, because the handlers register parameters in it as
        // they meet them.
        auto target = std::make_unique<TParametrizedFunction<T>>();
        m_target = target.get();
        // The this-> is needed because Build belongs to a base class that depends on T.
        T* root = this->Build(formula);
        // Cleared on every way out, since the target is then handed to the caller or deleted and
        // m_target does not own it.
        m_target = nullptr;
        if (root == nullptr)
            return nullptr;
        // The root is attached last, when all the parameters inside it have been registered.
        target->SetFunction(root);
        return target.release();
    }
    catch (...)
    {
        m_target = nullptr;
        return nullptr;
    }
}

template<class T>
std::unique_ptr<T> TParametrizedFunctionFormulaBuilder<T>::BuildParameter(FormulaNode node)
{
    // The plain builder goes first, so pi and the formula's variables never become parameters.
    if (auto known = Base::BuildParameter(node))
        return known;
    const std::string name(ParameterName(node));
    // Without a target there is nowhere to register a name, so a direct call of Build fails on
    // unknown names as a plain builder does.
    if (name.empty() || m_target == nullptr)
        return nullptr;
    // Each occurrence makes an object of its own and registers it under the same name: gain * gain
    // comes here twice.
    auto parameter = std::make_unique<typename TParametrizedFunction<T>::ConstantParameter>(0.0);
    // The target receives the address of the very object that goes into the tree; ownership stays
    // with the unique_ptr returned below.
    m_target->AddConstantParameter(name.c_str(), parameter.get());
    return parameter;
}

// A call of a library name is never a parameter: when the library call cannot
// be built (its argument fails), a parameter of that name would fail the same
// way, and trying both would double the work at every level of nesting.
template<class T>
std::unique_ptr<T> TParametrizedFunctionFormulaBuilder<T>::BuildUnaryCall(FormulaNode node)
{
    const std::string_view name = TextOf(node);
    if (ChildCount(node) != 1 || FindUnaryCall(name) != nullptr)
        return Base::BuildUnaryCall(node);
    if (name.empty() || m_target == nullptr)
        return nullptr;
    // The proxy takes the place of the library clone: gain(x + 1) becomes a composition of the
    // proxy and x + 1. It is registered before its argument is built, so gain(bias(x)) registers
    // gain first.
    auto proxy = std::make_unique<CFunctionProxy>();
    m_target->AddFunctionParameter(std::string(name).c_str(), proxy.get());
    return this->BuildComposition(node, std::move(proxy));
}

template<class T>
std::unique_ptr<T> TParametrizedFunctionFormulaBuilder<T>::BuildBinaryCall(FormulaNode node)
{
    const std::string_view name = TextOf(node);
    if (ChildCount(node) != 2 || FindBinaryCall(name) != nullptr)
        return Base::BuildBinaryCall(node);
    if (name.empty() || m_target == nullptr)
        return nullptr;
    // Here the proxy serves as the combiner: blend(x, 1) becomes a combination of x and 1 joined
    // by it.
    auto proxy = std::make_unique<CBinaryFunctionProxy>();
    m_target->AddBinaryFunctionParameter(std::string(name).c_str(), proxy.get());
    return this->BuildOperator(node, std::move(proxy));
}

// The template members are defined in this file and the header declares these instances extern. A
// further kind needs a line in both places, and its own TFormulaKind and TPlainFormulaBuilderOf.
template class TLocalFormulaBuilder<IConstant>;
template class TLocalFormulaBuilder<IFunction>;
template class TLocalFormulaBuilder<IBinaryFunction>;
template class TParametrizedFunctionFormulaBuilder<IConstant>;
template class TParametrizedFunctionFormulaBuilder<IFunction>;
template class TParametrizedFunctionFormulaBuilder<IBinaryFunction>;

// ------------------------------------------------------- entry points ---

IConstant* CreateConstantFromFormula(const char* formula)
{
    // Depth and target are members of the builder, so a local builder for each call keeps
    // simultaneous builds apart.
    CConstantFormulaBuilder builder;
    return builder.Build(formula);
}

IFunction* CreateFunctionFromFormula(const char* formula, const char* variable)
{
    CFunctionFormulaBuilder builder(variable);
    return builder.Build(formula);
}

TIParametrizedFunction<IConstant>* CreateParametrizedConstantFromFormula(const char* formula)
{
    TParametrizedFunctionFormulaBuilder<IConstant> builder;
    return builder.BuildParametrized(formula);
}

TIParametrizedFunction<IFunction>* CreateParametrizedFunctionFromFormula(const char* formula, const char* variable)
{
    // With a null variable, every name used as a value except pi becomes a constant parameter.
    CParametrizedFunctionFormulaBuilder builder(variable);
    return builder.BuildParametrized(formula);
}

TIParametrizedFunction<IBinaryFunction>* CreateParametrizedBinaryFunctionFromFormula(const char* formula,
                                                                                      const char* xVariable,
                                                                                      const char* yVariable)
{
    // Names matching neither variable, apart from pi, become constant parameters: with variables x
    // and y, x * gain + y has one, gain.
    CParametrizedBinaryFunctionFormulaBuilder builder(xVariable, yVariable);
    return builder.BuildParametrized(formula);
}

} // namespace Orvel::Math
