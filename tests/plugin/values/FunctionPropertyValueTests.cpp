/*
 * Checks values that wrap a function of one or two arguments: who owns the function, when two
 * values are equal, and how they are stored and restored. A value clones the function it is given,
 * while clones of the value share that one object, and equality follows the sharing. Restoring
 * goes through memory streams, with the value itself created from its type id. The last test
 * applies a difference between two states and checks that values sharing the old function do not
 * see the change.
 */
#include <gtest/gtest.h>

#include "core/objects/ObjectsFactory.h"
#include "math/functions/ConstantFunction.h"
#include "math/functions/FilterResponse.h"
#include "plugin/history/IncrementalMemDataObject.h"
#include "plugin/values/FunctionPropertyValue.h"
#include "serialization/MemDataObject.h"

#include <memory>

using namespace Orvel;
using Audio::DSP::Functions::CBiquadGain;
using DataModel::Objects::CBinaryFunctionPropertyValue;
using DataModel::Objects::CFunctionPropertyValue;
using DataModel::Objects::IDynamicPropertyValue;

namespace
{

std::unique_ptr<IDynamicPropertyValue> CreateByTypeId(const char* typeId)
{
    return std::unique_ptr<IDynamicPropertyValue>(
        Runtime::CreateRuntimeObjectAs<IDynamicPropertyValue>(typeId));
}

TEST(FunctionPropertyValue, RoundTripsByTypeIdThroughTheClassRegistry)
{
    const Math::CConstantFunction curve(3.0);
    const CFunctionPropertyValue value(&curve);
    ASSERT_NE(value.GetFunction(), nullptr);
    EXPECT_NE(value.GetFunction(), &curve); // a copy of its own
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(value.Serialize(stream));

    std::unique_ptr<IDynamicPropertyValue> restored = CreateByTypeId(value.GetTypeId());
    ASSERT_NE(restored, nullptr);
    // A newly created value holds no function, so the lookup gives null until DeSerialize has run.
    EXPECT_EQ(restored->GetConstInterface(Runtime::TypeIdOf<Math::IFunction>()), nullptr);
    ASSERT_TRUE(restored->DeSerialize(stream));
    // The cast has to name the same interface whose id was asked for.
    const auto* function = static_cast<const Math::IFunction*>(
        restored->GetConstInterface(Runtime::TypeIdOf<Math::IFunction>()));
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->Evaluate(0.0), 3.0);
    EXPECT_FALSE(restored->Equals(value)); // equal functions, different objects

    const Math::CConstantBinaryFunction surface(-1.5);
    const CBinaryFunctionPropertyValue surfaceValue(&surface);
    Serialization::CMemDataObject surfaceStream;
    ASSERT_TRUE(surfaceValue.Serialize(surfaceStream));
    std::unique_ptr<IDynamicPropertyValue> restoredSurface = CreateByTypeId(surfaceValue.GetTypeId());
    ASSERT_TRUE(restoredSurface->DeSerialize(surfaceStream));
    // The cast to a reference throws if the registry built another type, so the test fails here
    // instead of going on with a wrong object.
    auto& typed = dynamic_cast<CBinaryFunctionPropertyValue&>(*restoredSurface);
    EXPECT_EQ(typed.GetFunction()->Evaluate(1.0, 2.0), -1.5);
    EXPECT_EQ(restoredSurface->GetInterface(typed.GetTypeId()), restoredSurface.get());
    EXPECT_EQ(restoredSurface->GetInterface("{00000000-0000-0000-0000-000000000000}"), nullptr);
}

TEST(FunctionPropertyValue, CopiesShareTheFunctionAndOnlyThemCompareEqual)
{
    const Math::CConstantFunction curve(1.0);
    const CFunctionPropertyValue first(&curve);
    const CFunctionPropertyValue second(&curve);
    std::unique_ptr<IDynamicPropertyValue> copy(first.Clone());
    EXPECT_TRUE(copy->Equals(first));
    EXPECT_TRUE(first.Equals(*copy));
    // Both were built from the same curve, but each made its own clone, so the objects differ.
    EXPECT_FALSE(first.Equals(second));
    const CBinaryFunctionPropertyValue empty;
    // Neither side holds a function and the two are different value types; two nulls do not make
    // them equal.
    EXPECT_FALSE(empty.Equals(CFunctionPropertyValue())); // another instance
}

TEST(FunctionPropertyValue, AValueWithoutFunctionStoresANullObject)
{
    const CFunctionPropertyValue empty;
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(empty.Serialize(stream));
    const Math::CConstantFunction curve(2.0);
    CFunctionPropertyValue value(&curve);
    // A stored null is valid data, so this succeeds and replaces the curve; the unreadable record
    // in the next test also ends in null but returns false.
    EXPECT_TRUE(value.DeSerialize(stream));
    EXPECT_EQ(value.GetFunction(), nullptr);
}

TEST(FunctionPropertyValue, AnUnreadableCompleteStreamLeavesNoFunction)
{
    Serialization::CMemDataObject stream;
    Serialization::CMemDataObject record;
    record.WriteBool("isNull", false);
    // The record claims that a function is present, but no function can be made from this type id.
    record.WriteString("type", "{11111111-2222-3333-4444-555555555555}");
    stream.WriteObject("object", record);
    const Math::CConstantFunction curve(2.0);
    CFunctionPropertyValue value(&curve);
    EXPECT_FALSE(value.DeSerialize(stream));
    EXPECT_EQ(value.GetFunction(), nullptr);
}

TEST(FunctionPropertyValue, APartialObjectWithoutTypeMergesIntoACopy)
{
    CBiquadGain original;
    // Five different numbers show which coefficient ends up where: 1 is input 0, 2 is input 1 and
    // 5 is output 2.
    original.SetCoefficients(1.0, 2.0, 3.0, 4.0, 5.0);
    CBiquadGain edited(original);
    edited.SetInputCoeff1(-7.0);
    const CFunctionPropertyValue before(&original);
    const CFunctionPropertyValue after(&edited);

    // An undo difference between the two states: "type" is unchanged, so left out.
    Serialization::CIncrementalMemDataObject first(nullptr, false, nullptr);
    first.WriteObject("value", before);
    Serialization::CIncrementalMemDataObject second(&first, false, nullptr);
    second.WriteObject("value", after);
    Serialization::CIncrementalMemDataObject difference(nullptr);
    // Leads from the first state to the second, so a value holding the original becomes the edited
    // one.
    first.ComputeDifference(second, difference);
    ASSERT_TRUE(difference.IsPartial());

    CFunctionPropertyValue target(&original);
    // Has to be cloned before the read, so that it shares the function the target holds at that
    // moment.
    std::unique_ptr<IDynamicPropertyValue> earlierCopy(target.Clone());
    // The earlier copy keeps this object alive, so its address cannot be reused and the comparison
    // below is reliable.
    Math::IFunction* const held = target.GetFunction();
    ASSERT_TRUE(difference.ReadObject("value", target));
    ASSERT_NE(target.GetFunction(), nullptr);
    EXPECT_NE(target.GetFunction(), held); // a new holder, never the shared object
    const auto& merged = dynamic_cast<const CBiquadGain&>(*target.GetFunction());
    // The -7 comes from the difference; the 1 and the 5 are not in it and come from the copied
    // original.
    EXPECT_EQ(merged.GetInputCoeff1(), -7.0);
    EXPECT_EQ(merged.GetInputCoeff0(), 1.0);
    EXPECT_EQ(merged.GetOutputCoeff2(), 5.0);
    // The copy taken earlier keeps the function as it was.
    const auto& kept =
        dynamic_cast<const CBiquadGain&>(*dynamic_cast<CFunctionPropertyValue&>(*earlierCopy).GetFunction());
    // Merging in place would show -7 here too.
    EXPECT_EQ(kept.GetInputCoeff1(), 2.0);

    // A partial stream without the entry changes nothing.
    Serialization::CIncrementalMemDataObject nothing(nullptr);
    // A state compared with itself gives a difference with no entries.
    first.ComputeDifference(first, nothing);
    Math::IFunction* const current = target.GetFunction();
    EXPECT_TRUE(target.DeSerialize(nothing));
    // The same pointer shows that not even a new copy was made.
    EXPECT_EQ(target.GetFunction(), current);
}

} // namespace
