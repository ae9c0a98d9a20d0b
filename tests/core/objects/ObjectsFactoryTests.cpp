/*
 * Checks a registry that maps a pair of class and category identifiers to a factory, and the
 * creation of objects through it. The registration macros below fill the process-wide registry
 * during static initialization, so the tests find those pairs already in place. The tests share
 * that registry, so the one that registers factories at run time removes them again, while another
 * builds a registry object of its own. Objects come back as untyped pointers and are handed to the
 * factory of the same pair for release. A last test covers the type information that supplies
 * names and identifiers.
 */
#include "core/objects/ObjectsFactory.h"

#include <gtest/gtest.h>

#include <string>

#include "core/objects/DynamicObject.h"
#include "core/threads/EventProvider.h"
#include "core/objects/RegistrationCheck.h"
#include "core/objects/StaticFactory.h"
#include "core/objects/ValueTypeFactories.h"

// A class creatable under two categories, and a class that claims double's
// identifier, registered the way every subsystem registers its classes.
namespace ObjectsFactoryTestTypes
{
class IShape
{
public:
    virtual int Corners() const = 0;
    virtual ~IShape() = default;
};

class IDrawable
{
public:
    virtual const char* Ink() const = 0;
    virtual ~IDrawable() = default;
};

// Inherits both interfaces virtually, so the IShape and IDrawable parts lie at different addresses
// inside one object. An untyped pointer to a square is therefore usable only when cast back to the
// interface of the pair it was created under.
class CSquare : public virtual IShape, public virtual IDrawable
{
public:
    int Corners() const override { return 4; }
    const char* Ink() const override { return "black"; }
};

// Its layout resembles a plain double but its value starts at 7, not 0, so an object made by the
// wrong factory would show in the tests that expect a zero.
class CDoubleImpostor
{
public:
    double value = 7;
};
} // namespace ObjectsFactoryTestTypes

ORVEL_DECLARE_TYPE_INFO(ObjectsFactoryTestTypes::IShape, "IShape", "{A1B2C3D4-0000-4000-8000-000000000001}");
ORVEL_DECLARE_TYPE_INFO(ObjectsFactoryTestTypes::IDrawable, "IDrawable", "{A1B2C3D4-0000-4000-8000-000000000002}");
// The identifier must stay equal to kSquareId, since the tests look the class up by that text.
ORVEL_DECLARE_TYPE_INFO(ObjectsFactoryTestTypes::CSquare, "CSquare", "{A1B2C3D4-0000-4000-8000-0000000000aa}");
// Deliberately repeats the identifier of double, which makes the registration below collide with
// an existing pair.
ORVEL_DECLARE_TYPE_INFO(ObjectsFactoryTestTypes::CDoubleImpostor, "CDoubleImpostor",
                        "{78341601-E4A6-4c98-88F4-79B2619C9AE1}");

// The same class is registered twice with different categories. The pair is the key, so both
// registrations succeed and each has its own factory.
ORVEL_REGISTER_CLASS(ObjectsFactoryTestTypes::CSquare, ObjectsFactoryTestTypes::IShape);
ORVEL_REGISTER_CLASS(ObjectsFactoryTestTypes::CSquare, ObjectsFactoryTestTypes::IDrawable);
// Without a category the class serves as its own category, so the pair is double's identifier
// twice.
ORVEL_REGISTER_CLASS(ObjectsFactoryTestTypes::CDoubleImpostor);

namespace
{
using namespace Orvel::Runtime;
using namespace ObjectsFactoryTestTypes;

constexpr const char* kCharId = "{48317915-FFB3-43b3-BE98-21A9441D79C3}";
constexpr const char* kFloatId = "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}";
// Identifiers are compared byte by byte, so the lower-case c in 4c98 matters: the refused cases
// below differ from this text in nothing but letter case or a trailing space.
constexpr const char* kDoubleId = "{78341601-E4A6-4c98-88F4-79B2619C9AE1}";
constexpr const char* kSquareId = "{A1B2C3D4-0000-4000-8000-0000000000aa}";

// A run-time factory that makes ints holding its own tag, whatever it is asked.
class CTaggedFactory : public IObjectFactory
{
public:
    explicit CTaggedFactory(int tag) : m_tag(tag) {}
    // The caller owns the int and must delete it through an int pointer, because the interface
    // returns it untyped.
    void* CreateObject(const char*, const char*) override { return new int(m_tag); }

private:
    int m_tag;
};

TEST(ObjectsFactoryTest, ValueTypesAreCreatedHoldingZeroOnlyForTheirExactPair)
{
    // A value type is registered with its own identifier as category, hence the same text twice.
    // The cast must name exactly that type.
    auto* d = static_cast<double*>(CreateRuntimeObject(kDoubleId, kDoubleId));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(*d, 0.0);
    auto* f = static_cast<float*>(CreateRuntimeObject(kFloatId, kFloatId));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(*f, 0.0f);
    auto* c = static_cast<char*>(CreateRuntimeObject(kCharId, kCharId));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(*c, 0);
    auto& doubles = TObjectFactory<double, double>::GetInstance();
    // The objects were made by these factories, so they are returned to them rather than deleted
    // here.
    EXPECT_TRUE(doubles.DestroyObject(kDoubleId, d));
    EXPECT_TRUE((TObjectFactory<float, float>::GetInstance().DestroyObject(kFloatId, f)));
    EXPECT_TRUE((TObjectFactory<char, char>::GetInstance().DestroyObject(kCharId, c)));

    struct SCase
    {
        const char* classId;
        const char* categoryId;
    };
    // Both halves of the pair must match. The first row joins two registered identifiers that do
    // not belong together; the others spoil one half or both by case, length, null or emptiness.
    const SCase refused[] = {
        {kDoubleId, kFloatId},                                 // class of double, category of float
        {"{78341601-E4A6-4C98-88F4-79B2619C9AE1}", kDoubleId}, // another letter case
        {kDoubleId, "{78341601-e4a6-4c98-88f4-79b2619c9ae1}"},
        {"{78341601-E4A6-4c98-88F4-79B2619C9AE1} ", kDoubleId}, // trailing byte
        {nullptr, kDoubleId},
        {kDoubleId, nullptr},
        {"", ""},
    };
    for (const SCase& c : refused)
    {
        // The message replaces a null identifier by a word, since streaming a null character
        // pointer is undefined.
        EXPECT_EQ(CreateRuntimeObject(c.classId, c.categoryId), nullptr) << (c.classId ? c.classId : "null");
        EXPECT_FALSE(IsObjectFactoryRegistered(c.classId, c.categoryId));
        EXPECT_EQ(GetObjectFactory(c.classId, c.categoryId), nullptr);
    }
    // The factory itself also checks both identifiers.
    EXPECT_EQ(doubles.CreateObject(kDoubleId, kFloatId), nullptr);
}

TEST(ObjectsFactoryTest, DestroyObjectWithAnotherCategoryLeavesTheValueAlone)
{
    auto& factory = TObjectFactory<double, double>::GetInstance();
    auto* value = static_cast<double*>(factory.CreateObject(kDoubleId, kDoubleId));
    ASSERT_NE(value, nullptr);
    *value = 2.5;
    // A refused release returns false and frees nothing, so ownership stays with the test and the
    // value can still be read.
    EXPECT_FALSE(factory.DestroyObject(kFloatId, value));
    EXPECT_EQ(*value, 2.5); // still alive: ASan would report a use after free
    // Releasing null under the right category counts as success.
    EXPECT_TRUE(factory.DestroyObject(kDoubleId, nullptr));
    EXPECT_TRUE(factory.DestroyObject(kDoubleId, value));
}

TEST(ObjectsFactoryTest, StaticRegistrationsHappenBeforeMainAndKeepTheFirstOfAPair)
{
    // The flag holds the outcome of the registration made during static initialization. The extra
    // parentheses keep the comma between the template arguments from splitting the macro's
    // argument.
    EXPECT_TRUE((TStaticFactory<double, double>::registered));
    EXPECT_TRUE((TStaticFactory<float, float>::registered));
    EXPECT_TRUE((TStaticFactory<char, char>::registered));
    EXPECT_TRUE((TStaticFactory<CSquare, IShape>::registered));
    EXPECT_TRUE((TStaticFactory<CSquare, IDrawable>::registered));

    // The impostor claims double's pair, which was taken: double's factory keeps answering.
    EXPECT_FALSE(TStaticFactory<CDoubleImpostor>::registered);
    // Comparing addresses proves that the registry still holds the very instance of double's
    // factory, not merely one that behaves alike.
    EXPECT_EQ(GetObjectFactory(kDoubleId, kDoubleId), (&TObjectFactory<double, double>::GetInstance()));
}

TEST(ObjectsFactoryTest, AClassUnderTwoCategoriesIsCreatedAsTheInterfaceOfEachPair)
{
    // The category is taken from the template argument, so only the class identifier is passed.
    IShape* shape = CreateRuntimeObjectAs<IShape>(kSquareId);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Corners(), 4);
    // The cast succeeds only if the complete object behind the interface is a CSquare.
    EXPECT_NE(dynamic_cast<CSquare*>(shape), nullptr);

    // A static_cast from an untyped pointer adjusts no address. It is valid here because the
    // factory of this pair returns the address of the IDrawable part.
    auto* drawable = static_cast<IDrawable*>(CreateRuntimeObject(kSquareId, TypeIdOf<IDrawable>()));
    ASSERT_NE(drawable, nullptr);
    EXPECT_STREQ(drawable->Ink(), "black");

    // Each factory releases only objects of its own category.
    auto& drawableFactory = TObjectFactory<CSquare, IDrawable>::GetInstance();
    // The refusal must leave the object alive, because the next line releases it for real.
    EXPECT_FALSE(drawableFactory.DestroyObject(TypeIdOf<IShape>(), drawable));
    EXPECT_TRUE(drawableFactory.DestroyObject(TypeIdOf<IDrawable>(), drawable));
    EXPECT_TRUE((TObjectFactory<CSquare, IShape>::GetInstance().DestroyObject(TypeIdOf<IShape>(), shape)));

    // The class is not registered as itself.
    EXPECT_EQ(CreateRuntimeObject(kSquareId, kSquareId), nullptr);
}

TEST(ObjectsFactoryTest, RunTimeRegistrationKeepsTheFirstFactoryUntilUnregistered)
{
    const char* classId = "{8300D5A8-377C-4401-B116-976C041C3835}";
    const char* categoryId = kBuiltInPluginFactoryCategoryId;
    // The registry keeps the addresses of these local objects, so both must be unregistered before
    // the test returns.
    CTaggedFactory first(1);
    CTaggedFactory second(2);

    EXPECT_TRUE(RegisterObjectFactory(classId, categoryId, &first));
    // A second registration of a taken pair is refused instead of replacing the first; the tag
    // value 1 read below confirms which factory answered.
    EXPECT_FALSE(RegisterObjectFactory(classId, categoryId, &second));
    EXPECT_FALSE(RegisterObjectFactory(classId, categoryId, nullptr));
    EXPECT_TRUE(IsObjectFactoryRegistered(classId, categoryId));
    EXPECT_EQ(GetObjectFactory(classId, categoryId), &first);
    int* made = static_cast<int*>(CreateRuntimeObject(classId, categoryId));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(*made, 1);
    delete made;

    UnregisterObjectFactory(classId, categoryId);
    EXPECT_FALSE(IsObjectFactoryRegistered(classId, categoryId));
    EXPECT_EQ(GetObjectFactory(classId, categoryId), nullptr);
    EXPECT_EQ(CreateRuntimeObject(classId, categoryId), nullptr);
    UnregisterObjectFactory(classId, categoryId); // absent: nothing happens

    // The pair is free again.
    EXPECT_TRUE(RegisterObjectFactory(classId, categoryId, &second));
    EXPECT_EQ(GetObjectFactory(classId, categoryId), &second);
    // Without this the process registry, which other tests query, would keep a pointer to a
    // destroyed local factory.
    UnregisterObjectFactory(classId, categoryId);
}

TEST(ObjectsFactoryTest, APrivateRegistryListsItsPairsWithTheirIdentifiersApart)
{
    CObjectsFactory registry;
    CTaggedFactory factory(3);
    // Identifiers that hold dashes themselves, as GUIDs do.
    EXPECT_TRUE(registry.Register("{C-1}", "{K-2}", &factory));
    EXPECT_TRUE(registry.Register("{C-1}", "{K-3}", &factory));
    EXPECT_FALSE(IsObjectFactoryRegistered("{C-1}", "{K-2}")); // not the process registry

    // The identifiers must come back as they went in. If a joined key such as {C-1}-{K-2} were cut
    // at its first dash, the class would come back as {C.
    auto list = registry.ListRegistrations();
    ASSERT_EQ(list.size(), 2u);
    for (const auto& pair : list)
    {
        EXPECT_EQ(pair.classId, "{C-1}");
        // Either category is accepted, so the test does not depend on the order of the list.
        EXPECT_TRUE(pair.categoryId == "{K-2}" || pair.categoryId == "{K-3}") << pair.categoryId;
        EXPECT_EQ(pair.factory, &factory);
    }
    // Removing one pair must not disturb the other, although both share the class identifier and
    // the factory.
    registry.Unregister("{C-1}", "{K-2}");
    EXPECT_FALSE(registry.IsRegistered("{C-1}", "{K-2}"));
    EXPECT_TRUE(registry.IsRegistered("{C-1}", "{K-3}"));
}

TEST(ObjectsFactoryTest, EveryRegisteredClassIsCreatable)
{
    const std::pair<const char*, const char*> expected[] = {
        {kCharId, kCharId},
        {kFloatId, kFloatId},
        {kDoubleId, kDoubleId},
        {kSquareId, TypeIdOf<IShape>()},
        {kSquareId, TypeIdOf<IDrawable>()},
    };
    for (const auto& [classId, categoryId] : expected)
        EXPECT_TRUE(IsObjectFactoryRegistered(classId, categoryId)) << classId << "-" << categoryId;

    int checked = 0;
    const std::vector<std::string> failures = FindUncreatableRegistrations(&checked);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(failures.empty()) << failures.front();
    // A lower bound, because other code linked into the program may register classes too. At least
    // the five pairs above must have been tried.
    EXPECT_GE(checked, static_cast<int>(std::size(expected)));
}

TEST(TypeInfoTest, OneInstancePerTypeAnsweringItsDeclaredIdentifier)
{
    const IRTTypeInfo& events = TTypeInfo<Orvel::Core::IEventProvider>::GetInstance();
    // Asking twice must give the same address, so type information can be compared by address.
    EXPECT_EQ(&events, &TTypeInfo<Orvel::Core::IEventProvider>::GetInstance());
    EXPECT_STREQ(events.GetName(), "IEventProvider");
    EXPECT_STREQ(events.GetId(), "{BC06277B-720E-490E-A863-C52138618F0B}");
    // Declared with the object layer: its users need no timer or skin header for it.
    const IRTTypeInfo& refresh = TTypeInfo<Orvel::System::IRefreshTime>::GetInstance();
    EXPECT_STREQ(refresh.GetName(), "IRefreshTime");
    EXPECT_STREQ(refresh.GetId(), "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}");

    const IRTTypeInfo& dynamicObject = TTypeInfo<IDynamicObject>::GetInstance();
    EXPECT_STREQ(dynamicObject.GetName(), "Runtime::IDynamicObject");
    EXPECT_STREQ(dynamicObject.GetId(), "{D8677D56-C42F-4831-BB39-F0F1036244A9}");
    EXPECT_NE(static_cast<const void*>(&dynamicObject), static_cast<const void*>(&events));

    // A const qualifier does not change the identifier.
    EXPECT_STREQ(TypeIdOf<const double>(), kDoubleId);
    EXPECT_STREQ(TTypeInfo<float>::GetInstance().GetName(), "float");
}

} // namespace
