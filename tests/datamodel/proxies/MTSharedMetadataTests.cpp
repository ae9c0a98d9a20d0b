#include "core/DynamicObject.h"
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

std::vector<std::string> NamesOf(const Orvel::Runtime::INamedObjectsFactory& factory)
{
    std::vector<std::string> names;
    std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> it(factory.CreateNamesIterator());
    for (it->First(); !it->IsEnd(); it->Next())
        names.emplace_back(it->GetCurrent());
    return names;
}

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
        CMTSharedMetadata metadata;
        ASSERT_TRUE(c.add(metadata, "rw", true)) << c.kind;
        ASSERT_TRUE(c.add(metadata, "ro", false)) << c.kind;
        IDynamicObject* writable = metadata.GetItems().GetObject("rw");
        IDynamicObject* readOnly = metadata.GetItems().GetObject("ro");
        EXPECT_NE(writable->GetInterface(c.writableId), nullptr) << c.kind;
        EXPECT_NE(writable->GetInterface(c.constId), nullptr) << c.kind;
        EXPECT_NE(writable->GetInterface(TypeIdOf<Orvel::Core::ICapture>()), nullptr) << c.kind;
        EXPECT_EQ(readOnly->GetInterface(c.writableId), nullptr) << c.kind;
        EXPECT_EQ(readOnly->GetInterface(TypeIdOf<Orvel::Core::ICapture>()), nullptr) << c.kind;
        EXPECT_NE(readOnly->GetInterface(c.constId), nullptr) << c.kind;
        EXPECT_NE(readOnly->GetInterface(TypeIdOf<Orvel::DataModel::IConstObjectInfo>()), nullptr) << c.kind;
        // A taken name discards the new item.
        EXPECT_FALSE(c.add(metadata, "rw", false)) << c.kind;
        EXPECT_EQ(NamesOf(metadata), (std::vector<std::string>{"rw", "ro"})) << c.kind;
    }
}

TEST(MTSharedMetadataTests, AddedItemTakesTheDescriptionAndItsDefault)
{
    CMTSharedMetadata metadata;
    CParamInfo info(1, -2.0, 4.0, 1.0, "Gain", "dB", "text");
    CMTCaptureParam* item = metadata.AddParam("gain", info);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetValue(), 1.0);
    EXPECT_STREQ(item->GetInfo().GetName(), "Gain");
    EXPECT_STREQ(item->GetInfo().GetUnit(), "dB");
    EXPECT_EQ(item->GetInfo().GetType(), 1);
    EXPECT_EQ(item->GetInfo().GetMin(), -2.0);
    EXPECT_EQ(item->GetInfo().GetMax(), 4.0);

    CStringInfo textInfo("Name", nullptr, "preset");
    CMTCaptureString* text = metadata.AddWritableString("name", textInfo);
    EXPECT_STREQ(text->GetValue(), "preset");
}

TEST(MTSharedMetadataTests, AttachedMetadataIsTakenOverAndDeletedWithTheItem)
{
    auto* attached = new OrvelTests::CFakeMetadata(7);
    const std::shared_ptr<bool> alive = attached->GetAliveFlag();
    {
        CMTSharedMetadata metadata;
        CParamInfo info;
        CMTCaptureParam* item = metadata.AddWritableParam("p", info, attached);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetInfo().GetUserData(), attached);
        EXPECT_TRUE(*alive);
    }
    EXPECT_FALSE(*alive);

    // A refused name deletes the new item and the metadata given with it.
    auto* refused = new OrvelTests::CFakeMetadata(8);
    const std::shared_ptr<bool> refusedAlive = refused->GetAliveFlag();
    CMTSharedMetadata metadata;
    metadata.AddParam("p", CParamInfo());
    EXPECT_EQ(metadata.AddParam("p", CParamInfo(), refused), nullptr);
    EXPECT_FALSE(*refusedAlive);
}

TEST(MTSharedMetadataTests, CopyOperationsMatchOnlyTheirKind)
{
    CMTSharedMetadata source;
    CMTCaptureParam* param = source.AddParam("p", CParamInfo(2, 0.0, 10.0, 1.0, "P"));
    param->SetValue(6.0);
    IDynamicObject& readOnly = *source.GetItems().GetObject("p");

    CMTSharedMetadata target;
    EXPECT_FALSE(target.AddWritableParamCopy("w", readOnly));
    EXPECT_FALSE(target.AddStringCopy("s", readOnly));
    EXPECT_FALSE(target.AddCurveCopy("c", readOnly));
    ASSERT_TRUE(target.AddParamCopy("p", readOnly));
    EXPECT_EQ(NamesOf(target), std::vector<std::string>{"p"});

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
    source.AddParam("persistent", CParamInfo(0, 0.0, 1.0, 1.0, "Persistent"))->SetValue(0.0);
    source.AddEvent("display_changed");
    OrvelTests::CLinearFunction twice(2.0);
    source.AddWritableCurve("curve", CCurveInfo())->SetValue(twice);
    source.AddCustomProperty("state", CCustomPropertyInfo())->SetValue(OrvelTests::CIntPropertyValue(4));

    std::unique_ptr<Orvel::Runtime::IClonableNamedObjectsFactory> clone(source.Clone());
    auto& copy = dynamic_cast<CMTSharedMetadata&>(*clone);
    EXPECT_NE(&copy.GetLock(), &source.GetLock());
    EXPECT_EQ(NamesOf(copy), (std::vector<std::string>{"label", "persistent", "display_changed", "curve", "state"}));

    auto facet = [&](const char* name, const char* id) { return copy.GetItems().GetObject(name)->GetConstInterface(id); };
    ASSERT_NE(facet("label", TypeIdOf<ICaptureString>()), nullptr);
    EXPECT_STREQ(static_cast<const ICaptureString*>(facet("label", TypeIdOf<ICaptureString>()))->GetValue(), "hello");
    EXPECT_EQ(facet("persistent", TypeIdOf<ICaptureParam>()), nullptr);
    EXPECT_EQ(static_cast<const IConstCaptureParam*>(facet("persistent", TypeIdOf<IConstCaptureParam>()))->GetValue(),
              0.0);
    EXPECT_NE(facet("display_changed", TypeIdOf<Orvel::Core::IEventProvider>()), nullptr);
    const auto* curve = static_cast<const ICaptureCurve*>(facet("curve", TypeIdOf<ICaptureCurve>()));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetValue().Evaluate(3.0), 6.0);
    const auto* state = static_cast<const IConstCaptureCustomProperty*>(facet("state", TypeIdOf<IConstCaptureCustomProperty>()));
    EXPECT_TRUE(state->GetValue().Equals(OrvelTests::CIntPropertyValue(4)));
}

TEST(MTSharedMetadataTests, GetObjectHandsOutProxiesThatLeaveTheItem)
{
    CMTSharedMetadata metadata;
    metadata.AddParam("read_only", CParamInfo(0, 0.0, 1.0, 1.0, "Read Only"));
    void* proxy = metadata.GetObject("read_only", TypeIdOf<IConstCaptureParam>(), nullptr);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(static_cast<IConstCaptureParam*>(proxy)->GetValue(), 1.0);
    EXPECT_TRUE(metadata.ServesInterface(proxy, TypeIdOf<IConstCaptureParam>()));
    EXPECT_NE(metadata.GetItems().GetObject("read_only"), nullptr);

    EXPECT_EQ(metadata.GetObject("read_only", TypeIdOf<ICaptureParam>(), nullptr), nullptr);
    EXPECT_EQ(metadata.GetObject("missing", TypeIdOf<IConstCaptureParam>(), nullptr), nullptr);
}

} // namespace
