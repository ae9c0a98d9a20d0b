#pragma once

// The programs' process tests' fixture: a program started as a user starts it, on the
// test run's X and JACK servers with a fresh settings folder, its windows' pixels read
// back from the server, and a JACK client of the test's own that plays a tone into the
// program and records what comes out.

#include "tests/common/ChildProcess.h"
#include "tests/common/JackClientPorts.h"
#include "tests/common/PrivateJackServer.h"
#include "tests/common/WaitFor.h"

// Before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "tests/programs/ProgramProcessSupport.h"

#include <cairo.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Orvel::Tests
{

// The first-run question's title, and the name Gritbox's pop-up menus (each level of
// them) carry on the desktop.
constexpr const char* kQuestion = "Configure Audio Interface?";
constexpr const char* kMainMenu = "Gritbox menu";
// A pop-up menu's entries are 20 pixels high below a 3-pixel edge.
constexpr int kMenuEdge = 3;
constexpr int kMenuItemHeight = 20;
// The menu bar's "Edit" item, in the editor window's pixels (the strip is its top 20).
constexpr int kEditX = 12;
constexpr int kEditY = 10;

using namespace std::chrono_literals;

// Starting an ASan build under a loaded machine takes its time: the waits are long,
// and only a window or an exit that never comes fails them.
inline constexpr auto kWindowWait = 90s;
// The process tests' X server runs no window manager: a message box then draws its
// title ("<Program> - <caption>") in a strip this high above its text.
inline constexpr int kBoxHeadingHeight = 22;
inline constexpr auto kExitWait = 60s;

// A program a test starts beside the fixture's own. A failed assertion leaves none
// behind: one still running when the test ends gets `endSignal` and is reaped.
class CSecondProgram
{
public:
    CSecondProgram(pid_t pid, int endSignal) : m_pid(pid), m_endSignal(endSignal) {}
    ~CSecondProgram()
    {
        if (m_pid > 0)
        {
            kill(m_pid, m_endSignal);
            waitpid(m_pid, nullptr, 0);
        }
    }
    CSecondProgram(const CSecondProgram&) = delete;
    CSecondProgram& operator=(const CSecondProgram&) = delete;

    bool Runs() const
    {
        int status = 0;
        return m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == 0;
    }

    // Asks it to quit (SIGTERM) and reaps it; false when it has not ended within
    // kExitWait, else its wait status is in `status`.
    bool Stop(int& status)
    {
        kill(m_pid, SIGTERM);
        return Wait(status);
    }
    // Reaps it once it ends by itself; false when it has not within kExitWait.
    bool Wait(int& status)
    {
        if (!WaitFor([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, kExitWait))
        {
            std::printf("%s\n", ThreadStacks(m_pid).c_str());
            return false;
        }
        m_pid = 0;
        return true;
    }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid;
    int m_endSignal;
};

inline std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct SScreenshot
{
    int width = 0;
    int height = 0;
    std::set<unsigned long> colours;
    // 0xRRGGBB, row after row.
    std::vector<std::uint32_t> pixels;
    bool saved = false;

    std::uint32_t At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height ? pixels[std::size_t(y * width + x)] : 0u;
    }
};

// The text the CLIPBOARD selection's owner hands out as UTF-8, asked for as a pasting
// program asks; "" when no client owns the selection.
inline std::string ClipboardText(Display* display)
{
    const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(display, "ORVEL_TEST_PASTE", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XConvertSelection(display, XInternAtom(display, "CLIPBOARD", False), utf8, property, window, CurrentTime);
    XFlush(display);
    XEvent answer{};
    std::string text;
    if (WaitFor([&] { return XCheckTypedWindowEvent(display, window, SelectionNotify, &answer) == True; },
                kWindowWait) &&
        answer.xselection.property == property)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, utf8, &type, &format, &count,
                               &after, &data) == Success &&
            data != nullptr && format == 8)
            text.assign(reinterpret_cast<const char*>(data), count);
        if (data != nullptr)
            XFree(data);
    }
    XDestroyWindow(display, window);
    return text;
}

// The window's pixels as the server shows them, kept as PNG.
inline SScreenshot TakeScreenshot(Display* display, Window window, const std::filesystem::path& png)
{
    SScreenshot shot;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return shot;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.reserve(std::size_t(shot.width) * std::size_t(shot.height));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, shot.width, shot.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
            shot.colours.insert(pixel);
            shot.pixels.push_back(static_cast<std::uint32_t>(pixel));
            *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) = static_cast<std::uint32_t>(pixel);
        }
    cairo_surface_mark_dirty(surface);
    shot.saved = cairo_surface_write_to_png(surface, png.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    XDestroyImage(image);
    return shot;
}

// A libjack client of the test's own in place of a sound card: it plays a 440 Hz sine
// into every input port of a program and records the program's first output port.
class CToneProbe
{
public:
    static constexpr double kFrequency = 440.0;
    static constexpr double kAmplitude = 0.5;
    static constexpr std::size_t kRecordFrames = 1 << 15;

    CToneProbe()
    {
        jack_status_t status{};
        m_client = jack_client_open("orvel-tone-probe", JackNoStartServer, &status);
        if (m_client == nullptr)
            return;
        m_feed = jack_port_register(m_client, "feed", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        m_record = jack_port_register(m_client, "record", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        m_rate = jack_get_sample_rate(m_client);
        m_samples.assign(kRecordFrames, 0.0f);
        jack_set_process_callback(m_client, &CToneProbe::OnProcess, this);
        if (jack_activate(m_client) != 0)
        {
            jack_client_close(m_client);
            m_client = nullptr;
        }
    }
    ~CToneProbe()
    {
        if (m_client != nullptr)
        {
            jack_deactivate(m_client);
            jack_client_close(m_client);
        }
    }

    bool IsOpen() const { return m_client != nullptr; }
    std::vector<std::string> PortsOf(const std::string& client, unsigned long flags) const
    {
        return JackClientPorts(m_client, client, flags);
    }
    // Feeds every input of `client` and records its first output.
    bool ConnectTo(const std::string& client)
    {
        const std::vector<std::string> inputs = PortsOf(client, JackPortIsInput);
        const std::vector<std::string> outputs = PortsOf(client, JackPortIsOutput);
        bool ok = !inputs.empty() && !outputs.empty();
        for (const std::string& input : inputs)
            ok = Connected(jack_connect(m_client, jack_port_name(m_feed), input.c_str())) && ok;
        if (!outputs.empty())
            ok = Connected(jack_connect(m_client, outputs.front().c_str(), jack_port_name(m_record))) && ok;
        return ok;
    }
    // Records only the first output of `client` (JACK sums every port connected to
    // the recording port); the feed stays as it is.
    bool RecordFirstOutputOf(const std::string& client)
    {
        const std::vector<std::string> outputs = PortsOf(client, JackPortIsOutput);
        return !outputs.empty() && jack_port_disconnect(m_client, m_record) == 0 &&
               Connected(jack_connect(m_client, outputs.front().c_str(), jack_port_name(m_record)));
    }
    // Records the first output of `client` and feeds nothing.
    bool ListenTo(const std::string& client)
    {
        const std::vector<std::string> outputs = PortsOf(client, JackPortIsOutput);
        return !outputs.empty() &&
               Connected(jack_connect(m_client, outputs.front().c_str(), jack_port_name(m_record)));
    }
    // Starts a fresh recording once the connections carry sound.
    void StartRecording() { m_recorded.store(0); }
    bool IsRecorded() const { return m_recorded.load() >= kRecordFrames; }
    // The recording's level at `frequency` (Goertzel, Hann window).
    double LevelAt(double frequency) const
    {
        const double k = 2.0 * std::cos(2.0 * M_PI * frequency / m_rate);
        double s1 = 0.0, s2 = 0.0;
        const double n = static_cast<double>(kRecordFrames);
        for (std::size_t i = 0; i < kRecordFrames; ++i)
        {
            const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / n);
            const double s0 = m_samples[i] * window + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2));
    }
    // The levels at the tone and at 2.5 times its frequency, from recordings made until one
    // holds the tone (a receiver first fills its buffer), `running` turns false or `wait`
    // runs out.
    struct SToneLevels
    {
        double fundamental = 0.0;
        double elsewhere = 0.0;
    };
    template <class Running, class Duration>
    SToneLevels RecordUntilTone(Running&& running, Duration wait)
    {
        SToneLevels levels;
        WaitFor(
            [&]
            {
                StartRecording();
                if (!WaitFor([&] { return IsRecorded(); }, wait))
                    return true;
                levels.fundamental = LevelAt(kFrequency);
                levels.elsewhere = LevelAt(kFrequency * 2.5);
                return levels.fundamental > 100.0 || !running();
            },
            wait);
        return levels;
    }
    // The 2nd to 5th harmonics against the fundamental, in dB.
    std::vector<double> HarmonicsDb() const
    {
        std::vector<double> levels;
        const double fundamental = std::max(LevelAt(kFrequency), 1e-12);
        for (int harmonic = 2; harmonic <= 5; ++harmonic)
            levels.push_back(20.0 *
                             std::log10(std::max(LevelAt(kFrequency * harmonic), 1e-12) / fundamental));
        return levels;
    }
    // The recording's peak level in dB below full scale, as a meter shows it while the
    // sound is steady: the median of the peaks of its 1024-sample pieces, so that a block
    // the program missed on a loaded machine (and the ringing after it) does not count.
    double PeakDb() const
    {
        constexpr std::size_t kPiece = 1024;
        std::vector<float> peaks;
        for (std::size_t start = 0; start + kPiece <= m_samples.size(); start += kPiece)
        {
            float peak = 0.0f;
            for (std::size_t i = start; i < start + kPiece; ++i)
                peak = std::max(peak, std::fabs(m_samples[i]));
            peaks.push_back(peak);
        }
        if (peaks.empty())
            return -200.0;
        std::nth_element(peaks.begin(), peaks.begin() + std::ptrdiff_t(peaks.size() / 2), peaks.end());
        return 20.0 * std::log10(std::max(double(peaks[peaks.size() / 2]), 1e-9));
    }

private:
    static bool Connected(int result) { return result == 0 || result == EEXIST; }

    static int OnProcess(jack_nframes_t frames, void* self)
    {
        auto* probe = static_cast<CToneProbe*>(self);
        auto* out = static_cast<float*>(jack_port_get_buffer(probe->m_feed, frames));
        const auto* in = static_cast<const float*>(jack_port_get_buffer(probe->m_record, frames));
        const double step = 2.0 * M_PI * kFrequency / probe->m_rate;
        std::size_t recorded = probe->m_recorded.load();
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            out[i] = static_cast<float>(kAmplitude * std::sin(probe->m_phase));
            probe->m_phase = std::fmod(probe->m_phase + step, 2.0 * M_PI);
            if (recorded < kRecordFrames)
                probe->m_samples[recorded++] = in[i];
        }
        probe->m_recorded.store(recorded);
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_feed = nullptr;
    jack_port_t* m_record = nullptr;
    double m_rate = 48000.0;
    double m_phase = 0.0;
    std::vector<float> m_samples;
    std::atomic<std::size_t> m_recorded{kRecordFrames};
};

// The viewable top-level windows, bottom first: a list's drop-down is one while it is open.
inline std::vector<Window> ViewableTopLevelWindows(Display* display)
{
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> viewable;
    if (XQueryTree(display, root, &root, &parent, &children, &count) == 0)
        return viewable;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable)
            viewable.push_back(children[i]);
    }
    if (children != nullptr)
        XFree(children);
    return viewable;
}

inline std::size_t ViewableTopLevels(Display* display)
{
    return ViewableTopLevelWindows(display).size();
}

// The open pop-up menu `level` deep (0: the menu, 1: the sub-menu open in it ...), 0
// when there is none: each level opens above the one it hangs from.
inline Window FindMenu(Display* display, int level = 0)
{
    int found = 0;
    for (Window window : ViewableTopLevelWindows(display))
        if (HasItem(display, window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_POPUP_MENU") &&
            found++ == level)
            return window;
    return 0;
}

// The pointer moved to (x, y) of `window` (its own pixels), through XTest.
inline void PointIn(Display* display, Window window, int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XSync(display, False);
}

// A click of `button` at (x, y) of `window`, through XTest.
inline void ClickIn(Display* display, Window window, int x, int y, unsigned button = 1)
{
    PointIn(display, window, x, y);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

// A drop-down list's item chosen as a user does: a click at (x, y) in `window` opens
// the list, `steps` steps down (up when negative) and Return choose. `shown`: the
// viewable top-levels while no list is open.
inline bool ChooseInList(Display* display, Window window, int x, int y, int steps, std::size_t shown)
{
    // A list closed a moment ago may not have gone yet.
    if (!WaitFor([&] { return ViewableTopLevels(display) == shown; }, kWindowWait))
        return false;
    ClickIn(display, window, x, y);
    // The keys go to the open list, not to the dialog (whose Return is "Ok").
    if (!WaitFor([&] { return ViewableTopLevels(display) > shown; }, kWindowWait))
        return false;
    const KeyCode step = XKeysymToKeycode(display, steps < 0 ? XK_Up : XK_Down);
    for (int i = 0; i < std::abs(steps); ++i)
    {
        XTestFakeKeyEvent(display, step, True, CurrentTime);
        XTestFakeKeyEvent(display, step, False, CurrentTime);
    }
    const KeyCode enter = XKeysymToKeycode(display, XK_Return);
    XTestFakeKeyEvent(display, enter, True, CurrentTime);
    XTestFakeKeyEvent(display, enter, False, CurrentTime);
    XSync(display, False);
    return true;
}

class CProgramProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr || std::getenv("JACK_DEFAULT_SERVER") == nullptr)
            GTEST_SKIP()
                << "needs the test servers (DISPLAY and JACK_DEFAULT_SERVER, as scripts/test starts them)";
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "cannot open the display " << std::getenv("DISPLAY");
        m_previousHandler = XSetErrorHandler(&IgnoreXError);
        char folder[] = "/tmp/orvel-program-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_configHome = folder;
    }

    void TearDown() override
    {
        if (m_child > 0)
        {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
        if (m_display != nullptr)
        {
            XCloseDisplay(m_display);
            XSetErrorHandler(m_previousHandler);
        }
        std::error_code error;
        if (!m_configHome.empty())
            std::filesystem::remove_all(m_configHome, error);
    }

    void Start(const char* program, bool withDisplay = true, const std::vector<std::string>& arguments = {})
    {
        m_log = std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / (std::string(program) + "-process.log");
        m_child = Spawn(program, withDisplay, arguments, m_log);
        ASSERT_GE(m_child, 0);
    }

    // A program's process with the test's settings folder, its output in `log`.
    pid_t Spawn(const char* program, bool withDisplay, const std::vector<std::string>& arguments,
                const std::filesystem::path& log)
    {
        std::vector<std::string> argv{std::string(ORVEL_PROGRAMS_DIR) + "/" + program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> environment{"XDG_CONFIG_HOME=" + m_configHome.string()};
        if (!withDisplay)
            environment.emplace_back("DISPLAY");
        return StartChild(argv, {log.string(), SIGKILL, environment});
    }

    bool Running()
    {
        if (m_child <= 0)
            return false;
        int status = 0;
        if (waitpid(m_child, &status, WNOHANG) != m_child)
            return true;
        m_child = 0;
        m_exitStatus = status;
        return false;
    }

    // Waits for a viewable top-level window titled `title` while the program runs.
    Window WaitForWindow(const char* title)
    {
        Window window = 0;
        WaitFor([&] { return (window = FindWindowByTitle(m_display, title)) != 0 || !Running(); },
                kWindowWait);
        return window;
    }

    void PressReturnIn(Window window) { TypeKeyIn(m_display, window, XK_Return, false); }
    void PressCtrlKeyIn(Window window, KeySym key) { TypeKeyIn(m_display, window, key, true); }
    void RequestClose(Window window) { SendCloseRequest(m_display, window); }
    // The first-run question, once it shows, closed unanswered by its close box; whether
    // it came and went.
    bool CloseQuestion()
    {
        const Window question = WaitForWindow(kQuestion);
        if (question == 0)
            return false;
        RequestClose(question);
        return WaitFor([&] { return FindWindowByTitle(m_display, kQuestion) == 0; }, kWindowWait);
    }

    // The program's exit status once it ended (-1 when it did not).
    int WaitForExit()
    {
        if (!WaitFor([&] { return !Running(); }, kExitWait))
        {
            std::printf("%s\n", ThreadStacks(m_child).c_str());
            return -1;
        }
        return WIFEXITED(m_exitStatus) ? WEXITSTATUS(m_exitStatus) : 128 + WTERMSIG(m_exitStatus);
    }

    std::string Log() const { return ReadFile(m_log); }

    Display* m_display = nullptr;
    XErrorHandler m_previousHandler = nullptr;
    std::filesystem::path m_configHome;
    std::filesystem::path m_log;
    pid_t m_child = 0;
    int m_exitStatus = 0;
};

} // namespace Orvel::Tests
