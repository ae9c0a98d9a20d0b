// Every write operation of every description class: values stored first, one
// changed event, equal numeric writes silent, replaced metadata deleted only
// after the event.

#include "datamodel/description/CurveInfo.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/description/SurfaceInfo.h"
#include "math/functions/ConstantFunction.h"
#include "tests/datamodel/FakeMetadata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

using namespace Orvel::DataModel;
using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CFakeMetadata;
using Orvel::Tests::TagOf;

namespace
{

// Used in rows that expect no event and the old number still in place.
constexpr double kEventsNaN = std::numeric_limits<double>::quiet_NaN();

using Maker = std::function<std::unique_ptr<CObjectInfo>()>;
using Action = std::function<void(CObjectInfo&)>;
using Check = std::function<bool(const CObjectInfo&)>;

// The tables keep every object as the base class. If a row combines a maker with an action for
// another class, the cast to a reference throws std::bad_cast and does not go on with a wrong
// type.
template <class T>
T& As(CObjectInfo& info)
{
    return dynamic_cast<T&>(info);
}

// The same cast for the checks, which only get const access.
template <class T>
const T& As(const CObjectInfo& info)
{
    return dynamic_cast<const T&>(info);
}

// The rows that reuse or clear the name start from this "name". Each maker returns the base type
// so that all classes fit in one table.
std::unique_ptr<CObjectInfo> MakeObject()
{
    return std::make_unique<CObjectInfo>("name", "text");
}

// The rows for equal numbers repeat exactly these values: type 2, minimum 0, maximum 10 and
// default 5. Changing one here turns its silent row into one that fires.
std::unique_ptr<CObjectInfo> MakeEventsParam()
{
    return std::make_unique<CParamInfo>(2, 0.0, 10.0, 5.0, "gain", "dB", "text");
}

// The row that passes the object's own pointer expects the text "default" from here to survive.
std::unique_ptr<CObjectInfo> MakeString()
{
    return std::make_unique<CStringInfo>("label", "text", "default");
}

// Built without axes or a default curve, so the y axis row can see its new default through
// GetDefaultCurve.
std::unique_ptr<CObjectInfo> MakeCurve()
{
    return std::make_unique<CCurveInfo>("curve", "text");
}

// Like the curve, but here the z axis feeds the default surface.
std::unique_ptr<CObjectInfo> MakeSurface()
{
    return std::make_unique<CSurfaceInfo>("surface", "text");
}

std::unique_ptr<CObjectInfo> MakeCustom()
{
    return std::make_unique<CCustomPropertyInfo>("custom", "text");
}

// An axis from 0 to 1. The default may lie outside, as with the 1.5 used in the surface copy row.
CParamInfo Axis(double defaultValue)
{
    return CParamInfo(2, 0.0, 1.0, defaultValue);
}

// One row of the setter table: make builds a fresh object, act performs one write, and the test
// then compares the number of events and the stored result.
struct SetterCase
{
    const char* name;
    Maker make;
    Action act;
    // 1 for a write that fires, 0 for a number equal to the stored one or a NaN.
    int events;
    // Evaluated inside the event as well as afterwards. In the rows without an event it confirms
    // that the old value is still there.
    Check stored;
};

// Rows do not depend on each other, since each gets a new object. Those that pass an object's own
// text or value back to it catch a setter that frees the old content before reading the new:
// SetName(GetName()) must still leave "name". Null texts are stored as empty ones.
const SetterCase kSetterCases[] = {
    // Texts always fire, even when unchanged.
    {"object name", MakeObject, [](CObjectInfo& i) { i.SetName("other"); }, 1,
     [](const CObjectInfo& i) { return std::string(i.GetName()) == "other"; }},
    {"object name, own pointer", MakeObject, [](CObjectInfo& i) { i.SetName(i.GetName()); }, 1,
     [](const CObjectInfo& i) { return std::string(i.GetName()) == "name"; }},
    {"object name null", MakeObject, [](CObjectInfo& i) { i.SetName(nullptr); }, 1,
     [](const CObjectInfo& i) { return std::string(i.GetName()).empty(); }},
    {"object description", MakeObject, [](CObjectInfo& i) { i.SetDescription("d"); }, 1,
     [](const CObjectInfo& i) { return std::string(i.GetDescription()) == "d"; }},
    {"object copy", MakeObject, [](CObjectInfo& i) { i.CopyFrom(CObjectInfo("n2", "d2")); }, 1,
     [](const CObjectInfo& i) { return i.HasSameNameAndDescription(CObjectInfo("n2", "d2")); }},
    {"object copy keeping metadata", MakeObject,
     [](CObjectInfo& i) { i.CopyFromKeepingUserData(CObjectInfo("n2", "d2")); }, 1,
     [](const CObjectInfo& i) { return std::string(i.GetName()) == "n2"; }},
    {"param name", MakeEventsParam, [](CObjectInfo& i) { i.SetName("n"); }, 1,
     [](const CObjectInfo& i) { return std::string(i.GetName()) == "n"; }},
    {"param unit, same text", MakeEventsParam, [](CObjectInfo& i) { As<CParamInfo>(i).SetUnit("dB"); }, 1,
     [](const CObjectInfo& i) { return std::string(As<CParamInfo>(i).GetUnit()) == "dB"; }},
    {"param unit null", MakeEventsParam, [](CObjectInfo& i) { As<CParamInfo>(i).SetUnit(nullptr); }, 1,
     [](const CObjectInfo& i) { return std::string(As<CParamInfo>(i).GetUnit()).empty(); }},
    // Numbers fire only on a change; a NaN compares equal.
    {"param type", MakeEventsParam, [](CObjectInfo& i) { As<CParamInfo>(i).SetType(1); }, 1,
     [](const CObjectInfo& i) { return As<CParamInfo>(i).GetType() == 1; }},
    {"param type equal", MakeEventsParam, [](CObjectInfo& i) { As<CParamInfo>(i).SetType(2); }, 0,
     [](const CObjectInfo& i) { return As<CParamInfo>(i).GetType() == 2; }},
    {"param min", MakeEventsParam, [](CObjectInfo& i) { As<CParamInfo>(i).SetMin(1.0); }, 1,
     [](const CObjectInfo& i) { return As<CParamInfo>(i).GetMin() == 1.0; }},
    {"param min equal", MakeEventsParam, [](CObjectInfo& i) { As<CParamInfo>(i).SetMin(0.0); }, 0,
     [](const CObjectInfo& i) { return As<CParamInfo>(i).GetMin() == 0.0; }},
    {"param min NaN", MakeEventsParam, [](CObjectInfo& i) { As<CParamInfo>(i).SetMin(kEventsNaN); }, 0,
     [](const CObjectInfo& i) { return As<CParamInfo>(i).GetMin() == 0.0; }},
    {"param max", MakeEventsParam, [](CObjectInfo& i) { As<CParamInfo>(i).SetMax(20.0); }, 1,
     [](const CObjectInfo& i) { return As<CParamInfo>(i).GetMax() == 20.0; }},
    {"param max equal", MakeEventsParam, [](CObjectInfo& i) { As<CParamInfo>(i).SetMax(10.0); }, 0,
     [](const CObjectInfo& i) { return As<CParamInfo>(i).GetMax() == 10.0; }},
    {"param max NaN", MakeEventsParam, [](CObjectInfo& i) { As<CParamInfo>(i).SetMax(kEventsNaN); }, 0,
     [](const CObjectInfo& i) { return As<CParamInfo>(i).GetMax() == 10.0; }},
    {"param default", MakeEventsParam, [](CObjectInfo& i) { As<CParamInfo>(i).SetDefault(6.0); }, 1,
     [](const CObjectInfo& i) { return As<CParamInfo>(i).GetDefault() == 6.0; }},
    {"param default outside the range", MakeEventsParam, [](CObjectInfo& i) { As<CParamInfo>(i).SetDefault(-3.0); }, 1,
     [](const CObjectInfo& i) { return As<CParamInfo>(i).GetDefault() == -3.0; }},
    {"param default equal", MakeEventsParam, [](CObjectInfo& i) { As<CParamInfo>(i).SetDefault(5.0); }, 0,
     [](const CObjectInfo& i) { return As<CParamInfo>(i).GetDefault() == 5.0; }},
    {"param default NaN", MakeEventsParam, [](CObjectInfo& i) { As<CParamInfo>(i).SetDefault(kEventsNaN); }, 0,
     [](const CObjectInfo& i) { return As<CParamInfo>(i).GetDefault() == 5.0; }},
    {"param converter", MakeEventsParam,
     [](CObjectInfo& i) { As<CParamInfo>(i).SetValueToText(new CEnumToText("a;b", 0, false), true); }, 1,
     [](const CObjectInfo& i) { return dynamic_cast<const CEnumToText*>(&As<CParamInfo>(i).GetValueToText()); }},
    {"param mapper", MakeEventsParam,
     [](CObjectInfo& i) { As<CParamInfo>(i).SetPositionMapper(new CLinearPositionMapper(2, 0, 1), true); }, 1,
     [](const CObjectInfo& i) { return !As<CParamInfo>(i).UsesBuiltInMapper(); }},
    {"param copy", MakeEventsParam,
     [](CObjectInfo& i) { As<CParamInfo>(i).CopyFrom(CParamInfo(1, -1.0, 1.0, 0.5, "n", "Hz")); }, 1,
     [](const CObjectInfo& i)
     {
         // Checks every copied field at once. As this also runs inside the event, it fails if the
         // event comes while only some of the fields are copied.
         const auto& p = As<CParamInfo>(i);
         return p.GetType() == 1 && p.GetMin() == -1.0 && p.GetMax() == 1.0 && p.GetDefault() == 0.5 &&
                std::string(p.GetUnit()) == "Hz" && std::string(p.GetName()) == "n";
     }},
    {"param copy keeping metadata", MakeEventsParam,
     [](CObjectInfo& i) { As<CParamInfo>(i).CopyFromKeepingUserData(CParamInfo(1, -1.0, 1.0, 0.5)); }, 1,
     [](const CObjectInfo& i) { return As<CParamInfo>(i).GetMin() == -1.0; }},
    {"string default", MakeString, [](CObjectInfo& i) { As<CStringInfo>(i).SetDefault("x"); }, 1,
     [](const CObjectInfo& i) { return std::string(As<CStringInfo>(i).GetDefault()) == "x"; }},
    {"string default, own pointer", MakeString,
     [](CObjectInfo& i) { As<CStringInfo>(i).SetDefault(As<CStringInfo>(i).GetDefault()); }, 1,
     [](const CObjectInfo& i) { return std::string(As<CStringInfo>(i).GetDefault()) == "default"; }},
    {"string copy", MakeString, [](CObjectInfo& i) { As<CStringInfo>(i).CopyFrom(CStringInfo("n", "d", "t")); }, 1,
     [](const CObjectInfo& i) { return std::string(As<CStringInfo>(i).GetDefault()) == "t"; }},
    {"curve x axis", MakeCurve, [](CObjectInfo& i) { As<CCurveInfo>(i).SetXInfo(CParamInfo(2, 0, 100, 0)); }, 1,
     [](const CObjectInfo& i) { return As<CCurveInfo>(i).GetXInfo().GetMax() == 100.0; }},
    {"curve y axis", MakeCurve, [](CObjectInfo& i) { As<CCurveInfo>(i).SetYInfo(Axis(0.5)); }, 1,
     [](const CObjectInfo& i) { return As<CCurveInfo>(i).GetDefaultCurve().Evaluate(3.0) == 0.5; }},
    {"curve default", MakeCurve,
     [](CObjectInfo& i) { As<CCurveInfo>(i).SetDefaultCurve(Orvel::Math::CConstantFunction(2.0)); }, 1,
     [](const CObjectInfo& i) { return As<CCurveInfo>(i).GetDefaultCurve().Evaluate(0.0) == 2.0; }},
    {"curve copy", MakeCurve,
     [](CObjectInfo& i) { As<CCurveInfo>(i).CopyFrom(CCurveInfo("n", "d", Axis(0), Axis(0.25), nullptr)); }, 1,
     [](const CObjectInfo& i) { return As<CCurveInfo>(i).GetDefaultCurve().Evaluate(0.0) == 0.25; }},
    {"surface x axis", MakeSurface, [](CObjectInfo& i) { As<CSurfaceInfo>(i).SetXInfo(CParamInfo(2, 0, 7, 0)); },
     1, [](const CObjectInfo& i) { return As<CSurfaceInfo>(i).GetXInfo().GetMax() == 7.0; }},
    {"surface y axis", MakeSurface, [](CObjectInfo& i) { As<CSurfaceInfo>(i).SetYInfo(CParamInfo(2, 0, 8, 0)); },
     1, [](const CObjectInfo& i) { return As<CSurfaceInfo>(i).GetYInfo().GetMax() == 8.0; }},
    {"surface z axis", MakeSurface, [](CObjectInfo& i) { As<CSurfaceInfo>(i).SetZInfo(Axis(0.75)); }, 1,
     [](const CObjectInfo& i) { return As<CSurfaceInfo>(i).GetDefaultSurface().Evaluate(1, 2) == 0.75; }},
    {"surface default", MakeSurface,
     [](CObjectInfo& i) { As<CSurfaceInfo>(i).SetDefaultSurface(Orvel::Math::CConstantBinaryFunction(4.0)); }, 1,
     [](const CObjectInfo& i) { return As<CSurfaceInfo>(i).GetDefaultSurface().Evaluate(0, 0) == 4.0; }},
    {"surface copy", MakeSurface,
     [](CObjectInfo& i)
     {
         // This source is destroyed when the action returns, yet the check runs again after that,
         // so the target must not refer to it. Only the z axis is set, and the expected 1.5 comes
         // from its default.
         CSurfaceInfo other("n", "d");
         other.SetZInfo(Axis(1.5));
         As<CSurfaceInfo>(i).CopyFrom(other);
     },
     1, [](const CObjectInfo& i) { return As<CSurfaceInfo>(i).GetDefaultSurface().Evaluate(0, 0) == 1.5; }},
    {"custom default value", MakeCustom,
     [](CObjectInfo& i) { As<CCustomPropertyInfo>(i).SetDefaultValue(CEmptyDynamicPropertyValue()); }, 1,
     [](const CObjectInfo& i)
     { return As<CCustomPropertyInfo>(i).GetDefaultValue().Equals(CEmptyDynamicPropertyValue()); }},
    {"custom default value, own value", MakeCustom,
     [](CObjectInfo& i)
     {
         // The argument refers to the value that is about to be replaced, so it has to be copied
         // before the old one is released.
         auto& info = As<CCustomPropertyInfo>(i);
         info.SetDefaultValue(info.GetDefaultValue());
     },
     1, [](const CObjectInfo& i) { return As<CCustomPropertyInfo>(i).GetDefaultValue().GetTypeId() != nullptr; }},
    {"custom copy", MakeCustom,
     [](CObjectInfo& i) { As<CCustomPropertyInfo>(i).CopyFrom(CCustomPropertyInfo("n", "d")); }, 1,
     [](const CObjectInfo& i) { return std::string(i.GetName()) == "n"; }},
};

// Counts notifications and records, at each one, whether the watched
// metadata object was still alive.
class CWatcher
{
public:
    // Connects for the whole life of the watcher. The description is held by reference and must
    // outlive it, because the destructor uses it again. A null flag is allowed and counts as not
    // alive.
    CWatcher(const CObjectInfo& info, std::shared_ptr<bool> watched) : m_info(info), m_watched(std::move(watched))
    {
        m_info.GetChangedEvent().Connect(&m_command);
    }
    // Runs before the members are destroyed, so the event never keeps a pointer to a dead command.
    ~CWatcher() { m_info.GetChangedEvent().Disconnect(&m_command); }

    int events = 0;
    // Stays false if no event comes, and otherwise holds what the latest event saw.
    bool watchedAliveAtEvent = false;

private:
    // The flag is read at the moment of the event. If the metadata were deleted before the
    // notification, this would record false.
    void OnChanged()
    {
        ++events;
        watchedAliveAtEvent = m_watched != nullptr && *m_watched;
    }

    const CObjectInfo& m_info;
    // Shared with the metadata, so it can still be read after the metadata is gone.
    std::shared_ptr<bool> m_watched;
    // Holds a pointer to this watcher. The default initializer runs before the constructor body,
    // so the command is ready when it gets connected.
    Orvel::Core::TCommand<CWatcher> m_command{this, &CWatcher::OnChanged};
};

// One row of the metadata table. The test gives each object metadata with tag 1 before the action;
// new metadata has tag 2.
struct MetadataCase
{
    const char* name;
    Maker make;
    Action act;
    // Tells whose metadata is in place but not whether it is the same object: after a self copy
    // the tag is still 1 although the object is a new clone.
    int expectedTag; // tag of the metadata afterwards, -1 for none
    // False only in the rows that keep the metadata, where the very object from before the action
    // must still exist.
    bool replaced;   // the old metadata is deleted
};

// Shared by all rows and constant. SetUserData stores a clone, so no description ever owns or
// deletes this object.
const CFakeMetadata kNewMetadata(2);

// Prepares the source of a copy. The source gets its own clone with tag 2, so the copied result
// can be told from the target's tag 1.
template <class T>
std::unique_ptr<T> WithNewMetadata(std::unique_ptr<T> info)
{
    info->SetUserData(&kNewMetadata);
    return info;
}

// The sources of the copies are temporaries that die at the end of the statement, together with
// their metadata. The target therefore needs a clone of its own for the later tag check. Copying
// from a source without metadata removes the target's, hence -1.
const MetadataCase kMetadataCases[] = {
    {"set", MakeObject, [](CObjectInfo& i) { i.SetUserData(&kNewMetadata); }, 2, true},
    {"set null", MakeObject, [](CObjectInfo& i) { i.SetUserData(nullptr); }, -1, true},
    {"attach", MakeObject, [](CObjectInfo& i) { i.AttachUserData(new CFakeMetadata(2), true); }, 2, true},
    {"object copy", MakeObject, [](CObjectInfo& i) { i.CopyFrom(*WithNewMetadata(MakeObject())); }, 2, true},
    {"object copy without metadata", MakeObject, [](CObjectInfo& i) { i.CopyFrom(CObjectInfo("n", "d")); }, -1,
     true},
    {"object self copy", MakeObject, [](CObjectInfo& i) { i.CopyFrom(i); }, 1, true},
    {"object copy keeping", MakeObject,
     [](CObjectInfo& i) { i.CopyFromKeepingUserData(*WithNewMetadata(MakeObject())); }, 1, false},
    {"param copy", MakeEventsParam,
     [](CObjectInfo& i) { As<CParamInfo>(i).CopyFrom(As<CParamInfo>(*WithNewMetadata(MakeEventsParam()))); }, 2, true},
    {"param assignment", MakeEventsParam,
     [](CObjectInfo& i) { As<CParamInfo>(i) = As<CParamInfo>(*WithNewMetadata(MakeEventsParam())); }, 2, true},
    {"param copy keeping", MakeEventsParam,
     [](CObjectInfo& i)
     { As<CParamInfo>(i).CopyFromKeepingUserData(As<CParamInfo>(*WithNewMetadata(MakeEventsParam()))); },
     1, false},
    {"string copy", MakeString,
     [](CObjectInfo& i) { As<CStringInfo>(i).CopyFrom(As<CStringInfo>(*WithNewMetadata(MakeString()))); }, 2, true},
    {"curve copy", MakeCurve,
     [](CObjectInfo& i) { As<CCurveInfo>(i).CopyFrom(As<CCurveInfo>(*WithNewMetadata(MakeCurve()))); }, 2, true},
    {"surface copy", MakeSurface,
     [](CObjectInfo& i) { As<CSurfaceInfo>(i).CopyFrom(As<CSurfaceInfo>(*WithNewMetadata(MakeSurface()))); }, 2,
     true},
    {"custom copy", MakeCustom,
     [](CObjectInfo& i)
     { As<CCustomPropertyInfo>(i).CopyFrom(As<CCustomPropertyInfo>(*WithNewMetadata(MakeCustom()))); },
     2, true},
};

} // namespace

// Runs every row of the setter table. The row's check is called twice, during the event and after
// the action, so a setter that notifies first and stores later is caught.
TEST(DescriptionChangeEvents, EverySetterStoresThenFiresOnce)
{
    for (const SetterCase& c : kSetterCases)
    {
        const auto info = c.make();
        int events = 0;
        bool storedAtEvent = false;
        // Read-only view for the handler; it refers to the same object that the action changes.
        const CObjectInfo& observed = *info;
        const Check& stored = c.stored;
        // A command calls a member function on an object, so this small local type wraps the
        // lambda.
        struct CListener
        {
            std::function<void()> run;
            void Execute() { run(); }
        } listener{[&] {
            ++events;
            // A listener may read the description at once, so the new value has to be visible at
            // this point already.
            storedAtEvent = stored(observed);
        }};
        Orvel::Core::TCommand<CListener> command(&listener, &CListener::Execute);
        // Connected after the object is built, so only the action can raise the count.
        info->GetChangedEvent().Connect(&command);

        c.act(*info);

        EXPECT_EQ(events, c.events) << c.name;
        // Checked for the silent rows too: there the value must be the same as before the call.
        EXPECT_TRUE(c.stored(*info)) << c.name;
        // Without an event storedAtEvent was never written, so it means something only in the rows
        // that fire.
        if (c.events > 0)
        {
            EXPECT_TRUE(storedAtEvent) << c.name << ": the event ran before the value was stored";
        }
        // The command is declared after the object and is destroyed first, so it has to be
        // disconnected before the end of the pass.
        info->GetChangedEvent().Disconnect(&command);
    }
}

// Listeners may still hold the old metadata pointer when they are notified, so the old object has
// to live until the event is over. This is checked for every way of replacing it, and the ways
// that keep it must not delete it at all.
TEST(DescriptionChangeEvents, ReplacedMetadataIsDeletedAfterTheEvent)
{
    for (const MetadataCase& c : kMetadataCases)
    {
        const auto info = c.make();
        // The temporary with tag 1 is deleted at the end of this statement; what stays in the
        // description is the clone.
        info->SetUserData(std::make_unique<CFakeMetadata>(1).get());
        // Points to the clone inside the description. After the action it may dangle, so it is not
        // used again below.
        const auto* old = dynamic_cast<const CFakeMetadata*>(info->GetUserData());
        ASSERT_NE(old, nullptr) << c.name;
        // Fetched while the metadata still exists. The shared flag is the means of asking about it
        // after its deletion.
        const std::shared_ptr<bool> oldAlive = old->GetAliveFlag();

        // Created after the tag 1 metadata is in place, so setting that up does not count as an
        // event.
        CWatcher watcher(*info, oldAlive);
        c.act(*info);

        // Replacing the metadata and copying the fields together give one event, not one each.
        EXPECT_EQ(watcher.events, 1) << c.name;
        EXPECT_TRUE(watcher.watchedAliveAtEvent) << c.name << ": metadata deleted before the event";
        // The flag is read after the action has finished: false where the old object was replaced,
        // true where it was kept.
        EXPECT_EQ(*oldAlive, !c.replaced) << c.name;
        // A tag of -1 stands for no metadata.
        EXPECT_EQ(TagOf(info->GetUserData()), c.expectedTag) << c.name;
    }
}

// Attaching stores the given pointer itself, in contrast to SetUserData, which clones. The second
// argument decides whether the description deletes it.
TEST(DescriptionChangeEvents, AttachedMetadataIsDeletedOnlyWhenOwned)
{
    // Lives on the stack, so a delete by the description would be undefined behaviour.
    CFakeMetadata borrowed(5);
    {
        CObjectInfo info("n", "d");
        info.AttachUserData(&borrowed, false);
        EXPECT_EQ(info.GetUserData(), &borrowed);
        // Replaces the borrowed object, which must be let go without being deleted.
        info.SetUserData(&kNewMetadata);
        EXPECT_TRUE(*borrowed.GetAliveFlag());
        EXPECT_EQ(TagOf(info.GetUserData()), 2);
        EXPECT_NE(info.GetUserData(), &kNewMetadata); // a clone
        // Attached once more so that the end of the block also covers the destructor.
        info.AttachUserData(&borrowed, false);
    } // not owned at destruction either
    EXPECT_TRUE(*borrowed.GetAliveFlag());

    auto* owned = new CFakeMetadata(6);
    // Taken before the object is handed over, so its end can be seen after the description has
    // deleted it.
    const std::shared_ptr<bool> ownedAlive = owned->GetAliveFlag();
    {
        CObjectInfo info;
        info.AttachUserData(owned, true);
        // Deleting the previous metadata here as a replaced one would leave the description with a
        // pointer to a dead object, which its destructor would then delete again.
        info.AttachUserData(owned, true); // the very object: kept
        EXPECT_TRUE(*ownedAlive);
    }
    // The description is gone, and the owned object went with it.
    EXPECT_FALSE(*ownedAlive);
}
