// Cost of one evaluation of a curve built from 20 combinations (the shape a
// formula of a dozen operators gives), with library curves as leaves.
#include <benchmark/benchmark.h>

#include <memory>

#include "math/functions/BinaryFunctions.h"
#include "math/compound/FunctionsCombination.h"
#include "math/functions/ScalarFunctions.h"

namespace
{
using namespace Orvel::Math;

// A balanced tree of `combinations` owning combination nodes; the leaves cycle
// through a few cheap and transcendental curves, the nodes through +, * and -.
IFunction* BuildTree(int combinations, int& leafIndex, int& nodeIndex)
{
    if (combinations == 0)
    {
        IFunction* const leaves[] = {GetIdentityFunction(), GetSinFunction(), GetSquareFunction(),
                                     GetTanhFunction()};
        return leaves[leafIndex++ % 4]->Clone();
    }
    IBinaryFunction* const operators[] = {GetSumBinaryFunction(), GetProductBinaryFunction(),
                                          GetDifferenceBinaryFunction()};
    IBinaryFunction* combine = operators[nodeIndex++ % 3]->Clone();
    const int left = (combinations - 1) / 2;
    IFunction* func1 = BuildTree(left, leafIndex, nodeIndex);
    IFunction* func2 = BuildTree(combinations - 1 - left, leafIndex, nodeIndex);
    return new CFunctionsCombination(func1, func2, combine, 1);
}

void EvaluateTwentyNodeCombinationTree(benchmark::State& state)
{
    int leafIndex = 0;
    int nodeIndex = 0;
    const std::unique_ptr<IFunction> tree(BuildTree(20, leafIndex, nodeIndex));
    double x = 0.25;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(tree->Evaluate(x));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(EvaluateTwentyNodeCombinationTree)->Name("CFunctionsCombination/Evaluate20Nodes");

} // namespace
