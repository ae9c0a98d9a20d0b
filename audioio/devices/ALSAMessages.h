#pragma once

// ALSA's library prints its complaints straight to standard error. Probing the
// host APIs (PortAudio's ALSA and JACK back ends, PortMidi's sequencer) raises a
// page of them on any machine whose configuration names cards or plug-ins that
// are not there. The handler installed here keeps them off the console: while a
// probe runs they are held, and reach the log only when the probe fails; outside
// a probe each one reaches the log as one line.

namespace Orvel::Core
{
class IMessageLog;
}

namespace Orvel::Audio::IO
{

// Makes ALSA report through this handler; any thread, more than once is harmless.
void InstallALSAMessageHandler();

// Where ALSA's lines go (level 1); null (the default) is standard error. Not owned.
void SetALSAMessageLog(Core::IMessageLog* log);

// Holds ALSA's lines while alive (scopes nest). Fail() before the end hands the
// held lines to the log; without it they are dropped.
class CALSAProbeScope
{
public:
    CALSAProbeScope();
    ~CALSAProbeScope();
    CALSAProbeScope(const CALSAProbeScope&) = delete;
    CALSAProbeScope& operator=(const CALSAProbeScope&) = delete;

    void Fail() { m_failed = true; }

private:
    bool m_failed = false;
};

} // namespace Orvel::Audio::IO
