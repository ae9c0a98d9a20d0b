#include "core/objects/RegistrationCheck.h"

#include <gtest/gtest.h>

#include "core/objects/ObjectsFactory.h"
#include "core/objects/TypeInfo.h"
#include "datamodel/description/DynamicPropertyValue.h"

namespace
{
using namespace Orvel::Runtime;

// Every class registered by the folders linked into this program (the data model
// and everything below it) can be created: the linker dropped no registration.
TEST(DataModelRegistrationTest, EveryRegisteredClassIsCreatable)
{
    // One class of each folder linked in: data model, math, serialization.
    EXPECT_TRUE(IsObjectFactoryRegistered("{161949FE-1A10-44e5-80F6-0B946CA65F5B}", kDynamicPropertyValueCategoryId));
    EXPECT_TRUE(IsObjectFactoryRegistered("{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}", kFunctionCategoryId));
    EXPECT_TRUE(IsObjectFactoryRegistered("{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}", "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}"));
    int checked = 0;
    const std::vector<std::string> failures = FindUncreatableRegistrations(&checked);
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_GE(checked, 50);
}

} // namespace
