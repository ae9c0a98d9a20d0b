// Gritbox's controls answering a user right away, through its windows: a preset named on
// the command line starts unmarked, a knob takes the wheel right after a value was typed
// into it, a preset argument that names no file is said not to be found (the box's text
// copied with Ctrl+C and read from the CLIPBOARD selection), a 200 % zoom on a screen
// too small for it stays within the work area, on an X server of the test's own whose
// work area leaves a dock at the left, and, with Tidewell beside Gritbox (with and
// without a window manager), the wheel turns the control under the pointer in the
// window that does not have the keyboard, Gritbox's menu closes on a press anywhere
// else, on Escape and when Gritbox loses the keyboard, and opens on the first click
// while Tidewell has the keyboard; the editor keeps its size as the first-run question
// closes.

#include "tests/programs/GritboxFaceFixture.h"
#include "tests/programs/WindowPixels.h"

#include "tests/common/ChildProcess.h"

#include "plugin/interfaces/PresetsManager.h"
#include "programs/gritbox/GritboxProduct.h"

#include <X11/Xatom.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Orvel::Tests
{
namespace
{

using X11GritboxControls = X11GritboxFace;

// Gritbox's fixture on an X server of the test's own (Xvfb), managed by openbox when
// asked. While the test runs, DISPLAY and the fixture's connection name that server.
class X11GritboxOnItsOwnServer : public X11GritboxFace
{
protected:
    // Starts the server, and openbox on it when `managed`; skips when a tool is missing.
    void StartServer(int width, int height, bool managed)
    {
        for (const char* tool : {"Xvfb", "openbox"})
            if ((managed || std::string(tool) == "Xvfb") &&
                std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0)
                GTEST_SKIP() << tool << " is not installed";
        int pipeFds[2];
        // Neither end reaches a child unless named: Xvfb gets the write end alone.
        ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
        // Ended with SIGTERM, Xvfb takes its lock file and socket with it.
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        m_server = StartChild(
            {"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", screen, "-nolisten", "tcp"},
            {"/dev/null", SIGTERM, {}, {{pipeFds[1], pipeFds[1]}}});
        close(pipeFds[1]);
        std::string number;
        char digit = 0;
        while (read(pipeFds[0], &digit, 1) == 1 && digit != '\n')
            number += digit;
        close(pipeFds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        if (const char* previous = std::getenv("DISPLAY"))
            m_previousDisplay = previous;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        XCloseDisplay(m_display);
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr);
        if (!managed)
            return;
        m_manager = StartChild({"openbox"}, {"/dev/null", SIGTERM, {}});
        ASSERT_TRUE(WaitFor([&] { return WindowManagerRuns(m_display); }, kWindowWait))
            << "openbox did not start";
    }

    void TearDown() override
    {
        X11GritboxFace::TearDown();
        m_display = nullptr;
        for (pid_t* child : {&m_manager, &m_server})
            if (*child > 0)
            {
                kill(*child, SIGTERM);
                waitpid(*child, nullptr, 0);
                *child = 0;
            }
        if (!m_previousDisplay.empty())
            setenv("DISPLAY", m_previousDisplay.c_str(), 1);
    }

    pid_t m_server = 0;
    pid_t m_manager = 0;
    std::string m_previousDisplay;
};

// Gritbox on a server of its own, 1600 x 900, whose work area (_NET_WORKAREA, as a
// window manager announces it) leaves a dock of kDock pixels at the left.
class X11GritboxOnASmallScreen : public X11GritboxOnItsOwnServer
{
protected:
    static constexpr int kWidth = 1600, kHeight = 900, kDock = 70;

    void SetUp() override
    {
        X11GritboxFace::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartServer(kWidth, kHeight, false);
        if (IsSkipped() || HasFatalFailure())
            return;
        const long area[] = {kDock, 0, kWidth - kDock, kHeight};
        XChangeProperty(m_display, DefaultRootWindow(m_display),
                        XInternAtom(m_display, "_NET_WORKAREA", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(area), 4);
        XSync(m_display, False);
    }
};

// The preset bar's changed mark ("*", in the skin's accent colour) lies right of the
// preset's name, in the face's pixels.
constexpr std::uint32_t kAccent = 0xE07818;
constexpr int kMarkLeft = 818, kMarkRight = 842, kMarkTop = 20, kMarkBottom = 60;

int MarkPixels(const SScreenshot& face)
{
    int count = 0;
    for (int y = kMarkTop; y < kMarkBottom; ++y)
        for (int x = kMarkLeft; x < kMarkRight; ++x)
            count += Difference(face.At(x, y), kAccent) < 60 ? 1 : 0;
    return count;
}

// A Gritbox preset with Bass at its lowest (the knob's first frame), written by the
// program's own record and preset writer.
bool WriteLowBassPreset(const std::filesystem::path& file)
{
    const std::unique_ptr<Audio::Plugin::CAudioPluginFromCore> plugin = MakeProgramPlugin(MakeGritboxSetup());
    Audio::Plugin::CParamObjects& params = plugin->GetInputParams();
    bool set = false;
    for (int i = 0; i < params.GetCount(); ++i)
        if (std::string(params.GetAt(i).GetInfo().GetName()) == "Bass")
        {
            params.GetAt(i).SetValue(params.GetAt(i).GetInfo().GetMin());
            set = true;
        }
    Audio::Plugin::IPresetsManager* presets = plugin->GetPresetsManager();
    return set && presets != nullptr && presets->SavePreset(file.c_str(), "Init");
}

// The preset loads once the first-run question is gone. It shows unmarked, and stays so
// while the engine's sound reaches the meters (the editor's change check runs on the
// same refresh as the meters). A value typed into Bass's box, then the wheel over the
// knob without a move of the pointer, turn Bass twice, and the mark shows the edits.
TEST_F(X11GritboxControls, APresetArgumentStartsUnmarkedAndAKnobTakesTheWheelRightAfterATypedValue)
{
    const std::filesystem::path data = std::filesystem::path(ORVEL_PROGRAMS_DIR) / "Gritbox data";
    const SStrip knob = SStrip::Load(data / "Skins" / "knob.png", 64);
    ASSERT_EQ(knob.frames, 64);
    const std::filesystem::path preset = m_configHome / "mine.preset";
    ASSERT_TRUE(WriteLowBassPreset(preset));
    Start("Gritbox", true, {preset.string()});
    m_editor = WaitForWindow("Gritbox");
    ASSERT_NE(m_editor, 0u) << "no editor window\n" << Log();
    const ::Window question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << Log();
    RequestClose(question);
    const auto bassFrame = [&] { return KnobFrame(Shot("Gritbox-controls.png"), knob, kBassKnob); };
    int bass = -1;
    WaitFor([&] { return (bass = bassFrame()) == 0 || !Running(); }, kWindowWait);
    ASSERT_EQ(bass, 0) << "the preset argument did not load\n" << Log();

    CToneProbe probe;
    ASSERT_TRUE(probe.IsOpen());
    ASSERT_TRUE(WaitFor([&] { return probe.ConnectTo("Gritbox") || !Running(); }, kWindowWait)) << Log();
    ASSERT_FALSE(SteadyMeters().empty()) << Log();
    EXPECT_EQ(MarkPixels(Shot("Gritbox-controls.png")), 0)
        << "a preset from the command line shows as changed";

    // 10 dB typed: three quarters of the travel from -20 dB.
    ASSERT_TRUE(TypeIntoBoxAt(kBassKnob, "Bass", {XK_1, XK_0, XK_Return})) << "no box for Bass\n" << Log();
    ASSERT_TRUE(
        WaitFor([&] { return FindWindowByTitle(m_display, "Bass") == 0 || !Running(); }, kWindowWait));
    WaitFor([&] { return (bass = bassFrame()) > 40 || !Running(); }, kWindowWait);
    ASSERT_NEAR(bass, 47, 1) << "the typed value did not take";
    const int typed = bass;
    for (int notch = 0; notch < 4; ++notch)
        Click(4);
    WaitFor([&] { return (bass = bassFrame()) >= typed + 4 || !Running(); }, kWindowWait);
    EXPECT_EQ(bass, typed + 4) << "four notches up, one frame each, right after the typed value";
    EXPECT_TRUE(
        WaitFor([&] { return MarkPixels(Shot("Gritbox-controls.png")) > 0 || !Running(); }, kWindowWait))
        << "the edits do not show the mark";

    ASSERT_TRUE(Running()) << Log();
    RequestClose(m_editor);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

// A preset argument that names no file: the box over the editor says that the file was
// not found and names its path (its text read as a user copies it, with Ctrl+C), and the
// log's line says the same once.
TEST_F(X11GritboxControls, APresetArgumentThatNamesNoFileIsSaidNotFoundWithItsPath)
{
    const std::filesystem::path missing = m_configHome / "no such folder" / "mine.preset";
    Start("Gritbox", true, {missing.string()});
    const ::Window question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << Log();
    RequestClose(question);
    const ::Window box = WaitForWindow("Load Preset Error");
    ASSERT_NE(box, 0u) << "the missing preset was not said in a window\n" << Log();
    const std::string said = "Could not load the preset file \"" + missing.string() +
                             "\": the file was not found. The current preset \"Default\" stays.";
    std::string copied;
    WaitFor(
        [&]
        {
            PressCtrlKeyIn(box, XK_c);
            copied = ClipboardText(m_display);
            return copied.find(said) != std::string::npos || !Running();
        },
        kWindowWait);
    EXPECT_NE(copied.find("Load Preset Error\n"), std::string::npos) << copied;
    EXPECT_NE(copied.find(said), std::string::npos) << copied;
    RequestClose(box);
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, "Load Preset Error") == 0 || !Running(); },
                        kWindowWait));
    const std::string line = "Gritbox: " + said;
    const std::string log = Log();
    const std::size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "said twice\n" << log;

    ASSERT_TRUE(Running()) << Log();
    m_editor = WaitForWindow("Gritbox");
    RequestClose(m_editor);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

// 200 % typed into the zoom on a screen 1600 pixels wide, whose dock leaves 1530: the
// window would be 1920 pixels wide, so the zoom takes the largest that fits (159 %), and
// the window, the meters and the preset bar's buttons at its right all lie within the
// work area.
TEST_F(X11GritboxOnASmallScreen, A200PercentZoomIsLimitedToWhatFitsTheWorkArea)
{
    Start("Gritbox");
    m_editor = WaitForWindow("Gritbox");
    ASSERT_NE(m_editor, 0u) << "no editor window\n" << Log();
    ASSERT_TRUE(CloseQuestion()) << "no first-run question, or it stayed open\n" << Log();
    const SStrip knob =
        SStrip::Load(std::filesystem::path(ORVEL_PROGRAMS_DIR) / "Gritbox data" / "Skins" / "knob.png", 64);
    ASSERT_TRUE(WaitFor(
        [&] { return KnobFrame(Shot("Gritbox-small-screen.png"), knob, kBassKnob) == 32 || !Running(); },
        kWindowWait))
        << "the face is not drawn\n"
        << Log();
    XWindowAttributes before{};
    ASSERT_NE(XGetWindowAttributes(m_display, m_editor, &before), 0);

    ASSERT_TRUE(TypeIntoBoxAt(kZoomValue, "Zoom", kTypedZoom200)) << "no box for the zoom\n" << Log();
    XWindowAttributes after{};
    int x = 0, y = 0;
    ::Window child = 0;
    const auto placed = [&]
    {
        XGetWindowAttributes(m_display, m_editor, &after);
        XTranslateCoordinates(m_display, m_editor, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
        return after.width > 3 * before.width / 2 && x >= kDock && x + after.width <= kWidth;
    };
    WaitFor([&] { return placed() || !Running(); }, kWindowWait);
    std::printf("the 200 %% zoom: a %d x %d window at %d, %d on the %d x %d screen (work area from x %d)\n",
                after.width, after.height, x, y, kWidth, kHeight, kDock);
    // The zoomed face, kept in the build folder to be looked at (its zoom value shows the
    // zoom taken), once drawn: the accent bar below the top strip (rows 72 to 76 of 340)
    // reaches nine tenths of its width.
    const std::filesystem::path zoomed =
        std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Gritbox-small-screen-zoomed.png";
    const auto drawn = [&]
    {
        const SScreenshot shot = TakeScreenshot(m_display, m_editor, zoomed);
        const int face = kFaceHeight * after.width / 960;
        return Difference(shot.At(shot.width * 9 / 10, shot.height - face + face * 74 / kFaceHeight),
                          kAccent) < 48;
    };
    EXPECT_TRUE(WaitFor([&] { return drawn() || !Running(); }, kWindowWait))
        << "the zoomed face is not drawn";
    EXPECT_GT(after.width, 3 * before.width / 2) << "the zoom did not grow the window past 150 %";
    EXPECT_GE(x, kDock) << "the window lies under the dock";
    EXPECT_LE(x + after.width, kWidth) << "the window's right side is off the screen";
    EXPECT_GE(y, 0);
    EXPECT_LE(y + after.height, kHeight);
    // The largest whole percent whose face fits the 1530 pixels: 159 % of 960.
    EXPECT_NEAR(after.width, 960 * 159 / 100, 1);

    ASSERT_TRUE(Running()) << Log();
    RequestClose(m_editor);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

// Gritbox on a server of the test's own, without and with a window manager (openbox).
class X11GritboxOnEitherDesktop : public X11GritboxOnItsOwnServer, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        X11GritboxFace::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartServer(1920, 1080, GetParam());
    }
};

// The editor shows with its menu bar, at its whole size, while the first-run question is
// open, and keeps that size once the question has gone: nothing moves under the user.
TEST_P(X11GritboxOnEitherDesktop, TheEditorKeepsItsSizeAsTheFirstRunQuestionCloses)
{
    constexpr int kMenuStrip = 20;
    Start("Gritbox");
    m_editor = WaitForWindow("Gritbox");
    ASSERT_NE(m_editor, 0u) << "no Gritbox window\n" << Log();
    const ::Window question = WaitForWindow(kQuestion);
    ASSERT_NE(question, 0u) << Log();
    const auto size = [&]
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, m_editor, &attributes);
        return std::pair{attributes.width, attributes.height};
    };
    const std::pair asked = size();
    EXPECT_EQ(asked.second, kFaceHeight + kMenuStrip) << "the editor shows without its menu bar";
    RequestClose(question);
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, kQuestion) == 0; }, kWindowWait));
    // The Edit menu opens from the bar: the program's own message loop runs.
    Tests::ClickIn(m_display, m_editor, kEditX, kEditY);
    ASSERT_NE(WaitForWindow(kMainMenu), 0u) << "no Edit menu\n" << Log();
    EXPECT_EQ(size(), asked) << "the editor's size changed after the question";
    TypeKeyIn(m_display, m_editor, XK_Escape, false);
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, kMainMenu) == 0; }, kWindowWait));

    ASSERT_TRUE(Running()) << Log();
    RequestClose(m_editor);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

INSTANTIATE_TEST_SUITE_P(Desktops, X11GritboxOnEitherDesktop, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "UnderOpenbox" : "WithoutWindowManager"; });

// Gritbox and Tidewell side by side on a server of the test's own, without and with a
// window manager (openbox).
class X11TwoProgramsSideBySide : public X11GritboxOnEitherDesktop
{
protected:
    // Gritbox, then Tidewell (its output in `tidewellLog`), each past its first-run
    // question, side by side with Gritbox at the left.
    void StartBothSideBySide(std::unique_ptr<CSecondProgram>& tidewell, const std::filesystem::path& tidewellLog)
    {
        Start("Gritbox");
        m_editor = WaitForWindow("Gritbox");
        ASSERT_NE(m_editor, 0u) << "no Gritbox window\n" << Log();
        ASSERT_TRUE(CloseQuestion()) << Log();
        tidewell = std::make_unique<CSecondProgram>(Spawn("Tidewell", true, {}, tidewellLog), SIGKILL);
        WaitFor([&] { return (m_tidewell = FindWindowByTitle(m_display, "Tidewell")) != 0 || !tidewell->Runs(); },
                kWindowWait);
        ASSERT_NE(m_tidewell, 0u) << "no Tidewell window\n" << ReadFile(tidewellLog);
        const ::Window question = WaitForWindow(kQuestion);
        ASSERT_NE(question, 0u) << ReadFile(tidewellLog);
        RequestClose(question);
        ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, kQuestion) == 0; }, kWindowWait));
        XMoveWindow(m_display, m_editor, 0, 40);
        XMoveWindow(m_display, m_tidewell, 975, 40);
        XSync(m_display, False);
    }

    // The window that has the keyboard, or its top-level when a child of it has it.
    ::Window Focused()
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        for (::Window window = focus; window != 0 && window != DefaultRootWindow(m_display);)
        {
            if (window == m_editor || window == m_tidewell)
                return window;
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(m_display, window, &root, &parent, &children, &count) == 0)
                break;
            if (children != nullptr)
                XFree(children);
            window = parent;
        }
        return focus;
    }
    // Gives `window` the keyboard as a desktop does, and whether it has it then.
    bool Focus(::Window window)
    {
        return WaitFor(
            [&]
            {
                XRaiseWindow(m_display, window);
                XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
                XSync(m_display, False);
                return Focused() == window;
            },
            kWindowWait);
    }
    // Whether Gritbox's Edit menu offers Undo (there is an undo step to take back), read
    // off the open menu: the entry's text has the colour of Preferences', an entry that
    // is always enabled, where a disabled entry is greyed. Escape closes the menu again.
    bool OffersUndo()
    {
        Tests::ClickIn(m_display, m_editor, kEditX, kEditY);
        const ::Window menu = WaitForWindow(kMainMenu);
        if (menu == 0)
            return false;
        const auto rowColours = [](const SPixels& shot, int row)
        {
            std::set<std::uint32_t> colours;
            for (int y = kMenuEdge + row * kMenuItemHeight; y < kMenuEdge + (row + 1) * kMenuItemHeight; ++y)
                for (int x = 0; x < shot.width && y < shot.height; ++x)
                    colours.insert(shot.At(x, y));
            return colours;
        };
        // Preferences' text: its row's darkest colour, once the menu has painted it.
        std::uint32_t text = 0;
        SPixels shot;
        WaitFor(
            [&]
            {
                shot = CaptureWindow(m_display, menu);
                const std::set<std::uint32_t> colours = rowColours(shot, kPreferencesEntry);
                if (colours.size() < 2)
                    return false;
                text = *std::min_element(colours.begin(), colours.end(),
                                         [](std::uint32_t a, std::uint32_t b)
                                         { return Luminance(a) < Luminance(b); });
                return true;
            },
            kWindowWait);
        const bool offered = rowColours(shot, kUndoEntry).count(text) > 0;
        TypeKeyIn(m_display, m_editor, XK_Escape, false);
        WaitFor([&] { return FindWindowByTitle(m_display, kMainMenu) == 0 || !Running(); }, kWindowWait);
        return offered;
    }
    static int Luminance(std::uint32_t rgb)
    {
        return int((rgb >> 16) & 0xFF) + int((rgb >> 8) & 0xFF) + int(rgb & 0xFF);
    }

    // The pixels of Tidewell's Rcv Gain value, below its knob.
    std::vector<std::uint32_t> RcvGainText()
    {
        const SPixels shot = CaptureWindow(m_display, m_tidewell);
        std::vector<std::uint32_t> text;
        const int top = shot.height - kTidewellFaceHeight;
        if (shot.width < kTidewellFaceWidth || top < 0)
            return text;
        for (int y = kRcvGainText.y - 8; y < kRcvGainText.y + 8; ++y)
            for (int x = kRcvGainText.x - 30; x < kRcvGainText.x + 30; ++x)
                text.push_back(shot.At(x, top + y));
        return text;
    }

    // Tidewell's face (docs/pictures/tidewell.png): its Rcv Gain knob and the value below it.
    static constexpr int kTidewellFaceWidth = 936, kTidewellFaceHeight = 428;
    static constexpr SPoint kRcvGainKnob{787, 181};
    static constexpr SPoint kRcvGainText{787, 217};
    // The Edit menu's entries, from the top.
    static constexpr int kUndoEntry = 0, kPreferencesEntry = 2;
    ::Window m_tidewell = 0;
};

// X gives the wheel to the window under the pointer: it turns the control under the
// pointer in the window without the keyboard, and the keyboard stays where it was, both
// ways. Notches sent back to back are one undo step, as a drag is: each Ctrl+Z takes back
// a whole turn.
TEST_P(X11TwoProgramsSideBySide, TheWheelTurnsTheControlUnderThePointerInTheWindowWithoutTheKeyboard)
{
    const SStrip knob =
        SStrip::Load(std::filesystem::path(ORVEL_PROGRAMS_DIR) / "Gritbox data" / "Skins" / "knob.png", 64);
    ASSERT_EQ(knob.frames, 64);
    const std::filesystem::path tidewellLog = std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Tidewell-wheel.log";
    std::unique_ptr<CSecondProgram> running;
    StartBothSideBySide(running, tidewellLog);
    if (HasFatalFailure())
        return;
    CSecondProgram& tidewell = *running;
    const auto bassFrame = [&] { return KnobFrame(Shot("Gritbox-wheel.png"), knob, kBassKnob); };
    int bass = -1;
    ASSERT_TRUE(WaitFor([&] { return (bass = bassFrame()) == 32 || !Running(); }, kWindowWait))
        << "Gritbox's face is not drawn\n" << Log();
    std::vector<std::uint32_t> rcvGain;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            const std::vector<std::uint32_t> before = rcvGain;
            rcvGain = RcvGainText();
            return (!rcvGain.empty() && rcvGain == before) || !tidewell.Runs();
        },
        kWindowWait))
        << "Tidewell's face is not drawn\n" << ReadFile(tidewellLog);

    // Tidewell has the keyboard; two notches over Gritbox's Bass.
    ASSERT_TRUE(Focus(m_tidewell)) << "Tidewell did not get the keyboard";
    Shot("Gritbox-wheel.png");
    PointAt(kBassKnob);
    Click(4);
    Click(4);
    EXPECT_TRUE(WaitFor([&] { return (bass = bassFrame()) >= 34 || !Running(); }, kWindowWait))
        << "the wheel did not turn Bass in the window without the keyboard: frame " << bass;
    EXPECT_EQ(bass, 34);
    EXPECT_EQ(Focused(), m_tidewell) << "the wheel took the keyboard from Tidewell";

    // Gritbox has the keyboard; a notch over Tidewell's Rcv Gain.
    ASSERT_TRUE(Focus(m_editor)) << "Gritbox did not get the keyboard";
    PointIn(m_display, m_tidewell, kRcvGainKnob.x,
            kRcvGainKnob.y + std::max(0, CaptureWindow(m_display, m_tidewell).height - kTidewellFaceHeight));
    Click(4);
    EXPECT_TRUE(WaitFor([&] { return RcvGainText() != rcvGain || !tidewell.Runs(); }, kWindowWait))
        << "the wheel did not turn Rcv Gain in the window without the keyboard";
    EXPECT_EQ(Focused(), m_editor) << "the wheel took the keyboard from Gritbox";

    // The first turn is an undo step of its own once its gesture has ended, a quiet
    // period after its last notch: from then on the Edit menu offers Undo.
    // Looked at a few times a second: the program's timers (the gesture's end among
    // them) run only while no input waits for it.
    const CDeadline deadline(kWindowWait);
    bool offered = false;
    while (!(offered = OffersUndo()) && Running() && !deadline.Passed())
        std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(offered) << "the first turn did not become an undo step\n" << Log();

    // Four notches back to back over Bass, in the window with the keyboard: one Ctrl+Z
    // takes back all four, the next the two notches before them.
    PointAt(kBassKnob);
    for (int notch = 0; notch < 4; ++notch)
        Click(4);
    EXPECT_TRUE(WaitFor([&] { return (bass = bassFrame()) >= 38 || !Running(); }, kWindowWait)) << bass;
    PressCtrlKeyIn(m_editor, XK_z);
    EXPECT_TRUE(WaitFor([&] { return (bass = bassFrame()) <= 34 || !Running(); }, kWindowWait)) << bass;
    EXPECT_EQ(bass, 34) << "one Ctrl+Z did not take back the whole turn";
    PressCtrlKeyIn(m_editor, XK_z);
    EXPECT_TRUE(WaitFor([&] { return (bass = bassFrame()) <= 32 || !Running(); }, kWindowWait)) << bass;
    EXPECT_EQ(bass, 32);

    ASSERT_TRUE(Running()) << Log();
    ASSERT_TRUE(tidewell.Runs()) << ReadFile(tidewellLog);
    int status = 0;
    EXPECT_TRUE(tidewell.Stop(status));
    RequestClose(m_editor);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

// Gritbox's main menu, opened by a right click near the right edge of its face so that
// it hangs over Tidewell, closes without a choice on a press on Tidewell's face, on
// Tidewell's title bar (the root window without a window manager), on the desktop, on
// Escape, and as Tidewell takes the keyboard. The screen
// as the menu hangs over Tidewell and after the press on Tidewell is kept as PNG.
TEST_P(X11TwoProgramsSideBySide, GritboxsMenuClosesOnAPressAnywhereElseOnEscapeAndWhenItLosesTheKeyboard)
{
    const std::filesystem::path tidewellLog = std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Tidewell-menu.log";
    std::unique_ptr<CSecondProgram> running;
    StartBothSideBySide(running, tidewellLog);
    if (HasFatalFailure())
        return;
    CSecondProgram& tidewell = *running;
    Shot("Gritbox-menu.png"); // finds the face below the window's menu bar

    const std::string desktop = GetParam() ? "UnderOpenbox" : "WithoutWindowManager";
    const auto saveScreen = [&](const std::string& name)
    {
        SavePng(CaptureWindow(m_display, DefaultRootWindow(m_display)),
                std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / (name + "-" + desktop + ".png"));
    };
    // Tidewell's height, for a press near its bottom edge, on the face's background.
    const auto tidewellHeight = [&]
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, m_tidewell, &attributes);
        return attributes.height;
    };
    const int width = DisplayWidth(m_display, DefaultScreen(m_display));
    const int height = DisplayHeight(m_display, DefaultScreen(m_display));
    struct Case
    {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a press on Tidewell's face", [&] { ClickIn(m_tidewell, {500, tidewellHeight() - 12}); }},
        // Above Tidewell's window: its title bar, or the root window without a manager.
        {"a press on Tidewell's title bar", [&] { ClickIn(m_tidewell, {500, -10}); }},
        {"a press on the desktop",
         [&]
         {
             XTestFakeMotionEvent(m_display, -1, width - 10, height - 10, CurrentTime);
             Click(1);
         }},
        {"escape",
         [&]
         {
             const KeyCode escape = XKeysymToKeycode(m_display, XK_Escape);
             XTestFakeKeyEvent(m_display, escape, True, CurrentTime);
             XTestFakeKeyEvent(m_display, escape, False, CurrentTime);
             XSync(m_display, False);
         }},
        {"Tidewell takes the keyboard",
         [&]
         {
             XSetInputFocus(m_display, m_tidewell, RevertToParent, CurrentTime);
             XSync(m_display, False);
         }},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Focus(m_editor)) << c.name;
        // Each case's right click lies a little beside the last one: two at one place
        // would be a double click.
        PointAt({900 - 10 * int(&c - cases), 315});
        Click(3);
        ASSERT_NE(WaitForWindow(kMainMenu), 0u) << c.name << ": no main menu\n" << Log();
        if (&c == &cases[0])
            saveScreen("Gritbox-menu-over-Tidewell");
        c.act();
        const bool closed = WaitFor([&] { return FindWindowByTitle(m_display, kMainMenu) == 0; }, 30s);
        EXPECT_TRUE(closed) << c.name << ": the menu stayed open";
        if (&c == &cases[0])
            saveScreen("Gritbox-menu-after-a-press-on-Tidewell");
        if (!closed)
        {
            // A press on Gritbox's own face beside the menu closes it for the next case.
            PointAt(kBackground);
            Click(1);
            ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, kMainMenu) == 0; }, kWindowWait));
        }
    }

    ASSERT_TRUE(Running()) << Log();
    ASSERT_TRUE(tidewell.Runs()) << ReadFile(tidewellLog);
    int status = 0;
    EXPECT_TRUE(tidewell.Stop(status));
    RequestClose(m_editor);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

// While Tidewell has the keyboard (the desktop gave it), one click on Gritbox opens its
// menu, which stays open until Escape: the click gives Gritbox the keyboard, and Tidewell
// does not take it back. The menu stays while Gritbox answers the keys (Down lights its
// first entry).
TEST_P(X11TwoProgramsSideBySide, GritboxsMenusOpenOnTheFirstClickWhileTidewellHasTheKeyboard)
{
    const std::filesystem::path tidewellLog =
        std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Tidewell-focus.log";
    std::unique_ptr<CSecondProgram> running;
    StartBothSideBySide(running, tidewellLog);
    if (HasFatalFailure())
        return;
    CSecondProgram& tidewell = *running;
    Shot("Gritbox-first-click.png"); // finds the face below the window's menu bar
    const auto press = [&](KeySym key)
    {
        const KeyCode code = XKeysymToKeycode(m_display, key);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XSync(m_display, False);
    };
    // The lit entry's blue (a menu's background, text and lines are greys).
    const auto firstEntryLit = [&](::Window menu)
    {
        const SPixels shot = CaptureWindow(m_display, menu);
        for (int y = kMenuEdge; y < kMenuEdge + kMenuItemHeight && y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (int(shot.At(x, y) & 0xFF) > int((shot.At(x, y) >> 16) & 0xFF) + 80)
                    return true;
        return false;
    };
    struct Case
    {
        const char* name;
        SPoint at;
        unsigned button;
    };
    const Case cases[] = {
        {"a right click on the face", kBackground, 3},
        {"a click on the Model button", kModelDisplay, 1},
        // Again, now that Gritbox had the keyboard before the desktop gave it to Tidewell.
        {"a right click on the face again", {kBackground.x + 20, kBackground.y}, 3},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Focus(m_tidewell)) << c.name;
        PointAt(c.at);
        Click(c.button);
        const ::Window menu = WaitForWindow(kMainMenu);
        ASSERT_NE(menu, 0u) << c.name << ": no menu\n" << Log();
        press(XK_Down);
        EXPECT_TRUE(
            WaitFor([&] { return FindWindowByTitle(m_display, kMainMenu) != menu || firstEntryLit(menu); },
                    kWindowWait));
        EXPECT_EQ(FindWindowByTitle(m_display, kMainMenu), menu) << c.name << ": the menu closed by itself";
        EXPECT_EQ(Focused(), m_editor) << c.name << ": Gritbox does not have the keyboard";
        press(XK_Escape);
        ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, kMainMenu) == 0; }, kWindowWait))
            << c.name << ": Escape left the menu open";
    }

    ASSERT_TRUE(Running()) << Log();
    ASSERT_TRUE(tidewell.Runs()) << ReadFile(tidewellLog);
    int status = 0;
    EXPECT_TRUE(tidewell.Stop(status));
    RequestClose(m_editor);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

INSTANTIATE_TEST_SUITE_P(Desktops, X11TwoProgramsSideBySide, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "UnderOpenbox" : "WithoutWindowManager"; });

} // namespace
} // namespace Orvel::Tests
