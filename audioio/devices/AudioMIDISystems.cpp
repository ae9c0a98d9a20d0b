/*
 * Builds the two catalogues lazily and feeds both from one registration slot. Whichever catalogue
 * is built first closes the slot, so both see the same extra sub-system.
 */
#include "audioio/devices/AudioMIDISystems.h"

#include "audioio/devices/PortAudioSystem.h"
#include "audioio/devices/PortMidiSystem.h"

#include <mutex>

namespace Orvel::Audio
{

namespace
{

struct CExtraSubSystem
{
    std::mutex lock;
    IO::IAudioSubSystem* subSystem = nullptr;
    std::function<MIDIIO::IMIDIDevice*(IO::IAudioDevice&)> makeMIDIDevice;
    bool used = false;
};

CExtraSubSystem& GetExtra()
{
    static CExtraSubSystem extra;
    return extra;
}

} // namespace

bool RegisterExtraAudioSubSystem(IO::IAudioSubSystem* subSystem,
                                 std::function<MIDIIO::IMIDIDevice*(IO::IAudioDevice&)> makeMIDIDevice)
{
    CExtraSubSystem& extra = GetExtra();
    std::lock_guard<std::mutex> guard(extra.lock);
    if (extra.used)
        return false;
    // Until a catalogue is built, a second registration replaces the first.
    extra.subSystem = subSystem;
    extra.makeMIDIDevice = std::move(makeMIDIDevice);
    return true;
}

IO::IAudioSystem& GetAudioSystem()
{
    // The lambda runs once, and reading the slot and closing it share one lock, so a concurrent
    // registration is either seen whole or refused. The lock is released before the system's
    // constructor runs.
    static IOPortAudioImpl::CAudioSystem system(
        []
        {
            CExtraSubSystem& extra = GetExtra();
            std::lock_guard<std::mutex> guard(extra.lock);
            extra.used = true;
            return extra.subSystem;
        }());
    return system;
}

MIDIIO::IMIDISystem& GetMIDISystem()
{
    static MIDIIO::CMIDISystem system = []
    {
        CExtraSubSystem& extra = GetExtra();
        std::lock_guard<std::mutex> guard(extra.lock);
        extra.used = true;
        // Here the system is constructed while the lock is still held, so its constructor must not
        // call back into the registration.
        return MIDIIO::CMIDISystem(extra.subSystem, extra.makeMIDIDevice);
    }();
    return system;
}

} // namespace Orvel::Audio
