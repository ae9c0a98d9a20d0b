// The engine's process-wide catalogues: one of each, with the extra
// sub-system registered before their first use listed last.

#include "audioio/devices/AudioMIDISystems.h"
#include "audioio/devices/PortAudioSystem.h"

#include <gtest/gtest.h>

namespace
{

using namespace Orvel::Audio;

// Lists in the MIDI catalogue as an output only.
class COutputOnlyDevice : public MIDIIO::IMIDIDevice
{
public:
    const char* GetName() override { return "output only"; }
    const char* GetInterfaceName() override { return "test"; }
    // No PortAudio index belongs to this device, so it answers -1.
    int GetIndex() override { return -1; }
    bool IsInput() override { return false; }
    bool IsOutput() override { return true; }
    MIDIIO::IMIDIInputSession* OpenInput(int, IO::ITimeProvider*) override { return nullptr; }
    MIDIIO::IMIDIOutputSession* OpenOutput(int, IO::ITimeProvider*, double) override { return nullptr; }
};

TEST(AudioMIDISystems, OneOfEachWithTheExtraSubSystemLast)
{
    // An unbound sub-system with one device that PortAudio does not know.
    static IOPortAudioImpl::CAudioSubSystem extra;
    // Static, because the catalogues are process-wide and outlive the test body; a local object
    // would leave them with a dangling pointer.
    static struct COneDevice : IO::IAudioSubSystem
    {
        Orvel::Core::Vector<IO::IAudioDevice, IOPortAudioImpl::CAudioDevice> devices{1};
        const char* GetName() override { return "extra"; }
        Orvel::Core::IVector<IO::IAudioDevice>& GetDevices() override { return devices; }
        bool AllowsSeparateInputAndOutput() override { return true; }
        IO::IAudioDevice* GetDefaultInputDevice() override { return nullptr; }
        IO::IAudioDevice* GetDefaultOutputDevice() override { return nullptr; }
        bool IsFormatSupported(IO::IAudioDevice*, IO::IAudioDevice*, double) override { return false; }
        // The test only lists devices, so no session is ever opened here.
        IO::IAudioSession* OpenSession(IO::IAudioDevice*, IO::IAudioDevice*, double, int, int, int) override
        {
            return nullptr;
        }
    } oneDevice;
    // Has to come before the first GetAudioSystem call, since the set of sub-systems is fixed from
    // then on. The function turns an audio device of the sub-system into the MIDI device to be
    // listed.
    ASSERT_TRUE(RegisterExtraAudioSubSystem(
        &oneDevice, [](IO::IAudioDevice&) -> MIDIIO::IMIDIDevice* { return new COutputOnlyDevice; }));

    IO::IAudioSystem& audio = GetAudioSystem();
    EXPECT_EQ(&audio, &GetAudioSystem());
    EXPECT_FALSE(RegisterExtraAudioSubSystem(&extra, {})) << "too late once the catalogues exist";
    ASSERT_TRUE(audio.Init());
    auto& subSystems = audio.GetSubSystems();
    ASSERT_GE(subSystems.GetCount(), 1);
    // Looked up from the end, because the number of sub-systems in front depends on the machine.
    EXPECT_STREQ(subSystems.GetAt(subSystems.GetCount() - 1).GetName(), "extra");

    MIDIIO::IMIDISystem& midi = GetMIDISystem();
    EXPECT_EQ(&midi, &GetMIDISystem());
    ASSERT_TRUE(midi.Init());
    auto& outputs = midi.GetOutputDevices();
    ASSERT_GE(outputs.GetCount(), 1);
    EXPECT_STREQ(outputs.GetAt(outputs.GetCount() - 1).GetName(), "output only");
    const int inputs = midi.GetInputDevices().GetCount();
    // The loop may run zero times on a machine without MIDI inputs; where there are some, it shows
    // that a device answering false to IsInput is kept out.
    for (int i = 0; i < inputs; ++i)
        EXPECT_STRNE(midi.GetInputDevices().GetAt(i).GetName(), "output only");

    // Shut down in the reverse order of the two Init calls.
    EXPECT_TRUE(midi.Terminate());
    EXPECT_TRUE(audio.Terminate());
}

} // namespace
