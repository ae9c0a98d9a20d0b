#include "datamodel/capture/objects/CaptureObjects.h"

#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Orvel;
using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CCountingCommand;
using Orvel::Tests::CLinearFunction;

namespace
{

std::string TakeText(const char* text)
{
    std::string result = text != nullptr ? text : "<null>";
    delete[] text;
    return result;
}

// Metadata that serves a "unit" item as a read-only string object.
class CUnitMetadata : public Runtime::IClonableNamedObjectsFactory
{
public:
    explicit CUnitMetadata(const char* unit) : m_unit(unit) {}

    void* GetObject(const char* name, const char* interfaceId, System::IThreadInvoker*) const override
    {
        if (std::strcmp(name, "unit") != 0 || std::strcmp(interfaceId, Runtime::TypeIdOf<IConstCaptureString>()) != 0)
            return nullptr;
        ++m_handedOut;
        return static_cast<IConstCaptureString*>(new CCaptureString(m_unit.c_str()));
    }
    bool ServesInterface(void* object, const char* interfaceId) const override
    {
        if (std::strcmp(interfaceId, Runtime::TypeIdOf<IConstCaptureString>()) != 0)
            return false;
        if (object != nullptr)
        {
            delete static_cast<IConstCaptureString*>(object);
            --m_handedOut;
        }
        return true;
    }
    Core::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }
    IClonableNamedObjectsFactory* Clone() const override { return new CUnitMetadata(m_unit.c_str()); }

    static int HandedOut() { return m_handedOut; }

private:
    std::string m_unit;
    static inline int m_handedOut = 0;
};

// Counts locks and remembers whether it is held.
class CCountingLock : public Core::ILock
{
public:
    void Lock() override
    {
        ++m_depth;
        ++m_locks;
    }
    void Unlock() override { --m_depth; }
    bool IsHeld() const { return m_depth > 0; }
    int GetLocks() const { return m_locks; }

private:
    int m_depth = 0;
    int m_locks = 0;
};

} // namespace

TEST(CaptureObjectTypes, InterfacesCarryTheirRegistryIdentifiers)
{
    EXPECT_STREQ(Runtime::TypeIdOf<ICaptureParam>(), "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}");
    EXPECT_STREQ(Runtime::TTypeInfo<IConstCaptureString>::GetInstance().GetName(), "IConstCaptureString");
    EXPECT_STREQ(Runtime::TypeIdOf<IConstCaptureCustomProperty>(), "{3DBC9638-F75F-40c4-866D-74377031ECC8}");
}

TEST(CaptureParam, SetEventFiresOnEverySetValueChangedEventOnlyOnChanges)
{
    CCaptureParam param;
    param.GetWritableInfo().SetMax(10.0);
    EXPECT_EQ(param.GetValue(), 0.0);
    CCountingCommand changed;
    CCountingCommand set([&] { EXPECT_EQ(param.GetValue(), 2.0); });
    param.GetValueChangedEvent().AddListener(&changed);
    param.GetSetEvent().AddListener(&set);

    param.SetValue(2.0);
    param.SetValue(2.0);
    EXPECT_EQ(changed.GetCount(), 1);
    EXPECT_EQ(set.GetCount(), 2);
    param.GetValueChangedEvent().Disconnect(&changed);
    param.GetSetEvent().Disconnect(&set);
}

TEST(CaptureParam, ClippingFollowsTheSwitchButTextIsAlwaysClamped)
{
    struct SCase
    {
        bool clip;
        double given;
        double stored;
    };
    const SCase cases[] = {{true, 5.0, 1.0}, {true, -3.0, 0.0}, {true, 0.4, 0.4}, {false, 5.0, 5.0}, {false, -3.0, -3.0}};
    for (const SCase& c : cases)
    {
        CCaptureParam param;
        param.GetWritableInfo().SetMax(1.0);
        param.SetClipValue(c.clip);
        param.SetValue(c.given);
        EXPECT_EQ(param.GetValue(), c.stored) << "clip " << c.clip << " given " << c.given;

        param.SetValueFromText("5");
        EXPECT_EQ(param.GetValue(), 1.0) << "text, clip " << c.clip;
    }
}

TEST(CaptureParam, NeitherQuantisesByTypeNorFollowsANewRange)
{
    CCaptureParam param;
    param.GetWritableInfo().SetType(1);
    param.GetWritableInfo().SetMax(10.0);
    param.SetValue(2.4);
    EXPECT_EQ(param.GetValue(), 2.4);
    param.GetWritableInfo().SetMax(1.0);
    EXPECT_EQ(param.GetValue(), 2.4);
}

TEST(CaptureParam, UnreadableTextChangesNothing)
{
    CCaptureParam param;
    param.GetWritableInfo().SetMax(1.0);
    param.SetValue(0.5);
    CCountingCommand set;
    param.GetSetEvent().AddListener(&set);
    param.SetValueFromText("loud");
    EXPECT_EQ(param.GetValue(), 0.5);
    EXPECT_EQ(set.GetCount(), 0);
    param.GetSetEvent().Disconnect(&set);
}

TEST(CaptureParam, ValueTextIsConverterTextSpaceAndUnitWithMetadataUnitFirst)
{
    CCaptureParam param;
    CParamInfo& info = param.GetWritableInfo();
    info.SetMax(100.0);
    info.SetValueToText(new CParamValueToText("%.1f", false, "{value}"), true);
    param.SetValue(12.34);
    EXPECT_EQ(TakeText(param.GetValueText()), "12.3");

    info.SetUnit("ms");
    EXPECT_EQ(TakeText(param.GetValueText()), "12.3 ms");

    const CUnitMetadata metadata("dB");
    info.SetUserData(&metadata);
    EXPECT_EQ(TakeText(param.GetValueText()), "12.3 dB");
    EXPECT_EQ(CUnitMetadata::HandedOut(), 0) << "the unit item is given back";

    const CUnitMetadata emptyUnit("");
    info.SetUserData(&emptyUnit);
    EXPECT_EQ(TakeText(param.GetValueText()), "12.3");
}

TEST(CaptureParam, ListenersRunInsideTheLock)
{
    CCountingLock lock;
    CCaptureParamBase param(&lock);
    bool heldInListener = false;
    CCountingCommand changed([&] { heldInListener = lock.IsHeld(); });
    param.GetValueChangedEvent().AddListener(&changed);
    param.SetValue(3.0);
    EXPECT_TRUE(heldInListener);
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_EQ(param.GetValue(), 3.0) << "the plain object does not clamp";
    param.Capture();
    param.Release();
    EXPECT_EQ(lock.GetLocks(), 3);
    param.GetValueChangedEvent().Disconnect(&changed);
}

TEST(CaptureGesture, IsATwoStateFlagWithoutNesting)
{
    CCaptureParam param;
    CCountingCommand captured;
    CCountingCommand released;
    param.GetCaptureEvent().AddListener(&captured);
    param.GetReleaseEvent().AddListener(&released);

    param.Release();
    EXPECT_EQ(released.GetCount(), 0);
    param.Capture();
    param.Capture();
    EXPECT_TRUE(param.IsCaptured());
    param.Release();
    EXPECT_FALSE(param.IsCaptured());
    param.Release();
    EXPECT_EQ(captured.GetCount(), 1);
    EXPECT_EQ(released.GetCount(), 1);
    param.GetCaptureEvent().Disconnect(&captured);
    param.GetReleaseEvent().Disconnect(&released);
}

TEST(CaptureString, NullAndEmptyAndCaseAreDistinctValues)
{
    CCaptureString text(nullptr);
    ASSERT_NE(text.GetValue(), nullptr);
    EXPECT_STREQ(text.GetValue(), "");
    CCountingCommand changed;
    text.GetValueChangedEvent().AddListener(&changed);

    text.SetValue(nullptr);
    EXPECT_EQ(text.GetValue(), nullptr);
    text.SetValue("");
    text.SetValue("Abc");
    text.SetValue("Abc");
    text.SetValueFromText("abc");
    EXPECT_EQ(changed.GetCount(), 4);
    EXPECT_EQ(TakeText(text.GetValueText()), "abc");
    text.GetValueChangedEvent().Disconnect(&changed);
}

TEST(CaptureCurve, StartsWithItsOwnIdentityAndComparesByIdentity)
{
    CCaptureCurve curve;
    for (double x : {-2.0, 0.0, 0.75})
        EXPECT_EQ(curve.GetValue().Evaluate(x), x);

    CCountingCommand changed;
    curve.GetValueChangedEvent().AddListener(&changed);
    curve.SetValue(curve.GetValue());
    EXPECT_EQ(changed.GetCount(), 0);
    const CLinearFunction doubler(2.0);
    curve.SetValue(doubler);
    curve.SetValue(CLinearFunction(2.0));
    EXPECT_EQ(changed.GetCount(), 2);
    EXPECT_EQ(curve.GetValue().Evaluate(1.5), 3.0);

    curve.GetWritableInfo().SetName("Response");
    EXPECT_EQ(TakeText(curve.GetValueText()), "Response");
    curve.SetValueFromText("ignored");
    EXPECT_EQ(changed.GetCount(), 2);
    curve.GetValueChangedEvent().Disconnect(&changed);
}

TEST(CaptureCurve, KeepsTheInitialFunctionItself)
{
    auto* owned = new CLinearFunction(5.0);
    const CCaptureCurve ownedCurve(owned, true);
    EXPECT_EQ(&ownedCurve.GetValue(), owned);

    const CLinearFunction borrowed(6.0);
    const CCaptureCurve borrowingCurve(&borrowed, false);
    EXPECT_EQ(&borrowingCurve.GetValue(), &borrowed);
}

TEST(CaptureSurface, StartsWithACopyOfTheDescriptionsDefault)
{
    CCaptureSurface surface;
    EXPECT_NE(&surface.GetValue(), &surface.GetInfo().GetDefaultSurface());
    EXPECT_EQ(surface.GetValue().Evaluate(1.0, 2.0), 0.0);
    surface.GetWritableInfo().SetName("Map");
    EXPECT_EQ(TakeText(surface.GetValueText()), "Map");
}
