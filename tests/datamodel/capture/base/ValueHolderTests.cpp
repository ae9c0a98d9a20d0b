#include "datamodel/capture/base/Value.h"

#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>

using namespace Orvel;
using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CCountingCommand;
using Orvel::Tests::CIntPropertyValue;
using Orvel::Tests::CLinearFunction;

namespace
{

constexpr double kHolderNaN = std::numeric_limits<double>::quiet_NaN();

template <typename Holder>
struct SWatched
{
    Holder holder;
    CCountingCommand listener;
    SWatched() { holder.GetValueChangedEvent().AddListener(&listener); }
    ~SWatched() { holder.GetValueChangedEvent().Disconnect(&listener); }
};

} // namespace

TEST(ValueHolderEquality, FunctorsCompareAsTheKindsRequire)
{
    const char text[] = "abc";
    const char sameText[] = "abc";
    EXPECT_TRUE(ParamFloatEquals()(0.25, 0.25));
    EXPECT_FALSE(ParamFloatEquals()(0.25, 0.2500001));
    EXPECT_TRUE(ParamFloatEquals()(kHolderNaN, 1.0));
    EXPECT_TRUE(ParamFloatEquals()(1.0, kHolderNaN));
    EXPECT_TRUE(ParamFloatEquals()(0.0, -0.0));
    EXPECT_TRUE(Core::DefaultEqualFunctor<double>()(kHolderNaN, kHolderNaN));
    EXPECT_TRUE(Core::DefaultEqualFunctor<int>()(3, 3));
    EXPECT_FALSE(Core::DefaultEqualFunctor<int>()(3, 4));

    EXPECT_TRUE(StringEquals()(text, sameText));
    EXPECT_FALSE(StringEquals()("abc", "ABC"));
    EXPECT_TRUE(StringEquals()(nullptr, nullptr));
    EXPECT_FALSE(StringEquals()(nullptr, ""));
    EXPECT_FALSE(StringEquals()("", nullptr));

    const CLinearFunction f(2.0);
    const CLinearFunction sameContent(2.0);
    EXPECT_TRUE(MathFunctionEquals()(&f, &f));
    EXPECT_FALSE(MathFunctionEquals()(&sameContent, &f));
    EXPECT_TRUE(MathFunctionEquals()(nullptr, nullptr));
    EXPECT_FALSE(MathFunctionEquals()(&f, nullptr));

    const CIntPropertyValue one(1);
    const CIntPropertyValue otherOne(1);
    const CIntPropertyValue two(2);
    EXPECT_TRUE(DynamicPropertyValueEquals()(&otherOne, &one));
    EXPECT_FALSE(DynamicPropertyValueEquals()(&two, &one));
    EXPECT_TRUE(DynamicPropertyValueEquals()(nullptr, nullptr));
    EXPECT_FALSE(DynamicPropertyValueEquals()(&one, nullptr));
    EXPECT_FALSE(DynamicPropertyValueEquals()(nullptr, &one));
}

TEST(ValueHolderNumbers, NotifiesOnFirstSetAndOnRealChangesOnly)
{
    struct SStep
    {
        double value;
        int notifications;
    };
    const SStep steps[] = {{0.0, 1}, {0.0, 0}, {-0.0, 0}, {0.5, 1}, {kHolderNaN, 0}, {0.5, 0}, {0.5000001, 1}};
    SWatched<Core::TValue<double, Core::CEventProvider, ParamFloatEquals>> watched;
    EXPECT_FALSE(watched.holder.HasValue());
    for (const SStep& step : steps)
    {
        watched.listener.Reset();
        watched.holder.SetValue(step.value);
        EXPECT_EQ(watched.listener.GetCount(), step.notifications) << "value " << step.value;
    }
    EXPECT_EQ(watched.holder.GetValue(), 0.5000001);
}

TEST(ValueHolderNumbers, FirstSetOfNaNNotifiesAndIsStored)
{
    SWatched<Core::TValue<double, Core::CEventProvider>> watched;
    watched.holder.SetValue(kHolderNaN);
    EXPECT_EQ(watched.listener.GetCount(), 1);
    EXPECT_TRUE(std::isnan(watched.holder.GetValue()));
}

TEST(ValueHolderStrings, ComparesTextsNotAddresses)
{
    SWatched<Core::TValue<const char*, Core::CEventProvider, StringEquals>> watched;
    EXPECT_EQ(watched.holder.GetValue(), nullptr);

    char first[] = "Gain";
    watched.holder.SetValue(first);
    EXPECT_EQ(watched.listener.GetCount(), 1);
    EXPECT_NE(watched.holder.GetValue(), first) << "the holder keeps its own copy";
    first[0] = 'X';
    EXPECT_STREQ(watched.holder.GetValue(), "Gain");

    char second[] = "Gain";
    watched.holder.SetValue(second);
    EXPECT_EQ(watched.listener.GetCount(), 1);

    watched.holder.SetValue("gain");
    EXPECT_EQ(watched.listener.GetCount(), 2);
    watched.holder.SetValue(nullptr);
    EXPECT_EQ(watched.listener.GetCount(), 3);
    EXPECT_EQ(watched.holder.GetValue(), nullptr);
    watched.holder.SetValue("");
    EXPECT_EQ(watched.listener.GetCount(), 4);
    EXPECT_STREQ(watched.holder.GetValue(), "");
}

TEST(ValueHolderStrings, ThreadSafeProviderHolderBehavesAlike)
{
    SWatched<Core::TValue<const char*, System::CMTEventProvider, StringEquals>> watched;
    watched.holder.SetValue("x");
    watched.holder.SetValue("x");
    watched.holder.SetValue(nullptr);
    EXPECT_EQ(watched.listener.GetCount(), 2);
}

TEST(ValueHolderStrings, SilentSetStoresWithoutNotifying)
{
    SWatched<Core::TValue<const char*, Core::CEventProvider, StringEquals>> watched;
    EXPECT_TRUE(watched.holder.SetValueSilently("a"));
    EXPECT_FALSE(watched.holder.SetValueSilently("a"));
    EXPECT_STREQ(watched.holder.GetValue(), "a");
    EXPECT_EQ(watched.listener.GetCount(), 0);
}

TEST(ValueHolderFunctions, ComparesByIdentityAndHoldsAClone)
{
    SWatched<Core::TValue<const Math::IFunction&, Core::CEventProvider, MathFunctionEquals>> watched;
    const CLinearFunction doubler(2.0);
    watched.holder.SetValue(doubler);
    EXPECT_EQ(watched.listener.GetCount(), 1);
    EXPECT_NE(&watched.holder.GetValue(), &doubler);
    EXPECT_EQ(watched.holder.GetValue().Evaluate(3.0), 6.0);

    watched.holder.SetValue(watched.holder.GetValue());
    EXPECT_EQ(watched.listener.GetCount(), 1) << "the held object itself is no change";

    watched.holder.SetValue(doubler);
    EXPECT_EQ(watched.listener.GetCount(), 2) << "another object with the same content is a change";
}

TEST(ValueHolderFunctions, OwnedValueIsStoredItselfAndNotifiesOnAnotherPointer)
{
    SWatched<Core::TValue<const Math::IFunction&, Core::CEventProvider, MathFunctionEquals>> watched;
    auto* owned = new CLinearFunction(3.0);
    watched.holder.SetOwnedValue(owned, true);
    EXPECT_EQ(&watched.holder.GetValue(), owned);
    EXPECT_EQ(watched.listener.GetCount(), 1);
    watched.holder.SetOwnedValue(owned, true);
    EXPECT_EQ(watched.listener.GetCount(), 1);

    const CLinearFunction borrowed(4.0);
    watched.holder.SetOwnedValue(&borrowed, false); // deletes `owned`
    EXPECT_EQ(&watched.holder.GetValue(), &borrowed);
    EXPECT_EQ(watched.listener.GetCount(), 2);
    watched.holder.SetValue(borrowed); // same object: nothing, and never deleted
    EXPECT_EQ(watched.listener.GetCount(), 2);
    watched.holder.SetOwnedValue(nullptr, false);
}

TEST(ValueHolderPropertyValues, ComparesByTheValuesOwnEquality)
{
    SWatched<Core::TValue<const IDynamicPropertyValue&, Core::CEventProvider, DynamicPropertyValueEquals>> watched;
    watched.holder.SetValue(CIntPropertyValue(1));
    EXPECT_EQ(watched.listener.GetCount(), 1);
    watched.holder.SetValue(CIntPropertyValue(1));
    EXPECT_EQ(watched.listener.GetCount(), 1);
    watched.holder.SetValue(CIntPropertyValue(2));
    EXPECT_EQ(watched.listener.GetCount(), 2);

    // An equal object given with ownership replaces the held one silently.
    auto* equal = new CIntPropertyValue(2);
    watched.holder.SetOwnedValue(equal, true);
    EXPECT_EQ(&watched.holder.GetValue(), equal);
    EXPECT_EQ(watched.listener.GetCount(), 2);
    watched.holder.SetOwnedValue(new CIntPropertyValue(5), true);
    EXPECT_EQ(watched.listener.GetCount(), 3);
}

TEST(ValueHolderEnumerations, AHolderWithAnInitialValueNotifiesOncePerRealChange)
{
    enum EState : std::int32_t
    {
        kNormal = 0,
        kFirst = 1,
        kThird = 3
    };
    struct SStep
    {
        EState value;
        int notifications;
    };
    // Built with 1, as a light widget's state is; and built empty.
    const SStep fromInitial[] = {{kFirst, 0}, {kThird, 1}, {kThird, 0}, {kNormal, 1}};
    const SStep fromEmpty[] = {{kNormal, 1}, {kNormal, 0}, {kFirst, 1}};
    Core::TValue<EState, Core::CEventProvider> initial(kFirst);
    Core::TValue<EState, Core::CEventProvider> empty;
    EXPECT_TRUE(initial.HasValue());
    EXPECT_EQ(initial.GetValue(), kFirst);
    EXPECT_FALSE(empty.HasValue());
    for (auto [holder, steps] : {std::pair{&initial, std::span<const SStep>(fromInitial)},
                                 std::pair{&empty, std::span<const SStep>(fromEmpty)}})
    {
        CCountingCommand listener;
        holder->GetValueChangedEvent().AddListener(&listener);
        for (const SStep& step : steps)
        {
            listener.Reset();
            holder->SetValue(step.value);
            EXPECT_EQ(listener.GetCount(), step.notifications) << "value " << step.value;
            EXPECT_EQ(holder->GetValue(), step.value);
        }
        holder->GetValueChangedEvent().Disconnect(&listener);
    }
}
