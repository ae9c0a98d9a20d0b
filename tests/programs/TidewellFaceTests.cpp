// Tidewell's face as a user reads it while a sender streams to it, from the server's
// pixels: the process on the test's X and JACK servers, the project's send filter
// streaming a tone to the port of its ".preset" argument.

#include "tests/programs/ProgramProcessFixture.h"
#include "tests/programs/TidewellFacePixels.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace Orvel::Tests
{
namespace
{

using X11TidewellFace = CProgramProcessTest;

// The window's picture with no sender is the reference kept in docs/pictures/tidewell.png,
// refreshed by running the test with ORVEL_REFRESH_PICTURES=1 (it then writes the picture
// it took in place of comparing it); look at the new picture before committing it.
namespace Face = TidewellFace;

TEST_F(X11TidewellFace, ShowsTheSendersNameAndBufferAndCountsDropoutsThatItsButtonResets)
{
    const std::filesystem::path writer = m_configHome / "writer";
    setenv("XDG_CONFIG_HOME", (writer / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (writer / "docs").c_str(), 1);
    const int port = Audio::Network::Testing::UnusedPort();
    ASSERT_GT(port, 0);
    // A buffer of 200 ms: a busy machine's jitter drops nothing out, a second's
    // interruption does.
    const std::filesystem::path preset = m_configHome / "receive.preset";
    ASSERT_TRUE(WriteReceiverPreset(preset, port, 9600));

    Start("Tidewell", true, {preset.string()});
    // "Cancel" (Escape) on the first-run question: no preferences over the face.
    const Window question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << "no first-run question\n" << Log();
    TypeKeyIn(m_display, question, XK_Escape, false);
    const Window editor = WaitForWindow("Tidewell");
    ASSERT_NE(editor, 0u) << "no editor window\n" << Log();
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, "Configure Audio Interface?") == 0; },
                        kWindowWait));

    // With no sender: the window as the reference shows it. The skin fills the bottom
    // of the window, whatever a menu bar above it takes.
    const std::filesystem::path referenceFile = std::filesystem::path(ORVEL_SOURCE_DIR) / "docs/pictures/tidewell.png";
    const std::filesystem::path shotFile = std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Tidewell-face.png";
    const SPixels reference = LoadPng(referenceFile);
    const bool update = std::getenv("ORVEL_REFRESH_PICTURES") != nullptr;
    ASSERT_TRUE(update || !reference.IsEmpty()) << "no reference picture " << referenceFile;
    SPixels face;
    double differing = 1.0;
    WaitFor(
        [&]
        {
            const SPixels shot = CaptureWindow(m_display, editor);
            if (shot.IsEmpty() || FindColour(shot, Face::kResetButton).IsEmpty())
                return !Running();
            const int width = update ? shot.width : reference.width;
            const int height = update ? shot.height : reference.height;
            if (width > shot.width || height > shot.height)
                return !Running();
            const SPixels previous = face;
            face.width = width;
            face.height = height;
            face.rgb.clear();
            for (int y = shot.height - height; y < shot.height; ++y)
                for (int x = 0; x < width; ++x)
                    face.rgb.push_back(shot.At(x, y));
            // A new reference is taken once two pictures in a row agree.
            differing = DifferingShare(face, update ? previous : reference, update ? 0 : 24);
            return differing < 0.005 || !Running();
        },
        kWindowWait);
    ASSERT_TRUE(SavePng(face, shotFile));
    if (update)
    {
        ASSERT_TRUE(SavePng(face, referenceFile)) << referenceFile;
    }
    EXPECT_LT(differing, 0.005) << "the face differs from " << referenceFile << " in " << 100.0 * differing
                                << " % of its pixels: " << shotFile;
    EXPECT_TRUE(FindColour(face, Face::kNameText).IsEmpty()) << "a sender's name shows before any sender";
    const SReading idle = Face::ReadLinkState(face);
    EXPECT_TRUE(Face::Reads(idle, "No sender")) << idle.text << " (likeness " << idle.likeness << ")";

    CToneSender sender(port, 2, CToneProbe::kFrequency, "Studio A", {"Left", "Right"});
    ASSERT_TRUE(WaitFor([&] { return sender.IsConnected() || !Running(); }, kWindowWait))
        << "the sender found no receiver on port " << port << "\n" << Log();

    // The name, the link's state and a filling buffer show.
    SPixels shot;
    SReading name, state;
    int lit = -1;
    WaitFor(
        [&]
        {
            shot = CaptureWindow(m_display, editor);
            name = Face::ReadSenderName(shot, {"Studio A", "[NOT CONNECTED]"});
            state = Face::ReadLinkState(shot);
            lit = Face::BufferBarLit(shot);
            return (Face::Reads(name, "Studio A") && Face::Reads(state, "Receiving") && lit > 0) || !Running();
        },
        kWindowWait);
    SavePng(shot, std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Tidewell-receiving.png");
    std::printf("Tidewell shows the sender's name \"%s\" (likeness %.2f), \"%s\" (likeness %.2f), the buffer "
                "bar lit over %d pixels\n",
                name.text.c_str(), name.likeness, state.text.c_str(), state.likeness, lit);
    EXPECT_EQ(name.text, "Studio A");
    EXPECT_GE(name.likeness, Face::kMinimumLikeness);
    EXPECT_TRUE(Face::Reads(state, "Receiving")) << state.text << " (likeness " << state.likeness << ")";
    EXPECT_GT(lit, 0) << "the buffer bar shows nothing while a sender streams";

    // Interruptions of a second until the count rises.
    auto dropouts = [&]
    {
        const SReading reading = Face::ReadDropouts(CaptureWindow(m_display, editor));
        return reading.likeness >= Face::kMinimumLikeness && !reading.text.empty()
                   ? std::atoi(reading.text.c_str())
                   : -1;
    };
    int before = -1;
    ASSERT_TRUE(WaitFor([&] { return (before = dropouts()) >= 0 || !Running(); }, kWindowWait));
    int after = before;
    WaitFor(
        [&]
        {
            sender.SetPaused(true);
            std::this_thread::sleep_for(1s);
            sender.SetPaused(false);
            return WaitFor([&] { return (after = dropouts()) > before; }, 5s) || !Running();
        },
        kWindowWait);
    std::printf("Tidewell's dropout count: %d before the interruptions, %d after\n", before, after);
    EXPECT_GT(after, before) << "the count does not rise when the stream stops";

    // A click on Reset, repeated if it went astray, brings the count back: to 0
    // on a quiet machine. A busy one can make the stream drop out on and on, so
    // that new dropouts come in before the face is read again; the count is let
    // climb first, and one below it after the click shows the reset as well.
    int beforeClick = -1;
    WaitFor(
        [&]
        {
            const int first = dropouts();
            std::this_thread::sleep_for(1s);
            beforeClick = dropouts();
            return (beforeClick > 0 && (beforeClick == first || beforeClick >= 50)) || !Running();
        },
        kWindowWait);
    const SBox button = FindColour(CaptureWindow(m_display, editor), Face::kResetButton);
    ASSERT_FALSE(button.IsEmpty());
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, editor, DefaultRootWindow(m_display), button.x + button.width / 2,
                          button.y + button.height / 2, &rootX, &rootY, &child);
    int reset = beforeClick;
    auto cleared = [&] { return reset == 0 || (reset >= 0 && reset < beforeClick); };
    WaitFor(
        [&]
        {
            XTestFakeMotionEvent(m_display, -1, rootX, rootY, CurrentTime);
            XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
            XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
            XSync(m_display, False);
            if (WaitFor([&] { return (reset = dropouts(), cleared()); }, 5s))
                return true;
            beforeClick = std::max(beforeClick, reset);
            return !Running();
        },
        kWindowWait);
    std::printf("Tidewell's dropout count after Reset: %d (%d before the click)\n", reset, beforeClick);
    EXPECT_TRUE(cleared()) << "Reset does not clear the count: " << beforeClick << " before the click, " << reset
                           << " after";

    ASSERT_TRUE(Running()) << Log();
    RequestClose(editor);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

} // namespace
} // namespace Orvel::Tests
