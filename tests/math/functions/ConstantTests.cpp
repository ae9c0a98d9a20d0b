// Constants and flat curves and surfaces: value, stored form and restore rule.
#include "math/functions/Constant.h"
#include "math/functions/ConstantFunction.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "core/objects/ObjectsFactory.h"
#include "serialization/MemDataObject.h"
#include "serialization/XmlDataObject.h"

namespace
{
using namespace Orvel::Math;
using Orvel::Serialization::CMemDataObject;
using Orvel::Serialization::CXmlBaseDataObject;
using Orvel::Serialization::CXmlDataObject;
using Orvel::Serialization::IReadDataStream;
using Orvel::Serialization::kValuesAsAttributes;

// The three classes that store one number under "value", seen alike.
struct SValueHolder
{
    // Label for SCOPED_TRACE, so that a failure inside a shared loop tells which class it came
    // from.
    const char* name;
    std::unique_ptr<Orvel::Serialization::ITypeSerializable> object;
    // Reads the held number back through the class's own accessor. A plain function pointer is
    // enough because the lambdas capture nothing, and their reference casts throw if object is of
    // another type.
    double (*value)(const Orvel::Serialization::ITypeSerializable&);
};

// Builds new objects on each call, owned by the returned vector, so a caller may change them
// without touching another test case.
std::vector<SValueHolder> MakeHolders(double value)
{
    std::vector<SValueHolder> holders;
    holders.push_back({"CConstant", std::make_unique<CConstant>(value),
                       [](const Orvel::Serialization::ITypeSerializable& o)
                       { return dynamic_cast<const CConstant&>(o).GetValue(); }});
    holders.push_back({"CConstantFunction", std::make_unique<CConstantFunction>(value),
                       [](const Orvel::Serialization::ITypeSerializable& o)
                       { return dynamic_cast<const CConstantFunction&>(o).Evaluate(-1e9); }});
    holders.push_back({"CConstantBinaryFunction", std::make_unique<CConstantBinaryFunction>(value),
                       [](const Orvel::Serialization::ITypeSerializable& o)
                       { return dynamic_cast<const CConstantBinaryFunction&>(o).Evaluate(3.0, -7.0); }});
    return holders;
}

TEST(ConstantTest, StoresExactlyOneDoubleNamedValue)
{
    // Reference record with a single double under the same name. An equal flat size, together with
    // the successful read of "value", shows that a class writes no further field.
    CMemDataObject expected;
    expected.WriteDouble("value", 2.5);
    // The loop keeps the temporary vector alive until it ends, so the references into it stay
    // valid.
    for (SValueHolder& h : MakeHolders(2.5))
    {
        SCOPED_TRACE(h.name);
        CMemDataObject written;
        EXPECT_TRUE(h.object->Serialize(written));
        double value = 0.0;
        EXPECT_TRUE(written.ReadDouble("value", value));
        EXPECT_EQ(value, 2.5);
        EXPECT_EQ(written.GetFlatSize(), expected.GetFlatSize());
    }
}

TEST(ConstantTest, MissingValueResetsOnCompleteStreamsAndKeepsOnPartialOnes)
{
    CXmlDataObject empty("Record");
    CXmlDataObject stored("Record");
    stored.WriteDouble("value", 7.25);
    CMemDataObject wrongKind;
    wrongKind.WriteString("value", "7.25");
    // The partial streams wrap the elements of the two documents above and differ from them by the
    // final true. The outcome for a missing value therefore depends on that flag and not on the
    // content.
    const CXmlBaseDataObject partialStored(stored.GetElement(), kValuesAsAttributes, nullptr, true);
    const CXmlBaseDataObject partialEmpty(empty.GetElement(), kValuesAsAttributes, nullptr, true);
    const struct
    {
        const char* label;
        // Held by reference, so the streams must outlive the table. Each one is read again for all
        // three holders.
        const IReadDataStream& in;
        bool result;
        double value;
    } cases[] = {
        {"complete, present", stored, true, 7.25},         {"partial, present", partialStored, true, 7.25},
        {"complete, missing", empty, false, 0.0},          {"partial, missing", partialEmpty, true, 2.5},
        {"complete, another kind", wrongKind, false, 0.0},
    };
    for (const auto& c : cases)
    {
        // Holders start at 2.5 for each case, which keeps the three outcomes apart: 7.25 was read,
        // 0.0 was reset, and 2.5 was kept. Reusing them would carry one case's result into the
        // next.
        for (SValueHolder& h : MakeHolders(2.5))
        {
            SCOPED_TRACE(testing::Message() << c.label << ": " << h.name);
            // A missing value counts as success on a partial stream and as failure on a complete
            // one, where the object is also set to zero. A string under the right name is treated
            // like a missing value, even if its text is a number.
            EXPECT_EQ(h.object->DeSerialize(c.in), c.result);
            EXPECT_EQ(h.value(*h.object), c.value);
        }
    }
}

TEST(ConstantTest, FlatFunctionsIgnoreTheirArguments)
{
    const CConstantFunction curve(2.5);
    const CConstantBinaryFunction surface(2.5);
    // NaN catches a flat function that still computes with its argument: 0 * NaN + 2.5 is NaN, not
    // 2.5.
    for (double x : {-1e9, 0.0, std::numeric_limits<double>::quiet_NaN()})
    {
        EXPECT_EQ(curve.Evaluate(x), 2.5);
        EXPECT_EQ(surface.Evaluate(x, -x), 2.5);
    }
}

TEST(ConstantTest, ClonesAreIndependentOfTheirSource)
{
    CConstant constant(2.5);
    // Clone hands its caller a new object to own. The source is changed after cloning, so a clone
    // that shared its value would show 4.0.
    const std::unique_ptr<IConstant> constantClone(constant.Clone());
    constant.SetValue(4.0);
    EXPECT_EQ(constantClone->GetValue(), 2.5);
    // Compares the characters, not the addresses, and is case-sensitive.
    EXPECT_STREQ(constantClone->GetTypeId(), "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}");

    CConstantFunction curve(2.5);
    const std::unique_ptr<IFunction> curveClone(curve.Clone());
    curve.SetValue(4.0);
    EXPECT_EQ(curveClone->Evaluate(0.0), 2.5);

    CConstantBinaryFunction surface(2.5);
    const std::unique_ptr<IBinaryFunction> surfaceClone(surface.Clone());
    surface.SetValue(4.0);
    EXPECT_EQ(surfaceClone->Evaluate(0.0, 0.0), 2.5);
}

TEST(ConstantTest, FactoriesMakeZeroOnlyUnderTheirOwnCategory)
{
    using Orvel::Runtime::CreateRuntimeObject;
    using Orvel::Runtime::CreateRuntimeObjectAs;
    const std::unique_ptr<IFunction> curve(
        CreateRuntimeObjectAs<IFunction>("{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}"));
    ASSERT_NE(curve, nullptr);
    // An object made by identifier has had nothing restored into it, so this is its default value.
    EXPECT_EQ(curve->Evaluate(5.0), 0.0);
    const std::unique_ptr<IBinaryFunction> surface(
        CreateRuntimeObjectAs<IBinaryFunction>("{D21815E0-885C-4996-B493-90E08E953055}"));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Evaluate(5.0, 6.0), 0.0);
    // The identifier is known, as the creation above shows, but it is registered for curves.
    // Asking for it as a surface gives null instead of an object of the wrong interface.
    EXPECT_EQ(CreateRuntimeObject("{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}",
                                  Orvel::Runtime::kBinaryFunctionCategoryId),
              nullptr);
    // This is the identifier of CConstant, which is neither a curve nor a surface, so it cannot be
    // made under the function category.
    EXPECT_EQ(
        CreateRuntimeObject("{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}", Orvel::Runtime::kFunctionCategoryId),
        nullptr);
}

} // namespace
