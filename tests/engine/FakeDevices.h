/*
 * Stands in for audio and MIDI hardware behind the library's own interfaces. A test builds a
 * catalogue through the Add calls, sets public fields on the references they return, and then lets
 * the engine open sessions. The catalogues own their devices and sub-systems and publish them as
 * plain pointers in TPointerList. Sessions are made with new and handed to the caller; nothing
 * here deletes them. Open calls are recorded or counted before they can fail, so a test sees
 * refused attempts as well.
 */
#pragma once

// Catalogues of the test's own making, handed to the engine in place of the
// process-wide PortAudio and PortMidi ones: devices with chosen names and
// channel counts, sub-systems that record every session they open (or refuse
// to), sessions that a test drives block by block, and MIDI ports that queue
// what they receive.

#include "audioio/devices/AudioIO.h"
#include "audioio/devices/MIDIIO.h"
#include "core/threads/EventProvider.h"
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/MIDIEvent.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Orvel::Tests
{

// A vector interface over pointers the test owns.
template <class I>
class TPointerList : public virtual Core::IVector<I>
{
public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    // There is no range check: the index must lie between 0 and GetCount() - 1, and the pointer
    // there must not be null.
    const I& GetAt(int index) const override { return *items[static_cast<std::size_t>(index)]; }
    I& GetAt(int index) override { return *items[static_cast<std::size_t>(index)]; }

    // The list never deletes these, so the objects must outlive their use through it. It is public
    // because the owners push into it directly.
    std::vector<I*> items;
};

// A session with no thread or clock of its own: it only stores the two callbacks, and a test plays
// the device by calling them.
class CFakeSession : public virtual Audio::IO::IAudioSession
{
public:
    // The counter is kept by reference, so it must outlive the session.
    CFakeSession(int inputs, int outputs, double rate, int frames, std::atomic<int>& deletions)
        : inputCount(inputs), outputCount(outputs), rate(rate), frames(frames), m_deletions(deletions)
    {
    }
    // Counting here lets a test check that the session was deleted when its pointer can no longer
    // be used.
    ~CFakeSession() override { ++m_deletions; }

    double GetTime() override { return time; }
    int GetInputChannelsCount() override { return inputCount; }
    int GetOutputChannelsCount() override { return outputCount; }
    void SetIOCallback(Audio::IO::IAudioIOCallback* value) override { callback = value; }
    void SetEventsCallback(Audio::IO::IAudioSessionEventsCallback* value) override { events = value; }
    bool Start() override
    {
        // A refused start also clears the running state, so a session that was running reads as
        // stopped afterwards.
        running = startSucceeds;
        return startSucceeds;
    }
    bool Stop() override
    {
        running = false;
        return true;
    }
    bool Abort() override { return Stop(); }
    bool IsRunning() override { return running; }
    double GetSampleRate() override { return rate; }
    double GetInputLatency() override { return inputLatency; }
    double GetOutputLatency() override { return outputLatency; }
    int GetBufferSize() override { return frames; }
    // The session's own address serves as the token: never null and different for sessions alive
    // at the same time.
    void* GetWorkerToken() override { return this; }

    int inputCount;
    int outputCount;
    double rate;
    int frames;
    // Time stands still until a test writes a new value.
    double time = 0.0;
    double inputLatency = 0.002;
    double outputLatency = 0.003;
    bool startSucceeds = true;
    // Atomic, so one thread can start or stop the session while another asks whether it runs.
    std::atomic<bool> running{false};
    Audio::IO::IAudioIOCallback* callback = nullptr;
    Audio::IO::IAudioSessionEventsCallback* events = nullptr;

private:
    std::atomic<int>& m_deletions;
};

// Describes a device by name, channels and rate only. Its own OpenSession gives null; working
// sessions come from CFakeSubSystem::OpenSession.
class CFakeDevice : public virtual Audio::IO::IAudioDevice
{
public:
    CFakeDevice(std::string name, int inputs, int outputs, double ownRate = 0.0)
        : name(std::move(name)), inputs(inputs), outputs(outputs), ownRate(ownRate)
    {
    }

    bool Refresh() override
    {
        // Only counts the call, so a test can tell whether and how often a refresh was asked for.
        ++refreshes;
        return true;
    }
    const char* GetName() override { return name.c_str(); }
    // The same for all fake devices, so it does not tell a device's place in a list.
    int GetIndex() override { return 0; }
    Audio::IO::IAudioSubSystem* GetSubSystem() override { return nullptr; }
    int GetInputChannelsCount() override { return inputs; }
    const char* GetInputChannelName(int) override { return nullptr; }
    int GetOutputChannelsCount() override { return outputs; }
    const char* GetOutputChannelName(int) override { return nullptr; }
    bool HasControlPanel() override { return false; }
    int ShowControlPanel(void*) override { return 0; }
    // A preferred size of 0 means that the device has none.
    bool HasPreferredBufferSize() override { return preferredBufferSize != 0; }
    int GetPreferredBufferSize() override { return preferredBufferSize; }
    bool IsSampleRateSupported(double) override { return true; }
    double GetDefaultSampleRate() override { return ownRate; }
    Audio::IO::IAudioSession* OpenSession(double, int, int, int) override { return nullptr; }
    Serialization::ISerializable* GetSerializable() override { return nullptr; }
    Core::IEventProvider* GetChangeEvent() override { return &changed; }

    std::string name;
    int inputs;
    int outputs;
    double ownRate;
    int preferredBufferSize = 0;
    int refreshes = 0;
    Core::CEventProvider changed;
};

// What one OpenSession was asked.
struct SOpenRequest
{
    Audio::IO::IAudioDevice* input;
    Audio::IO::IAudioDevice* output;
    double rate;
    int frames;
    int inputs;
    int outputs;
    // Lets a test check on which thread the engine opened the session.
    std::thread::id thread;
};

// Opens fake sessions, with fields that make it refuse, force a buffer size or report a chosen
// latency. It must outlive its sessions, because they count their deletion in it.
class CFakeSubSystem : public virtual Audio::IO::IAudioSubSystem
{
public:
    explicit CFakeSubSystem(std::string name, bool separate = true)
        : name(std::move(name)), separate(separate)
    {
    }

    CFakeDevice& AddDevice(std::string deviceName, int inputs, int outputs, double ownRate = 0.0)
    {
        // Each device has its own allocation, so the returned reference and the pointer in the
        // list stay valid when m_owned grows.
        m_owned.push_back(std::make_unique<CFakeDevice>(std::move(deviceName), inputs, outputs, ownRate));
        devices.items.push_back(m_owned.back().get());
        return *m_owned.back();
    }

    const char* GetName() override { return name.c_str(); }
    Core::IVector<Audio::IO::IAudioDevice>& GetDevices() override { return devices; }
    bool AllowsSeparateInputAndOutput() override { return separate; }
    Audio::IO::IAudioDevice* GetDefaultInputDevice() override { return defaultInput; }
    Audio::IO::IAudioDevice* GetDefaultOutputDevice() override { return defaultOutput; }
    bool IsFormatSupported(Audio::IO::IAudioDevice*, Audio::IO::IAudioDevice*, double) override
    {
        return true;
    }
    Audio::IO::IAudioSession* OpenSession(Audio::IO::IAudioDevice* input, Audio::IO::IAudioDevice* output,
                                          double rate, int frames, int inputs, int outputs) override
    {
        // Recorded before the checks below, so a refused call leaves an entry too.
        requests.push_back(
            SOpenRequest{input, output, rate, frames, inputs, outputs, std::this_thread::get_id()});
        // The rate must match exactly. With onlyRate at 48000, a request for 44100 returns null,
        // and `last` still points to the session opened before, if there was one.
        if (failOpen || (onlyRate > 0.0 && rate != onlyRate))
            return nullptr;
        // The caller gets the session to delete. `last` is only a second pointer to it and must
        // not be used after that.
        last = new CFakeSession(inputs, outputs, rate, onlyFrames > 0 ? onlyFrames : frames, deletions);
        // Computed from the session's real buffer size, not the one asked for. Three buffers of
        // 256 frames at 48000 Hz give 768 / 48000 = 0.016 seconds each way.
        if (latencyBuffers > 0)
            last->inputLatency = last->outputLatency = latencyBuffers * last->frames / rate;
        return last;
    }

    std::string name;
    bool separate;
    TPointerList<Audio::IO::IAudioDevice> devices;
    // Both defaults stay null until a test points them at a device; AddDevice does not choose one.
    Audio::IO::IAudioDevice* defaultInput = nullptr;
    Audio::IO::IAudioDevice* defaultOutput = nullptr;
    bool failOpen = false;
    double onlyRate = 0.0;  // > 0: every other rate is refused, as JACK does
    int onlyFrames = 0;     // > 0: sessions run at this buffer size whatever was asked, as on JACK
    int latencyBuffers = 0; // > 0: each way's latency is this many of the session's buffers
    std::vector<SOpenRequest> requests;
    CFakeSession* last = nullptr;
    // Atomic, because a session may be deleted on another thread than the one that reads the
    // count.
    std::atomic<int> deletions{0};

private:
    std::vector<std::unique_ptr<CFakeDevice>> m_owned;
};

class CFakeAudioSystem : public virtual Audio::IO::IAudioSystem
{
public:
    CFakeSubSystem& AddSubSystem(std::string name, bool separate = true)
    {
        // Held by pointer for the same reason as the devices: the returned reference survives
        // later additions.
        m_owned.push_back(std::make_unique<CFakeSubSystem>(std::move(name), separate));
        subSystems.items.push_back(m_owned.back().get());
        return *m_owned.back();
    }

    bool Init() override
    {
        ++inits;
        return true;
    }
    bool Terminate() override { return true; }
    // Terminate does not lower the count, so this stays true from the first Init on.
    bool IsInitialized() override { return inits > 0; }
    bool IsListOutdated() override { return false; }
    Audio::IO::SDeviceListChanges GetListChanges() override { return {}; }
    Core::IVector<Audio::IO::IAudioSubSystem>& GetSubSystems() override { return subSystems; }
    Core::IVector<Audio::IO::IAudioDevice>& GetDevices() override { return allDevices; }

    int inits = 0;
    TPointerList<Audio::IO::IAudioSubSystem> subSystems;
    // Separate from the sub-systems' own lists: AddDevice does not fill it, so a test that needs
    // it adds the pointers itself.
    TPointerList<Audio::IO::IAudioDevice> allDevices;

private:
    std::vector<std::unique_ptr<CFakeSubSystem>> m_owned;
};

// --- MIDI ---

// Hands out the events a test queued, stamped in seconds.
class CFakeMIDIInput : public virtual Audio::MIDIIO::IMIDIInputSession
{
public:
    double GetTime() override { return 0.0; }
    bool IsQueueEmpty() override { return pending.empty(); }
    // Takes nothing from the queue; events leave it through ReadEvents.
    bool ReadEvent(Audio::MIDI::IMIDIEvent&) override { return false; }
    // Copies as many events as both the queue and the caller's list have room for, and returns
    // that number. With five pending and a list of three it returns 3, and two wait for the next
    // call.
    int ReadEvents(Core::IVector<Audio::MIDI::IMIDIEvent>& events) override
    {
        int count = 0;
        for (; count < static_cast<int>(pending.size()) && count < events.GetCount(); ++count)
            Audio::MIDI::CopyMIDIEvent(pending[static_cast<std::size_t>(count)], events.GetAt(count));
        // Removes from the front exactly what was copied, so the rest keeps its order.
        pending.erase(pending.begin(), pending.begin() + count);
        return count;
    }

    std::vector<Audio::MIDI::CMIDIEvent> pending;
};

// Keeps every event it is sent, with the thread that sent it.
class CFakeMIDIOutput : public virtual Audio::MIDIIO::IMIDIOutputSession
{
public:
    explicit CFakeMIDIOutput(bool network) : m_network(network) {}

    double GetTime() override { return 0.0; }
    bool IsNetworkOutput() override { return m_network; }
    bool AddEvent(const Audio::MIDI::IConstMIDIEvent& event) override
    {
        // The engine may send from a thread of its own while the test counts, so both vectors
        // change under the lock.
        std::lock_guard<std::mutex> guard(lock);
        received.emplace_back(event);
        threads.push_back(std::this_thread::get_id());
        return true;
    }
    bool AddEvents(const Core::IConstVector<Audio::MIDI::IConstMIDIEvent>& events) override
    {
        // AddEvent takes the lock for each event. Holding it around this loop would deadlock, as
        // the mutex is not recursive, so Count can see a batch half delivered.
        for (int i = 0; i < events.GetCount(); ++i)
            AddEvent(events.GetAt(i));
        return true;
    }
    int Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(received.size());
    }

    // Public, so a test that reads the vectors while events may still arrive can hold it too.
    std::mutex lock;
    std::vector<Audio::MIDI::CMIDIEvent> received;
    // Runs in step with `received`: entry i is the thread that sent event i.
    std::vector<std::thread::id> threads;

private:
    bool m_network;
};

// One MIDI port that opens in the directions it was made for and hands each new session to the
// caller.
class CFakeMIDIDevice : public virtual Audio::MIDIIO::IMIDIDevice
{
public:
    CFakeMIDIDevice(std::string name, bool input, bool output, bool network = false)
        : name(std::move(name)), input(input), output(output), network(network)
    {
    }

    const char* GetName() override { return name.c_str(); }
    const char* GetInterfaceName() override { return "test"; }
    int GetIndex() override { return 0; }
    bool IsInput() override { return input; }
    bool IsOutput() override { return output; }
    Audio::MIDIIO::IMIDIInputSession* OpenInput(int, Audio::IO::ITimeProvider*) override
    {
        // Counted before the outcome is known, so a failed or wrong-way open counts as well.
        ++opens;
        return input && !failOpen ? new CFakeMIDIInput : nullptr;
    }
    Audio::MIDIIO::IMIDIOutputSession* OpenOutput(int, Audio::IO::ITimeProvider*, double) override
    {
        ++opens;
        // The network flag passes to the session, where IsNetworkOutput reports it.
        return output && !failOpen ? new CFakeMIDIOutput(network) : nullptr;
    }

    std::string name;
    bool input;
    bool output;
    bool network;
    bool failOpen = false;
    int opens = 0;
};

// Keeps each device in two lists, the one for its direction and the one for all, with both
// pointing to the same object.
class CFakeMIDISystem : public virtual Audio::MIDIIO::IMIDISystem
{
public:
    CFakeMIDIDevice& AddInput(std::string name)
    {
        m_owned.push_back(std::make_unique<CFakeMIDIDevice>(std::move(name), true, false));
        inputs.items.push_back(m_owned.back().get());
        // `all` follows the order of the Add calls, so a device's index there can differ from its
        // index in `inputs` or `outputs`.
        all.items.push_back(m_owned.back().get());
        return *m_owned.back();
    }
    CFakeMIDIDevice& AddOutput(std::string name, bool network = false)
    {
        m_owned.push_back(std::make_unique<CFakeMIDIDevice>(std::move(name), false, true, network));
        outputs.items.push_back(m_owned.back().get());
        all.items.push_back(m_owned.back().get());
        return *m_owned.back();
    }

    bool Init() override { return true; }
    bool Terminate() override { return true; }
    bool IsInitialized() override { return true; }
    Core::IVector<Audio::MIDIIO::IMIDIDevice>& GetDevices() override { return all; }
    Core::IVector<Audio::MIDIIO::IMIDIDevice>& GetInputDevices() override { return inputs; }
    Core::IVector<Audio::MIDIIO::IMIDIDevice>& GetOutputDevices() override { return outputs; }

    TPointerList<Audio::MIDIIO::IMIDIDevice> all;
    TPointerList<Audio::MIDIIO::IMIDIDevice> inputs;
    TPointerList<Audio::MIDIIO::IMIDIDevice> outputs;

private:
    // Owns the devices behind all three lists, each at a fixed address.
    std::vector<std::unique_ptr<CFakeMIDIDevice>> m_owned;
};

} // namespace Orvel::Tests
