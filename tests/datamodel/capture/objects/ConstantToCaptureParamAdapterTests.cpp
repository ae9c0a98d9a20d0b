#include "datamodel/capture/objects/ConstantToCaptureParamAdapter.h"
#include "math/functions/Constant.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using Orvel::DataModel::Objects::CConstantToCaptureParamAdapter;

std::string TextOf(const char* text)
{
    std::string copy(text);
    delete[] text;
    return copy;
}

class CTrackedConstant : public Orvel::Math::CConstant
{
public:
    explicit CTrackedConstant(double value, std::shared_ptr<bool> alive) : CConstant(value), m_alive(std::move(alive)) {}
    ~CTrackedConstant() override { *m_alive = false; }

private:
    std::shared_ptr<bool> m_alive;
};

TEST(ConstantToCaptureParamAdapterTests, ShowsTheConstantAsAReadOnlyParameter)
{
    Orvel::Math::CConstant constant(2.5);
    CConstantToCaptureParamAdapter adapter(&constant, false);
    EXPECT_EQ(adapter.GetValue(), 2.5);
    EXPECT_EQ(TextOf(adapter.GetValueText()), "2.50");
    EXPECT_FALSE(adapter.IsCaptured());
    EXPECT_EQ(adapter.GetInfo().GetType(), 2);
    EXPECT_EQ(adapter.GetInfo().GetMin(), 0.0);
    EXPECT_EQ(adapter.GetInfo().GetMax(), 0.0);
    EXPECT_STREQ(adapter.GetInfo().GetName(), "");
    EXPECT_EQ(&adapter.GetObjectInfo(), &adapter.GetInfo());

    // Read on every call, no event of its own.
    constant.SetValue(-1.0);
    EXPECT_EQ(adapter.GetValue(), -1.0);
}

TEST(ConstantToCaptureParamAdapterTests, OwnsOnlyWhatItIsGivenOrMakes)
{
    CConstantToCaptureParamAdapter empty;
    EXPECT_EQ(empty.GetValue(), 0.0);

    auto ownedAlive = std::make_shared<bool>(true);
    auto unownedAlive = std::make_shared<bool>(true);
    CTrackedConstant unowned(3.0, unownedAlive);
    {
        CConstantToCaptureParamAdapter owning(new CTrackedConstant(1.0, ownedAlive), true);
        CConstantToCaptureParamAdapter borrowing(&unowned, false);
        EXPECT_EQ(owning.GetValue(), 1.0);
    }
    EXPECT_FALSE(*ownedAlive);
    EXPECT_TRUE(*unownedAlive);
}

} // namespace
