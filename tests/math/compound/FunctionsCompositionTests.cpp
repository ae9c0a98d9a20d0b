// Compositions of a curve with a constant or a surface: evaluation order,
// registry defaults, round trips, and restoring edited records (stored nulls,
// missing and unreadable members) without ever taking a shared instance.
#include "math/compound/FunctionsComposition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/objects/ObjectsFactory.h"
#include "math/functions/BinaryFunctions.h"
#include "math/functions/Constant.h"
#include "math/functions/ScalarFunctions.h"
#include "serialization/MemDataObject.h"
#include "tests/math/StoredRecords.h"

namespace
{
using namespace Orvel::Math;
using Orvel::Tests::EEdit;
using Orvel::Tests::MakeRecord;
using Orvel::Tests::ReadView;
using Orvel::Runtime::CreateRuntimeObject;
using Orvel::Runtime::TypeIdOf;

TEST(FunctionsCompositionTest, TheInnerOperandIsEvaluatedFirst)
{
    const CConstantComposition squareOfThree(GetSquareFunction()->Clone(), new CConstant(3.0), 1);
    EXPECT_EQ(squareOfThree.GetValue(), 9.0);

    const CBinaryFunctionComposition negatedSum(GetNegateFunction(), GetSumBinaryFunction(), 0);
    EXPECT_EQ(negatedSum.Evaluate(2.0, 3.5), -5.5);
}

TEST(FunctionsCompositionTest, RegistryMadeCompositionsHaveTheirDefaultOperands)
{
    // The second argument names the interface the object is asked for, and the cast has to name
    // the same one. The caller owns the result, here through the unique_ptr.
    std::unique_ptr<IConstant> constant(static_cast<IConstant*>(
        CreateRuntimeObject(TypeIdOf<CConstantComposition>(), TypeIdOf<IConstant>())));
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->GetValue(), 0.0);

    std::unique_ptr<IBinaryFunction> surface(static_cast<IBinaryFunction*>(
        CreateRuntimeObject(TypeIdOf<CBinaryFunctionComposition>(), TypeIdOf<IBinaryFunction>())));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Evaluate(1.0, 4.0), 2.5);

    // A composition that is a constant cannot be made as an IFunction: the mismatch gives null, so
    // there is no object to delete.
    EXPECT_EQ(CreateRuntimeObject(TypeIdOf<CConstantComposition>(), TypeIdOf<IFunction>()), nullptr);
}

TEST(FunctionsCompositionTest, NullOperandsGiveTheDefaults)
{
    const CConstantComposition constant(nullptr, nullptr, 1);
    EXPECT_EQ(constant.GetValue(), 0.0);
    EXPECT_EQ(&constant.GetFunction(), GetIdentityFunction());

    // The missing surface becomes the average, so the result is -((1 + 3) / 2) = -2.
    const CBinaryFunctionComposition surface(GetNegateFunction(), nullptr, 0);
    EXPECT_EQ(surface.Evaluate(1.0, 3.0), -2.0);
}

TEST(FunctionsCompositionTest, RoundTripsThroughBothStoresAndClonesStayIndependent)
{
    CConstantComposition source(GetSquareFunction()->Clone(), new CConstant(3.0), 1);
    const std::unique_ptr<IConstant> clone(source.Clone());

    Orvel::Serialization::CMemDataObject memory;
    Orvel::Serialization::CXmlDataObject xml("Composition");
    ASSERT_TRUE(source.Serialize(memory));
    ASSERT_TRUE(source.Serialize(xml));
    CConstantComposition fromMemory;
    CConstantComposition fromXml;
    ASSERT_TRUE(fromMemory.DeSerialize(memory));
    ASSERT_TRUE(fromXml.DeSerialize(xml));
    EXPECT_EQ(fromMemory.GetValue(), 9.0);
    EXPECT_EQ(fromXml.GetValue(), 9.0);

    // This one is stored into the memory object that already holds the source's record, after
    // fromMemory has been read from it. Its members replace the old ones: Negate(2) = -2, whereas
    // a leftover square would give 4 and a leftover constant -3.
    const CConstantComposition other(GetNegateFunction()->Clone(), new CConstant(2.0), 1);
    ASSERT_TRUE(other.Serialize(memory));
    ASSERT_TRUE(source.DeSerialize(memory));
    EXPECT_EQ(source.GetValue(), -2.0);
    EXPECT_EQ(clone->GetValue(), 9.0);
}

// One row for either restore test below; the member names depend on the class of composition.
struct SCompositionRestoreCase
{
    const char* member;
    EEdit edit;
    bool partial;
    bool result;
    double value;
};

// In complete records a missing or null member becomes its default and the restore fails:
// identity(3) = 3, or Square(0) = 0. In partial ones a missing member keeps the target's own,
// Negate(3) = -3 or Square(2) = 4, yet the restore still reports false. An unreadable constant is
// tolerated there: the old one stays and the result is true. A null function gives the identity in
// both kinds.
TEST(FunctionsCompositionTest, ConstantCompositionRestoreFollowsTheRecord)
{
    // Stored: Square(3) = 9. Before each restore: Negate(2) = -2. The other class is Sin.
    const SCompositionRestoreCase cases[] = {
        {"function", EEdit::Keep, false, true, 9.0},
        {"function", EEdit::OtherClass, false, true, std::sin(3.0)},
        {"function", EEdit::Drop, false, false, 3.0},
        {"function", EEdit::Drop, true, false, -3.0},
        {"function", EEdit::Null, false, false, 3.0},
        {"function", EEdit::Null, true, false, 3.0},
        {"constFunction", EEdit::Drop, false, false, 0.0},
        {"constFunction", EEdit::Drop, true, false, 4.0},
        {"constFunction", EEdit::Null, false, false, 0.0},
        {"constFunction", EEdit::Unknown, false, false, 0.0},
        {"constFunction", EEdit::Unknown, true, true, 4.0},
    };
    const CConstantComposition stored(GetSquareFunction()->Clone(), new CConstant(3.0), 1);
    for (const SCompositionRestoreCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.member << " edit " << static_cast<int>(c.edit) << " partial " << c.partial);
        // Each row needs a new target, since a restore changes it and kept values would otherwise
        // come from the row before.
        CConstantComposition target(GetNegateFunction()->Clone(), new CConstant(2.0), 1);
        const auto record = MakeRecord(stored, c.member, c.edit, GetSinFunction());
        EXPECT_EQ(target.DeSerialize(ReadView(*record, c.partial)), c.result);
        EXPECT_DOUBLE_EQ(target.GetValue(), c.value);
    }
    EXPECT_EQ(GetNegateFunction()->Evaluate(1.0), -1.0);
}

// In a partial record the binary function may be missing or null without failing the restore,
// unlike the function of a constant composition. Missing keeps the product, while null gives the
// default average and so -2.5. With the function unreadable, a complete record leaves identity(5)
// = 5 and a partial one keeps the negation, -5.
TEST(FunctionsCompositionTest, BinaryFunctionCompositionRestoreFollowsTheRecord)
{
    // Stored: Negate(Sum) = -5 at (2, 3). Before each restore: Square(Product) = 36.
    const SCompositionRestoreCase cases[] = {
        {"binaryFunction", EEdit::Keep, false, true, -5.0},
        {"binaryFunction", EEdit::Drop, false, false, -2.5},
        {"binaryFunction", EEdit::Drop, true, true, -6.0},
        {"binaryFunction", EEdit::Null, false, false, -2.5},
        {"binaryFunction", EEdit::Null, true, true, -2.5},
        {"function", EEdit::Unknown, false, false, 5.0},
        {"function", EEdit::Unknown, true, true, -5.0},
    };
    const CBinaryFunctionComposition stored(GetNegateFunction(), GetSumBinaryFunction(), 0);
    for (const SCompositionRestoreCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.member << " edit " << static_cast<int>(c.edit) << " partial " << c.partial);
        // Negate(Product) is -6 at (2, 3), which is the value the partial row without a binary
        // function must leave.
        CBinaryFunctionComposition target(GetNegateFunction(), GetProductBinaryFunction(), 0);
        const auto record = MakeRecord(stored, c.member, c.edit, nullptr);
        EXPECT_EQ(target.DeSerialize(ReadView(*record, c.partial)), c.result);
        EXPECT_DOUBLE_EQ(target.Evaluate(2.0, 3.0), c.value);
    }
}

TEST(FunctionsCompositionTest, RestoringAReferringCompositionNeverTakesTheSharedInstances)
{
    // The stored operands are of the same classes as the defaults, so both give equal values and
    // the checks have to compare addresses.
    const CBinaryFunctionComposition stored(GetIdentityFunction(), GetAverageBinaryFunction(), 0);

    // A record of the same classes makes objects of its own ...
    {
        CBinaryFunctionComposition referring;
        const auto record = MakeRecord(stored, "function", EEdit::Keep, nullptr);
        ASSERT_TRUE(referring.DeSerialize(ReadView(*record, false)));
        EXPECT_NE(&referring.GetFunction(), GetIdentityFunction());
        EXPECT_NE(&referring.GetBinaryFunction(), GetAverageBinaryFunction());
    }
    // ... and a missing member keeps the shared default without owning it.
    {
        CBinaryFunctionComposition referring;
        const auto record = MakeRecord(stored, "binaryFunction", EEdit::Drop, nullptr);
        EXPECT_FALSE(referring.DeSerialize(ReadView(*record, false)));
        EXPECT_EQ(&referring.GetBinaryFunction(), GetAverageBinaryFunction());
    }
    // Both referring compositions are gone by now; evaluating the shared instances shows that
    // neither deleted them.
    EXPECT_EQ(GetAverageBinaryFunction()->Evaluate(1.0, 2.0), 1.5);
    EXPECT_EQ(GetIdentityFunction()->Evaluate(4.0), 4.0);
}

} // namespace
