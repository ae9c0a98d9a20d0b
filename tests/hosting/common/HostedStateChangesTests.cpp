// A change of a hosted plug-in's state as a scope: whatever path leaves it,
// its moved values fire once and the plug-in's reports it held are let go;
// changes of one thread end in the order they began.

#include "hosting/common/HostedStateChanges.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace
{
using namespace Orvel::Audio::Hosting;

// Values a test moves by hand, and the events they fired.
class CHandValues : public IReportedValues
{
public:
    explicit CHandValues(int count) : values(static_cast<std::size_t>(count), 0.0) {}
    double ReadReportedValue(int index) const override { return values[static_cast<std::size_t>(index)]; }
    void NotifyReportedChange(int index) override { fired.push_back(index); }
    std::vector<double> values;
    std::vector<int> fired;
};

class CServedReports : public IHostedReportTarget
{
public:
    void TakeHandedOverReport(int) override { served.fetch_add(1); }
    std::atomic<int> served{0};
};

TEST(HostedStateChanges, LeavingAChangeOnEveryPathTellsItsMovedValuesAndLetsTheReportsGo)
{
    struct SPath
    {
        const char* name;
        bool ended; // ended while the plug-in was held, or left before (an early return)
    };
    const SPath paths[] = {{"ended, then left", true}, {"left without ending", false}};
    for (const SPath& path : paths)
    {
        SCOPED_TRACE(path.name);
        CHandValues values(3);
        CServedReports target;
        CHostedParamReports reports(3, target);
        CStateChangeReport report(values, 3, &reports);
        {
            CStateChangeScope change(report);
            EXPECT_TRUE(report.RunsOnThisThread());
            values.values[1] = 0.5;
            // The plug-in reports from its audio thread meanwhile: held until the change is told.
            reports.HandOver(2);
            if (path.ended)
            {
                EXPECT_EQ(change.End(), std::vector<int>{1});
            }
            EXPECT_TRUE(values.fired.empty());
        }
        EXPECT_FALSE(report.RunsOnThisThread());
        EXPECT_EQ(values.fired, std::vector<int>{1});
        EXPECT_TRUE(Orvel::Tests::WaitFor([&] { return target.served.load() == 1 && reports.IsIdle(); }))
            << "the change kept the reports held";
    }
}

TEST(HostedStateChangesDeathTest, AnEndOutOfTheOrderChangesBeganIsAFailedAssertion)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CHandValues firstValues(1);
    CHandValues secondValues(1);
    CStateChangeReport first(firstValues, 1, nullptr);
    CStateChangeReport second(secondValues, 1, nullptr);
    // Two plug-ins' changes nest on one thread; the outer one ends first.
    EXPECT_DEBUG_DEATH(
        {
            auto outer = std::make_unique<CStateChangeScope>(first);
            auto inner = std::make_unique<CStateChangeScope>(second);
            outer->End();
        },
        "order they began");
}

} // namespace
