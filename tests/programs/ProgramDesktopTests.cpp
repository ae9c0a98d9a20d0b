// The programs as a desktop sees them. Installed with `cmake --install` into a fresh
// prefix and started from its bin folder, each program finds its data folder (its skin
// shows) and names its windows for the desktop; its presets, marked or from before the
// mark, get its own type, which it opens; its first-run question is a modal
// dialog of the editor, stacked above it; the "Edit" menu bar is a part of the editor's
// window. Under openbox, on an X server of the test's own, the question is decorated,
// cannot be maximised, and stays above the editor when the editor is clicked.

#include "tests/common/ChildProcess.h"
#include "tests/common/WaitFor.h"

// Before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "tests/programs/PresetTexts.h"
#include "tests/programs/ProgramProcessSupport.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Orvel::Tests
{
namespace
{

using namespace std::chrono_literals;

// An ASan build starting on a loaded machine takes its time: only a window that
// never comes fails these waits.
constexpr auto kWindowWait = 90s;
constexpr const char* kQuestion = "Configure Audio Interface?";
// The type both programs' presets share, of the presets that tell neither program.
constexpr const char* kSharedPresetType = "application/x-orvel-preset";

struct SDesktopCase
{
    const char* program;
    const char* command;      // in <prefix>/bin
    unsigned long skinColour; // the default skin's accent bar, painted only when the skin loads
    const char* presetType;   // the program's own presets' MIME type
};

const SDesktopCase kCases[] = {
    {"Gritbox", "gritbox", 0xE07818, "application/x-gritbox-preset"},
    {"Tidewell", "tidewell", 0x3080D0, "application/x-tidewell-preset"},
};

void PrintTo(const SDesktopCase& c, std::ostream* out)
{
    *out << c.program;
}

// A child process with its output in a log file; killed at the end when still running.
class CChild
{
public:
    CChild() = default;
    CChild(const CChild&) = delete;
    CChild& operator=(const CChild&) = delete;
    ~CChild() { Stop(); }

    // `environment` entries are NAME=VALUE, set in the child before it starts.
    bool Start(const std::vector<std::string>& argv, const std::filesystem::path& log,
               const std::vector<std::string>& environment = {}, int keepFd = -1)
    {
        SChildSetUp setUp{log.string(), SIGKILL, environment};
        if (keepFd >= 0)
            setUp.descriptors.emplace_back(keepFd, 9);
        m_pid = StartChild(argv, setUp);
        return m_pid > 0;
    }
    pid_t Pid() const { return m_pid; }
    bool Running()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid)
            return true;
        m_pid = 0;
        return false;
    }
    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }

private:
    pid_t m_pid = 0;
};

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<Window> ChildrenOf(Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> list;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && children != nullptr)
        list.assign(children, children + count);
    if (children != nullptr)
        XFree(children);
    return list;
}

Window ParentOf(Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree(children);
    return parent;
}

// The root's child that holds `window` (the window itself, or a manager's frame).
Window TopOf(Display* display, Window window)
{
    const Window root = DefaultRootWindow(display);
    for (Window parent = ParentOf(display, window); parent != 0 && parent != root;
         parent = ParentOf(display, window))
        window = parent;
    return window;
}

// Place among the root's children, bottom first.
int StackIndexOf(Display* display, Window window)
{
    const std::vector<Window> stack = ChildrenOf(display, DefaultRootWindow(display));
    const Window top = TopOf(display, window);
    auto it = std::find(stack.begin(), stack.end(), top);
    return it != stack.end() ? int(it - stack.begin()) : -1;
}

bool ShowsColour(Display* display, Window window, unsigned long colour)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    bool found = false;
    for (int y = 0; y < attributes.height && !found; ++y)
        for (int x = 0; x < attributes.width && !found; ++x)
            found = (XGetPixel(image, x, y) & 0xFFFFFF) == colour;
    XDestroyImage(image);
    return found;
}

// Any viewable top-level that asks to be a splash screen.
bool SplashShows(Display* display)
{
    for (Window top : ChildrenOf(display, DefaultRootWindow(display)))
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, top, &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        std::vector<Window> candidates = ChildrenOf(display, top);
        candidates.push_back(top);
        for (Window window : candidates)
            if (HasItem(display, window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_SPLASH"))
                return true;
    }
    return false;
}

// A viewable window titled `title`, at the top or inside a window manager's frame.
Window FindClientByTitle(Display* display, Window parent, const char* title, int depth = 3)
{
    const std::vector<Window> children = ChildrenOf(display, parent);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, *it, &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        if (TitleOf(display, *it) == title)
            return *it;
        if (depth > 1)
            if (Window inner = FindClientByTitle(display, *it, title, depth - 1))
                return inner;
    }
    return 0;
}

void ClickAt(Display* display, Window window, int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
}

class CDesktopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/orvel-desktop-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_previousHandler = XSetErrorHandler(&IgnoreXError);
    }

    void TearDown() override
    {
        m_program.Stop();
        if (m_display != nullptr)
            XCloseDisplay(m_display);
        XSetErrorHandler(m_previousHandler);
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    bool Open(const char* name)
    {
        m_display = XOpenDisplay(name);
        return m_display != nullptr;
    }

    void StartProgram(const std::string& path, const std::string& display)
    {
        m_log = std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) /
                (std::filesystem::path(path).filename().string() + "-desktop.log");
        ASSERT_TRUE(m_program.Start(
            {path}, m_log, {"XDG_CONFIG_HOME=" + (m_folder / "config").string(), "DISPLAY=" + display}));
    }

    Window WaitForWindow(const char* title)
    {
        Window window = 0;
        WaitFor(
            [&]
            {
                window = FindClientByTitle(m_display, DefaultRootWindow(m_display), title);
                return window != 0 || !m_program.Running();
            },
            kWindowWait);
        return window;
    }

    std::string Log() const { return ReadFile(m_log); }

    std::filesystem::path m_folder;
    std::filesystem::path m_log;
    Display* m_display = nullptr;
    XErrorHandler m_previousHandler = nullptr;
    CChild m_program;
};

class X11InstalledProgram : public CDesktopTest, public testing::WithParamInterface<SDesktopCase>
{
};

TEST_P(X11InstalledProgram, FindsItsDataFromTheInstallPrefixAndNamesItsWindowsForTheDesktop)
{
    const SDesktopCase& c = GetParam();
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        GTEST_SKIP() << "needs the test's X server (DISPLAY, as scripts/test starts it)";
    ASSERT_TRUE(Open(display));
    const std::filesystem::path prefix = m_folder / "prefix";
    CChild install;
    const std::filesystem::path installLog = m_folder / "install.log";
    ASSERT_TRUE(install.Start(
        {ORVEL_CMAKE_COMMAND, "--install", ORVEL_TEST_OUTPUT_DIR, "--prefix", prefix.string()}, installLog));
    ASSERT_TRUE(WaitFor([&] { return !install.Running(); }, 120s)) << ReadFile(installLog);
    const std::filesystem::path command = prefix / "bin" / c.command;
    ASSERT_TRUE(std::filesystem::exists(command)) << ReadFile(installLog);
    const std::string lower = c.command;
    for (const std::filesystem::path& file :
         {prefix / "share/applications" / (lower + ".desktop"),
          prefix / "share/icons/hicolor/scalable/apps" / (lower + ".svg")})
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    const std::string entry = ReadFile(prefix / "share/applications" / (lower + ".desktop"));
    EXPECT_NE(entry.find("Exec=" + command.string()), std::string::npos) << entry;
    EXPECT_NE(entry.find(std::string("StartupWMClass=") + c.program), std::string::npos) << entry;
    // The entry opens the program's own presets, the type the installed MIME package gives
    // "*.preset" files that carry the program's mark or, without one, its parameter count,
    // and the shared type of the presets that tell neither program, the parent of both.
    EXPECT_NE(entry.find("\nMimeType=" + std::string(c.presetType) + ";" + kSharedPresetType + ";\n"),
              std::string::npos)
        << entry;
    const std::string package = ReadFile(prefix / "share/mime/packages/orvel-preset.xml");
    EXPECT_NE(package.find("<mime-type type=\"" + std::string(c.presetType) + "\">\n    <comment>" +
                           c.program + " preset</comment>\n    <sub-class-of type=\"" + kSharedPresetType +
                           "\"/>"),
              std::string::npos)
        << package;
    // GLib's readers of the prefix's MIME database and desktop entries, as file managers ask them.
    const std::string share = (prefix / "share").string();
    const std::filesystem::path answer = m_folder / "gio.txt";
    const auto ask = [&](const std::string& what)
    {
        const std::string query = "XDG_DATA_HOME='" + share + "' XDG_DATA_DIRS='" + share +
                                  "' XDG_CONFIG_HOME='" + m_folder.string() + "' XDG_CONFIG_DIRS='" +
                                  m_folder.string() + "' gio " + what + " >'" + answer.string() + "' 2>&1";
        EXPECT_EQ(std::system(query.c_str()), 0) << ReadFile(answer);
        return ReadFile(answer);
    };
    const bool gio = std::system("command -v gio >/dev/null") == 0;
    if (std::system("command -v update-mime-database >/dev/null") == 0)
    {
        EXPECT_NE(ReadFile(prefix / "share/mime/globs2").find(std::string(c.presetType) + ":*.preset"),
                  std::string::npos)
            << "the install did not bring the prefix's MIME database up to date\n"
            << ReadFile(installLog);
        // The type of the program's installed factory preset as written, as an older program
        // or another tool leaves it, and of the other program's preset marked for this one;
        // a preset that tells neither program keeps the shared type.
        const SDesktopCase& other = std::string(c.program) == kCases[0].program ? kCases[1] : kCases[0];
        const auto factoryDefault = [&](const SDesktopCase& of)
        {
            return prefix / "lib" / of.command / (std::string(of.program) + " data") /
                   "Presets/Factory Presets/Default.preset";
        };
        const std::string text = ReadPresetText(factoryDefault(c));
        ASSERT_EQ(PresetMarkOf(text), std::string(" program=\"") + c.program + "\"") << text;
        const struct
        {
            const char* name;
            std::string text;
            const char* type;
        } files[] = {
            {"marked", text, c.presetType},
            {"without the mark", UnmarkedPresetText(text), c.presetType},
            {"with the mark last", ReorderedPresetText(text), c.presetType},
            {"the other program's marked for it",
             RemarkedPresetText(ReadPresetText(factoryDefault(other)), c.program), c.presetType},
            {"telling neither program", "<?xml version=\"1.0\"?>\n<Preset version=\"4\"/>\n",
             kSharedPresetType},
        };
        int written = 0;
        for (const auto& file : files)
        {
            if (!gio)
                break;
            SCOPED_TRACE(file.name);
            const std::filesystem::path path = m_folder / ("type " + std::to_string(written++) + ".preset");
            WritePresetText(path, file.text);
            EXPECT_NE(ask("info -a standard::content-type '" + path.string() + "'")
                          .find(std::string("standard::content-type: ") + file.type + "\n"),
                      std::string::npos)
                << ReadFile(answer);
        }
    }
    // The program opens its own type and the shared one: the default for its own, one of
    // the programs offered for the shared type.
    if (gio && std::system("command -v update-desktop-database >/dev/null") == 0)
    {
        const std::string entry = lower + ".desktop";
        const std::string own = ask(std::string("mime ") + c.presetType);
        EXPECT_EQ(own.substr(0, own.find('\n')).ends_with(": " + entry), true) << own;
        EXPECT_NE(ask(std::string("mime ") + kSharedPresetType).find("Registered applications:\n"),
                  std::string::npos)
            << ReadFile(answer);
        EXPECT_NE(ReadFile(answer).find("\t" + entry + "\n"), std::string::npos) << ReadFile(answer);
    }

    StartProgram(command.string(), display);
    const Window editor = WaitForWindow(c.program);
    ASSERT_NE(editor, 0u) << "no editor window\n" << Log();
    const Window question = WaitForWindow(kQuestion);
    ASSERT_NE(question, 0u) << "no first-run question\n" << Log();
    EXPECT_TRUE(WaitFor([&] { return ShowsColour(m_display, editor, c.skinColour); }, kWindowWait))
        << "the factory skin from the installed data folder does not show";
    EXPECT_FALSE(SplashShows(m_display)) << "the splash stays after the editor shows";

    XClassHint hint{};
    ASSERT_NE(XGetClassHint(m_display, editor, &hint), 0);
    EXPECT_EQ(std::string(hint.res_name), lower);
    EXPECT_EQ(std::string(hint.res_class), c.program);
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_EQ(ItemsOf(m_display, editor, "_NET_WM_PID"), std::vector<long>{long(m_program.Pid())});
    EXPECT_TRUE(HasItem(m_display, editor, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL"));

    Window owner = 0;
    ASSERT_NE(XGetTransientForHint(m_display, question, &owner), 0);
    EXPECT_EQ(owner, editor);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(m_display, question, &attributes), 0);
    EXPECT_EQ(attributes.override_redirect, False) << "the question is a managed window";
    EXPECT_TRUE(HasItem(m_display, question, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG"));
    EXPECT_TRUE(HasItem(m_display, question, "_NET_WM_STATE", "_NET_WM_STATE_MODAL"));
    EXPECT_GT(StackIndexOf(m_display, question), StackIndexOf(m_display, editor))
        << "the question opens above the editor";

    // Answered, the question opens the preferences, a dialog of the editor, and the
    // editor's message loop puts the menu bar into the editor's window.
    TypeKeyIn(m_display, question, XK_Return, false);
    const Window prefs = WaitForWindow("Audio/MIDI Preferences");
    ASSERT_NE(prefs, 0u) << Log();
    ASSERT_NE(XGetTransientForHint(m_display, prefs, &owner), 0);
    EXPECT_EQ(owner, editor);
    Window bar = 0;
    WaitFor(
        [&]
        {
            const std::vector<Window> children = ChildrenOf(m_display, editor);
            bar = children.size() == 1 ? children[0] : 0;
            return bar != 0;
        },
        kWindowWait);
    ASSERT_NE(bar, 0u) << "no menu bar inside the editor's window";
    XWindowAttributes strip{};
    ASSERT_NE(XGetWindowAttributes(m_display, bar, &strip), 0);
    XWindowAttributes whole{};
    ASSERT_NE(XGetWindowAttributes(m_display, editor, &whole), 0);
    EXPECT_EQ(strip.x, 0);
    EXPECT_EQ(strip.y, 0);
    EXPECT_EQ(strip.width, whole.width);
    EXPECT_EQ(strip.height, 20);
    SendCloseRequest(m_display, editor);
    EXPECT_TRUE(WaitFor([&] { return !m_program.Running(); }, 60s)) << Log();
}

INSTANTIATE_TEST_SUITE_P(Programs, X11InstalledProgram, testing::ValuesIn(kCases));

// A server of the test's own with openbox managing it, so that the window manager
// never reaches the other tests' windows.
class X11ProgramUnderOpenbox : public CDesktopTest
{
protected:
    void StartServers()
    {
        for (const char* tool : {"Xvfb", "openbox"})
            if (std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0)
                GTEST_SKIP() << tool << " is not installed";
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        ASSERT_TRUE(
            m_server.Start({"Xvfb", "-displayfd", "9", "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
                           m_folder / "xvfb.log", {}, pipeFds[1]));
        close(pipeFds[1]);
        std::string number;
        char digit = 0;
        while (read(pipeFds[0], &digit, 1) == 1 && digit != '\n')
            number += digit;
        close(pipeFds[0]);
        ASSERT_FALSE(number.empty()) << ReadFile(m_folder / "xvfb.log");
        m_displayName = ":" + number;
        ASSERT_TRUE(Open(m_displayName.c_str()));
        ASSERT_TRUE(m_manager.Start({"openbox"}, m_folder / "openbox.log", {"DISPLAY=" + m_displayName}));
        ASSERT_TRUE(WaitFor([&] { return WindowManagerRuns(m_display); }, 60s))
            << "openbox did not start\n"
            << ReadFile(m_folder / "openbox.log");
    }

    void TearDown() override
    {
        m_program.Stop();
        if (m_display != nullptr)
        {
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
        m_manager.Stop();
        m_server.Stop();
        CDesktopTest::TearDown();
    }

    CChild m_server;
    CChild m_manager;
    std::string m_displayName;
};

TEST_F(X11ProgramUnderOpenbox, TheQuestionIsADecoratedDialogThatStaysAboveTheClickedEditor)
{
    StartServers();
    if (IsSkipped() || HasFatalFailure())
        return;
    StartProgram(std::string(ORVEL_PROGRAMS_DIR) + "/Gritbox", m_displayName);
    const Window editor = WaitForWindow("Gritbox");
    ASSERT_NE(editor, 0u) << Log();
    const Window question = WaitForWindow(kQuestion);
    ASSERT_NE(question, 0u) << Log();
    const Window root = DefaultRootWindow(m_display);
    ASSERT_TRUE(
        WaitFor([&] { return ParentOf(m_display, question) != root && ParentOf(m_display, editor) != root; },
                kWindowWait))
        << "openbox does not frame the windows";

    // A click on the editor beside the question: the manager raises the editor's frame,
    // and keeps the modal question above it.
    XWindowAttributes place{};
    ASSERT_NE(XGetWindowAttributes(m_display, editor, &place), 0);
    ClickAt(m_display, editor, 10, place.height - 10);
    ClickAt(m_display, editor, place.width - 10, place.height - 10);
    XSync(m_display, False);
    EXPECT_GT(StackIndexOf(m_display, question), StackIndexOf(m_display, editor))
        << "the editor came above its modal question";
    // What openbox grants the question, a dialog of fixed size, and the editor: the
    // question cannot be maximised (openbox 3.6 draws its title layout's buttons on
    // every window, but leaves the actions out).
    EXPECT_TRUE(WaitFor(
        [&] { return HasItem(m_display, question, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_CLOSE"); },
        kWindowWait))
        << "openbox names no actions";
    for (const char* action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
        EXPECT_FALSE(HasItem(m_display, question, "_NET_WM_ALLOWED_ACTIONS", action)) << action;

    // No override-redirect window lies over the editor's frame: the menu bar is inside
    // the editor's own window, below the title bar.
    int frameX = 0, frameY = 0;
    Window child = 0;
    const Window frame = TopOf(m_display, editor);
    XTranslateCoordinates(m_display, frame, root, 0, 0, &frameX, &frameY, &child);
    int clientX = 0, clientY = 0;
    XTranslateCoordinates(m_display, editor, root, 0, 0, &clientX, &clientY, &child);
    EXPECT_GT(clientY, frameY) << "the title bar lies above the editor's window";
    XWindowAttributes frameSize{};
    ASSERT_NE(XGetWindowAttributes(m_display, frame, &frameSize), 0);
    for (Window top : ChildrenOf(m_display, root))
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(m_display, top, &attributes) == 0 || attributes.map_state != IsViewable ||
            !attributes.override_redirect || top == frame)
            continue;
        const bool overTitle = attributes.x < frameX + frameSize.width &&
                               attributes.x + attributes.width > frameX && attributes.y < clientY &&
                               attributes.y + attributes.height > frameY;
        EXPECT_FALSE(overTitle) << "an override-redirect window lies over the editor's title bar";
    }
}

} // namespace
} // namespace Orvel::Tests
