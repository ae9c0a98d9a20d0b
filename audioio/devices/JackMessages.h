#pragma once

// libjack prints straight to standard error. A client that cannot reach a server
// (none runs, or JACK_DEFAULT_SERVER names one that does not exist) leaves five
// lines there every time one is opened: PortAudio's JACK host API probing at its
// start, and each libjack client of our own (the server watch, the port helpers).
// The handlers installed here take libjack's error and information lines instead:
// the lines that only say no server could be reached are dropped, and the first
// of them in the run gives one line of our own ("audio: no JACK server runs ...");
// every other line reaches the log with "JACK: " in front.
//
// PortAudio's JACK host API installs an error handler of its own once it has
// reached a server; libjack's lines then go there (PortAudio keeps the last one
// for its error texts).

namespace Orvel::Core
{
class IMessageLog;
}

namespace Orvel::Audio::IO
{

// Makes libjack report through these handlers; any thread, more than once is
// harmless. Call before a libjack client is opened.
void InstallJackMessageHandler();

// Where the lines go (level 1); null (the default) is standard error. Not owned.
void SetJackMessageLog(Core::IMessageLog* log);

// Whether a line of libjack's only says that no server could be reached.
bool IsJackNoServerMessage(const char* line);

// What the handlers do with one of libjack's lines (any thread).
void HandleJackMessage(const char* line);

} // namespace Orvel::Audio::IO
