/*
 * Checks the store that owns metadata items and publishes each one under a name as a writable or
 * read-only object. Tests add items, then look at them in two ways: GetItems gives the stored
 * object, whose interfaces show what was published, while GetObject on the store hands out a proxy
 * that must go back through ServesInterface. Further tests cover refused names, ownership of
 * attached metadata, copies, clones with their own lock, and ready-made items with fixed texts.
 * CLoaderNames stands in for an outside factory whose names and objects the store offers beside
 * its own.
 */
#include "core/objects/DynamicObject.h"
#include "core/base/StdIterators.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "datamodel/proxies/ProxyInterfaces.h"
#include "tests/datamodel/CaptureTestHelpers.h"
#include "tests/datamodel/FakeMetadata.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::DataModel::Objects;
using Orvel::Runtime::IDynamicObject;
using Orvel::Runtime::TypeIdOf;

// Names come in the order the iterator gives them and are not sorted, so comparisons with this
// result check the order as well.
std::vector<std::string> SharedNamesOf(const Orvel::Runtime::INamedObjectsFactory& factory)
{
    std::vector<std::string> names;
    std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> it(factory.CreateNamesIterator());
    for (it->First(); !it->IsEnd(); it->Next())
        names.emplace_back(it->GetCurrent());
    return names;
}

// One row per kind of item, so a single loop can put each kind through the same checks. The add
// function tells whether an item was made, and the two identifiers name the kind's writable and
// read-only interfaces.
struct KindCase
{
    const char* kind;
    std::function<bool(CMTSharedMetadata&, const char*, bool writable)> add;
    const char* writableId;
    const char* constId;
};

const KindCase kKinds[] = {
    {"parameter",
     [](CMTSharedMetadata& m, const char* n, bool w) {
         CParamInfo info(2, 0.0, 1.0, 0.5, "P");
         // Both calls return a pointer to the item, or null for a refused name; comparing with
         // null gives the rows one common result type.
         return (w ? m.AddWritableParam(n, info) : m.AddParam(n, info)) != nullptr;
     },
     TypeIdOf<ICaptureParam>(), TypeIdOf<IConstCaptureParam>()},
    {"string",
     [](CMTSharedMetadata& m, const char* n, bool w) {
         CStringInfo info("S", nullptr, "text");
         return (w ? m.AddWritableString(n, info) : m.AddString(n, info)) != nullptr;
     },
     TypeIdOf<ICaptureString>(), TypeIdOf<IConstCaptureString>()},
    {"curve",
     [](CMTSharedMetadata& m, const char* n, bool w) {
         CCurveInfo info;
         return (w ? m.AddWritableCurve(n, info) : m.AddCurve(n, info)) != nullptr;
     },
     TypeIdOf<ICaptureCurve>(), TypeIdOf<IConstCaptureCurve>()},
    {"surface",
     [](CMTSharedMetadata& m, const char* n, bool w) {
         CSurfaceInfo info;
         return (w ? m.AddWritableSurface(n, info) : m.AddSurface(n, info)) != nullptr;
     },
     TypeIdOf<ICaptureSurface>(), TypeIdOf<IConstCaptureSurface>()},
    {"custom property",
     [](CMTSharedMetadata& m, const char* n, bool w) {
         CCustomPropertyInfo info("C");
         return (w ? m.AddWritableCustomProperty(n, info) : m.AddCustomProperty(n, info)) != nullptr;
     },
     TypeIdOf<ICaptureCustomProperty>(), TypeIdOf<IConstCaptureCustomProperty>()},
};

TEST(MTSharedMetadataTests, AddPublishesWritableOrReadOnlyFacesPerKind)
{
    for (const KindCase& c : kKinds)
    {
        // A new store for each kind, since every row uses the names "rw" and "ro" again.
        CMTSharedMetadata metadata;
        ASSERT_TRUE(c.add(metadata, "rw", true)) << c.kind;
        ASSERT_TRUE(c.add(metadata, "ro", false)) << c.kind;
        IDynamicObject* writable = metadata.GetItems().GetObject("rw");
        IDynamicObject* readOnly = metadata.GetItems().GetObject("ro");
        EXPECT_NE(writable->GetInterface(c.writableId), nullptr) << c.kind;
        EXPECT_NE(writable->GetInterface(c.constId), nullptr) << c.kind;
        EXPECT_NE(writable->GetInterface(TypeIdOf<Orvel::Core::ICapture>()), nullptr) << c.kind;
        // A read-only item lacks both the kind's writable interface and ICapture, so a client
        // cannot reach a setter or a gesture through it.
        EXPECT_EQ(readOnly->GetInterface(c.writableId), nullptr) << c.kind;
        EXPECT_EQ(readOnly->GetInterface(TypeIdOf<Orvel::Core::ICapture>()), nullptr) << c.kind;
        EXPECT_NE(readOnly->GetInterface(c.constId), nullptr) << c.kind;
        EXPECT_NE(readOnly->GetInterface(TypeIdOf<Orvel::DataModel::IConstObjectInfo>()), nullptr) << c.kind;
        // A taken name discards the new item.
        EXPECT_FALSE(c.add(metadata, "rw", false)) << c.kind;
        // The refused third add leaves no trace. "rw" stays before "ro", which shows the order of
        // adding and not the alphabet.
        EXPECT_EQ(SharedNamesOf(metadata), (std::vector<std::string>{"rw", "ro"})) << c.kind;
    }
}

TEST(MTSharedMetadataTests, AddedItemTakesTheDescriptionAndItsDefault)
{
    CMTSharedMetadata metadata;
    CParamInfo info(1, -2.0, 4.0, 1.0, "Gain", "dB", "text");
    CMTCaptureParam* item = metadata.AddParam("gain", info);
    ASSERT_NE(item, nullptr);
    // No value was set, so 1.0 comes from the description's default, which differs from both
    // limits, -2 and 4.
    EXPECT_EQ(item->GetValue(), 1.0);
    EXPECT_STREQ(item->GetInfo().GetName(), "Gain");
    EXPECT_STREQ(item->GetInfo().GetUnit(), "dB");
    EXPECT_EQ(item->GetInfo().GetType(), 1);
    EXPECT_EQ(item->GetInfo().GetMin(), -2.0);
    EXPECT_EQ(item->GetInfo().GetMax(), 4.0);

    CStringInfo textInfo("Name", nullptr, "preset");
    CMTCaptureString* text = metadata.AddWritableString("name", textInfo);
    // The third argument of the string description is the starting text of the item.
    EXPECT_STREQ(text->GetValue(), "preset");
}

TEST(MTSharedMetadataTests, AttachedMetadataIsTakenOverAndDeletedWithTheItem)
{
    auto* attached = new Orvel::Tests::CFakeMetadata(7);
    // The flag is shared, so it can still be read after the metadata object itself has been
    // deleted.
    const std::shared_ptr<bool> alive = attached->GetAliveFlag();
    {
        CMTSharedMetadata metadata;
        CParamInfo info;
        CMTCaptureParam* item = metadata.AddWritableParam("p", info, attached);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetInfo().GetUserData(), attached);
        EXPECT_TRUE(*alive);
    }
    // Leaving the block destroyed the store, and with it the item and the metadata attached to it.
    EXPECT_FALSE(*alive);

    // A refused name deletes the new item and the metadata given with it.
    auto* refused = new Orvel::Tests::CFakeMetadata(8);
    const std::shared_ptr<bool> refusedAlive = refused->GetAliveFlag();
    CMTSharedMetadata metadata;
    metadata.AddParam("p", CParamInfo());
    // The metadata is given up even when the call returns null, so a caller must neither delete it
    // nor use it afterwards.
    EXPECT_EQ(metadata.AddParam("p", CParamInfo(), refused), nullptr);
    EXPECT_FALSE(*refusedAlive);
}

TEST(MTSharedMetadataTests, CopyOperationsMatchOnlyTheirKind)
{
    CMTSharedMetadata source;
    CMTCaptureParam* param = source.AddParam("p", CParamInfo(2, 0.0, 10.0, 1.0, "P"));
    // 6.0 differs from the default 1.0, so the copy below proves that the current value is taken
    // and not just the description.
    param->SetValue(6.0);
    IDynamicObject& readOnly = *source.GetItems().GetObject("p");

    CMTSharedMetadata target;
    // The item is a parameter but read-only, so a writable copy is refused; the string and curve
    // copies fail on the kind. None of the three leaves an entry, as the list holds "p" alone.
    EXPECT_FALSE(target.AddWritableParamCopy("w", readOnly));
    EXPECT_FALSE(target.AddStringCopy("s", readOnly));
    EXPECT_FALSE(target.AddCurveCopy("c", readOnly));
    ASSERT_TRUE(target.AddParamCopy("p", readOnly));
    EXPECT_EQ(SharedNamesOf(target), std::vector<std::string>{"p"});

    // The cast target must be the interface whose identifier was asked for, because static_cast
    // checks nothing at run time.
    const auto* copy =
        static_cast<const IConstCaptureParam*>(target.GetItems().GetObject("p")->GetConstInterface(TypeIdOf<IConstCaptureParam>()));
    EXPECT_EQ(copy->GetValue(), 6.0);
    EXPECT_STREQ(copy->GetInfo().GetName(), "P");
    EXPECT_EQ(copy->GetInfo().GetMax(), 10.0);
}

TEST(MTSharedMetadataTests, CloneKeepsOrderKindsAndValuesWithItsOwnLock)
{
    CMTSharedMetadata source;
    source.AddWritableString("label", CStringInfo("Label"))->SetValue("hello");
    // Set to 0.0 against a default of 1.0, so a clone that fell back to the default would be
    // noticed.
    source.AddParam("persistent", CParamInfo(0, 0.0, 1.0, 1.0, "Persistent"))->SetValue(0.0);
    source.AddEvent("display_changed");
    Orvel::Tests::CLinearFunction twice(2.0);
    source.AddWritableCurve("curve", CCurveInfo())->SetValue(twice);
    source.AddCustomProperty("state", CCustomPropertyInfo())->SetValue(Orvel::Tests::CIntPropertyValue(4));

    std::unique_ptr<Orvel::Runtime::IClonableNamedObjectsFactory> clone(source.Clone());
    // A cast to a reference throws std::bad_cast if the clone has another type, which fails the
    // test at this point.
    auto& copy = dynamic_cast<CMTSharedMetadata&>(*clone);
    EXPECT_NE(&copy.GetLock(), &source.GetLock());
    EXPECT_EQ(SharedNamesOf(copy), (std::vector<std::string>{"label", "persistent", "display_changed", "curve", "state"}));

    // Looks at the stored items of the clone directly, so the answers show which interfaces were
    // published and need no handing back.
    auto facet = [&](const char* name, const char* id) { return copy.GetItems().GetObject(name)->GetConstInterface(id); };
    ASSERT_NE(facet("label", TypeIdOf<ICaptureString>()), nullptr);
    EXPECT_STREQ(static_cast<const ICaptureString*>(facet("label", TypeIdOf<ICaptureString>()))->GetValue(), "hello");
    // Read-only must stay read-only: the clone may not publish a writable interface that the
    // source item lacked.
    EXPECT_EQ(facet("persistent", TypeIdOf<ICaptureParam>()), nullptr);
    EXPECT_EQ(static_cast<const IConstCaptureParam*>(facet("persistent", TypeIdOf<IConstCaptureParam>()))->GetValue(),
              0.0);
    EXPECT_NE(facet("display_changed", TypeIdOf<Orvel::Core::IEventProvider>()), nullptr);
    const auto* curve = static_cast<const ICaptureCurve*>(facet("curve", TypeIdOf<ICaptureCurve>()));
    ASSERT_NE(curve, nullptr);
    // The function doubles its argument, so the copied curve gives 2 * 3 = 6.
    EXPECT_EQ(curve->GetValue().Evaluate(3.0), 6.0);
    const auto* state = static_cast<const IConstCaptureCustomProperty*>(facet("state", TypeIdOf<IConstCaptureCustomProperty>()));
    EXPECT_TRUE(state->GetValue().Equals(Orvel::Tests::CIntPropertyValue(4)));
}

// The object handed out is separate from the stored item: giving it back must not remove the item
// from the store.
TEST(MTSharedMetadataTests, GetObjectHandsOutProxiesThatLeaveTheItem)
{
    CMTSharedMetadata metadata;
    metadata.AddParam("read_only", CParamInfo(0, 0.0, 1.0, 1.0, "Read Only"));
    void* proxy = metadata.GetObject("read_only", TypeIdOf<IConstCaptureParam>(), nullptr);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(static_cast<IConstCaptureParam*>(proxy)->GetValue(), 1.0);
    EXPECT_TRUE(metadata.ServesInterface(proxy, TypeIdOf<IConstCaptureParam>()));
    EXPECT_NE(metadata.GetItems().GetObject("read_only"), nullptr);

    // The item exists but was added read-only, so asking for the writable interface gives null
    // just like a missing name.
    EXPECT_EQ(metadata.GetObject("read_only", TypeIdOf<ICaptureParam>(), nullptr), nullptr);
    EXPECT_EQ(metadata.GetObject("missing", TypeIdOf<IConstCaptureParam>(), nullptr), nullptr);
}

} // namespace

namespace
{

// Returns the text for a value, or an empty string if none was produced. The buffer is owned here
// and freed with delete[]; the returned string is built from it before that happens.
std::string ValueText(const IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, &text);
    const std::unique_ptr<char[]> owned(text);
    return text != nullptr ? text : "";
}

TEST(MTSharedMetadataTests, FrameworkItemsCarryTheirTexts)
{
    // One row per ready-made parameter. The text is compared with the description, steps with the
    // type, and defaultValue with both the described default and the item's first value.
    const struct
    {
        const char* item;
        // Returns the read-only interface, so that rows adding writable and read-only parameters
        // fit one table.
        std::function<IConstCaptureParam*(CMTSharedMetadata&)> add;
        bool writable;
        const char* name;
        const char* text;
        int steps;
        double max;
        double defaultValue;
        const char* offText; // the value text of 0; null: not checked
        const char* onText;
    } params[] = {
        {"persistent", [](CMTSharedMetadata& m) { return m.AddPersistentParam(false); }, false, "Persistent",
         "Object not saved if false", 0, 1.0, 0.0, "No", "Yes"},
        {"persistent_when_default", [](CMTSharedMetadata& m) { return m.AddPersistentWhenDefaultParam(true); }, false,
         "Persistent When Default", "Object not saved when default if false", 0, 1.0, 1.0, "No", "Yes"},
        {"read_only", [](CMTSharedMetadata& m) { return m.AddReadOnlyParam(); }, false, "Read Only",
         "Object not editable if true", 0, 1.0, 1.0, "No", "Yes"},
        {"is_reference", [](CMTSharedMetadata& m) { return m.AddIsReferenceParam(); }, false, "Is Reference Type",
         "Object can be cloned without much memory usage", 0, 1.0, 1.0, "No", "Yes"},
        {"locked", [](CMTSharedMetadata& m) { return m.AddLockedParam(); }, false, "Locked",
         "Item is Locked when loading presets", 0, 1.0, 1.0, "Off", "On"},
        {"locked", [](CMTSharedMetadata& m) { return m.AddLockedParamWithDefault(false); }, true, "Locked",
         "If true, item is Locked when loading presets", 0, 1.0, 0.0, "Off", "On"},
        {"max_slope", [](CMTSharedMetadata& m) { return m.AddMaxSlopeParam(0.25); }, false, "Max Parameter Slope", "",
         2, 0.25, 0.25, nullptr, nullptr},
    };
    for (const auto& c : params)
    {
        SCOPED_TRACE(c.name);
        // Each row needs its own store: "locked" appears in two rows, and a shared store would
        // refuse the second.
        CMTSharedMetadata metadata;
        IConstCaptureParam* item = c.add(metadata);
        ASSERT_NE(item, nullptr);
        const IConstParamInfo& info = item->GetInfo();
        EXPECT_STREQ(info.GetName(), c.name);
        EXPECT_STREQ(info.GetUnit(), "");
        EXPECT_STREQ(info.GetDescription(), c.text);
        EXPECT_EQ(info.GetType(), c.steps);
        EXPECT_EQ(info.GetMin(), 0.0);
        // For max_slope the argument sets both the upper limit and the default, so 0.25 is
        // expected in each.
        EXPECT_EQ(info.GetMax(), c.max);
        EXPECT_EQ(info.GetDefault(), c.defaultValue);
        EXPECT_EQ(item->GetValue(), c.defaultValue);
        if (c.offText != nullptr)
        {
            // The switches show words in place of numbers: 0 reads "No" or "Off" and 1 reads "Yes"
            // or "On", depending on the row.
            EXPECT_EQ(ValueText(info, 0.0), c.offText);
            EXPECT_EQ(ValueText(info, 1.0), c.onText);
        }
        const IDynamicObject* published = metadata.GetItems().GetObject(c.item);
        ASSERT_NE(published, nullptr);
        // Writable rows publish ICaptureParam and IValueSerializable together and read-only rows
        // publish neither. AddLockedParam is read-only, while AddLockedParamWithDefault is
        // writable under the same name.
        EXPECT_EQ(published->GetConstInterface(TypeIdOf<ICaptureParam>()) != nullptr, c.writable);
        EXPECT_EQ(published->GetConstInterface(TypeIdOf<Orvel::Serialization::IValueSerializable>()) != nullptr,
                  c.writable);
    }

    CMTSharedMetadata metadata;
    CMTCaptureString* lockContext = metadata.AddLockContextParam("Preset;Undo");
    CMTCaptureString* persistenceContext = metadata.AddPersistenceContextParam("-Init");
    EXPECT_STREQ(lockContext->GetInfo().GetName(), "Lock Context");
    EXPECT_STREQ(lockContext->GetValue(), "Preset;Undo");
    EXPECT_STREQ(persistenceContext->GetInfo().GetName(), "Persistence Context");
    EXPECT_STREQ(persistenceContext->GetInfo().GetDescription(), "");
    EXPECT_STREQ(persistenceContext->GetValue(), "-Init");
    // The lock context can be edited by clients, whereas the persistence context below has no
    // writable interface.
    EXPECT_NE(metadata.GetItems().GetObject("lock_context")->GetConstInterface(TypeIdOf<ICaptureString>()), nullptr);
    EXPECT_EQ(metadata.GetItems().GetObject("persistence_context")->GetConstInterface(TypeIdOf<ICaptureString>()),
              nullptr);
}

TEST(MTSharedMetadataTests, TakenNamesGiveNullAndKeepTheFirstItem)
{
    CMTSharedMetadata metadata;
    CMTCaptureParam* first = metadata.AddPersistentParam(false);
    ASSERT_NE(first, nullptr);
    // A replaced or changed item would hold 1.0 after this call; the check below still finds 0.0.
    EXPECT_EQ(metadata.AddPersistentParam(true), nullptr);
    EXPECT_NE(metadata.AddLockedParam(), nullptr);
    // Both locked variants use the name "locked", so whichever is added first wins.
    EXPECT_EQ(metadata.AddLockedParamWithDefault(true), nullptr);
    EXPECT_NE(metadata.AddEvent("changed"), nullptr);
    EXPECT_EQ(metadata.AddEvent("changed"), nullptr);
    EXPECT_EQ(first->GetValue(), 0.0) << "the first item is untouched";

    // The plug-in's own marks: "persistent" is taken, the others still come in order.
    EXPECT_FALSE(metadata.AddSelfPluginParams());
    // One refused name makes the whole call return false, yet the other three marks are still
    // added, behind the items already there.
    EXPECT_EQ(SharedNamesOf(metadata),
              (std::vector<std::string>{"persistent", "locked", "changed", "read_only", "is_reference", "self_plugin"}));
    CMTSharedMetadata fresh;
    EXPECT_TRUE(fresh.AddSelfPluginParams());
    EXPECT_EQ(SharedNamesOf(fresh), (std::vector<std::string>{"persistent", "read_only", "is_reference", "self_plugin"}));
    const auto* self = static_cast<const IConstCaptureParam*>(
        fresh.GetItems().GetObject("self_plugin")->GetConstInterface(TypeIdOf<IConstCaptureParam>()));
    EXPECT_STREQ(self->GetInfo().GetName(), "[Private]");
    EXPECT_EQ(self->GetValue(), 1.0);
}

// Serves one named loader object and lists two names.
class CLoaderNames : public Orvel::Runtime::IClonableNamedObjectsFactory
{
public:
    // Name and category must both match, and neither may be null because a std::string is built
    // from each. The new int belongs to the caller until it is passed to ServesInterface.
    void* GetObject(const char* name, const char* interfaceId, Orvel::System::IThreadInvoker*) const override
    {
        if (std::string(name) != "wav_file_loader" || std::string(interfaceId) != kLoaderCategory)
            return nullptr;
        return new int(7);
    }
    // Deletes the object when the category matches, so the pointer must come from GetObject. On
    // false the object is untouched and still belongs to the caller.
    bool ServesInterface(void* object, const char* interfaceId) const override
    {
        if (std::string(interfaceId) != kLoaderCategory)
            return false;
        delete static_cast<int*>(object);
        return true;
    }
    Orvel::Core::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        // Static, because the iterator goes on reading the array after this method returns. The
        // count passed with it must match the number of entries.
        static const Orvel::Core::CCharString names[] = {Orvel::Core::CCharString("wav_file_loader"),
                                                         Orvel::Core::CCharString("ANY_file_loader")};
        return new Orvel::Core::TConstValueIteratorCArrayAdapter<>(names, 2);
    }
    // The class has no data of its own, so a plain copy is a full clone. The caller owns it.
    IClonableNamedObjectsFactory* Clone() const override { return new CLoaderNames(*this); }

    static constexpr const char* kLoaderCategory = Orvel::Runtime::kDynamicPropertyValueLoaderCategoryId;
};

TEST(MTSharedMetadataTests, AddedFactoriesAnswerFirstAndListTheirNamesAfterTheItems)
{
    const char* loader = CLoaderNames::kLoaderCategory;
    CMTSharedMetadata metadata;
    metadata.AddReadOnlyParam();
    const CLoaderNames factory;
    metadata.AddNamedObjectsFactory(factory);
    // The store's own item is listed before the names of the added factory, and those keep the
    // factory's order.
    EXPECT_EQ(SharedNamesOf(metadata), (std::vector<std::string>{"read_only", "wav_file_loader", "ANY_file_loader"}));

    void* made = metadata.GetObject("wav_file_loader", loader, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(*static_cast<int*>(made), 7);
    EXPECT_TRUE(metadata.ServesInterface(made, loader));
    // Being listed does not promise an object: the factory lists this name but creates nothing for
    // it.
    EXPECT_EQ(metadata.GetObject("ANY_file_loader", loader, nullptr), nullptr);
    // The store's own items stay reachable with a factory added. This proxy is released by
    // deleting it through its interface, not through ServesInterface.
    std::unique_ptr<IConstCaptureParam> item(Orvel::Runtime::GetNamedObject<IConstCaptureParam>(metadata, "read_only"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetValue(), 1.0);

    // A clone has the factories too, and its own lock.
    std::unique_ptr<Orvel::Runtime::IClonableNamedObjectsFactory> clone(metadata.Clone());
    EXPECT_EQ(SharedNamesOf(*clone), SharedNamesOf(metadata));
    // A shared lock would tie the clone to the original store, so the two must be different
    // objects.
    EXPECT_NE(&dynamic_cast<CMTSharedMetadata&>(*clone).GetLock(), &metadata.GetLock());
    void* fromClone = clone->GetObject("wav_file_loader", loader, nullptr);
    EXPECT_NE(fromClone, nullptr);
    // The object goes back to the clone that made it; here the call matters for the release, not
    // for its result.
    clone->ServesInterface(fromClone, loader);

    // Without items, the names are the factories' alone.
    CMTSharedMetadata onlyFactories;
    onlyFactories.AddNamedObjectsFactory(factory);
    EXPECT_EQ(SharedNamesOf(onlyFactories), (std::vector<std::string>{"wav_file_loader", "ANY_file_loader"}));
}

} // namespace
