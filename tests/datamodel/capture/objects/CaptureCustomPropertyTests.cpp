/*
 * Covers a property that stores copies of dynamic values and can pass them through an initialiser
 * obtained from a factory. SetValue asks the factory until it gets an initialiser, connects that
 * to the property's description once, then lets it prepare a copy of the value before storing it.
 * The helpers write each step to a shared log, so the order and the initialiser's deletion can be
 * compared as a list. The log and the factory are declared before the property because both are
 * used during its lifetime.
 */
#include "datamodel/capture/objects/CaptureCustomProperty.h"

#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orvel;
using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CCountingCommand;
using Orvel::Tests::CIntPropertyValue;

namespace
{

// Adds 100 to every value it prepares and records what happened, in order.
class CAddingInit : public ICustomPropertyInit
{
public:
    explicit CAddingInit(std::vector<std::string>& log) : m_log(log) {}
    // Logs its own deletion, so the log has to outlive the property that owns the initialiser.
    ~CAddingInit() override { m_log.push_back("deleted"); }

    void Connect(const IConstCustomPropertyInfo& info) override
    {
        m_log.push_back(std::string("connect ") + info.GetName());
    }
    void Execute(IDynamicPropertyValue* value) override
    {
        // Expects a CIntPropertyValue, the only type these tests store. It changes the object in
        // place, so the property has to pass a copy.
        auto* number = dynamic_cast<CIntPropertyValue*>(value);
        m_log.push_back("init " + std::to_string(number->GetValue()));
        number->SetValue(number->GetValue() + 100);
    }

private:
    std::vector<std::string>& m_log;
};

// Answers null until told otherwise.
class CInitFactory : public ICustomPropertyInitFactory
{
public:
    explicit CInitFactory(std::vector<std::string>& log) : m_log(log) {}
    ICustomPropertyInit* CreateInit() override
    {
        // Counted even when the answer is null, so repeated asking shows up. A created initialiser
        // belongs to the caller.
        ++requests;
        return giveInit ? new CAddingInit(m_log) : nullptr;
    }
    bool giveInit = false;
    int requests = 0;

private:
    std::vector<std::string>& m_log;
};

int ValueOf(const CCaptureCustomProperty& property)
{
    // The reference cast throws std::bad_cast if another value type is stored.
    return dynamic_cast<const CIntPropertyValue&>(property.GetValue()).GetValue();
}

} // namespace

TEST(CaptureCustomProperty, WithoutFactoryStoresCopiesAndNotifiesOnDifferences)
{
    CCaptureCustomProperty property;
    CCountingCommand changed;
    property.GetValueChangedEvent().AddListener(&changed);
    const CIntPropertyValue three(3);
    property.SetValue(three);
    EXPECT_NE(&property.GetValue(), &three);
    EXPECT_EQ(ValueOf(property), 3);
    // A different object with equal content: the comparison goes by value, so the count stays at
    // the one change made by the first SetValue.
    property.SetValue(CIntPropertyValue(3));
    EXPECT_EQ(changed.GetCount(), 1);

    // Setting from text leaves the stored value as it was.
    property.SetValueFromText("7");
    EXPECT_EQ(ValueOf(property), 3);
    EXPECT_FALSE(property.HasInitializer());
    property.GetValueChangedEvent().Disconnect(&changed);
}

TEST(CaptureCustomProperty, FactoryIsAskedUntilItGivesAnInitializerThatIsConnectedFirst)
{
    std::vector<std::string> log;
    // The inner block destroys the property before the log is compared, so that "deleted" is
    // already recorded.
    CInitFactory factory(log);
    {
        CCaptureCustomProperty property(&factory);
        property.GetWritableInfo().SetName("state");
        property.SetValue(CIntPropertyValue(1));
        property.SetValue(CIntPropertyValue(2));
        EXPECT_EQ(factory.requests, 2);
        EXPECT_EQ(ValueOf(property), 2) << "plain stores while the factory answers null";

        factory.giveInit = true;
        property.SetValue(CIntPropertyValue(3));
        property.SetValue(CIntPropertyValue(4));
        // Two requests were answered with null and the third gave an initialiser; the fourth
        // SetValue reuses it without asking.
        EXPECT_EQ(factory.requests, 3);
        // 4 + 100: the initialiser ran once on the new value, not on the stored 103.
        EXPECT_EQ(ValueOf(property), 104);

        // The caller's value is left alone: the initialiser works on a copy.
        const CIntPropertyValue five(5);
        property.SetValue(five);
        EXPECT_EQ(five.GetValue(), 5);
        EXPECT_EQ(ValueOf(property), 105);
    }
    // The values 1 and 2 are missing because they were stored before there was an initialiser, and
    // it is connected only once.
    const std::vector<std::string> expected = {"connect state", "init 3", "init 4", "init 5", "deleted"};
    EXPECT_EQ(log, expected);
}

// The second SetValue(1) also becomes 101 and compares equal to the stored value. The new copy
// still takes the old one's place, so references from GetValue do not survive a SetValue, even one
// that fires no event.
TEST(CaptureCustomProperty, EqualInitializedCopyReplacesTheValueSilently)
{
    std::vector<std::string> log;
    CInitFactory factory(log);
    factory.giveInit = true;
    CCaptureCustomProperty property(&factory);
    property.SetValue(CIntPropertyValue(1)); // stores 101
    // Kept only to compare addresses; it must not be read after the next SetValue.
    const IDynamicPropertyValue* before = &property.GetValue();
    CCountingCommand changed;
    property.GetValueChangedEvent().AddListener(&changed);

    property.SetValue(CIntPropertyValue(1));
    EXPECT_NE(&property.GetValue(), before);
    EXPECT_EQ(ValueOf(property), 101);
    EXPECT_EQ(changed.GetCount(), 0);

    property.SetInnerValue(CIntPropertyValue(7)); // never through the initialiser
    // 7 rather than 107, as the initialiser is bypassed, and the difference from 101 fires the
    // event.
    EXPECT_EQ(ValueOf(property), 7);
    EXPECT_EQ(changed.GetCount(), 1);
    property.GetValueChangedEvent().Disconnect(&changed);
}
