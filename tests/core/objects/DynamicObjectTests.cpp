#include "core/objects/DynamicObject.h"

#include <gtest/gtest.h>

namespace DynamicObjectTestTypes
{
class IGain
{
public:
    virtual double Gain() const = 0;
    virtual ~IGain() = default;
};

class CGain : public IGain
{
public:
    CGain(int& deletions, double gain) : m_deletions(deletions), m_gain(gain) {}
    ~CGain() override { ++m_deletions; }
    double Gain() const override { return m_gain; }

private:
    int& m_deletions;
    double m_gain;
};
} // namespace DynamicObjectTestTypes

ORVEL_DECLARE_TYPE_INFO(DynamicObjectTestTypes::IGain, "IGain", "{5F0E2C44-9A1B-4C1D-8E2F-3A4B5C6D7E8F}");

namespace
{
using namespace Orvel::Runtime;
using DynamicObjectTestTypes::CGain;
using DynamicObjectTestTypes::IGain;
using Orvel::Core::TOwnership;

constexpr const char* kGainId = "{5F0E2C44-9A1B-4C1D-8E2F-3A4B5C6D7E8F}";

TEST(DynamicObjectTest, AnswersRegisteredFacetsByExactIdentifier)
{
    int deletions = 0;
    CDynamicObject object;
    EXPECT_EQ(object.GetInterface(kGainId), nullptr); // empty table
    ASSERT_TRUE(object.AddInterface(new TOwnership<IGain>(new CGain(deletions, 0.5), true), kGainId));

    auto* gain = static_cast<IGain*>(object.GetInterface(kGainId));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->Gain(), 0.5);
    const CDynamicObject& constObject = object;
    EXPECT_EQ(constObject.GetConstInterface(kGainId), gain);
    EXPECT_EQ(GetInterfaceAs<IGain>(&object), gain);
    EXPECT_EQ(GetConstInterfaceAs<IGain>(&constObject), gain);

    const char* misses[] = {"{5F0E2C44-9A1B-4c1d-8E2F-3A4B5C6D7E8F}", "{5F0E2C44-9A1B-4C1D-8E2F-3A4B5C6D7E8}", "",
                            nullptr};
    for (const char* id : misses)
    {
        EXPECT_EQ(object.GetInterface(id), nullptr) << (id ? id : "null");
        EXPECT_EQ(constObject.GetConstInterface(id), nullptr);
    }
    EXPECT_EQ(GetInterfaceAs<IGain>(nullptr), nullptr);
    EXPECT_EQ(deletions, 0);
}

TEST(DynamicObjectTest, RefusedHoldersAreDeletedAtOnceAndTheFirstStays)
{
    int deletions = 0;
    CGain unowned(deletions, 3.0);
    {
        CDynamicObject object;
        EXPECT_TRUE(object.AddTypedInterface<IGain>(&unowned, false));
        EXPECT_FALSE(object.AddInterface(new TOwnership<IGain>(new CGain(deletions, 1.0), true), kGainId));
        EXPECT_EQ(deletions, 1);
        EXPECT_FALSE(object.AddInterface(new TOwnership<IGain>(new CGain(deletions, 1.0), true), ""));
        EXPECT_FALSE(object.AddInterface(new TOwnership<IGain>(new CGain(deletions, 1.0), true), nullptr));
        EXPECT_EQ(deletions, 3);
        EXPECT_FALSE(object.AddInterface(nullptr, "{other}"));
        EXPECT_EQ(object.GetInterface("{other}"), nullptr);

        EXPECT_EQ(GetInterfaceAs<IGain>(&object), &unowned);
        // An owned facet under another identifier dies with the object.
        EXPECT_TRUE(object.AddInterface(new TOwnership<IGain>(new CGain(deletions, 2.0), true), "{other}"));
    }
    EXPECT_EQ(deletions, 4); // the owned one only; `unowned` is still alive
    EXPECT_EQ(unowned.Gain(), 3.0);
}

TEST(DynamicObjectTest, ACopyAnswersNothingUntilItRegistersItsOwnFacets)
{
    int deletions = 0;
    CDynamicObject original;
    original.AddInterface(new TOwnership<IGain>(new CGain(deletions, 1.0), true), kGainId);

    CDynamicObject copy(original);
    EXPECT_EQ(copy.GetInterface(kGainId), nullptr);
    CGain own(deletions, 2.0);
    EXPECT_TRUE(copy.AddTypedInterface<IGain>(&own, false));
    EXPECT_EQ(GetInterfaceAs<IGain>(&copy)->Gain(), 2.0);

    copy = original; // assignment keeps the copy's own table
    EXPECT_EQ(GetInterfaceAs<IGain>(&copy), &own);
    EXPECT_EQ(GetInterfaceAs<IGain>(&original)->Gain(), 1.0);
}

} // namespace
