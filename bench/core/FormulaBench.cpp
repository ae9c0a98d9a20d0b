// Formula builds and evaluations over 1,000 formulas of the kinds skins write
// (mapping curves, clamps, conditionals, envelopes), side by side with muparser.
// Build: parse the text and make the function tree (muparser: set the
// expression and evaluate once, which is when it compiles its bytecode).
// Evaluate: every formula once at one x.
#include <benchmark/benchmark.h>

#include <muParser.h>

#include <memory>
#include <string>
#include <vector>

#include "math/formula/FormulaBuilder.h"

namespace
{
using namespace Orvel::Math;

// One formula in both dialects: muparser writes "a ? b : c", "&&", "_pi", "rint".
struct SFormula
{
    // Both texts hold the same placeholders, {a}, {b}, {c} and {n}, until MakeFormulas fills them
    // with the same values, so the two libraries work on the same curve.
    std::string ours;
    std::string muparser;
};

// Replaces every occurrence of the key in its own copy of the text. The key must not be empty: an
// empty key matches at every position, and the loop would not end.
std::string Replace(std::string text, const std::string& key, const std::string& value)
{
    // The search resumes behind the inserted value, so a value that contains the key is not
    // replaced again.
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

// The index of a name here is also its index in SMuVariables::names, which is sized from this
// array; a name added here needs a further 0.5 there.
const char* const kNames[] = {"gain", "offset", "depth", "amount"};

// Each formula depends on its index alone, so every run measures the same texts. Index 9 takes
// template 1 with a = 3.9, b = 0.19 and c = 11, which gives "if(x > 3.9, 0.19, x * 11)" and "x >
// 3.9 ? 0.19 : x * 11".
std::vector<SFormula> MakeFormulas(int count)
{
    const SFormula templates[] = {
        {"{a} * x + {b}", "{a} * x + {b}"},
        {"if(x > {a}, {b}, x * {c})", "x > {a} ? {b} : x * {c}"},
        {"min(max(x * {a} - {b}, 0), 1)", "min(max(x * {a} - {b}, 0), 1)"},
        {"sqrt(abs(x - {a})) * {n} + {b}", "sqrt(abs(x - {a})) * {n} + {b}"},
        {"round(x * {c}) / {c}", "rint(x * {c}) / {c}"},
        {"exp(-x * {a}) * sin(x * {b} * pi)", "exp(-x * {a}) * sin(x * {b} * _pi)"},
        {"(x >= {a}) and (x < {b} + {n})", "(x >= {a}) && (x < {b} + {n})"},
        {"{a} + (x - {b}) ^ 2 * {n}", "{a} + (x - {b}) ^ 2 * {n}"},
    };
    std::vector<SFormula> formulas;
    formulas.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const SFormula& pattern = templates[i % std::size(templates)];
        const std::string a = std::to_string(1 + i % 7) + "." + std::to_string(i % 10);
        const std::string b = "0." + std::to_string(10 + i % 90);
        // Runs from 2 to 14 and so is never zero, which the rounding template needs because it
        // divides by {c}.
        const std::string c = std::to_string(2 + i % 13);
        const std::string n = kNames[i % std::size(kNames)];
        // The braces are part of each key, so "{a}" cannot match the letter in "max" or "abs". No
        // inserted value holds a brace, so the order of the four replacements does not matter.
        auto fill = [&](std::string text) {
            return Replace(Replace(Replace(Replace(std::move(text), "{a}", a), "{b}", b), "{c}", c), "{n}", n);
        };
        formulas.push_back({fill(pattern.ours), fill(pattern.muparser)});
    }
    return formulas;
}

const std::vector<SFormula>& Formulas()
{
    // Made on the first call and kept until the program ends, so all the benchmarks share one set
    // and references to its elements stay valid.
    static const std::vector<SFormula> formulas = MakeFormulas(1000);
    return formulas;
}

// Values of the named parameters, for muparser, which needs every name defined.
struct SMuVariables
{
    // The same point that EvaluateFormulas passes to Evaluate; the two must change together, or
    // the two sides compute different values.
    double x = 0.3;
    double names[std::size(kNames)] = {0.5, 0.5, 0.5, 0.5};
};

// The parser keeps the addresses of the variables, not their values, so the variables must outlive
// it. A text that muparser refuses throws from here, and the unique_ptr then frees the
// half-prepared parser.
std::unique_ptr<mu::Parser> NewMuParser(const std::string& text, SMuVariables& variables)
{
    auto parser = std::make_unique<mu::Parser>();
    parser->DefineVar("x", &variables.x);
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        parser->DefineVar(kNames[i], &variables.names[i]);
    parser->SetExpr(text);
    // The result is dropped; the call is here to force the compilation. Without it, that cost
    // would fall into the first timed Eval of EvaluateFormulasMuParser.
    parser->Eval();
    return parser;
}

void BuildFormulas(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (const SFormula& formula : Formulas())
        {
            // The tree is freed at the end of each pass, so the measured time covers destruction
            // as well as the build.
            std::unique_ptr<TIParametrizedFunction<IFunction>> built(
                CreateParametrizedFunctionFromFormula(formula.ours.c_str(), "x"));
            // A formula that fails to build ends the benchmark with its text in the error, since a
            // refused text would otherwise count as a fast build.
            if (built == nullptr)
            {
                state.SkipWithError(("does not build: " + formula.ours).c_str());
                return;
            }
            benchmark::DoNotOptimize(built.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Formulas().size()));
}

void BuildFormulasMuParser(benchmark::State& state)
{
    SMuVariables variables;
    try
    {
        for (auto _ : state)
        {
            // The temporary parser lives until the end of this statement, so its destruction is
            // timed here too, as in BuildFormulas.
            for (const SFormula& formula : Formulas())
                benchmark::DoNotOptimize(NewMuParser(formula.muparser, variables).get());
        }
    }
    catch (const mu::Parser::exception_type& error)
    {
        state.SkipWithError(error.GetMsg().c_str());
        return;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Formulas().size()));
}

void EvaluateFormulas(benchmark::State& state)
{
    // All the trees are built and given their parameters before the timed loop, which leaves only
    // the evaluations in the measurement.
    std::vector<std::unique_ptr<TIParametrizedFunction<IFunction>>> built;
    for (const SFormula& formula : Formulas())
    {
        built.emplace_back(CreateParametrizedFunctionFromFormula(formula.ours.c_str(), "x"));
        if (built.back() == nullptr)
        {
            state.SkipWithError(("does not build: " + formula.ours).c_str());
            return;
        }
        // Sets every name on every formula, whether or not its text uses it. The value matches the
        // 0.5 in SMuVariables.
        for (const char* name : kNames)
            built.back()->SetConstantParameter(name, 0.5);
    }
    for (auto _ : state)
    {
        // Adding up the results makes each evaluation count towards one value, which DoNotOptimize
        // then keeps alive.
        double sum = 0.0;
        for (const auto& function : built)
            sum += function->GetFunction()->Evaluate(0.3);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(built.size()));
}

void EvaluateFormulasMuParser(benchmark::State& state)
{
    // Declared before the parsers and so destroyed after them, as they hold pointers into it.
    SMuVariables variables;
    std::vector<std::unique_ptr<mu::Parser>> parsers;
    try
    {
        for (const SFormula& formula : Formulas())
            parsers.push_back(NewMuParser(formula.muparser, variables));
        for (auto _ : state)
        {
            double sum = 0.0;
            for (const auto& parser : parsers)
                sum += parser->Eval();
            benchmark::DoNotOptimize(sum);
        }
    }
    catch (const mu::Parser::exception_type& error)
    {
        state.SkipWithError(error.GetMsg().c_str());
        return;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(parsers.size()));
}

// A text of `count` parentheses that never close: a syntax error that each
// nesting level must recover from at the end of the text. The time per text
// should grow with the count, not with its square. muparser refuses the same
// text beside it.
void BuildUnclosedParentheses(benchmark::State& state)
{
    const std::string text = std::string(static_cast<std::size_t>(state.range(0)), '(') + "x";
    for (auto _ : state)
    {
        std::unique_ptr<TIParametrizedFunction<IFunction>> built(
            CreateParametrizedFunctionFromFormula(text.c_str(), "x"));
        // A null result is the expected outcome here. A tree would mean that the error went
        // unnoticed and that the time is not that of error recovery.
        if (built != nullptr)
        {
            state.SkipWithError("an unclosed text builds");
            return;
        }
    }
    // Hands the parenthesis count to the Complexity() fit, which relates the times of the
    // different sizes to it.
    state.SetComplexityN(state.range(0));
}

void BuildUnclosedParenthesesMuParser(benchmark::State& state)
{
    const std::string text = std::string(static_cast<std::size_t>(state.range(0)), '(') + "x";
    SMuVariables variables;
    for (auto _ : state)
    {
        try
        {
            // Expected to throw from the Eval inside, so the empty catch below is the normal path
            // and the next line runs only if the text was accepted. The time includes defining the
            // variables and unwinding the exception.
            NewMuParser(text, variables);
            state.SkipWithError("muparser takes an unclosed text");
            return;
        }
        catch (const mu::Parser::exception_type&)
        {
        }
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BuildFormulas)->Name("Formula/Build1000/Orvel")->Unit(benchmark::kMillisecond);
BENCHMARK(BuildFormulasMuParser)->Name("Formula/Build1000/muparser")->Unit(benchmark::kMillisecond);
BENCHMARK(EvaluateFormulas)->Name("Formula/Evaluate1000/Orvel")->Unit(benchmark::kMicrosecond);
BENCHMARK(EvaluateFormulasMuParser)->Name("Formula/Evaluate1000/muparser")->Unit(benchmark::kMicrosecond);
// Runs with 16, 32, 64, 128 and 256 parentheses. With linear growth each step doubles the time;
// with quadratic growth it takes four times as long.
BENCHMARK(BuildUnclosedParentheses)
    ->Name("Formula/BuildUnclosed/Orvel")
    ->RangeMultiplier(2)
    ->Range(16, 256)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildUnclosedParenthesesMuParser)
    ->Name("Formula/BuildUnclosed/muparser")
    ->RangeMultiplier(2)
    ->Range(16, 256)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

} // namespace
