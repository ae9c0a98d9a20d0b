#include "core/objects/RegistrationCheck.h"

#include <gtest/gtest.h>

#include "core/objects/ObjectsFactory.h"
#include "core/objects/ValueTypeFactories.h"

namespace
{
using namespace Orvel::Runtime;

// Every class registered by the folders linked into this program can be created.
TEST(SerializationRegistrationTest, EveryRegisteredClassIsCreatable)
{
    EXPECT_TRUE(IsObjectFactoryRegistered(TypeIdOf<double>(), TypeIdOf<double>()));
    int checked = 0;
    const std::vector<std::string> failures = FindUncreatableRegistrations(&checked);
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_GE(checked, 3);
}

} // namespace
