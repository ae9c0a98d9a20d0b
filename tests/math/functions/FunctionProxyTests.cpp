// Proxies: forwarding to the target or the default, ownership of the target,
// copies, and the stored record "value".
#include "math/functions/FunctionProxy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "core/objects/ObjectsFactory.h"
#include "math/functions/BinaryFunctions.h"
#include "math/functions/ConstantFunction.h"
#include "math/functions/ScalarFunctions.h"
#include "tests/math/StoredRecords.h"

#include <tinyxml2.h>

namespace
{
using namespace Orvel::Math;
using Orvel::Tests::EEdit;
using Orvel::Tests::MakeRecord;
using Orvel::Tests::ReadView;

// The results identify the defaults: identity returns -4.5 unchanged, and the average of 1 and 4
// is 2.5, where a sum would give 5 and a product 4.
TEST(FunctionProxyTest, FactoryMadeProxiesForwardToTheirDefaults)
{
    const std::unique_ptr<IFunction> curve(Orvel::Runtime::CreateRuntimeObjectAs<IFunction>(
        "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}"));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->Evaluate(-4.5), -4.5);

    const std::unique_ptr<IBinaryFunction> surface(Orvel::Runtime::CreateRuntimeObjectAs<IBinaryFunction>(
        "{3F409A8F-20F5-4531-80DA-99441215C125}"));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Evaluate(1.0, 4.0), 2.5);

    // This identifier belongs to the one-variable proxy made above, so asking for it as a
    // two-variable function must give null, not a pointer to the wrong interface.
    EXPECT_EQ(Orvel::Runtime::CreateRuntimeObjectAs<IBinaryFunction>("{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}"),
              nullptr);
}

TEST(FunctionProxyTest, ABorrowedTargetOutlivesTheProxy)
{
    {
        // Flag 0 means the proxy borrows its target. The inner block ends the proxy's life before
        // the sine is used again below.
        const CFunctionProxy proxy(GetSinFunction(), 0);
        EXPECT_EQ(proxy.Evaluate(0.5), std::sin(0.5));
    }
    // The sine is shared, so a proxy that deleted a borrowed target would break this later call.
    EXPECT_EQ(GetSinFunction()->Evaluate(0.5), std::sin(0.5));

    // A null target is the default whatever the flag says.
    const CBinaryFunctionProxy fallback(nullptr, 1);
    EXPECT_EQ(fallback.target.GetObject(), GetAverageBinaryFunction());
    // Ownership has to stay off although 1 was passed, because the average is a shared object that
    // the proxy must not delete.
    EXPECT_FALSE(fallback.target.IsOwned());
}

TEST(FunctionProxyTest, ACopyKeepsItsOwnTargetWhenTheSourceIsRetargeted)
{
    // Flag 1 hands the new constant over to the proxy, so the test never deletes it.
    CFunctionProxy source(new CConstantFunction(2.0), 1);
    const CFunctionProxy copy(source);
    const std::unique_ptr<IFunction> clone(source.Clone());
    // Retargeting drops the source's constant. A copy or clone that shared the pointer would now
    // read a dead object or give a cosine instead of 2.
    source.target.Set(GetCosFunction(), false);
    EXPECT_EQ(copy.Evaluate(9.0), 2.0);
    EXPECT_EQ(clone->Evaluate(9.0), 2.0);
    EXPECT_EQ(source.Evaluate(0.0), 1.0);
}

TEST(FunctionProxyTest, StoresTheTargetAsTheOneRecordValue)
{
    const CFunctionProxy proxy(GetSinFunction(), 0);
    Orvel::Serialization::CXmlDataObject stored("Record");
    ASSERT_TRUE(proxy.Serialize(stored));

    IFunction* read = nullptr;
    Orvel::Serialization::TRuntimeDeSerializer<IFunction> reader(read);
    ASSERT_TRUE(stored.ReadObject("value", reader));
    // Ownership is taken before the next assertion, which may leave the test early and would
    // otherwise leak the object.
    const std::unique_ptr<IFunction> owned(read);
    ASSERT_NE(read, nullptr);
    // The object read back is a new instance, so it is compared by type id and not by address.
    EXPECT_STREQ(read->GetTypeId(), GetSinFunction()->GetTypeId());
    // Nothing but "value".
    EXPECT_TRUE(stored.RemoveValue("value"));
    // With "value" removed, any further child or attribute would show that the proxy stores
    // something else.
    EXPECT_EQ(stored.GetElement()->FirstChild(), nullptr);
    EXPECT_EQ(stored.GetElement()->FirstAttribute(), nullptr);
}

TEST(FunctionProxyTest, RestoresTheTargetOrFallsBackToTheDefault)
{
    const CFunctionProxy sine(GetSinFunction(), 0);
    const CFunctionProxy cosine(GetCosFunction(), 0);
    struct SCase
    {
        EEdit edit;
        bool partial;
        bool result;
        double valueAtZero; // sin 0, cos 1, identity 0
        const char* typeId;
    };
    // A missing value fails a complete read and resets the target to identity, while a partial
    // read accepts it and keeps the sine. A stored null is a valid way to ask for the default.
    const SCase cases[] = {
        {EEdit::Drop, false, false, 0.0, GetIdentityFunction()->GetTypeId()},
        {EEdit::Drop, true, true, 0.0, GetSinFunction()->GetTypeId()},
        {EEdit::Unknown, false, false, 0.0, GetIdentityFunction()->GetTypeId()},
        {EEdit::Null, false, true, 0.0, GetIdentityFunction()->GetTypeId()},
        {EEdit::OtherClass, false, true, 1.0, GetCosFunction()->GetTypeId()},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.edit) * 2 + (c.partial ? 1 : 0));
        const auto document = MakeRecord(sine, "value", c.edit, cosine.target.GetObject());
        CFunctionProxy proxy(GetSinFunction(), 0);
        const auto view = ReadView(*document, c.partial);
        EXPECT_EQ(proxy.DeSerialize(view), c.result);
        ASSERT_NE(proxy.target.GetObject(), nullptr);
        // Sine and identity both give 0 at 0, so the type id is what tells a kept target from a
        // reset one.
        EXPECT_STREQ(proxy.target.GetObject()->GetTypeId(), c.typeId);
        EXPECT_EQ(proxy.Evaluate(0.0), c.valueAtZero);
        if (c.edit == EEdit::OtherClass)
        {
            EXPECT_TRUE(proxy.target.IsOwned());
        }
    }
}

TEST(FunctionProxyTest, BinaryProxyRestoresItsTarget)
{
    const CBinaryFunctionProxy product(GetProductBinaryFunction(), 0);
    Orvel::Serialization::CXmlDataObject stored("Record");
    ASSERT_TRUE(product.Serialize(stored));

    CBinaryFunctionProxy proxy;
    ASSERT_TRUE(proxy.DeSerialize(stored));
    // The product gives 12, while the default average would give 3.5.
    EXPECT_EQ(proxy.Evaluate(3.0, 4.0), 12.0);
    EXPECT_TRUE(proxy.target.IsOwned());

    // The proxy still holds the product here, so the failed read must replace it with the average
    // and not leave the old target.
    const auto missing = MakeRecord(product, "value", EEdit::Drop, nullptr);
    EXPECT_FALSE(proxy.DeSerialize(ReadView(*missing, false)));
    EXPECT_EQ(proxy.target.GetObject(), GetAverageBinaryFunction());
}

} // namespace
