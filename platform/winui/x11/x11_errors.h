#pragma once

// X protocol errors of the layer's connections. Xlib's own handler ends the process on
// any error, and a peer client (a clipboard requestor, a selection owner) may destroy
// its window or name a bad atom between its request and our answer, so the layer puts
// its own handler in place for the whole process when it opens a display.

#include <string>

namespace Orvel::WinUi::Detail
{

// Installs the process's X error handler; later calls do nothing. No error ends the
// process and every one is counted. BadWindow and BadAtom errors of requests made
// under a CX11ErrorTrap (requests on a peer's window or with a peer's atoms) are
// expected and pass silently; any other error is written to the standard error with
// its request and resource.
void InstallX11ErrorHandler();

// Errors seen on any connection of the process since the handler was installed.
unsigned long X11ErrorCount();
// The last error logged as unexpected; empty when none came.
std::string LastUnexpectedX11Error();

// Marks the requests one connection makes during the trap's life as made on behalf of
// a peer, and tells whether they failed. Its end waits for the server to process them,
// so their errors are all seen while it lives. Traps on one connection may nest.
class CX11ErrorTrap
{
public:
    // `display`: the Display* the requests go through.
    explicit CX11ErrorTrap(void* display);
    ~CX11ErrorTrap();
    CX11ErrorTrap(const CX11ErrorTrap&) = delete;
    CX11ErrorTrap& operator=(const CX11ErrorTrap&) = delete;

    // Waits for the server to process every request made so far; true when one made
    // since the trap began failed. `errorCode`, when given, gets the last such code.
    bool Failed(int* errorCode = nullptr);

private:
    void* m_display;
    unsigned long m_firstSerial;
};

} // namespace Orvel::WinUi::Detail
