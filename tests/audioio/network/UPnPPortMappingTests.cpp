// UPnP port mapping with no gateway. Discovery multicasts, so these checks run
// only in a fresh network namespace that holds nothing but loopback: the test
// re-executes this binary inside `unshare -n`, and skips when no namespace can
// be made. No packet of it leaves the machine.

#include "audioio/network/NetworkAudioDevice.h"
#include "audioio/network/NetworkAudioSession.h"
#include "audioio/network/UPnPPortMapping.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

using Orvel::Audio::Network::CUPnPPortMapping;
using Clock = std::chrono::steady_clock;

constexpr const char* kInsideVariable = "ORVEL_UPNP_TEST_NAMESPACE";

bool InsideNamespace()
{
    return std::getenv(kInsideVariable) != nullptr;
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the named test in a new network namespace with only loopback up.
// Returns the child's exit code, or -1 with `reason` when no namespace can be made.
int RunInNamespace(const char* testName, std::string& reason)
{
    if (std::system("unshare -n true >/dev/null 2>&1") != 0)
    {
        reason = "no network namespace can be made here (unshare -n refused)";
        return -1;
    }
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
    {
        reason = "the test binary's path is unknown";
        return -1;
    }
    const std::string command = std::string("unshare -n sh -c 'ip link set lo up && ") + kInsideVariable +
                                "=1 exec \"" + self + "\" --gtest_filter=" + testName + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(UPnPPortMapping, NoGatewayMapsNothing)
{
    if (!InsideNamespace())
    {
        std::string reason;
        const int result = RunInNamespace("UPnPPortMapping.NoGatewayMapsNothing", reason);
        if (result < 0)
            GTEST_SKIP() << reason;
        EXPECT_EQ(result, 0) << "the check inside the namespace failed";
        return;
    }

    const Clock::time_point start = Clock::now();
    auto mapping = std::make_unique<CUPnPPortMapping>(8080, "Test Server");
    const double searched = SecondsSince(start);
    EXPECT_FALSE(mapping->IsMapped());
    EXPECT_TRUE(mapping->GetExternalAddress().empty());
    EXPECT_EQ(mapping->GetPortText(), "8080");
    // Discovery waits its 2 s for an answer, then gives up.
    EXPECT_GT(searched, 1.5);
    EXPECT_LT(searched, 3.0);
    std::printf("discovery without a gateway gave up after %.2f s\n", searched);

    // An unmapped holder does not search again.
    const Clock::time_point destroyed = Clock::now();
    mapping.reset();
    EXPECT_LT(SecondsSince(destroyed), 0.1);
}

TEST(UPnPPortMapping, SessionMapsItsPortOnceAcrossStarts)
{
    if (!InsideNamespace())
    {
        std::string reason;
        const int result = RunInNamespace("UPnPPortMapping.SessionMapsItsPortOnceAcrossStarts", reason);
        if (result < 0)
            GTEST_SKIP() << reason;
        EXPECT_EQ(result, 0) << "the check inside the namespace failed";
        return;
    }

    using namespace Orvel::Audio::IO;
    CNetworkAudioDevice device;
    device.SetServerLocal(false);
    device.SetServerUPnPEnabled(true);
    device.SetServerPort(47311);
    device.SetClientEnabled(false);
    CNetworkAudioSession session(&device, &device, 1, 0, 48000.0, 256);
    ASSERT_TRUE(session.Start());
    const Clock::time_point start = Clock::now();
    while (session.GetUPnPMapping() == nullptr && SecondsSince(start) < 5.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto* mapping = session.GetUPnPMapping();
    ASSERT_NE(mapping, nullptr);
    EXPECT_FALSE(mapping->IsMapped());
    EXPECT_EQ(mapping->GetPortText(), "47311");
    ASSERT_TRUE(session.Start());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(session.GetUPnPMapping(), mapping) << "mapped once per session";
    EXPECT_TRUE(session.Stop());
    EXPECT_EQ(session.GetUPnPMapping(), mapping) << "Stop keeps the mapping";
}

} // namespace
