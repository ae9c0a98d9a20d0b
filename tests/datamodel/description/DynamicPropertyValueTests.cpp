/*
 * Checks how property values without content, and descriptions that hold a default value, behave
 * when created, compared and copied. The empty value is reached directly, through the runtime
 * object creation call and through its factory, where both the type id and the interface id must
 * fit. A second value type with its own type id acts as the foreign case in comparisons and as a
 * recognisable default in copies.
 */
#include "datamodel/description/CustomPropertyInfo.h"

#include "core/objects/ObjectsFactory.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Orvel::DataModel::Objects;

namespace
{

constexpr char kEmptyValueId[] = "{161949FE-1A10-44e5-80F6-0B946CA65F5B}";
constexpr char kValueCategoryId[] = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";

// Equality here is identity, so a clone never equals its source; the copy checks below therefore
// compare type ids instead of calling Equals.
class COtherValue : public IDynamicPropertyValue
{
public:
    const void* GetConstInterface(const char*) const override { return nullptr; }
    void* GetInterface(const char*) override { return nullptr; }
    bool Serialize(Orvel::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return "{other}"; }
    IDynamicPropertyValue* Clone() const override { return new COtherValue(); }
    bool Equals(const IDynamicPropertyValue& other) const override { return &other == this; }
};

} // namespace

TEST(EmptyDynamicPropertyValue, EqualsOnlyEmptyValues)
{
    const CEmptyDynamicPropertyValue a;
    const std::unique_ptr<IDynamicPropertyValue> b(a.Clone());
    const COtherValue other;
    EXPECT_TRUE(a.Equals(*b));
    EXPECT_FALSE(a.Equals(other));
    EXPECT_STREQ(a.GetTypeId(), kEmptyValueId);
    EXPECT_EQ(a.GetConstInterface(kEmptyValueId), &a);
    EXPECT_EQ(a.GetConstInterface(kValueCategoryId), nullptr);
    EXPECT_EQ(a.GetConstInterface(nullptr), nullptr);
}

TEST(EmptyDynamicPropertyValue, IsCreatedByItsIdentifiersOnly)
{
    void* created = Orvel::Runtime::CreateRuntimeObject(kEmptyValueId, kValueCategoryId);
    ASSERT_NE(created, nullptr);
    // The untyped pointer must come from the requested interface for this cast to be valid; the
    // smart pointer then owns the object.
    std::unique_ptr<IDynamicPropertyValue> value(static_cast<IDynamicPropertyValue*>(created));
    EXPECT_TRUE(value->Equals(CEmptyDynamicPropertyValue()));

    EXPECT_EQ(Orvel::Runtime::CreateRuntimeObject(kEmptyValueId, "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}"), nullptr);
    auto* factory = Orvel::Runtime::GetObjectFactory(kEmptyValueId, kValueCategoryId);
    ASSERT_NE(factory, nullptr);
    // A factory obtained with a matching pair still has to check the interface id on each
    // creation.
    EXPECT_EQ(factory->CreateObject(kEmptyValueId, "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}"), nullptr);
}

TEST(CustomPropertyInfo, DefaultValueIsClonedEverywhere)
{
    const CCustomPropertyInfo info("custom", "text");
    EXPECT_TRUE(info.GetDefaultValue().Equals(CEmptyDynamicPropertyValue()));

    CCustomPropertyInfo other("other", "");
    // The temporary dies at the end of this statement, so the type id read next must come from a
    // copy held by the description.
    other.SetDefaultValue(COtherValue());
    EXPECT_STREQ(other.GetDefaultValue().GetTypeId(), "{other}");

    // The cast selects the constructor taking the interface; the next line uses the copy
    // constructor.
    const CCustomPropertyInfo fromInterface(static_cast<const IConstCustomPropertyInfo&>(other));
    const CCustomPropertyInfo copied(other);
    for (const CCustomPropertyInfo* copy : {&fromInterface, &copied})
    {
        EXPECT_NE(&copy->GetDefaultValue(), &other.GetDefaultValue());
        EXPECT_STREQ(copy->GetDefaultValue().GetTypeId(), "{other}");
        EXPECT_STREQ(copy->GetName(), "other");
    }
}
