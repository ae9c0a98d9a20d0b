#pragma once

// What the programs' process tests and their benchmark share: finding a program's
// windows by title and typing into them through an X connection of the caller's own,
// and a network sender that streams a tone to a Tidewell whose ".preset" argument,
// written with Tidewell's own record and preset writer, set the port to listen on.

#include "app/ProgramMain.h"
#include "app/ProgramSetup.h"
#include "audioio/network/NetworkAudioDevice.h"
#include "datamodel/processing/MIDIEvent.h"
#include "engine/AudioMIDIEngine.h"
#include "plugin/builtin/AudioPluginFromCore.h"
#include "plugin/state/PluginState.h"
#include "plugin/interfaces/PresetsManager.h"
#include "programs/gritbox/GritboxProduct.h"
#include "programs/tidewell/TidewellProduct.h"
#include "tests/audioio/network/NetworkSendTestSupport.h"
#include "tests/common/XProperties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Orvel::Tests
{

// A window that went away between finding and reading it is an answer, not a reason
// for Xlib to end the process that looks.
inline int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

inline bool HasItem(Display* display, Window window, const char* property, const char* atom)
{
    const std::vector<long> items = ItemsOf(display, window, property);
    return std::find(items.begin(), items.end(), long(XInternAtom(display, atom, False))) != items.end();
}

// A window's title: the UTF-8 name window managers read first, else the old one.
inline std::string TitleOf(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 8)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr)
        XFree(data);
    char* name = nullptr;
    if (title.empty() && XFetchName(display, window, &name) != 0 && name != nullptr)
    {
        title = name;
        XFree(name);
    }
    return title;
}

// A viewable top-level window whose title is `title` (none: 0), front first; under a
// window manager the program's window lies inside the manager's frame, `depth` levels
// below `parent` at most.
inline Window FindWindowByTitle(Display* display, const char* title, Window parent = 0, int depth = 3)
{
    Window root = 0, above = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent != 0 ? parent : DefaultRootWindow(display), &root, &above, &children,
                   &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = count; i-- > 0 && found == 0;)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        if (TitleOf(display, children[i]) == title)
            found = children[i];
        else if (depth > 1)
            found = FindWindowByTitle(display, title, children[i], depth - 1);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// Every viewable top-level window whose title is `title`, front first.
inline std::vector<Window> FindWindowsByTitle(Display* display, const char* title)
{
    std::vector<Window> found;
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count) == 0)
        return found;
    for (unsigned int i = count; i-- > 0;)
    {
        XWindowAttributes attributes;
        if (TitleOf(display, children[i]) == title &&
            XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable)
            found.push_back(children[i]);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// `key` (with Ctrl when asked) typed into `window`.
inline void TypeKeyIn(Display* display, Window window, KeySym key, bool control)
{
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode code = XKeysymToKeycode(display, key);
    if (control)
        XTestFakeKeyEvent(display, ctrl, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (control)
        XTestFakeKeyEvent(display, ctrl, False, CurrentTime);
    XSync(display, False);
}

// What a window manager sends when the user clicks the close box.
inline void SendCloseRequest(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

// The project's network send filter on a thread of its own: one sine on every channel, block after block at the pace of 48 kHz, to a receiver on this machine.
class CToneSender
{
public:
    static constexpr int kFrames = 256;

    // The receiver shows `nickname` as the sender's name and `channelNames` as the
    // received channels' names (none given: the send filter's own).
    CToneSender(int port, int channels, double frequency, const char* nickname = nullptr,
                const std::vector<std::string>& channelNames = {})
        : m_sender(channels, kFrames, false), m_step(2.0 * M_PI * frequency / 48000.0)
    {
        using Filter = Audio::DSP::Filters::CNetworkClientFilter;
        if (nickname != nullptr)
            m_sender.String(Filter::kNickname, nickname);
        for (std::size_t i = 0; i < channelNames.size(); ++i)
            m_sender.String(Filter::kFirstChannelName + static_cast<int>(i), channelNames[i].c_str());
        m_sender.Target(port, 0);
        m_thread = std::thread([this] { Run(); });
    }
    ~CToneSender()
    {
        m_stop.store(true);
        m_thread.join();
    }
    bool IsConnected() const { return m_sender.filter.IsConnected(); }
    // While paused no block is sent and the connection stays: the receiver runs dry.
    void SetPaused(bool paused) { m_paused.store(paused); }
    // A note on of `key` (0-127) goes with every 16th block, in the stream's MIDI; -1: none.
    void SetNote(int key) { m_note.store(key); }

private:
    void Run()
    {
        // In whole microseconds the period would be 0.33 us short: a sender 62.5 ppm fast.
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(static_cast<double>(kFrames) / 48000.0));
        auto next = std::chrono::steady_clock::now();
        while (!m_stop.load())
        {
            for (int i = 0; i < kFrames; ++i)
            {
                const auto sample = static_cast<float>(0.5 * std::sin(m_phase));
                m_phase = std::fmod(m_phase + m_step, 2.0 * M_PI);
                for (std::vector<float>& channel : m_sender.block.samples)
                    channel[static_cast<std::size_t>(i)] = sample;
            }
            const int note = m_note.load();
            m_sender.midi.Clear();
            if (note >= 0 && m_blocks++ % 16 == 0)
            {
                Audio::MIDI::CMIDIEvent on;
                on.SetSize(3);
                on.GetData()[0] = 0x90;
                on.GetData()[1] = static_cast<unsigned char>(note);
                on.GetData()[2] = 100;
                m_sender.midi.AddEvent(on);
            }
            if (!m_paused.load())
                m_sender.Process(false);
            next += period;
            std::this_thread::sleep_until(next);
        }
    }

    Audio::Network::Testing::SSender m_sender;
    const double m_step;
    double m_phase = 0.0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_paused{false};
    std::atomic<int> m_note{-1};
    int m_blocks = 0;
    std::thread m_thread;
};

// A program's plug-in as the program builds it, from its own record, without an
// editor (nothing is shown), with its state service (the model brings its presets).
inline std::unique_ptr<Audio::Plugin::CAudioPluginFromCore> MakeProgramPlugin(App::SProgramSetup setup)
{
    setup.product.createProductGUI = nullptr;
    const Audio::Plugin::PluginFromCoreSettings record = Audio::Plugin::BuildAudioPluginRecord(setup.product, nullptr);
    auto model = std::make_unique<Audio::Plugin::CAudioPluginInternals>(record, "App");
    Audio::Plugin::CPluginState::Install(*model);
    return std::make_unique<Audio::Plugin::CAudioPluginFromCore>(std::move(model));
}

// A Tidewell preset that receives on `port` in the "Local Machine" scope (with a
// receive buffer of `buffer` samples when given, and "MIDI Thru" on when asked),
// written by the program's own plug-in record and preset writer. False when it could
// not be written.
inline bool WriteReceiverPreset(const std::filesystem::path& file, int port, int buffer = 0, bool midiThru = false)
{
    const std::unique_ptr<Audio::Plugin::CAudioPluginFromCore> plugin = MakeProgramPlugin(MakeTidewellSetup());
    int set = 0;
    Audio::Plugin::CParamObjects& params = plugin->GetInputParams();
    for (int i = 0; i < params.GetCount(); ++i)
    {
        const std::string name = params.GetAt(i).GetInfo().GetName();
        if (name == "Rcv Scope")
            params.GetAt(i).SetValue(1.0), ++set; // "Local Machine"
        else if (name == "Rcv Port")
            params.GetAt(i).SetValue(port), ++set;
        else if (name == "Rcv Buffer" && buffer > 0)
            params.GetAt(i).SetValue(buffer);
        else if (name == "MIDI Thru" && midiThru)
            params.GetAt(i).SetValue(1.0), ++set;
    }
    Audio::Plugin::IPresetsManager* presets = plugin->GetPresetsManager();
    return set == (midiThru ? 3 : 2) && presets != nullptr && presets->SavePreset(file.c_str(), "Init");
}

// The MIDI a program's setup chooses besides its audio device.
struct SRouteMIDI
{
    bool allInputs = false;  // every MIDI input port on, the device's "Network MIDI" among them
    bool allOutputs = false; // the same for the output ports
    bool sendClock = false;  // the engine sends MIDI clock to its outputs
};

// A program's setup file ("audio-midi-setup.xml" at `file`, in its settings folder)
// choosing the "Network Audio" device, announced as `displayName`: its server listens
// on the local machine at `serverPort` and it sends its outputs, raw, to the local
// machine's `clientPort`. Written by the engine's own writer with the program's
// processor attached (so the channel maps are the program's), through the catalogues
// the programs use.
inline bool WriteNetworkRouteSetup(const std::filesystem::path& file, const App::SProgramSetup& setup,
                                   const char* displayName, int serverPort, int clientPort,
                                   SRouteMIDI midi = {})
{
    App::InstallProgramServices();
    Audio::IO::CNetworkAudioDevice& device = Audio::IO::GetNetworkAudioSubSystem().GetDevice();
    device.SetDisplayName(displayName);
    device.SetServerLocal(true);
    device.SetServerPort(serverPort);
    device.SetClientEnabled(true);
    device.SetClientLocal(true);
    device.SetClientPort(clientPort);
    device.SetClientAudioCompression(0);
    const std::unique_ptr<Audio::Plugin::CAudioPluginFromCore> plugin = MakeProgramPlugin(setup);
    Audio::Engine::CAudioMIDIEngine engine;
    engine.AttachProcessor(plugin.get());
    engine.Init();
    engine.SetSubSystemName("Network Audio");
    engine.SetInputDeviceName(device.GetName());
    engine.SetOutputDeviceName(device.GetName());
    if (midi.allInputs)
        engine.SetMIDIInputsMode(1);
    if (midi.allOutputs)
        engine.SetMIDIOutputsMode(1);
    engine.GetEngineControl().SetMIDIClockSend(midi.sendClock);
    std::filesystem::create_directories(file.parent_path());
    const bool saved = engine.SaveSettingsFile(file.c_str()) == Audio::Engine::CAudioMIDIEngine::kSettingsOK;
    engine.AttachProcessor(nullptr);
    return saved;
}

} // namespace Orvel::Tests
