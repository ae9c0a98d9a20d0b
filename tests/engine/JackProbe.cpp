/*
 * Plays constant signals into JACK and measures what comes back. The constructor opens the client,
 * registers the ports and activates it; from then on JACK calls OnProcess for each block on its
 * own thread. Results cross to the test through atomics, with the block count raised last.
 * m_client is set only when every step before it worked, so it decides whether the probe is open
 * and whether the destructor has anything to close.
 */
#include "tests/engine/JackProbe.h"

#include "tests/common/JackClientPorts.h"

#include <algorithm>
#include <cerrno>

namespace Orvel::Tests
{

CJackProbe::CJackProbe(const float (&feed)[kPorts], const char* name)
{
    for (int k = 0; k < kPorts; ++k)
    {
        // Filled before activation, because the callback reads the feed from its first block on.
        m_feed[k] = feed[k];
        // -1 stays in place until the first block has been measured.
        m_min[k].store(-1.0f);
        m_max[k].store(-1.0f);
    }
    jack_status_t status{};
    jack_client_t* client = jack_client_open(name, JackNoStartServer, &status);
    if (client == nullptr)
        return;
    for (int k = 0; k < kPorts; ++k)
    {
        const std::string index = std::to_string(k + 1);
        m_feedPorts[k] = jack_port_register(client, ("feed_" + index).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                            JackPortIsOutput, 0);
        m_recordPorts[k] = jack_port_register(client, ("record_" + index).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                              JackPortIsInput, 0);
    }
    // JACK takes the callback only while the client is inactive, so it is set before
    // jack_activate.
    jack_set_process_callback(client, &CJackProbe::OnProcess, this);
    if (jack_activate(client) != 0)
    {
        // m_client is still null here, so the destructor would not close this client.
        jack_client_close(client);
        return;
    }
    m_client = client;
}

CJackProbe::~CJackProbe()
{
    if (m_client != nullptr)
    {
        // Stops the callback before the members it uses go away.
        jack_deactivate(m_client);
        jack_client_close(m_client);
    }
}

// The server hands the port buffers from client to client through semaphores
// in shared memory, which ThreadSanitizer cannot see: the probe's own accesses
// to them are left out of its checks (plain loops, no intercepted library call).
__attribute__((no_sanitize("thread"))) int CJackProbe::OnProcess(jack_nframes_t frames, void* self)
{
    auto* probe = static_cast<CJackProbe*>(self);
    for (int k = 0; k < kPorts; ++k)
    {
        auto* out = static_cast<float*>(jack_port_get_buffer(probe->m_feedPorts[k], frames));
        for (jack_nframes_t i = 0; i < frames; ++i)
            out[i] = probe->m_feed[k];
        const auto* in = static_cast<const float*>(jack_port_get_buffer(probe->m_recordPorts[k], frames));
        // Starting from the first sample avoids made-up limits, but needs a block of at least one
        // frame.
        float low = in[0];
        float high = in[0];
        for (jack_nframes_t i = 1; i < frames; ++i)
        {
            low = in[i] < low ? in[i] : low;
            high = in[i] > high ? in[i] : high;
        }
        probe->m_min[k].store(low);
        probe->m_max[k].store(high);
    }
    // Raised after the stores above, so a test that sees the count grow reads values at least as
    // new as that block. The minimum and maximum are stored separately and can briefly come from
    // different blocks.
    probe->m_blocks.fetch_add(1);
    return 0;
}

std::vector<std::string> CJackProbe::PortsOf(const std::string& client, unsigned long flags) const
{
    return Orvel::Tests::JackClientPorts(m_client, client, flags);
}

std::string CJackProbe::GetName() const
{
    return m_client != nullptr ? jack_get_client_name(m_client) : "";
}

std::vector<std::string> CJackProbe::ConnectionsOf(const std::string& port) const
{
    return JackPortConnections(m_client, port);
}

bool CJackProbe::Connect(const std::string& output, const std::string& input)
{
    const int result = m_client != nullptr ? jack_connect(m_client, output.c_str(), input.c_str()) : -1;
    // EEXIST means the two ports were connected already, which is the state asked for.
    return result == 0 || result == EEXIST;
}

bool CJackProbe::Disconnect(const std::string& output, const std::string& input)
{
    return m_client != nullptr && jack_disconnect(m_client, output.c_str(), input.c_str()) == 0;
}

// Needs an open probe. Ports that `client` lacks are skipped and not counted as failures: with one
// input and two outputs it tries three connections, and with no ports it returns true.
bool CJackProbe::ConnectTo(const std::string& client)
{
    bool ok = true;
    const std::vector<std::string> inputs = PortsOf(client, JackPortIsInput);
    const std::vector<std::string> outputs = PortsOf(client, JackPortIsOutput);
    for (int k = 0; k < kPorts; ++k)
    {
        if (k < static_cast<int>(inputs.size()))
        {
            const int result = jack_connect(m_client, jack_port_name(m_feedPorts[k]), inputs[k].c_str());
            // A failure is remembered but does not stop the loop, so the remaining ports are still
            // tried.
            ok = ok && (result == 0 || result == EEXIST);
        }
        if (k < static_cast<int>(outputs.size()))
        {
            const int result = jack_connect(m_client, outputs[k].c_str(), jack_port_name(m_recordPorts[k]));
            ok = ok && (result == 0 || result == EEXIST);
        }
    }
    return ok;
}

} // namespace Orvel::Tests
