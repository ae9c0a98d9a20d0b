#pragma once

// Whether the thread that answers a quit (a program's GUI thread) waits in a library
// call that may not return: a libjack request to a JACK server that stopped answering,
// PortAudio waiting for such a server's cycle, or the lock of a thread that does. A
// quit is posted to that thread; while it waits there the quit is never taken, so the
// process's signal thread (app/ProcessSignals.h) ends the process itself once such a
// wait has lasted a few seconds. Any thread may ask; the scopes count only on the
// thread that called MarkQuitThread.

namespace Orvel::System
{

// Called on the thread that answers a quit, before its first library wait.
void MarkQuitThread();

// While it lives, the calling thread waits in such a library call (scopes nest; the
// outermost one's start counts).
class CLibraryWaitScope
{
public:
    CLibraryWaitScope();
    ~CLibraryWaitScope();
    CLibraryWaitScope(const CLibraryWaitScope&) = delete;
    CLibraryWaitScope& operator=(const CLibraryWaitScope&) = delete;
};

// Seconds the quit thread has spent in its current library wait; 0 outside one.
double GetQuitThreadLibraryWaitSeconds();

} // namespace Orvel::System
