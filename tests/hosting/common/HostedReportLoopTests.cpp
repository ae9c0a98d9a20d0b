// The report loop survives a listener of its own that destroys the plug-in
// whose report it serves: the destruction, handed over (DestroyHostedPlugin),
// waits for the serve to end on a thread of its own, the serve goes on to the
// listeners after it, and the loop serves other plug-ins afterwards.

#include "core/base/Command.h"
#include "tests/common/WaitFor.h"
#include "tests/hosting/common/HostedPluginsFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace
{
using namespace Orvel::Audio;
using namespace Orvel::Tests;

// Destroys the plug-in from its first event, on the thread the event fires on.
class CDestroyingListener : public Orvel::Core::ICommand
{
public:
    explicit CDestroyingListener(CHostedUnderTest& hosted) : m_hosted(hosted) {}
    void Execute() override
    {
        if (fired.fetch_add(1) != 0)
            return;
        onReportLoop.store(Hosting::CHostedParamReports::IsReportLoopThread());
        Hosting::DestroyHostedPlugin(m_hosted.TakePlugin());
    }
    std::atomic<int> fired{0};
    std::atomic<bool> onReportLoop{false};

private:
    CHostedUnderTest& m_hosted;
};

class CCountingListener : public Orvel::Core::ICommand
{
public:
    void Execute() override { count.fetch_add(1); }
    std::atomic<int> count{0};
};

class HostedReportLoop : public CTestVst3AdapterTest
{
};

TEST_F(HostedReportLoop, ALoopListenerThatDestroysItsPlugInLeavesTheServeAndTheLoopWhole)
{
    for (EFormat format : {EFormat::VST2, EFormat::VST3})
    {
        SCOPED_TRACE(format == EFormat::VST2 ? "VST 2" : "VST 3");
        std::unique_ptr<CHostedUnderTest> hosted = MakeHostedUnderTest(format);
        ASSERT_TRUE(hosted->IsReady());
        CDestroyingListener destroying(*hosted);
        CCountingListener after;
        hosted->Param().GetValueChangedEvent().AddListener(&destroying);
        hosted->Param().GetValueChangedEvent().AddListener(&after);
        hosted->EditFromProcessing();
        ASSERT_TRUE(Orvel::Tests::WaitFor([&] { return hosted->Closed(); })) << "the plug-in was never destroyed";
        EXPECT_TRUE(destroying.onReportLoop.load());
        EXPECT_EQ(destroying.fired.load(), 1);
        EXPECT_EQ(after.count.load(), 1) << "the serve stopped at the destroying listener";

        // The loop lives on for the next plug-in.
        std::unique_ptr<CHostedUnderTest> next = MakeHostedUnderTest(format);
        ASSERT_TRUE(next->IsReady());
        CCountingListener heard;
        next->Param().GetValueChangedEvent().AddListener(&heard);
        next->EditFromProcessing();
        EXPECT_TRUE(Orvel::Tests::WaitFor([&] { return heard.count.load() == 1 && next->HostSideIdle(); }));
        next->Param().GetValueChangedEvent().Disconnect(&heard);
    }
}

} // namespace
