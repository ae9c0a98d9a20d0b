/*
 * Holds what a network session needs before it can run: the settings of both directions, the
 * channel names, a default display name taken from the executable, and the slots for the MIDI
 * sessions. No audio passes through here. Both OpenSession methods build a CNetworkAudioSession,
 * which keeps a pointer to its device and reads the settings from it when it starts. The
 * sub-system owns the device and looks it up by index, so a session from there is bound to the
 * sub-system's own object whatever pointer the caller passed. Settings are plain members without a
 * lock, unlike the atomic open flag and MIDI slots.
 */
#include "audioio/network/NetworkAudioDevice.h"

#include "audioio/devices/AudioMIDISystems.h"
#include "audioio/network/NetworkAudioSession.h"
#include "audioio/network/NetworkMIDIDevice.h"
#include "audioio/network/NetworkRecords.h"

#include <unistd.h>

#include <cstdio>

namespace Orvel::Audio::IO
{

namespace
{

using Network::ReadTextValue;

// A string literal, so the pointer handed out for a channel outside the range stays valid for the
// whole process.
constexpr const char* kNoChannel = "None";

// Reads a port setting: one outside 1 to 65535 is said and the default taken.
bool ReadPort(const Serialization::IReadDataStream& in, const char* name, int fallback, int& port)
{
    // A key that cannot be read leaves port as it was and answers false, so DeSerialize counts it
    // as missing. A value out of range still answers true: 70000 for serverPort prints the line,
    // stores 8080 and counts as found.
    int value = 0;
    if (!in.ReadInt(name, value))
        return false;
    if (value < 1 || value > 65535)
    {
        std::fprintf(stderr, "Network Audio settings: %s=\"%d\" is not a port (1 to 65535); %d is used\n",
                     name, value, fallback);
        value = fallback;
    }
    port = value;
    return true;
}

std::string ExecutablePath()
{
    // readlink does not terminate what it writes, so the string is built from the returned length.
    // A failure gives -1 and therefore an empty path, which makes the default name just " Server".
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

} // namespace

std::string MakeDefaultNetworkDeviceName(const std::string& programPath)
{
    const std::size_t separator = programPath.find_last_of("/\\");
    // Both separators count: "/opt/host/Player.exe" and "C:\host\Player.exe" each leave
    // "Player.exe", and the result is "Player Server". A path without a separator is taken whole.
    std::string name = separator == std::string::npos ? programPath : programPath.substr(separator + 1);
    // The search resumes where the last match was erased, so "Player.exe.exe" loses both endings.
    for (std::size_t at = name.find(".exe"); at != std::string::npos; at = name.find(".exe", at))
        name.erase(at, 4);
    return name + " Server";
}

const std::string& GetDefaultNetworkDeviceName()
{
    // A function-local static: the executable is looked up on the first call, and the returned
    // reference stays valid until the process exits.
    static const std::string name = MakeDefaultNetworkDeviceName(ExecutablePath());
    return name;
}

// --- CNetworkAudioDevice ---

CNetworkAudioDevice::CNetworkAudioDevice(CNetworkAudioSubSystem* owner)
    : m_owner(owner), m_displayName(GetDefaultNetworkDeviceName())
{
    for (int i = 1; i <= kChannels; ++i)
    {
        // Names count from 1 while channel numbers count from 0, so channel 0 is "Input 1" and
        // channel 31 is "Input 32".
        m_inputNames.push_back("Input " + std::to_string(i));
        m_outputNames.push_back("Output " + std::to_string(i));
    }
}

IAudioSubSystem* CNetworkAudioDevice::GetSubSystem()
{
    return m_owner;
}

const char* CNetworkAudioDevice::GetInputChannelName(int channel)
{
    // The pointer refers into m_inputNames, which is filled in the constructor and not changed
    // afterwards, so it holds as long as the device does.
    return channel >= 0 && channel < kChannels ? m_inputNames[channel].c_str() : kNoChannel;
}

const char* CNetworkAudioDevice::GetOutputChannelName(int channel)
{
    return channel >= 0 && channel < kChannels ? m_outputNames[channel].c_str() : kNoChannel;
}

namespace
{
NetworkControlPanelHook g_networkControlPanelHook = nullptr;
} // namespace

NetworkControlPanelHook SetNetworkControlPanelHook(NetworkControlPanelHook hook)
{
    const NetworkControlPanelHook previous = g_networkControlPanelHook;
    g_networkControlPanelHook = hook;
    return previous;
}

int CNetworkAudioDevice::ShowControlPanel(void* parentWindow)
{
    if (g_networkControlPanelHook != nullptr)
        g_networkControlPanelHook(*this, parentWindow);
    return 0;
}

IAudioSession* CNetworkAudioDevice::OpenSession(double sampleRate, int bufferSize, int inputChannels,
                                                int outputChannels)
{
    // This device serves as input and output at once. The new session is not remembered here, so
    // releasing it is up to the caller, and it must go before the device because it uses this
    // pointer.
    return new CNetworkAudioSession(this, this, inputChannels, outputChannels, sampleRate, bufferSize);
}

void CNetworkAudioDevice::SetBufferSize(int frames)
{
    if (m_offersBufferSize)
        m_bufferSize = frames;
}

void CNetworkAudioDevice::SetDriftCompensation(bool on)
{
    if (m_offersDriftCompensation)
        m_driftCompensation = on;
}

void CNetworkAudioDevice::ClearMIDIInputTarget(CNetworkMIDISession* session)
{
    // Clears the slot only if it still holds this session, in one atomic step; a newer session
    // stored in the meantime stays. On a mismatch the exchange writes the current value into the
    // parameter, which is only a local copy.
    m_midiInput.compare_exchange_strong(session, nullptr);
}

void CNetworkAudioDevice::ClearMIDIOutputSource(CNetworkMIDISession* session)
{
    m_midiOutput.compare_exchange_strong(session, nullptr);
}

bool CNetworkAudioDevice::Serialize(Serialization::IWriteDataStream& out) const
{
    // The results are joined with &=, which does not short-circuit: after a failed write the
    // remaining values are still written, and the answer is false.
    bool ok = out.WriteString("displayName", m_displayName.c_str());
    if (m_offersBufferSize)
        ok &= out.WriteInt("bufferSize", m_bufferSize);
    if (m_offersDriftCompensation)
        ok &= out.WriteBool("driftComp", m_driftCompensation);
    ok &= out.WriteBool("localServer", m_localServer);
    ok &= out.WriteInt("serverPort", m_serverPort);
    ok &= out.WriteInt("serverResamplingQuality", m_resamplingQuality);
    ok &= out.WriteBool("serverUpnpEnabled", m_upnpEnabled);
    ok &= out.WriteBool("clientEnabled", m_clientEnabled);
    ok &= out.WriteBool("localClient", m_localClient);
    ok &= out.WriteString("clientHostName", m_clientHostName.c_str());
    ok &= out.WriteInt("clientPort", m_clientPort);
    ok &= out.WriteInt("clientAudioCompression", m_compression);
    return ok;
}

// Applies the values for a record without any known key. They differ from those of a new device in
// one place: compression becomes 0 here, while the member starts at 1. Settings the device does
// not offer are left alone, as in Serialize.
void CNetworkAudioDevice::ResetToEmptyRecord()
{
    m_displayName = GetDefaultNetworkDeviceName();
    if (m_offersBufferSize)
        m_bufferSize = 0;
    if (m_offersDriftCompensation)
        m_driftCompensation = false;
    m_localServer = true;
    m_serverPort = kDefaultServerPort;
    m_resamplingQuality = 0;
    m_upnpEnabled = false;
    m_clientEnabled = true;
    m_localClient = true;
    m_clientHostName = "localhost";
    m_clientPort = kDefaultClientPort;
    m_compression = 0;
}

bool CNetworkAudioDevice::DeSerialize(const Serialization::IReadDataStream& in)
{
    int found = 0;
    int missing = 0;
    // Tallies each key as read or not. Optional keys are counted only while the device offers
    // them, so a record without them is not held against it.
    auto count = [&](bool read) { read ? ++found : ++missing; };

    bool present = false;
    // Text goes through a local first, so an absent key cannot overwrite the current name with
    // whatever the read returned.
    std::string text = ReadTextValue(in, "displayName", present);
    if (present)
        m_displayName = text;
    count(present);
    if (m_offersBufferSize)
        count(in.ReadInt("bufferSize", m_bufferSize));
    if (m_offersDriftCompensation)
        count(in.ReadBool("driftComp", m_driftCompensation));
    count(in.ReadBool("localServer", m_localServer));
    count(ReadPort(in, "serverPort", kDefaultServerPort, m_serverPort));
    count(in.ReadInt("serverResamplingQuality", m_resamplingQuality));
    count(in.ReadBool("serverUpnpEnabled", m_upnpEnabled));
    count(in.ReadBool("clientEnabled", m_clientEnabled));
    count(in.ReadBool("localClient", m_localClient));
    text = ReadTextValue(in, "clientHostName", present);
    if (present)
        m_clientHostName = text;
    count(present);
    count(ReadPort(in, "clientPort", kDefaultClientPort, m_clientPort));
    count(in.ReadInt("clientAudioCompression", m_compression));

    if (found > 0)
        return true; // an older record: the keys it lacks keep their values
    // Reached only when no key was read. At least the ten unconditional keys were then counted as
    // missing, so the result below is false.
    ResetToEmptyRecord();
    return missing == 0;
}

// --- CNetworkAudioSubSystem ---

CNetworkAudioSubSystem::CNetworkAudioSubSystem() : m_device(std::make_unique<CNetworkAudioDevice>(this))
{
    // m_list holds a plain pointer to the device that m_device owns; its position there is the
    // index that OpenSession looks up.
    m_list.push_back(m_device.get());
}

bool CNetworkAudioSubSystem::IsFormatSupported(IAudioDevice* input, IAudioDevice* output, double)
{
    if (input == nullptr)
        return false;
    if (output == nullptr || output == input)
        return true;
    return input->GetIndex() == output->GetIndex();
}

IAudioSession* CNetworkAudioSubSystem::OpenSession(IAudioDevice* input, IAudioDevice* output,
                                                   double sampleRate, int bufferSize, int inputChannels,
                                                   int outputChannels)
{
    // Translates a caller's device into the sub-system's own entry with the same index. A null
    // device or an index outside the list gives null: for the input that means no session, for the
    // output a session with no output channels.
    auto deviceAt = [this](IAudioDevice* device) -> CNetworkAudioDevice*
    {
        if (device == nullptr)
            return nullptr;
        const int index = device->GetIndex();
        return index >= 0 && index < static_cast<int>(m_list.size()) ? m_list[index] : nullptr;
    };
    CNetworkAudioDevice* in = deviceAt(input);
    if (in == nullptr)
        return nullptr;
    return new CNetworkAudioSession(in, deviceAt(output), inputChannels, outputChannels, sampleRate,
                                    bufferSize);
}

CNetworkAudioSubSystem& GetNetworkAudioSubSystem()
{
    static CNetworkAudioSubSystem subSystem;
    return subSystem;
}

bool RegisterNetworkAudioSubSystem()
{
    // Taking the address creates the sub-system and its device now, if nothing has used them yet.
    return RegisterExtraAudioSubSystem(&GetNetworkAudioSubSystem(),
                                       [](IAudioDevice& device) -> MIDIIO::IMIDIDevice*
                                       { return MakeNetworkMIDIDevice(device); });
}

} // namespace Orvel::Audio::IO
