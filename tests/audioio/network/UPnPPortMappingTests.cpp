// UPnP port mapping with no gateway, and with miniupnpd as the gateway.
// Discovery multicasts, so these checks run only in a fresh network namespace:
// the test re-executes this binary inside `unshare -n` (with only loopback, or
// with a veth pair between miniupnpd's LAN and WAN sides), and skips when no
// namespace can be made. No packet of it leaves the machine.

#include "audioio/network/NetworkAudioDevice.h"
#include "audioio/network/NetworkAudioSession.h"
#include "audioio/network/UPnPPortMapping.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

constexpr int kSetupFailed = 77;

// Runs the named test in a new network namespace with only loopback up, after
// the shell commands `setup` (which may start programs) and before `teardown`.
// Returns the child's exit code, or -1 with `reason` when no namespace can be
// made or `setup` failed in it.
int RunInNamespace(const char* testName, std::string& reason, const std::string& setup = "true",
                   const std::string& teardown = "true")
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
    const std::string command = std::string("unshare -n sh -c 'ip link set lo up && ") + setup + " || exit " +
                                std::to_string(kSetupFailed) + "; " + kInsideVariable + "=1 \"" + self +
                                "\" --gtest_filter=" + testName + "; rc=$?; " + teardown + "; exit $rc'";
    const int status = std::system(command.c_str());
    const int result = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    if (result == kSetupFailed)
    {
        reason = "the set-up inside the network namespace failed";
        return -1;
    }
    return result;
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
    // Discovery waits its 2 s for an answer, then gives up (a busy machine may
    // hold the process back longer, never shorter).
    EXPECT_GT(searched, 1.5);
    EXPECT_LT(searched, 60.0);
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

// Output of a shell command (empty when it fails).
std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        pclose(pipe);
    }
    return output;
}

// miniupnpd as the gateway: its LAN side 192.168.77.1 and its WAN side, the
// address it reports as external, on a veth pair inside the namespace; its
// port forwards go into an nftables table of that namespace.
constexpr const char* kGatewayExternalAddress = "11.0.0.2";
constexpr const char* kGatewayConfig = R"(ext_ifname=vwan
listening_ip=vlan
port=0
enable_natpmp=no
enable_upnp=yes
secure_mode=yes
upnp_table_name=filter
upnp_nat_table_name=filter
upnp_forward_chain=miniupnpd
upnp_nat_chain=prerouting_miniupnpd
upnp_nat_postrouting_chain=postrouting_miniupnpd
uuid=3d3b0a54-6a0f-4b5e-9d0e-1c2f3a4b5c6d
allow 1024-65535 192.168.77.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
)";
constexpr const char* kGatewayRules = R"(table inet filter {
    chain forward { type filter hook forward priority 0; policy drop; jump miniupnpd; }
    chain miniupnpd { }
    chain prerouting { type nat hook prerouting priority -100; policy accept; jump prerouting_miniupnpd; }
    chain postrouting { type nat hook postrouting priority 100; policy accept; jump postrouting_miniupnpd; }
    chain prerouting_miniupnpd { }
    chain postrouting_miniupnpd { }
}
)";

std::string GatewayForwards()
{
    return CommandOutput("nft list chain inet filter prerouting_miniupnpd 2>/dev/null");
}

TEST(UPnPPortMapping, GatewayForwardsThePortWhileTheHolderLives)
{
    if (!InsideNamespace())
    {
        if (CommandOutput("command -v miniupnpd").empty() || CommandOutput("command -v nft").empty())
            GTEST_SKIP() << "miniupnpd or nft is not installed";
        char folder[] = "/tmp/orvel-upnp-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string config = std::string(folder) + "/miniupnpd.conf";
        const std::string rules = std::string(folder) + "/rules.nft";
        const std::string log = std::string(folder) + "/miniupnpd.log";
        std::FILE* file = std::fopen(config.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(kGatewayConfig, file);
        std::fclose(file);
        file = std::fopen(rules.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(kGatewayRules, file);
        std::fclose(file);
        const std::string setup =
            std::string(
                "ip link add vlan type veth peer name vwan && ip addr add 192.168.77.1/24 dev vlan && "
                "ip addr add ") +
            kGatewayExternalAddress + "/24 dev vwan && ip link set vlan up && ip link set vwan up && " +
            "ip route add 239.0.0.0/8 dev vlan && nft -f " + rules + " && (miniupnpd -d -f " + config +
            " -P " + folder + "/miniupnpd.pid >" + log + " 2>&1 & echo $! >" + folder + "/pid) && " +
            // Ready once it listens for requests (a busy machine may take its time).
            "for i in $(seq 600); do ss -Hltnp | grep -q miniupnpd && break; sleep 0.1; done";
        const std::string teardown = std::string("kill $(cat ") + folder + "/pid)";
        std::string reason;
        const int result = RunInNamespace("UPnPPortMapping.GatewayForwardsThePortWhileTheHolderLives", reason,
                                          setup, teardown);
        const std::string said = CommandOutput("cat " + log);
        std::filesystem::remove_all(folder);
        if (result < 0)
            GTEST_SKIP() << reason << " (no veth pair, nftables or miniupnpd there)";
        EXPECT_EQ(result, 0) << "the check inside the namespace failed; miniupnpd said:\n" << said;
        return;
    }

    ASSERT_EQ(GatewayForwards().find("47320"), std::string::npos);
    auto mapping = std::make_unique<CUPnPPortMapping>(47320, "Orvel Test Server");
    ASSERT_TRUE(mapping->IsMapped());
    EXPECT_EQ(mapping->GetExternalAddress(), kGatewayExternalAddress);
    const std::string forwards = GatewayForwards();
    EXPECT_NE(forwards.find("47320"), std::string::npos) << forwards;
    EXPECT_NE(forwards.find("192.168.77.1"), std::string::npos) << forwards;

    // Destruction removes the forward from the gateway.
    mapping.reset();
    EXPECT_EQ(GatewayForwards().find("47320"), std::string::npos);
}

} // namespace
