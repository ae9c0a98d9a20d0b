// The process's X error handler: errors are recorded per connection and never end the
// process; those of requests made for a peer under a trap are not logged when they only
// say that the peer's window or atom is gone.

#include "platform/winui/x11/x11_errors.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

namespace Orvel::WinUi::Detail
{

namespace
{

struct SConnectionErrors
{
    unsigned long lastSerial = 0; // of the last error, 0 before any
    int lastCode = 0;
    int traps = 0;               // traps alive on the connection
    unsigned long trapStart = 0; // first request of the outermost one
};

// The handler runs on whichever thread reads the connection, under Xlib's lock.
std::mutex g_mutex;
std::map<Display*, SConnectionErrors> g_connections;
std::string g_lastUnexpected;
std::atomic<unsigned long> g_count{0};

std::string Describe(Display* display, const XErrorEvent& error)
{
    char text[256] = {};
    XGetErrorText(display, error.error_code, text, sizeof text);
    char line[512];
    std::snprintf(line, sizeof line, "X error: %s (code %d) in request %d.%d on resource 0x%lx, serial %lu",
                  text, int(error.error_code), int(error.request_code), int(error.minor_code),
                  error.resourceid, error.serial);
    return line;
}

int RecordError(Display* display, XErrorEvent* error)
{
    ++g_count;
    bool expected = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        SConnectionErrors& connection = g_connections[display];
        connection.lastSerial = error->serial;
        connection.lastCode = error->error_code;
        const bool forPeer = connection.traps > 0 && error->serial >= connection.trapStart;
        expected = forPeer && (error->error_code == BadWindow || error->error_code == BadAtom);
    }
    if (expected)
        return 0;
    std::string line = Describe(display, *error);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_lastUnexpected = line;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    return 0;
}

} // namespace

void InstallX11ErrorHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler(&RecordError); });
}

unsigned long X11ErrorCount()
{
    return g_count;
}

std::string LastUnexpectedX11Error()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_lastUnexpected;
}

CX11ErrorTrap::CX11ErrorTrap(void* display)
    : m_display(display), m_firstSerial(NextRequest(static_cast<Display*>(display)))
{
    std::lock_guard<std::mutex> lock(g_mutex);
    SConnectionErrors& connection = g_connections[static_cast<Display*>(display)];
    // An error record newer than this request belongs to a closed connection whose
    // Display the new one reuses.
    if (connection.lastSerial >= m_firstSerial)
        connection.lastSerial = 0;
    if (connection.traps++ == 0)
        connection.trapStart = m_firstSerial;
}

CX11ErrorTrap::~CX11ErrorTrap()
{
    XSync(static_cast<Display*>(m_display), False);
    std::lock_guard<std::mutex> lock(g_mutex);
    --g_connections[static_cast<Display*>(m_display)].traps;
}

bool CX11ErrorTrap::Failed(int* errorCode)
{
    XSync(static_cast<Display*>(m_display), False);
    std::lock_guard<std::mutex> lock(g_mutex);
    const SConnectionErrors& connection = g_connections[static_cast<Display*>(m_display)];
    // Serials only grow on a connection, so the last error tells whether any came
    // since the trap's first request.
    if (connection.lastSerial < m_firstSerial)
        return false;
    if (errorCode != nullptr)
        *errorCode = connection.lastCode;
    return true;
}

} // namespace Orvel::WinUi::Detail
