/*
 * Asks a UPnP gateway on the local network to open or close a port. Each request builds its own
 * CGateway on the stack, which discovers the gateway, supplies the control URL, service type and
 * LAN address for the command, and frees the library's data on return. CUPnPPortMapping ties one
 * such pair of requests to its lifetime, with m_mapped deciding whether the destructor sends the
 * second.
 */
#include "audioio/network/UPnPPortMapping.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>

#include <cstring>

namespace Orvel::Audio::Network
{

namespace
{

constexpr int kDiscoveryMs = 2000;
constexpr unsigned char kMulticastTTL = 2;
constexpr int kAddressLength = 64;

// The gateway of the local network: discovery, then the search for a valid
// Internet gateway device among what answered. Frees what it holds.
class CGateway
{
public:
    CGateway()
    {
        int error = 0;
        m_devices =
            upnpDiscover(kDiscoveryMs, nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, kMulticastTTL, &error);
        if (m_devices == nullptr)
            return;
        std::strcpy(m_lanAddress, "unset");
        std::memset(&m_urls, 0, sizeof m_urls);
        std::memset(&m_data, 0, sizeof m_data);
        // Any positive result counts as found. The flag also tells the destructor that m_urls
        // holds strings to free.
        m_found = UPNP_GetValidIGD(m_devices, &m_urls, &m_data, m_lanAddress, sizeof m_lanAddress) > 0;
    }
    // The destructor frees m_devices and m_urls, so a copy would free them twice.
    CGateway(const CGateway&) = delete;
    CGateway& operator=(const CGateway&) = delete;
    ~CGateway()
    {
        // Devices may answer without a usable gateway among them; then only the device list is
        // freed.
        if (m_found)
            FreeUPNPUrls(&m_urls);
        if (m_devices != nullptr)
            freeUPNPDevlist(m_devices);
    }

    bool IsFound() const { return m_found; }
    // This pointer and the next two point into this object, so they must not outlive it.
    const char* GetControlURL() const { return m_urls.controlURL; }
    const char* GetServiceType() const { return m_data.first.servicetype; }
    const char* GetLANAddress() const { return m_lanAddress; }

private:
    UPNPDev* m_devices = nullptr;
    UPNPUrls m_urls{};
    IGDdatas m_data{};
    char m_lanAddress[kAddressLength] = {};
    bool m_found = false;
};

} // namespace

bool AddUPnPPortMapping(const char* externalPort, const char* internalPort, const char* protocol,
                        const char* description, std::string* externalAddress)
{
    CGateway gateway;
    if (!gateway.IsFound())
        return false;
    // The null remote host admits any sender, and the lease of "0" asks for a mapping without
    // expiry.
    const int result =
        UPNP_AddPortMapping(gateway.GetControlURL(), gateway.GetServiceType(), externalPort, internalPort,
                            gateway.GetLANAddress(), description, protocol, nullptr, "0");
    const bool mapped = result == UPNPCOMMAND_SUCCESS;
    if (mapped && externalAddress != nullptr)
    {
        // The query's result is not checked: when it fails, the zeroed buffer yields an empty
        // address and the mapping still counts as made.
        char address[kAddressLength] = {};
        UPNP_GetExternalIPAddress(gateway.GetControlURL(), gateway.GetServiceType(), address);
        *externalAddress = address;
    }
    return mapped;
}

bool DeleteUPnPPortMapping(const char* externalPort, const char*, const char* protocol)
{
    CGateway gateway;
    if (!gateway.IsFound())
        return false;
    return UPNP_DeletePortMapping(gateway.GetControlURL(), gateway.GetServiceType(), externalPort, protocol,
                                  nullptr) == UPNPCOMMAND_SUCCESS;
}

CUPnPPortMapping::CUPnPPortMapping(int port, const char* description) : m_portText(std::to_string(port))
{
    m_mapped =
        AddUPnPPortMapping(m_portText.c_str(), m_portText.c_str(), "TCP", description, &m_externalAddress);
}

CUPnPPortMapping::~CUPnPPortMapping()
{
    if (m_mapped)
        DeleteUPnPPortMapping(m_portText.c_str(), m_portText.c_str(), "TCP");
    m_mapped = false;
}

} // namespace Orvel::Audio::Network
