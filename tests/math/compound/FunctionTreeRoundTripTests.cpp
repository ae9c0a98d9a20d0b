// Nested trees of conditionals, combinations and library objects survive a trip
// through the XML document and through the flat form of the in-memory store.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "math/functions/BinaryFunctions.h"
#include "math/functions/Constant.h"
#include "math/functions/ConstantFunction.h"
#include "math/compound/FunctionsCombination.h"
#include "math/compound/IfFunction.h"
#include "math/functions/ScalarFunctions.h"
#include "serialization/MemDataObject.h"
#include "serialization/TypeSerializer.h"
#include "serialization/XmlDataObject.h"

namespace
{
using namespace Orvel::Math;
using Orvel::Serialization::CMemDataObject;
using Orvel::Serialization::CTypeSerializer;
using Orvel::Serialization::CXmlDataObject;
using Orvel::Serialization::IReadDataStream;
using Orvel::Serialization::IWriteDataStream;
using Orvel::Serialization::TRuntimeDeSerializer;

// x > 0 ? sin(x) * x^2 : (x < -1 ? -1.5 : -x + exp(x))
IFunction* MakeCurveTree()
{
    auto* isPositive = new CFunctionsCombination(GetIdentityFunction()->Clone(), new CConstantFunction(0.0),
                                                 GetGreaterThanBinaryFunction()->Clone(), 1);
    auto* isBelowMinusOne =
        new CFunctionsCombination(GetIdentityFunction()->Clone(), new CConstantFunction(-1.0),
                                  GetLowerThanBinaryFunction()->Clone(), 1);
    auto* positive = new CFunctionsCombination(GetSinFunction()->Clone(), GetSquareFunction()->Clone(),
                                               GetProductBinaryFunction()->Clone(), 1);
    auto* negative =
        new CFunctionsIf(isBelowMinusOne, new CConstantFunction(-1.5),
                         new CFunctionsCombination(GetNegateFunction()->Clone(), GetExpFunction()->Clone(),
                                                   GetSumBinaryFunction()->Clone(), 1),
                         true);
    return new CFunctionsIf(isPositive, positive, negative, true);
}

// (x < y ? x : y) ^ 2
IBinaryFunction* MakeSurfaceTree()
{
    auto* smaller =
        new CBinaryFunctionsIf(GetLowerThanBinaryFunction()->Clone(), GetXBinaryFunction()->Clone(),
                               GetYBinaryFunction()->Clone(), true);
    return new CBinaryFunctionsCombination(smaller, new CConstantBinaryFunction(2.0),
                                           GetPowerBinaryFunction()->Clone(), 1);
}

// (3 > 4) ? 1.5 : 2 ^ 8
IConstant* MakeConstantTree()
{
    return new CConstantsIf(new CConstantsCombination(new CConstant(3.0), new CConstant(4.0),
                                                      GetGreaterThanBinaryFunction()->Clone(), 1),
                            new CConstant(1.5),
                            new CConstantsCombination(new CConstant(2.0), new CConstant(8.0),
                                                      GetPowerBinaryFunction()->Clone(), 1),
                            true);
}

const double kPoints[] = {-3.0, -1.0, -0.5, -0.0, 0.0, 0.25, 2.0, 7.5};

struct STrees
{
    std::unique_ptr<IFunction> curve;
    std::unique_ptr<IBinaryFunction> surface;
    std::unique_ptr<IConstant> constant;
};

void WriteTrees(const STrees& trees, IWriteDataStream& out)
{
    ASSERT_TRUE(out.WriteObject("curve", CTypeSerializer(trees.curve.get())));
    ASSERT_TRUE(out.WriteObject("surface", CTypeSerializer(trees.surface.get())));
    ASSERT_TRUE(out.WriteObject("constant", CTypeSerializer(trees.constant.get())));
}

// Re-creates the three trees through the class registry.
STrees ReadTrees(const IReadDataStream& in)
{
    IFunction* curve = nullptr;
    IBinaryFunction* surface = nullptr;
    IConstant* constant = nullptr;
    TRuntimeDeSerializer<IFunction> curveReader(curve);
    TRuntimeDeSerializer<IBinaryFunction> surfaceReader(surface);
    TRuntimeDeSerializer<IConstant> constantReader(constant);
    EXPECT_TRUE(in.ReadObject("curve", curveReader));
    EXPECT_TRUE(in.ReadObject("surface", surfaceReader));
    EXPECT_TRUE(in.ReadObject("constant", constantReader));
    return {std::unique_ptr<IFunction>(curve), std::unique_ptr<IBinaryFunction>(surface),
            std::unique_ptr<IConstant>(constant)};
}

void ExpectSameValues(const STrees& original, const STrees& restored)
{
    ASSERT_NE(restored.curve, nullptr);
    ASSERT_NE(restored.surface, nullptr);
    ASSERT_NE(restored.constant, nullptr);
    for (double x : kPoints)
    {
        EXPECT_EQ(restored.curve->Evaluate(x), original.curve->Evaluate(x)) << "curve at " << x;
        for (double y : kPoints)
            EXPECT_EQ(restored.surface->Evaluate(x, y), original.surface->Evaluate(x, y)) << x << ", " << y;
    }
    EXPECT_EQ(restored.constant->GetValue(), 256.0);
}

STrees MakeTrees()
{
    return {std::unique_ptr<IFunction>(MakeCurveTree()), std::unique_ptr<IBinaryFunction>(MakeSurfaceTree()),
            std::unique_ptr<IConstant>(MakeConstantTree())};
}

TEST(FunctionTreeRoundTripTest, NestedTreesSurviveTheXmlDocumentText)
{
    const STrees original = MakeTrees();
    CXmlDataObject written("Trees");
    WriteTrees(original, written);
    char* text = nullptr;
    ASSERT_TRUE(written.SaveToText(text));
    const std::unique_ptr<char[]> ownedText(text);

    CXmlDataObject loaded("Trees");
    ASSERT_TRUE(loaded.LoadFromText(text));
    const STrees restored = ReadTrees(loaded);
    ExpectSameValues(original, restored);

    // Writing the restored trees again gives the same document.
    CXmlDataObject rewritten("Trees");
    WriteTrees(restored, rewritten);
    char* rewrittenText = nullptr;
    ASSERT_TRUE(rewritten.SaveToText(rewrittenText));
    const std::unique_ptr<char[]> ownedRewrittenText(rewrittenText);
    EXPECT_STREQ(rewrittenText, text);
}

TEST(FunctionTreeRoundTripTest, NestedTreesSurviveTheFlatFormOfTheMemoryStore)
{
    const STrees original = MakeTrees();
    CMemDataObject written;
    WriteTrees(original, written);
    std::vector<unsigned char> flat(written.GetFlatSize());
    std::size_t size = 0;
    ASSERT_TRUE(written.WriteFlat(flat.data(), size));
    ASSERT_EQ(size, flat.size());

    CMemDataObject loaded;
    ASSERT_TRUE(loaded.ReadFlat(flat.data(), size));
    const STrees restored = ReadTrees(loaded);
    ExpectSameValues(original, restored);

    CMemDataObject rewritten;
    WriteTrees(restored, rewritten);
    std::vector<unsigned char> reflat(rewritten.GetFlatSize());
    ASSERT_TRUE(rewritten.WriteFlat(reflat.data(), size));
    EXPECT_EQ(reflat, flat);
}

TEST(FunctionTreeRoundTripTest, RestoringATreeIntoAnEqualTreeKeepsEveryNode)
{
    // A stored tree read into a tree of the same shape is read in place, node by node.
    const STrees original = MakeTrees();
    CMemDataObject written;
    ASSERT_TRUE(original.curve->Serialize(written));

    const std::unique_ptr<IFunction> target(MakeCurveTree());
    const auto& root = dynamic_cast<const CFunctionsIf&>(*target);
    const IFunction* condition = &root.GetCondition();
    const IFunction* valueIfFalse = &root.GetValueIfFalse();
    EXPECT_TRUE(target->DeSerialize(written));
    EXPECT_EQ(&root.GetCondition(), condition);
    EXPECT_EQ(&root.GetValueIfFalse(), valueIfFalse);
}

} // namespace
