// Conditionals: which operand is evaluated, ownership of operands, and restoring
// from complete and partial records.
#include "math/compound/IfFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "math/functions/BinaryFunctions.h"
#include "math/functions/Constant.h"
#include "math/functions/ConstantFunction.h"
#include "math/compound/FunctionsCombination.h"
#include "math/functions/ScalarFunctions.h"
#include "tests/math/StoredRecords.h"

namespace
{
using namespace Orvel::Math;
using Orvel::Tests::EEdit;
using Orvel::Tests::MakeRecord;
using Orvel::Tests::ReadView;

// The natural logarithm, counting its evaluations.
class CCountingLog : public IFunction
{
public:
    // The counter is held by reference and has to outlive this object and its clones.
    explicit CCountingLog(int& calls) : m_calls(calls) {}
    double Evaluate(double x) const override
    {
        // A const method may change the counter because the reference member refers to an int
        // outside the object.
        ++m_calls;
        return std::log(x);
    }
    // The clone counts into the same int, so evaluations of a clone inside a conditional are seen
    // by the test.
    IFunction* Clone() const override { return new CCountingLog(m_calls); }
    const char* GetTypeId() const override { return nullptr; }
    // Both stream methods report success without touching the stream, and there is no type id: the
    // class serves evaluation and cloning.
    bool Serialize(Orvel::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream&) override { return true; }

private:
    int& m_calls;
};

TEST(FunctionsIfTest, OnlyConditionsAboveOrBelowZeroSelectTheValueIfTrue)
{
    const struct
    {
        double condition;
        double value;
    } cases[] = {
        {0.0, 20.0}, {-0.0, 20.0}, {std::numeric_limits<double>::quiet_NaN(), 20.0},
        {0.5, 10.0}, {-3.0, 10.0},
    };
    for (const auto& c : cases)
    {
        const CConstantsIf conditional(new CConstant(c.condition), new CConstant(10.0), new CConstant(20.0),
                                       true);
        EXPECT_EQ(conditional.GetValue(), c.value) << "condition " << c.condition;
    }
}

TEST(FunctionsIfTest, OnlyTheSelectedValueIsEvaluated)
{
    int logCalls = 0;
    // The conditional owns its operands and deletes them, so it is given a clone; this object on
    // the stack must not be passed to it.
    CCountingLog log(logCalls);
    // x > 0 ? log(x) : -x
    const CFunctionsIf conditional(new CFunctionsCombination(GetIdentityFunction()->Clone(),
                                                             new CConstantFunction(0.0),
                                                             GetGreaterThanBinaryFunction()->Clone(), 1),
                                   log.Clone(), GetNegateFunction()->Clone(), true);
    EXPECT_EQ(conditional.Evaluate(-1.0), 1.0);
    // At 0 the condition 0 > 0 is false and the result is -0.0. EXPECT_EQ could not tell that from
    // 0.0, so the sign bit is tested. The logarithm of 0 is minus infinity and has the sign bit
    // set too, which is why the call count matters.
    EXPECT_TRUE(std::signbit(conditional.Evaluate(0.0)));
    EXPECT_EQ(logCalls, 0);
    EXPECT_DOUBLE_EQ(conditional.Evaluate(std::numbers::e), 1.0);
    EXPECT_EQ(logCalls, 1);
}

TEST(FunctionsIfTest, RegistryMadeConditionalsEvaluateTheirDefaults)
{
    EXPECT_EQ(CConstantsIf().GetValue(), 0.0);
    EXPECT_EQ(CFunctionsIf().Evaluate(3.0), 3.0);
    EXPECT_EQ(CBinaryFunctionsIf().Evaluate(1.0, 2.0), 1.5);
    // Default-made constants are owned, whereas a default-made conditional of curves refers to the
    // shared identity.
    EXPECT_TRUE(CConstantsIf().OwnsOperands());

    const CFunctionsIf borrowing;
    EXPECT_FALSE(borrowing.OwnsOperands());
    EXPECT_EQ(&borrowing.GetCondition(), GetIdentityFunction());
}

TEST(FunctionsIfTest, NullOperandsBecomeDefaultsWithoutTakingSharedOnes)
{
    {
        const CFunctionsIf conditional(GetSinFunction(), nullptr, GetCosFunction(), false);
        EXPECT_TRUE(conditional.OwnsOperands());
        EXPECT_NE(&conditional.GetCondition(), GetSinFunction());
        EXPECT_EQ(conditional.Evaluate(0.5), 0.5); // sin(0.5) holds: the identity default
    }
    EXPECT_EQ(GetSinFunction()->Evaluate(0.0), 0.0);
    // The default condition is nonzero at (2, 3), so the first value, x = 2, is selected; a zero
    // condition would give y = 3.
    const CBinaryFunctionsIf owning(nullptr, GetXBinaryFunction()->Clone(), GetYBinaryFunction()->Clone(),
                                    true);
    EXPECT_EQ(owning.Evaluate(2.0, 3.0), 2.0);
}

TEST(FunctionsIfTest, ClonesOwnTheirOperandsAndStayUnchangedWhenTheSourceIsRestored)
{
    CConstantsIf source(new CConstant(1.0), new CConstant(10.0), new CConstant(20.0), true);
    const std::unique_ptr<IConstant> clone(source.Clone());
    const CConstantsIf other(new CConstant(0.0), new CConstant(1.0), new CConstant(2.0), true);
    const auto record = MakeRecord(other, "func1", EEdit::Keep, nullptr);
    ASSERT_TRUE(source.DeSerialize(ReadView(*record, false)));
    // The result 2 is reached through the restored condition 0 and the restored third operand.
    // With the old condition it would be 1.
    EXPECT_EQ(source.GetValue(), 2.0);
    EXPECT_EQ(clone->GetValue(), 10.0);
}

struct SIfRestoreCase
{
    const char* label;
    bool partial;
    const char* operand;
    EEdit edit;
    bool result;
    // The three operands are checked one by one, since the conditional's own value would show just
    // the selected one.
    double condition;
    double valueIfTrue;
    double valueIfFalse;
};

// In a complete record a missing or unreadable operand becomes 0 and the restore fails; in a
// partial one the target keeps its own, so func2 stays 3. The target's condition is already 0, so
// for func1 the two kinds differ in the returned value alone. A stored null keeps the old operand,
// 4 for func3, and succeeds.
TEST(FunctionsIfTest, RestoreFollowsTheRecordAndTheStreamKind)
{
    // Stored: 1 ? 10 : 20. The target before each restore: 0 ? 3 : 4. The other
    // class stored under an operand is a combination worth 6.
    const SIfRestoreCase cases[] = {
        {"complete record", false, "func1", EEdit::Keep, true, 1.0, 10.0, 20.0},
        {"complete, func1 missing", false, "func1", EEdit::Drop, false, 0.0, 10.0, 20.0},
        {"partial, func1 missing", true, "func1", EEdit::Drop, true, 0.0, 10.0, 20.0},
        {"complete, func2 missing", false, "func2", EEdit::Drop, false, 1.0, 0.0, 20.0},
        {"partial, func2 missing", true, "func2", EEdit::Drop, true, 1.0, 3.0, 20.0},
        {"complete, func3 null", false, "func3", EEdit::Null, true, 1.0, 10.0, 4.0},
        {"complete, func2 of unknown class", false, "func2", EEdit::Unknown, false, 1.0, 0.0, 20.0},
        {"partial, func2 of unknown class", true, "func2", EEdit::Unknown, true, 1.0, 3.0, 20.0},
        {"complete, func2 of another class", false, "func2", EEdit::OtherClass, true, 1.0, 6.0, 20.0},
    };
    const CConstantsIf stored(new CConstant(1.0), new CConstant(10.0), new CConstant(20.0), true);
    const CConstantsCombination other(new CConstant(5.0), new CConstant(7.0),
                                      GetAverageBinaryFunction()->Clone(), 1);
    for (const SIfRestoreCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        CConstantsIf target(new CConstant(0.0), new CConstant(3.0), new CConstant(4.0), true);
        const IConstant* valueIfFalseBefore = &target.GetValueIfFalse();
        const auto record = MakeRecord(stored, c.operand, c.edit, &other);
        EXPECT_EQ(target.DeSerialize(ReadView(*record, c.partial)), c.result);
        EXPECT_EQ(target.GetCondition().GetValue(), c.condition);
        EXPECT_EQ(target.GetValueIfTrue().GetValue(), c.valueIfTrue);
        EXPECT_EQ(target.GetValueIfFalse().GetValue(), c.valueIfFalse);
        // The value-if-false record is of the operand's own class: read in place.
        EXPECT_EQ(&target.GetValueIfFalse(), valueIfFalseBefore);
        EXPECT_TRUE(target.OwnsOperands());
    }
}

TEST(FunctionsIfTest, RestoringABorrowingConditionalNeverTakesTheSharedInstances)
{
    const CFunctionsIf stored(GetSinFunction()->Clone(), GetSquareFunction()->Clone(),
                              GetNegateFunction()->Clone(), true);
    // Where an operand is missing or null, the identity remains and gives 0.5; sin(0.5), 0.5 * 0.5
    // = 0.25 and -0.5 come from the record.
    const SIfRestoreCase cases[] = {
        // condition, value if true and value if false evaluated at x = 0.5
        {"complete record", false, "func1", EEdit::Keep, true, std::sin(0.5), 0.25, -0.5},
        {"complete, func3 null", false, "func3", EEdit::Null, true, std::sin(0.5), 0.25, 0.5},
        {"complete, func2 missing", false, "func2", EEdit::Drop, false, std::sin(0.5), 0.5, -0.5},
        {"partial, func1 missing", true, "func1", EEdit::Drop, true, 0.5, 0.25, -0.5},
    };
    for (const SIfRestoreCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        {
            CFunctionsIf borrowing;
            const auto record = MakeRecord(stored, c.operand, c.edit, nullptr);
            EXPECT_EQ(borrowing.DeSerialize(ReadView(*record, c.partial)), c.result);
            EXPECT_EQ(borrowing.GetCondition().Evaluate(0.5), c.condition);
            EXPECT_EQ(borrowing.GetValueIfTrue().Evaluate(0.5), c.valueIfTrue);
            EXPECT_EQ(borrowing.GetValueIfFalse().Evaluate(0.5), c.valueIfFalse);
            EXPECT_TRUE(borrowing.OwnsOperands());
            // The addresses are compared because a shared identity and a clone of it evaluate
            // alike.
            EXPECT_NE(&borrowing.GetCondition(), GetIdentityFunction());
            EXPECT_NE(&borrowing.GetValueIfTrue(), GetIdentityFunction());
            EXPECT_NE(&borrowing.GetValueIfFalse(), GetIdentityFunction());
        }
        EXPECT_EQ(GetIdentityFunction()->Evaluate(2.0), 2.0);
    }

    // A partial record that lacks the condition keeps a registry-made constant
    // conditional's own constant 0.
    CConstantsIf constants;
    const IConstant* condition = &constants.GetCondition();
    // The source conditional is a temporary that is gone after this statement, so the record must
    // not depend on it when it is read.
    const auto record =
        MakeRecord(CConstantsIf(new CConstant(1.0), new CConstant(10.0), new CConstant(20.0), true), "func1",
                   EEdit::Drop, nullptr);
    EXPECT_TRUE(constants.DeSerialize(ReadView(*record, true)));
    EXPECT_EQ(&constants.GetCondition(), condition);
    // The kept condition is 0, so the restored third operand is selected; the stored condition, 1,
    // would have given 10.
    EXPECT_EQ(constants.GetValue(), 20.0);
}

} // namespace
