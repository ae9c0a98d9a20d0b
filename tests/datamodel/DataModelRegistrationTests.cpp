#include "core/RegistrationCheck.h"

#include <gtest/gtest.h>

#include "core/ObjectsFactory.h"
#include "core/TypeInfo.h"
#include "datamodel/DynamicPropertyValue.h"

namespace
{
using namespace Orvel::Runtime;

// Every class registered by the folders linked into this program (the data model
// and everything below it) can be created: the linker dropped no registration.
TEST(DataModelRegistrationTest, EveryRegisteredClassIsCreatable)
{
    EXPECT_TRUE(IsObjectFactoryRegistered("{161949FE-1A10-44e5-80F6-0B946CA65F5B}", kDynamicPropertyValueCategoryId));
    int checked = 0;
    const std::vector<std::string> failures = FindUncreatableRegistrations(&checked);
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_GE(checked, 80);
}

} // namespace
