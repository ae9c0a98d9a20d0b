#pragma once

// A TCP port forwarded to this machine by the local Internet gateway through
// UPnP, for as long as the holder exists: construction asks the gateway for
// the mapping (external port = internal port, no expiry, described by the
// caller's text), destruction removes it again when it was granted.
//
// Both directions block for at least the 2 s of UPnP discovery (multicast on
// the local network): never call them on the audio thread. A holder that got
// no mapping (no gateway, a refusal) is destroyed at once, without a search.

#include <string>

namespace Orvel::Audio::Network
{

class CUPnPPortMapping
{
public:
    CUPnPPortMapping(int port, const char* description);
    CUPnPPortMapping(const CUPnPPortMapping&) = delete;
    CUPnPPortMapping& operator=(const CUPnPPortMapping&) = delete;
    ~CUPnPPortMapping();

    // The gateway accepted the mapping.
    bool IsMapped() const { return m_mapped; }
    // The port in decimal, as sent for both the external and the internal port.
    const std::string& GetPortText() const { return m_portText; }
    // The gateway's external IP address as it reports it; empty when unknown.
    const std::string& GetExternalAddress() const { return m_externalAddress; }

private:
    std::string m_portText;
    bool m_mapped = false;
    std::string m_externalAddress;
};

// Asks the gateway found by discovery to forward the external port to the
// internal port of this machine's LAN address; true when it accepted. The
// external address is written when asked for and the mapping succeeded.
bool AddUPnPPortMapping(const char* externalPort, const char* internalPort, const char* protocol,
                        const char* description, std::string* externalAddress);
// Removes a mapping (after a fresh discovery); true when the gateway accepted.
// The internal port is not used.
bool DeleteUPnPPortMapping(const char* externalPort, const char* internalPort, const char* protocol);

} // namespace Orvel::Audio::Network
