#pragma once

// What the process puts in front of libjack itself.
//
// JackLibraryLayer.cpp defines three of libjack's functions for the whole process:
// jack_port_unregister, jack_deactivate and jack_client_close. The program's own
// symbols come before libjack's, so every caller in the process reaches these
// definitions first: PortAudio's JACK back end, the closes of JackClients.cpp, the
// tests, and any hosted plug-in that links libjack. Each calls libjack's own
// function and answers 0 for a failure as well (a failure is counted), after
// asking the watched server whether it still answers, unless another thread holds
// the process's libjack lock (its holder may be waiting for this thread).
//
// Why: PortAudio's JACK back end asserts that its ports unregister when a stream
// closes or fails to open, and that its client deactivates and closes when its
// start fails or it ends. Against a server that goes away in the middle they
// cannot, and the assertion would end the program. What fails is gone with its
// server, or libjack failed otherwise and leaves it where the server keeps it;
// either way the caller's clean-up goes on.
//
// The layer also counts what reaches libjack after the loss of the server was found
// by a check made under the process's libjack lock (JackClients.h): a client opened
// by OpenLibjackClient, a client closed through jack_client_close. Every open and
// close of ours is decided under that lock, so none comes after such a finding
// (libjack frees every client of the process at the next open after the loss, and
// may have freed the one closed): both counts stay 0. A loss only libjack's thread
// has told yet, or that only the layer's own check after a failure found, does not
// count: a close decided before it, or PortAudio closing its own client in the
// clean-up after a step that met the loss (its open, its start), is no fault.

#include <jack/types.h>

namespace Orvel::Audio::IO
{

struct SJackLayerCounts
{
    // Failures of the three functions above, each answered 0.
    unsigned long failuresTakenAsDone = 0;
    // Opens and closes of a libjack client that came after the loss was known.
    unsigned long opensAfterLoss = 0;
    unsigned long closesAfterLoss = 0;
};

SJackLayerCounts GetJackLayerCounts();

// For JackClients.cpp: a check under the process's libjack lock found the server gone.
void NoteJackLossFoundUnderLock();

// libjack's jack_client_open, for the clients of JackClients.cpp (any other open
// of the process is PortAudio's).
jack_client_t* OpenLibjackClient(const char* name, jack_options_t options, jack_status_t* status);

} // namespace Orvel::Audio::IO
