#pragma once

// A libjack client of the test's own that stands where a sound card would:
// two output ports feed constant signals into the engine's input ports, two
// input ports record what the engine's output ports play. It talks to the
// server that JACK_DEFAULT_SERVER names (the one scripts/test starts).

#include <jack/jack.h>

#include <atomic>
#include <string>
#include <vector>

namespace Orvel::Tests
{

class CJackProbe
{
public:
    static constexpr int kPorts = 2;

    // Feeds feed[k] on output port k. Not usable (IsOpen false) without a server.
    // The server may add to `name` when a client of that name is there already.
    explicit CJackProbe(const float (&feed)[kPorts], const char* name = "orvel-probe");
    ~CJackProbe();
    CJackProbe(const CJackProbe&) = delete;
    CJackProbe& operator=(const CJackProbe&) = delete;

    bool IsOpen() const { return m_client != nullptr; }
    // The client's name on the server.
    std::string GetName() const;
    // The audio ports of JACK client `client` with these flags, in registration order.
    std::vector<std::string> PortsOf(const std::string& client, unsigned long flags) const;
    // Connects feed k to the k-th input port of `client` and its k-th output
    // port to record k; false when a connection failed.
    bool ConnectTo(const std::string& client);
    // The ports that `port` ("client:in_1") is connected to, sorted.
    std::vector<std::string> ConnectionsOf(const std::string& port) const;
    // Connects an output port to an input port of any clients; false when it failed.
    bool Connect(const std::string& output, const std::string& input);
    bool Disconnect(const std::string& output, const std::string& input);
    // The smallest and largest sample of record port k over its last block.
    float GetMin(int port) const { return m_min[port].load(); }
    float GetMax(int port) const { return m_max[port].load(); }
    int GetBlocks() const { return m_blocks.load(); }

private:
    static int OnProcess(jack_nframes_t frames, void* self);

    jack_client_t* m_client = nullptr;
    jack_port_t* m_feedPorts[kPorts] = {};
    jack_port_t* m_recordPorts[kPorts] = {};
    float m_feed[kPorts] = {};
    std::atomic<float> m_min[kPorts];
    std::atomic<float> m_max[kPorts];
    std::atomic<int> m_blocks{0};
};

} // namespace Orvel::Tests
