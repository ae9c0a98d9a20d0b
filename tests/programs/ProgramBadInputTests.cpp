// The programs given bad input, as a user meets it: a preset that is no preset or the
// other program's, from the command line (several in a row too) or the preset bar, a
// settings file that was cut short, a settings folder that cannot be made, and another
// protocol on Tidewell's receive port. Each is said once, in a window where the user
// looks and in one line of the program's log, and nothing the user had is lost.

#include "tests/programs/GritboxPresetBarFixture.h"
#include "tests/programs/ProgramProcessFixture.h"
#include "tests/programs/WindowPixels.h"

#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "platform/net/Socket.h"
#include "tests/audioio/network/NetworkSendTestSupport.h"
#include "tests/audioio/network/PacedLines.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace Orvel::Tests
{
namespace
{

using X11GritboxBadInput = CProgramProcessTest;
using X11GritboxPresetBar = CGritboxPresetBarTest;
using X11TidewellBadInput = CProgramProcessTest;

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A message box's layout: lines of text from its top left margin (below its heading), one every line pitch,
// in its font size, black on its grey, with cairo's default antialiasing.
constexpr int kBoxMargin = 12;
constexpr int kBoxFontSize = 12;
constexpr int kBoxLinePitch = 18;
constexpr std::uint32_t kBoxText = 0x000000;
constexpr std::uint32_t kBoxBackground = 0xF0F0F0;
constexpr double kMinimumLikeness = 0.9;

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end = text.find(separator); end != std::string::npos; end = text.find(separator, start))
    {
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The text a message box shows, read from its pixels with the words of `expected`: the
// box breaks a long line between words, so each line of ink is read as the run of the
// paragraph's next words that it is most alike. The reading ends at a line that shows
// none of them, and is then shorter than `expected`.
std::string ReadBoxText(Display* display, Window box, const std::string& expected)
{
    const SPixels pixels = CaptureWindow(display, box);
    std::string read;
    int line = 0;
    for (const std::string& paragraph : Split(expected, '\n'))
    {
        if (line > 0)
            read += '\n';
        const std::vector<std::string> words = Split(paragraph, ' ');
        for (std::size_t next = 0; next < words.size(); ++line)
        {
            std::vector<std::string> runs;
            // A line of the box holds far fewer words than this: longer runs need not be tried.
            constexpr std::size_t kMostWordsOnALine = 16;
            for (std::size_t end = next; end < words.size() && end < next + kMostWordsOnALine; ++end)
                runs.push_back(end == next ? words[end] : runs.back() + " " + words[end]);
            const int baseline = kBoxHeadingHeight + kBoxMargin + kBoxFontSize + line * kBoxLinePitch;
            const SReading reading = ReadText(
                pixels,
                {kBoxMargin, baseline - kBoxFontSize - 1, pixels.width - 2 * kBoxMargin, kBoxLinePitch},
                kBoxText, kBoxBackground, runs, false, ETextSmoothing::Grey);
            if (reading.text.empty() || reading.likeness < kMinimumLikeness)
                return read;
            read += (next > 0 ? " " : "") + reading.text;
            next += std::size_t(std::find(runs.begin(), runs.end(), reading.text) - runs.begin()) + 1;
        }
    }
    return read;
}

// A garbage preset argument: the program starts at "Default" as before, and says why in
// one error box over the editor, once the first-run question is gone.
TEST_F(X11GritboxBadInput, APresetArgumentThatIsNoPresetIsSaidOnceInABoxAndTheLog)
{
    const std::filesystem::path garbage = m_configHome / "garbage.preset";
    std::ofstream(garbage) << "\x89PNG\r\n not a preset \x01\x02\x03";
    Start("Gritbox", true, {garbage.string()});
    const Window question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << Log();
    RequestClose(question);
    const Window box = WaitForWindow("Load Preset Error");
    ASSERT_NE(box, 0u) << "the bad preset was not said in a window\n" << Log();
    RequestClose(box);
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, "Load Preset Error") == 0 || !Running(); },
                        kWindowWait));
    // Ctrl+P is handled behind any second box: once the preferences show, it would be there.
    const Window editor = WaitForWindow("Gritbox");
    ASSERT_NE(editor, 0u) << Log();
    PressCtrlKeyIn(editor, XK_p);
    ASSERT_NE(WaitForWindow("Audio/MIDI Preferences"), 0u) << Log();
    EXPECT_EQ(FindWindowByTitle(m_display, "Load Preset Error"), 0u) << "said twice";
    EXPECT_EQ(
        Count(Log(),
              "Gritbox: Could not load the preset file \"" + garbage.string() +
                  "\": it is not a preset file, or it is damaged. The current preset \"Default\" stays."),
        1u)
        << Log();
    ASSERT_TRUE(Running()) << Log();
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

// The other program's factory preset as the argument (as a double-click that opened the
// wrong program gives it): refused once in the box and the log, naming the program it is for.
struct SOtherPresetCase
{
    const char* program;
    const char* other;
    const char* preset; // below the other program's "Factory Presets"
};

void PrintTo(const SOtherPresetCase& c, std::ostream* out)
{
    *out << c.program;
}

class X11OtherProgramsPreset : public CProgramProcessTest,
                               public testing::WithParamInterface<SOtherPresetCase>
{
};

TEST_P(X11OtherProgramsPreset, IsRefusedInABoxAndTheLogNamingItsProgram)
{
    const SOtherPresetCase& c = GetParam();
    const std::filesystem::path preset = std::filesystem::path(ORVEL_PROGRAMS_DIR) /
                                         (std::string(c.other) + " data") / "Presets" / "Factory Presets" /
                                         c.preset;
    ASSERT_TRUE(std::filesystem::is_regular_file(preset)) << preset;
    Start(c.program, true, {preset.string()});
    const Window question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << Log();
    RequestClose(question);
    const Window box = WaitForWindow("Load Preset Error");
    ASSERT_NE(box, 0u) << "the other program's preset was not refused in a window\n" << Log();
    EXPECT_EQ(Count(Log(), std::string(c.program) + ": Could not load the preset file \"" + preset.string() +
                               "\": it is a " + c.other + " preset. The current preset \"Default\" stays."),
              1u)
        << Log();
    RequestClose(box);
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, "Load Preset Error") == 0 || !Running(); },
                        kWindowWait));
    ASSERT_TRUE(Running()) << Log();
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

const SOtherPresetCase kOtherPresetCases[] = {
    {"Gritbox", "Tidewell", "Local Machine.preset"},
    {"Tidewell", "Gritbox", "Amps/Blues Crunch.preset"},
};

INSTANTIATE_TEST_SUITE_P(Programs, X11OtherProgramsPreset, testing::ValuesIn(kOtherPresetCases),
                         [](const testing::TestParamInfo<SOtherPresetCase>& info)
                         { return info.param.program; });

// The text of a message box as a user copies it (Ctrl+C), once it holds `said` or the
// program ended.
std::string CopiedBoxText(Display* display, Window box, const std::string& said,
                          const std::function<bool()>& running)
{
    std::string copied;
    WaitFor(
        [&]
        {
            TypeKeyIn(display, box, XK_c, true);
            copied = ClipboardText(display);
            return copied.find(said) != std::string::npos || !running();
        },
        kWindowWait);
    return copied;
}

// The preset bar's name as Gritbox's skin draws it, read as the one of `names` it shows:
// the text in the bar's name panel, the first run of the panel's colour in the face's
// top row (the face fills the window's bottom, below any menu bar).
std::string GritboxBarPresetName(Display* display, Window editor, const std::vector<std::string>& names)
{
    constexpr int kTopRowHeight = 48;
    constexpr std::uint32_t kPanel = 0x140C07;
    constexpr std::uint32_t kText = 0xF5E6C8;
    const SPixels pixels = CaptureWindow(display, editor);
    const SBox panel =
        FindColour(pixels, kPanel, {0, pixels.height - kFaceHeight, pixels.width, kTopRowHeight});
    if (panel.width <= 0)
        return "";
    return ReadText(pixels, panel, kText, kPanel, names, false).text;
}

// Several presets on the command line are taken in order once the first-run question is
// gone: one that does not load is said when its turn comes, while the preset before it is
// the current one, shown in the bar and named in the box as the one that stays; the
// presets after it load only once its box was closed. The log says each in the same order.
TEST_F(X11GritboxBadInput, SeveralPresetArgumentsComeInOrderEachBoxNamingThePresetThatStays)
{
    const std::filesystem::path writer = m_configHome / "writer";
    setenv("XDG_CONFIG_HOME", (writer / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (writer / "docs").c_str(), 1);
    const std::filesystem::path good = m_configHome / "old-gritbox.preset";
    {
        const auto plugin = MakeProgramPlugin(MakeGritboxSetup());
        ASSERT_TRUE(plugin->GetPresetsManager()->SavePreset(good.c_str(), "Init"));
    }
    const std::filesystem::path other = std::filesystem::path(ORVEL_PROGRAMS_DIR) / "Tidewell data" /
                                        "Presets" / "Factory Presets" / "Local Machine.preset";
    const std::filesystem::path garbage = m_configHome / "garbage.preset";
    std::ofstream(garbage) << "not a preset";
    Start("Gritbox", true, {other.string(), good.string(), garbage.string()});
    ASSERT_TRUE(CloseQuestion()) << Log();
    const Window editor = WaitForWindow("Gritbox");
    ASSERT_NE(editor, 0u) << Log();

    struct SBoxCase
    {
        std::filesystem::path file;
        std::string why;
        std::string stays;
    };
    const SBoxCase boxes[] = {
        {other, "it is a Tidewell preset", "Default"},
        {garbage, "it is not a preset file, or it is damaged", "old-gritbox"},
    };
    const std::vector<std::string> names = {"Default", "old-gritbox"};
    std::size_t logged = 0;
    for (const SBoxCase& c : boxes)
    {
        SCOPED_TRACE(c.file.filename().string());
        const Window box = WaitForWindow("Load Preset Error");
        ASSERT_NE(box, 0u) << Log();
        const std::string said = "Could not load the preset file \"" + c.file.string() + "\": " + c.why +
                                 ". The current preset \"" + c.stays + "\" stays.";
        const std::string copied = CopiedBoxText(m_display, box, said, [&] { return Running(); });
        EXPECT_NE(copied.find(said), std::string::npos) << copied;
        EXPECT_EQ(GritboxBarPresetName(m_display, editor, names), c.stays);
        const std::size_t line = Log().find("Gritbox: " + said + "\n");
        EXPECT_NE(line, std::string::npos) << Log();
        EXPECT_GE(line, logged) << "said out of order\n" << Log();
        logged = line;
        RequestClose(box);
        ASSERT_TRUE(
            WaitFor([&] { return FindWindowByTitle(m_display, "Load Preset Error") != box || !Running(); },
                    kWindowWait));
    }
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, "Load Preset Error") == 0 || !Running(); },
                        kWindowWait));
    // Nothing after the last box: the preset that loaded stays.
    EXPECT_EQ(GritboxBarPresetName(m_display, editor, names), "old-gritbox");
    EXPECT_EQ(Count(Log(), "Could not load the preset file"), 2u) << Log();
    ASSERT_TRUE(Running()) << Log();
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

// A file refused from the preset bar, by a pick in its presets menu or through its
// "Load...", is said as one from the command line is: a box whose text names the file,
// why and the preset that stays, and the same line, once, in the log.
TEST_F(X11GritboxPresetBar, AFileRefusedFromItsMenuOrLoadIsSaidInABoxAndTheLog)
{
    const struct
    {
        const char* name;
        std::function<void(Window editor)> load;
    } ways[] = {
        {"a pick in the presets menu, below \"Factory Presets\"",
         [this](Window editor)
         {
             if (const Window menu = OpenPresetsMenu(editor))
                 PickMenuEntry(menu, 1);
         }},
        {"Load...",
         [this](Window editor)
         {
             if (const Window dialog = OpenLoadDialog(editor))
                 ChooseBadPresetIn(dialog);
         }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        const Window editor = StartWithoutQuestion();
        ASSERT_NE(editor, 0u) << Log();
        ASSERT_TRUE(PlaceBadPreset()) << Log();
        way.load(editor);
        const Window box = WaitForWindow("Load Preset Error");
        ASSERT_NE(box, 0u) << "the refused file was not said in a box\n" << Log();
        const std::filesystem::path file = m_configHome / "Documents/Zentrik/Gritbox/Presets" / kBadPreset;
        const std::string said =
            "Could not load the preset file \"" + file.string() +
            "\": it is not a preset file, or it is damaged. The current preset \"Default\" stays.";
        const std::string copied = CopiedBoxText(m_display, box, said, [&] { return Running(); });
        EXPECT_NE(copied.find(said), std::string::npos) << copied;
        EXPECT_EQ(Count(Log(), "Gritbox: " + said + "\n"), 1u) << Log();
        RequestClose(box);
        ASSERT_TRUE(Gone("Load Preset Error")) << Log();
        ASSERT_TRUE(Running()) << Log();
        kill(m_child, SIGTERM);
        EXPECT_EQ(WaitForExit(), 0) << Log();
    }
}

// A settings file cut short is kept beside the new one, whole, and the question says so;
// a settings folder that cannot be made is said in a box before the question.
TEST_F(X11GritboxBadInput, ADamagedSettingsFileIsKeptAndAnUnwritableSettingsFolderIsSaid)
{
    const std::filesystem::path folder = m_configHome / "Zentrik" / "Gritbox";
    std::filesystem::create_directories(folder);
    const std::string damaged = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config configIndex=\"-1\" subSys";
    std::ofstream(folder / "audio-midi-setup.xml") << damaged;
    Start("Gritbox");
    Window question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << Log();
    const std::filesystem::path file = folder / "audio-midi-setup.xml";
    const std::string told = "Could not read the audio/MIDI setup file \"" + file.string() +
                             "\": it is no audio/MIDI setup, or it is damaged. It was kept as \"" +
                             file.string() + ".damaged\", and the default setup replaces it.";
    const std::string said = told + "\nDo you want to open the audio preferences to set them up now?";
    // Read once it is painted: the window shows before its first paint.
    std::string shown;
    WaitFor([&] { return (shown = ReadBoxText(m_display, question, said)) == said || !Running(); },
            kWindowWait);
    EXPECT_EQ(shown, said);
    RequestClose(question);
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, "Configure Audio Interface?") == 0; },
                        kWindowWait));
    EXPECT_EQ(FindWindowByTitle(m_display, "Settings Folder"), 0u) << "the folder can be written";
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
    EXPECT_EQ(ReadFile(folder / "audio-midi-setup.xml.damaged"), damaged);
    EXPECT_NE(ReadFile(folder / "audio-midi-setup.xml").find("<Config"), std::string::npos) << "a new whole file";
    EXPECT_EQ(Count(Log(), "audio: " + told), 1u) << "the log says the same, once\n" << Log();

    // A file where the maker's folder should be: nothing can be saved, which the user learns.
    std::filesystem::remove_all(m_configHome / "Zentrik");
    std::ofstream(m_configHome / "Zentrik") << "in the way";
    Start("Gritbox");
    const Window box = WaitForWindow("Settings Folder");
    ASSERT_NE(box, 0u) << "the unwritable folder was not said in a window\n" << Log();
    RequestClose(box);
    question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << Log();
    RequestClose(question);
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, "Configure Audio Interface?") == 0; },
                        kWindowWait));
    EXPECT_EQ(FindWindowByTitle(m_display, "Settings Folder"), 0u) << "said twice";
    ASSERT_TRUE(Running()) << Log();
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
    EXPECT_EQ(
        Count(Log(), "Gritbox: Could not write to the settings folder \"" +
                         (m_configHome / "Zentrik" / "Gritbox").string() +
                         "\": the folder does not exist and cannot be made. The audio/MIDI setup of this "
                         "run will not be kept."),
        1u)
        << Log();
}

// Random bytes and a web browser's request on the receive port: one line each in the
// log (paced), the connections closed, and a sender of the project's protocol served after them:
// its tone comes out of Tidewell's JACK outputs, which were silent before it.
TEST_F(X11TidewellBadInput, AnotherProtocolOnTheReceivePortLeavesOneLineEachAndTheNextSenderIsHeard)
{
    const std::filesystem::path writer = m_configHome / "writer";
    setenv("XDG_CONFIG_HOME", (writer / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (writer / "docs").c_str(), 1);
    const int port = Audio::Network::Test::UnusedPort();
    ASSERT_GT(port, 0);
    const std::filesystem::path preset = m_configHome / "receive.preset";
    ASSERT_TRUE(WriteReceiverPreset(preset, port));
    Start("Tidewell", true, {preset.string()});
    const Window question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << Log();
    PressReturnIn(question);
    const auto listened = [&]
    {
        const Net::SocketHandle socket = Net::ConnectTcp("localhost", port, Net::STimeout{1, 0}, false, {});
        Net::CloseSocket(socket);
        return socket != Net::kInvalidSocket;
    };
    ASSERT_TRUE(WaitFor([&] { return listened() || !Running(); }, kWindowWait)) << Log();

    std::vector<unsigned char> noise(8192);
    std::uint32_t seed = 777;
    for (unsigned char& byte : noise)
    {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(seed >> 24);
    }
    noise[0] = 'x';
    const std::string http = "GET /index.html HTTP/1.1\r\nHost: localhost\r\nUser-Agent: test\r\n\r\n";
    for (const std::vector<unsigned char>& wire :
         {noise, std::vector<unsigned char>(http.begin(), http.end()), noise})
    {
        const Net::SocketHandle raw = Net::ConnectTcp("localhost", port, Net::STimeout{2, 0}, true, {});
        ASSERT_NE(raw, Net::kInvalidSocket);
        Net::CSocketStream stream(raw, {2, 0}, {2, 0});
        stream.Write(wire.data(), wire.size());
        // The receiver closes the connection: the read ends without an answer.
        char reply[64];
        long got = 1;
        WaitFor([&] { return (got = stream.Read(reply, sizeof reply)) <= 0 || !Running(); }, kWindowWait);
        EXPECT_LE(got, 0) << "answered another protocol";
        Net::CloseSocket(raw);
    }
    // One line each, or counted in the line said for those held back (at most one a second).
    const std::string line = "port " + std::to_string(port) + " something that is not a network audio stream";
    const auto said = [&] { return Audio::Network::Test::CountPacedLines(Log(), line); };
    EXPECT_TRUE(WaitFor([&] { return said() >= 3 || !Running(); }, kWindowWait)) << Log();
    EXPECT_EQ(said(), 3u) << Log();
    EXPECT_GE(Count(Log(), line), 1u) << Log();
    EXPECT_TRUE(listened()) << "the port is still served\n" << Log();

    CToneProbe probe;
    ASSERT_TRUE(probe.IsOpen());
    ASSERT_TRUE(WaitFor([&] { return probe.ListenTo("Tidewell") || !Running(); }, kWindowWait)) << Log();
    probe.StartRecording();
    ASSERT_TRUE(WaitFor([&] { return probe.IsRecorded(); }, kWindowWait));
    const double before = probe.LevelAt(CToneProbe::kFrequency);
    {
        CToneSender sender(port, 2, CToneProbe::kFrequency);
        ASSERT_TRUE(WaitFor([&] { return sender.IsConnected() || !Running(); }, kWindowWait))
            << "the sender found no receiver after the bad bytes\n"
            << Log();
        const auto [fundamental, elsewhere] = probe.RecordUntilTone([&] { return Running(); }, kWindowWait);
        EXPECT_LT(before, 1.0) << "sound came out before the sender's stream";
        EXPECT_GT(fundamental, 100.0) << "the sender's tone does not come out after the bad bytes\n" << Log();
        EXPECT_GT(fundamental, 10.0 * elsewhere);
    }
    ASSERT_TRUE(Running()) << Log();
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

} // namespace
} // namespace Orvel::Tests
