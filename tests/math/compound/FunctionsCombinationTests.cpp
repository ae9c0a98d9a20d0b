// Combinations: evaluation order, ownership of operands, and restoring from
// complete and partial records.
#include "math/compound/FunctionsCombination.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string_view>

#include "math/functions/BinaryFunctions.h"
#include "math/functions/Constant.h"
#include "math/functions/ConstantFunction.h"
#include "math/compound/FunctionsComposition.h"
#include "math/functions/ScalarFunctions.h"
#include "tests/math/StoredRecords.h"

namespace
{
using namespace Orvel::Math;
using Orvel::Tests::EEdit;
using Orvel::Tests::MakeRecord;
using Orvel::Tests::ReadView;

// Difference and division tell the operand order apart, since swapped operands would give 1
// instead of -1 and 0.5 instead of 2. The product is symmetric, so it checks the evaluation at x
// but not the order.
TEST(FunctionsCombinationTest, TheFirstOperandIsTheFirstArgumentOfTheCombiningFunction)
{
    // The last argument tells whether the combination owns its operands. With 1 it deletes them,
    // so it gets new objects and a clone of the shared difference function, never the shared
    // object itself.
    const CConstantsCombination difference(new CConstant(3.0), new CConstant(4.0),
                                           GetDifferenceBinaryFunction()->Clone(), 1);
    EXPECT_EQ(difference.GetValue(), -1.0);

    const CFunctionsCombination product(GetSinFunction(), GetCosFunction(), GetProductBinaryFunction(), 0);
    EXPECT_EQ(product.Evaluate(0.5), std::sin(0.5) * std::cos(0.5));

    const CBinaryFunctionsCombination surfaces(GetXBinaryFunction(), GetYBinaryFunction(),
                                               GetDivisionBinaryFunction(), 0);
    EXPECT_EQ(surfaces.Evaluate(6.0, 3.0), 2.0);
}

TEST(FunctionsCombinationTest, RegistryMadeCombinationsAverageTheirDefaultOperands)
{
    // The defaults are averaged: (0 + 0) / 2 for the constants and (x + x) / 2 = x for the curves,
    // while the surfaces give (1 + 4) / 2 = 2.5.
    EXPECT_EQ(CConstantsCombination().GetValue(), 0.0);
    EXPECT_EQ(CFunctionsCombination().Evaluate(-2.5), -2.5);
    EXPECT_EQ(CBinaryFunctionsCombination().Evaluate(1.0, 4.0), 2.5);

    // A default-made curve combination points at the shared instances themselves, so the checks
    // compare addresses; equal values would not tell a shared object from its clone.
    const CFunctionsCombination referring;
    EXPECT_FALSE(referring.OwnsOperands());
    EXPECT_EQ(&referring.GetFunc1(), GetIdentityFunction());
    EXPECT_EQ(&referring.GetCombineFunction(), GetAverageBinaryFunction());
}

TEST(FunctionsCombinationTest, FactoryMadeConstantCombinationStoresTwoZerosAndAverage)
{
    Orvel::Serialization::CXmlDataObject stored("Record");
    ASSERT_TRUE(CConstantsCombination().Serialize(stored));

    IConstant* func1 = nullptr;
    IConstant* func2 = nullptr;
    IBinaryFunction* combine = nullptr;
    Orvel::Serialization::TRuntimeDeSerializer<IConstant> read1(func1);
    Orvel::Serialization::TRuntimeDeSerializer<IConstant> read2(func2);
    Orvel::Serialization::TRuntimeDeSerializer<IBinaryFunction> read3(combine);
    ASSERT_TRUE(stored.ReadObject("func1", read1));
    ASSERT_TRUE(stored.ReadObject("func2", read2));
    ASSERT_TRUE(stored.ReadObject("combineFunction", read3));
    const CConstantsCombination restored(func1, func2, combine, 1);
    EXPECT_STREQ(func1->GetTypeId(), CConstant().GetTypeId());
    EXPECT_EQ(func1->GetValue(), 0.0);
    EXPECT_EQ(func2->GetValue(), 0.0);
    // The combining function is checked by its type id because a value of 0 would not identify it:
    // the sum and the product of two zeros are 0 as well.
    EXPECT_STREQ(combine->GetTypeId(), GetAverageBinaryFunction()->GetTypeId());
}

TEST(FunctionsCombinationTest, NullOperandsBecomeDefaultsWithoutTakingSharedOnes)
{
    // A referring combination given a null operand owns clones of the rest, so
    // destroying it never deletes the shared instances.
    {
        // The null second operand becomes the identity, so at 0.5 the sum is sin(0.5) + 0.5.
        // Although 0 is passed for the ownership, the combination ends up owning what it holds.
        const CFunctionsCombination combination(GetSinFunction(), nullptr, GetSumBinaryFunction(), 0);
        EXPECT_TRUE(combination.OwnsOperands());
        EXPECT_NE(&combination.GetFunc1(), GetSinFunction());
        EXPECT_EQ(combination.Evaluate(0.5), std::sin(0.5) + 0.5);
    }
    // The missing combining function becomes the average, (2 + 6) / 2 = 4, where a sum would give
    // 8.
    const CConstantsCombination owning(new CConstant(2.0), new CConstant(6.0), nullptr, 1);
    EXPECT_EQ(owning.GetValue(), 4.0);
    EXPECT_EQ(GetSinFunction()->Evaluate(0.0), 0.0);
}

TEST(FunctionsCombinationTest, CopiesOwnClonesAndStayUnchangedWhenTheSourceIsRestored)
{
    // The clone has to be made before the restore. It then keeps 3 + 4 = 7 while the source moves
    // on to 10 * 2 = 20, which could not happen if both shared their operands.
    CConstantsCombination source(new CConstant(3.0), new CConstant(4.0), GetSumBinaryFunction()->Clone(), 1);
    const std::unique_ptr<IConstant> clone(source.Clone());
    EXPECT_EQ(clone->GetValue(), 7.0);

    const CConstantsCombination other(new CConstant(10.0), new CConstant(2.0),
                                      GetProductBinaryFunction()->Clone(), 1);
    const auto record = MakeRecord(other, "func1", EEdit::Keep, nullptr);
    ASSERT_TRUE(source.DeSerialize(ReadView(*record, false)));
    EXPECT_EQ(source.GetValue(), 20.0);
    EXPECT_EQ(clone->GetValue(), 7.0);
}

// Evaluation calls the plain functions behind library operands directly; the
// value must follow a restore that puts other objects in their place.
TEST(FunctionsCombinationTest, LibraryOperandsReplacedByOtherObjectsGiveTheNewValues)
{
    // -(2 * x) and -(3 + (x + y) / 2), with no library object as a direct operand.
    const CFunctionsCombination storedCurve(new CConstantFunction(2.0), new CFunctionsCombination(),
                                            new CBinaryFunctionComposition(GetNegateFunction(),
                                                                           GetProductBinaryFunction(), 0),
                                            1);
    const CBinaryFunctionsCombination storedSurface(
        new CConstantBinaryFunction(3.0), new CBinaryFunctionsCombination(),
        new CBinaryFunctionComposition(GetNegateFunction(), GetSumBinaryFunction(), 0), 1);

    CFunctionsCombination curve(GetSinFunction()->Clone(), GetIdentityFunction()->Clone(),
                                GetSumBinaryFunction()->Clone(), 1);
    CBinaryFunctionsCombination surface(GetXBinaryFunction(), GetYBinaryFunction(), GetDivisionBinaryFunction(),
                                        0);
    // These evaluations run while the library operands are still in place, so a direct call
    // wrongly kept from this state would show up in the loop below.
    EXPECT_EQ(curve.Evaluate(1.5), std::sin(1.5) + 1.5);
    EXPECT_EQ(surface.Evaluate(3.0, 2.0), 1.5);

    const auto curveRecord = MakeRecord(storedCurve, "func1", EEdit::Keep, nullptr);
    const auto surfaceRecord = MakeRecord(storedSurface, "func1", EEdit::Keep, nullptr);
    ASSERT_TRUE(curve.DeSerialize(ReadView(*curveRecord, false)));
    ASSERT_TRUE(surface.DeSerialize(ReadView(*surfaceRecord, false)));
    // The clones are made after the restore and have to evaluate the new operands as well. At x =
    // -1.5 the curve gives 3 and the surface -(3 + 1.25) = -4.25.
    const std::unique_ptr<IFunction> curveClone(curve.Clone());
    const std::unique_ptr<IBinaryFunction> surfaceClone(surface.Clone());
    for (const double x : {-1.5, 0.0, 2.5})
    {
        EXPECT_EQ(curve.Evaluate(x), -(2.0 * x));
        EXPECT_EQ(curveClone->Evaluate(x), -(2.0 * x));
        EXPECT_EQ(surface.Evaluate(x, 4.0), -(3.0 + (x + 4.0) / 2.0));
        EXPECT_EQ(surfaceClone->Evaluate(x, 4.0), -(3.0 + (x + 4.0) / 2.0));
    }

    // Flat operands are read where they keep their number: a later change shows.
    auto* slope = new CConstantFunction(2.0);
    // The combination deletes slope, so that pointer may be used only while line exists; the same
    // holds for offset and plane.
    const CFunctionsCombination line(slope, GetIdentityFunction()->Clone(), GetProductBinaryFunction()->Clone(), 1);
    auto* offset = new CConstantBinaryFunction(1.0);
    const CBinaryFunctionsCombination plane(offset, GetYBinaryFunction()->Clone(), GetSumBinaryFunction()->Clone(),
                                            1);
    // The new numbers give 5 * 1.5 = 7.5 and -3 + 4 = 1. Numbers copied at construction would
    // still give 3 and 5.
    slope->SetValue(5.0);
    offset->SetValue(-3.0);
    EXPECT_EQ(line.Evaluate(1.5), 7.5);
    EXPECT_EQ(plane.Evaluate(10.0, 4.0), 1.0);
}

// One edit of a stored record, with what the restore must report and the value it must leave.
struct SRestoreCase
{
    const char* label;
    bool partial;
    const char* operand;
    EEdit edit;
    bool result;
    double value;
};

// In a complete record a missing or unreadable operand falls back to its default and fails the
// restore: 10 * 0 = 0, or the average (10 + 2) / 2 = 6 without the combining function. In a
// partial one the target keeps what it had: 10 * 4 = 40, or 10 + 2 = 12. A stored null keeps the
// old operand too, even in a complete record.
TEST(FunctionsCombinationTest, RestoreFollowsTheRecordAndTheStreamKind)
{
    // Stored: 10 * 2. The target before each restore: 3 + 4. The other class
    // stored under an operand is a combination worth 6.
    const SRestoreCase cases[] = {
        {"complete record", false, "func1", EEdit::Keep, true, 20.0},
        {"complete, func2 missing", false, "func2", EEdit::Drop, false, 0.0},
        {"partial, func2 missing", true, "func2", EEdit::Drop, true, 40.0},
        {"complete, func2 null", false, "func2", EEdit::Null, true, 40.0},
        {"complete, func2 of unknown class", false, "func2", EEdit::Unknown, false, 0.0},
        {"partial, func2 of unknown class", true, "func2", EEdit::Unknown, true, 40.0},
        {"complete, func2 of another class", false, "func2", EEdit::OtherClass, true, 60.0},
        {"complete, combining function missing", false, "combineFunction", EEdit::Drop, false, 6.0},
        {"partial, combining function missing", true, "combineFunction", EEdit::Drop, true, 12.0},
        {"complete, combining function null", false, "combineFunction", EEdit::Null, true, 12.0},
    };
    const CConstantsCombination stored(new CConstant(10.0), new CConstant(2.0),
                                       GetProductBinaryFunction()->Clone(), 1);
    const CConstantsCombination other(new CConstant(5.0), new CConstant(7.0),
                                      GetAverageBinaryFunction()->Clone(), 1);
    for (const SRestoreCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        CConstantsCombination target(new CConstant(3.0), new CConstant(4.0), GetSumBinaryFunction()->Clone(),
                                     1);
        const IConstant* func1Before = &target.GetFunc1();
        const auto record = MakeRecord(stored, c.operand, c.edit, &other);
        EXPECT_EQ(target.DeSerialize(ReadView(*record, c.partial)), c.result);
        EXPECT_EQ(target.GetValue(), c.value);
        EXPECT_TRUE(target.OwnsOperands());
        // A record of the operand's own class is read into it in place.
        if (c.operand != std::string_view("func1"))
        {
            // The value has gone from 3 to 10 by now, so the equal address shows that the object
            // was updated and not replaced.
            EXPECT_EQ(&target.GetFunc1(), func1Before);
        }
    }
}

// The target starts from its defaults, so a kept operand and a defaulted one give the same
// numbers; the address checks show that it holds objects of its own.
TEST(FunctionsCombinationTest, RestoringAReferringCombinationNeverTakesTheSharedInstances)
{
    const CFunctionsCombination stored(GetSinFunction()->Clone(), GetCosFunction()->Clone(),
                                       GetProductBinaryFunction()->Clone(), 1);
    // A missing or null curve leaves the identity, which is 0.5 at x = 0.5; a null combining
    // function leaves the average.
    const SRestoreCase cases[] = {
        {"complete record", false, "func1", EEdit::Keep, true, std::sin(0.5) * std::cos(0.5)},
        {"complete, func1 null", false, "func1", EEdit::Null, true, 0.5 * std::cos(0.5)},
        {"complete, func2 missing", false, "func2", EEdit::Drop, false, std::sin(0.5) * 0.5},
        {"partial, func1 missing", true, "func1", EEdit::Drop, true, 0.5 * std::cos(0.5)},
        {"partial, combining function null", true, "combineFunction", EEdit::Null, true,
         (std::sin(0.5) + std::cos(0.5)) * 0.5},
    };
    for (const SRestoreCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        {
            // The inner block destroys the combination before the shared instances are evaluated;
            // otherwise a wrongful deletion would come after the checks.
            CFunctionsCombination referring;
            const auto record = MakeRecord(stored, c.operand, c.edit, nullptr);
            EXPECT_EQ(referring.DeSerialize(ReadView(*record, c.partial)), c.result);
            EXPECT_DOUBLE_EQ(referring.Evaluate(0.5), c.value);
            EXPECT_TRUE(referring.OwnsOperands());
            EXPECT_NE(&referring.GetFunc1(), GetIdentityFunction());
            EXPECT_NE(&referring.GetFunc2(), GetIdentityFunction());
            EXPECT_NE(&referring.GetCombineFunction(), GetAverageBinaryFunction());
        }
        // The shared instances outlive the combination that referred to them.
        EXPECT_EQ(GetIdentityFunction()->Evaluate(2.0), 2.0);
        EXPECT_EQ(GetAverageBinaryFunction()->Evaluate(1.0, 2.0), 1.5);
    }
}

} // namespace
