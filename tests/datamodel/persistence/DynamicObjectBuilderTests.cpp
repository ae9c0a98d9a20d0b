/*
 * Checks which interfaces a published dynamic object answers to for each kind of model object, and
 * how it treats the object behind it. The first test queries published objects with one shared
 * list of identifiers and compares the names that answer with an expected string. The others look
 * at pointer identity between the serialisation interfaces, at the ownership flag given on
 * creation, and at how many initialisers a custom property asks its factory for. Model objects
 * live on the test's stack unless a test hands one over, so they have to outlive what is published
 * from them.
 */
#include "datamodel/persistence/DynamicObjectBuilder.h"

#include "PersistenceTestValues.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/persistence/PropertyValueFiles.h"
#include "math/Function.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::DataModel;
using namespace Orvel::DataModel::Objects;
using Orvel::Runtime::CDynamicObject;
using Orvel::Runtime::TypeIdOf;
using Orvel::Serialization::IValueDeSerialize;
using Orvel::Serialization::IValueSerializable;
using Orvel::Serialization::IValueSerialize;

// Every identifier a publisher may register, with a short name for messages.
struct SFacet
{
    const char* name;
    const char* id;
};

// The order of this list is part of the expectations: FacetsOf walks it from front to back, so the
// strings in the test table must name their facets in the same order. A new facet is checked only
// once it is listed here.
const std::vector<SFacet>& AllFacets()
{
    static const std::vector<SFacet> facets = {
        {"ICaptureParam", TypeIdOf<ICaptureParam>()},
        {"IConstCaptureParam", TypeIdOf<IConstCaptureParam>()},
        {"ICaptureString", TypeIdOf<ICaptureString>()},
        {"IConstCaptureString", TypeIdOf<IConstCaptureString>()},
        {"ICaptureCurve", TypeIdOf<ICaptureCurve>()},
        {"IConstCaptureCurve", TypeIdOf<IConstCaptureCurve>()},
        {"ICaptureCustomProperty", TypeIdOf<ICaptureCustomProperty>()},
        {"IConstCaptureCustomProperty", TypeIdOf<IConstCaptureCustomProperty>()},
        {"ICapture", TypeIdOf<Orvel::Core::ICapture>()},
        {"IConstCapture", TypeIdOf<Orvel::Core::IConstCapture>()},
        {"IValueChangedEventProvider", TypeIdOf<Orvel::Core::IValueChangedEventProvider>()},
        {"IConstObjectInfo", TypeIdOf<IConstObjectInfo>()},
        {"IValueSerialize", TypeIdOf<IValueSerialize>()},
        {"IValueDeSerialize", TypeIdOf<IValueDeSerialize>()},
        {"IValueSerializable", TypeIdOf<IValueSerializable>()},
        {"IFileLoader", TypeIdOf<IFileLoader>()},
        {"IFileSaver", TypeIdOf<IFileSaver>()},
        {"IConstObjectsGroup", TypeIdOf<IConstObjectsGroup>()},
        {"IObjectsGroup", TypeIdOf<IObjectsGroup>()},
        {"IEventProvider", TypeIdOf<Orvel::Core::IEventProvider>()},
        {"IConstCollection", TypeIdOf<Orvel::AppEngine::IConstCollection>()},
        {"ICollection", TypeIdOf<Orvel::AppEngine::ICollection>()},
    };
    return facets;
}

// The least collection: the data model only hands collections out.
class CTestCollection : public Orvel::AppEngine::ICollection
{
public:
    int GetCount() const override { return m_count; }
    void SetCount(int count) override { m_count = count; }
    void Disconnect() override {}
    Orvel::Core::TIArgEventProvider<int>& GetCountChangedEvent() const override { return m_countChanged; }
    Orvel::Core::IEventProvider& GetItemsChangedEvent() const override { return m_itemsChanged; }
    Orvel::AppEngine::ICollectionItem* GetItem(int) const override { return nullptr; }
    bool Prepare() override { return true; }
    const IConstObjectInfo* GetCountInfo() const override { return nullptr; }

private:
    int m_count = 0;
    // Mutable because the const getters above return non-const references to the two providers.
    mutable Orvel::Core::TArgEventProvider<int> m_countChanged;
    mutable Orvel::Core::CEventProvider m_itemsChanged;
};

// Joins the names of the facets that answer with single spaces and no leading one. An object
// answering only to ICapture and IConstCapture gives "ICapture IConstCapture", and one that
// answers to nothing gives an empty string.
std::string FacetsOf(const CDynamicObject& object)
{
    std::string names;
    for (const SFacet& facet : AllFacets())
    {
        // Only the const lookup is used, so writable interfaces such as ICaptureParam must be
        // reachable through it as well for the table to hold.
        if (object.GetConstInterface(facet.id) != nullptr)
            names += std::string(names.empty() ? "" : " ") + facet.name;
    }
    return names;
}

TEST(DynamicObjectBuilderTests, FacetsPerKindAndAccess)
{
    // The model objects come before the table because locals are destroyed in reverse order: the
    // published objects in the table go first, while what they refer to still exists. Each is
    // published with false, so the table does not own them.
    CCaptureParam param;
    CCaptureString text;
    CCaptureCurve curve;
    CCaptureCustomProperty property;
    CObjectsGroup group;
    Orvel::Core::CEventProvider event;
    CTestCollection collection;
    const CDynamicObjectBuilder builder;
    // Each row compares the complete set, so an extra facet fails as surely as a missing one. The
    // custom property rows differ in more than write access: the read-only object offers
    // IFileSaver and no IFileLoader, the writable one the reverse.
    const struct
    {
        const char* label;
        std::unique_ptr<CDynamicObject> published;
        const char* facets;
    } cases[] = {
        {"read-only parameter",
         std::unique_ptr<CDynamicObject>(builder.CreateConstParamDynamicObject(&param, false)),
         "IConstCaptureParam IConstCapture IValueChangedEventProvider IConstObjectInfo IValueSerialize"},
        {"parameter", std::unique_ptr<CDynamicObject>(builder.CreateParamDynamicObject(&param, false)),
         "ICaptureParam IConstCaptureParam ICapture IConstCapture IValueChangedEventProvider "
         "IConstObjectInfo "
         "IValueSerialize IValueDeSerialize IValueSerializable"},
        {"string", std::unique_ptr<CDynamicObject>(builder.CreateStringDynamicObject(&text, false)),
         "ICaptureString IConstCaptureString ICapture IConstCapture IValueChangedEventProvider "
         "IConstObjectInfo "
         "IValueSerialize IValueDeSerialize IValueSerializable"},
        {"read-only curve", std::unique_ptr<CDynamicObject>(builder.MakeCurveDynamicObject(&curve, false)),
         "IConstCaptureCurve IConstCapture IValueChangedEventProvider IConstObjectInfo IValueSerialize"},
        {"read-only custom property",
         std::unique_ptr<CDynamicObject>(builder.MakeCustomPropertyDynamicObject(&property, false)),
         "IConstCaptureCustomProperty IConstCapture IValueChangedEventProvider IConstObjectInfo "
         "IValueSerialize "
         "IFileSaver"},
        {"custom property",
         std::unique_ptr<CDynamicObject>(
             builder.MakeSerializableCustomPropertyDynamicObject(&property, false)),
         "ICaptureCustomProperty IConstCaptureCustomProperty ICapture IConstCapture "
         "IValueChangedEventProvider "
         "IConstObjectInfo IValueSerialize IValueDeSerialize IValueSerializable IFileLoader"},
        {"read-only group",
         std::unique_ptr<CDynamicObject>(builder.MakeConstObjectsGroupDynamicObject(&group, false)),
         "IConstCapture IValueChangedEventProvider IConstObjectInfo IValueSerialize IConstObjectsGroup"},
        {"group", std::unique_ptr<CDynamicObject>(builder.CreateObjectsGroupDynamicObject(&group, false)),
         "ICapture IConstCapture IValueChangedEventProvider IConstObjectInfo IValueSerialize "
         "IValueDeSerialize "
         "IValueSerializable IConstObjectsGroup IObjectsGroup"},
        {"event", std::unique_ptr<CDynamicObject>(MakeEventDynamicObject(&event, false)), "IEventProvider"},
        {"read-only collection",
         std::unique_ptr<CDynamicObject>(MakeConstCollectionDynamicObject(&collection, false)), "IConstCollection"},
        {"collection", std::unique_ptr<CDynamicObject>(MakeCollectionDynamicObject(&collection, false)),
         "IConstCollection ICollection"},
    };
    // The label goes into the failure message, as two facet strings alone would not tell which
    // kind of object was published.
    for (const auto& c : cases)
        EXPECT_EQ(FacetsOf(*c.published), c.facets) << c.label;
}

TEST(DynamicObjectBuilderTests, OneObjectReadsAnotherWrites)
{
    CCaptureParam param;
    // The builder is a temporary that is gone after this statement, so the published object has to
    // work without it.
    std::unique_ptr<CDynamicObject> published(
        CDynamicObjectBuilder().CreateParamDynamicObject(&param, false));
    // The identifier asked for and the type in the cast must name the same interface, since
    // nothing checks one against the other.
    const auto* serialize =
        static_cast<const IValueSerialize*>(published->GetConstInterface(TypeIdOf<IValueSerialize>()));
    auto* serializable =
        static_cast<IValueSerializable*>(published->GetInterface(TypeIdOf<IValueSerializable>()));
    auto* deserialize =
        static_cast<IValueDeSerialize*>(published->GetInterface(TypeIdOf<IValueDeSerialize>()));
    ASSERT_NE(serializable, nullptr);
    // IValueSerializable combines both directions. Its reading side is the very object published
    // as IValueDeSerialize, while its writing side is another object than the one published as
    // IValueSerialize. The casts to the base interfaces are needed to compare like with like.
    EXPECT_EQ(static_cast<IValueDeSerialize*>(serializable), deserialize);
    EXPECT_NE(static_cast<const IValueSerialize*>(serializable), serialize);
    // The parameter facet is the model object itself and not a wrapper around it.
    EXPECT_EQ(published->GetInterface(TypeIdOf<ICaptureParam>()), static_cast<ICaptureParam*>(&param));
}

// Counts the deletions of a parameter.
class CCountedParam : public CCaptureParam
{
public:
    explicit CCountedParam(int& deleted) : m_deleted(deleted) {}
    ~CCountedParam() override { ++m_deleted; }

private:
    // Refers to the test's own counter, which has to outlive every counted parameter because the
    // destructor still writes to it.
    int& m_deleted;
};

TEST(DynamicObjectBuilderTests, OwnershipDecidesWhetherTheModelObjectGoesWithIt)
{
    int deleted = 0;
    auto* owned = new CCountedParam(deleted);
    // With true the published object takes the parameter along when it is deleted, so there must
    // be no separate delete of it here.
    delete CDynamicObjectBuilder().CreateParamDynamicObject(owned, true);
    EXPECT_EQ(deleted, 1);

    CCountedParam kept(deleted);
    delete CDynamicObjectBuilder().CreateParamDynamicObject(&kept, false);
    // Still 1 and not 2: deleting the second published object left its parameter alone. That one
    // is counted later, when it leaves the scope at the end of the test.
    EXPECT_EQ(deleted, 1);
    kept.SetValue(0.0); // still alive and usable
}

// Counts the initialisers made and prepared values.
class CBuilderInitFactory : public ICustomPropertyInitFactory
{
public:
    class CInit : public ICustomPropertyInit
    {
    public:
        void Connect(const IConstCustomPropertyInfo&) override {}
        void Execute(IDynamicPropertyValue*) override {}
    };
    ICustomPropertyInit* CreateInit() override
    {
        ++made;
        // Every call yields a new initialiser, so the count equals the number of separate objects
        // handed out.
        return new CInit();
    }
    int made = 0;
};

TEST(DynamicObjectBuilderTests, WritableCustomPropertyGetsTwoInitialisersOfItsOwn)
{
    CBuilderInitFactory factory;
    CCaptureCustomProperty property;
    std::unique_ptr<CDynamicObject> published(
        CDynamicObjectBuilder(nullptr, &factory, nullptr)
            .MakeSerializableCustomPropertyDynamicObject(&property, false));
    // Both requests happen while the object is being published, before anything is read or loaded
    // through it.
    EXPECT_EQ(factory.made, 2);
    std::unique_ptr<CDynamicObject> readOnly(
        CDynamicObjectBuilder(nullptr, &factory, nullptr).MakeCustomPropertyDynamicObject(&property, false));
    // The count stays at 2 because publishing the same property read-only asks for no initialiser.
    // Both objects share the property, which neither of them owns.
    EXPECT_EQ(factory.made, 2);
}

} // namespace
