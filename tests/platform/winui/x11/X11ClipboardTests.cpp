// The clipboard on the X CLIPBOARD selection, with a peer client made by the test on a
// second Display connection: it asks for our text with XConvertSelection, and owns the
// selection itself to hand text to us. Needs DISPLAY (run under Xvfb as "x11").

#include "platform/winui/queue/backend.h"
#include "platform/winui/exchange/clipboard_internal.h"
#include "platform/winui/queue/testing.h"
#include "platform/winui/x11/x11_errors.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

// After GoogleTest: Xlib's macros (None, Bool, Status) would break its templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
using namespace Orvel::WinUi;
namespace T = Orvel::WinUi::Testing;

// Plays both sides of a clipboard exchange: the layer runs on its X11 backend, and `m_peer` is a
// second connection acting as another program. Both are driven from the test's thread, so a wait
// for the layer's answer has to pump the layer meanwhile.
class X11Clipboard : public ::testing::Test
{
public:
    void SetUp() override
    {
        // An empty DISPLAY counts as unset. The skip leaves SetUp early, and TearDown still runs,
        // with `m_peer` null.
        if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0')
            GTEST_SKIP() << "no X display (DISPLAY is not set); the test script runs these under Xvfb";
        std::string error;
        ASSERT_TRUE(UseX11Backend(&error)) << error;
        m_peer = XOpenDisplay(nullptr);
        ASSERT_NE(m_peer, nullptr);
        // Never mapped: it only gives the peer a window to own the selection with and to receive
        // properties on.
        m_peerWindow = XCreateSimpleWindow(m_peer, DefaultRootWindow(m_peer), 0, 0, 1, 1, 0, 0, 0);
        m_clipboard = XInternAtom(m_peer, "CLIPBOARD", False);
        m_targets = XInternAtom(m_peer, "TARGETS", False);
        m_utf8 = XInternAtom(m_peer, "UTF8_STRING", False);
        m_property = XInternAtom(m_peer, "PEER_RECEIVED", False);
        // The window must exist on the server before the layer's own connection refers to it.
        XSync(m_peer, False);
    }

    void TearDown() override
    {
        // Closing the connection also destroys the peer's window and ends any selection it still
        // owns.
        if (m_peer != nullptr)
            XCloseDisplay(m_peer);
        // Runs after a skip or a failed setup too, so later tests in this process do not inherit
        // the X11 backend.
        T::UseMemoryBackend();
    }

    static void Pump() { T::PumpUntilIdle(LayerNowMs() + 2000); }

    // The peer asks the selection's owner for a target while our side pumps; the
    // answer's property as bytes (32-bit items as longs), or "<refused>".
    std::string PeerConvert(Atom target, Atom* type = nullptr, int* chunks = nullptr)
    {
        // Chunked transfers are paced by property notices, which arrive only if selected.
        // Selecting before the request means that no early one is missed.
        XSelectInput(m_peer, m_peerWindow, PropertyChangeMask);
        // Removes what an earlier conversion may have left, so that it cannot be read as this
        // answer.
        XDeleteProperty(m_peer, m_peerWindow, m_property);
        XConvertSelection(m_peer, m_clipboard, target, m_property, m_peerWindow, CurrentTime);
        XSync(m_peer, False);
        XEvent answer;
        bool answered = false;
        // The selection's owner is served by this same thread, so blocking on the peer's
        // connection would wait for an answer that nobody is producing. Pumping and checking take
        // turns instead.
        for (const Orvel::Tests::CDeadline limit; (!answered) && !limit.Passed();)
        {
            Pump();
            answered = XCheckTypedWindowEvent(m_peer, m_peerWindow, SelectionNotify, &answer);
            if (!answered)
            {
                // Sleeps until the peer's connection has data, but at most 5 ms, so the layer is
                // soon pumped again.
                pollfd fd{ConnectionNumber(m_peer), POLLIN, 0};
                poll(&fd, 1, 5);
            }
        }
        if (!answered)
            return "<no answer>";
        // A selection notice without a property is how an owner declines a target.
        if (answer.xselection.property == 0)
            return "<refused>";
        Atom gotType = 0;
        std::string bytes = TakeProperty(&gotType);
        // INCR means that the property held only a size and that the text follows in pieces.
        if (gotType == XInternAtom(m_peer, "INCR", False))
        {
            // Deleting the size asked for the first chunk; each deletion asks for the next.
            bytes.clear();
            int count = 0;
            // One deadline covers the whole transfer. If it passes, the bytes gathered so far are
            // returned and the caller's comparison fails.
            for (const Orvel::Tests::CDeadline limit; !limit.Passed();)
            {
                Pump();
                XEvent notice;
                if (!XCheckTypedWindowEvent(m_peer, m_peerWindow, PropertyNotify, &notice))
                {
                    pollfd fd{ConnectionNumber(m_peer), POLLIN, 0};
                    poll(&fd, 1, 2);
                    continue;
                }
                // Deleting the property raises notices as well; only a new value carries data.
                if (notice.xproperty.atom != m_property || notice.xproperty.state != PropertyNewValue)
                    continue;
                Atom chunkType = 0;
                std::string chunk = TakeProperty(&chunkType);
                if (chunkType == 0)
                    continue; // the size property's own notice, read already
                // Replaces INCR, so the caller sees the type of the data itself.
                gotType = chunkType;
                // An empty chunk ends the transfer and is not counted.
                if (chunk.empty())
                    break;
                bytes += chunk;
                ++count;
            }
            if (chunks != nullptr)
                *chunks = count;
        }
        if (type != nullptr)
            *type = gotType;
        return bytes;
    }

    // The peer window's received property, read and deleted.
    std::string TakeProperty(Atom* type)
    {
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is in 32-bit units, so up to 4 MiB is read at once. The server deletes the
        // property only when nothing is left unread, and in a chunked transfer that deletion asks
        // for the next piece.
        XGetWindowProperty(m_peer, m_peerWindow, m_property, 0, 1 << 20, True, AnyPropertyType, type, &format,
                           &items, &after, &data);
        // Xlib returns 32-bit items as longs: with 8-byte longs, three atoms take 24 bytes, not
        // 12. A missing property has format 0 and no items, which gives an empty string.
        std::size_t unit = format == 32 ? sizeof(long) : std::size_t(format / 8);
        std::string bytes = data != nullptr ? std::string(reinterpret_cast<char*>(data), items * unit) : "";
        if (data != nullptr)
            XFree(data);
        return bytes;
    }

    // Reads the TARGETS answer as a list of atoms and returns their names in the owner's order. A
    // refusal or a timeout leaves `type` at 0 and so gives an empty list.
    std::vector<std::string> PeerTargets()
    {
        Atom type = 0;
        std::string bytes = PeerConvert(m_targets, &type);
        std::vector<std::string> names;
        if (type != XA_ATOM)
            return names;
        // Steps by the size of an Atom, which is the long that each item was stored as.
        for (std::size_t at = 0; at + sizeof(Atom) <= bytes.size(); at += sizeof(Atom))
        {
            Atom atom = *reinterpret_cast<const Atom*>(bytes.data() + at);
            char* name = XGetAtomName(m_peer, atom);
            names.push_back(name != nullptr ? name : "?");
            if (name != nullptr)
                XFree(name);
        }
        return names;
    }

    // Pumps until the sequence number leaves `from`; the number then.
    static DWORD WaitForSequenceChange(DWORD from)
    {
        // On a timeout the result still equals `from`, so callers have to compare the two.
        for (const Orvel::Tests::CDeadline limit; (GetClipboardSequenceNumber() == from) && !limit.Passed();)
        {
            Pump();
            usleep(5000);
        }
        return GetClipboardSequenceNumber();
    }

    Display* m_peer = nullptr;
    ::Window m_peerWindow = 0;
    Atom m_clipboard = 0;
    Atom m_targets = 0;
    Atom m_utf8 = 0;
    Atom m_property = 0;
};

// The peer owns the selection and answers TARGETS and UTF8_STRING on its own thread.
class PeerOwner
{
public:
    // With `chunk` above 0, text longer than it goes incrementally in chunks of that size.
    PeerOwner(Display* display, ::Window window, const std::string& text, std::size_t chunk = 0)
        : m_display(display), m_window(window), m_chunk(chunk)
    {
        // Set up on the caller's thread, before the serving thread exists to use the connection.
        m_clipboard = XInternAtom(display, "CLIPBOARD", False);
        m_targets = XInternAtom(display, "TARGETS", False);
        m_utf8 = XInternAtom(display, "UTF8_STRING", False);
        XSetSelectionOwner(display, m_clipboard, window, CurrentTime);
        // The server has handled the ownership request by the time this returns.
        XSync(display, False);
        // Started last, when the atoms it reads are set. The lambda copies the text, because
        // callers may pass a temporary.
        m_thread = std::thread([this, text] { Serve(text); });
    }
    // Until the join returns, the connection belongs to the serving thread. Tests therefore keep
    // this object in an inner block and use `m_peer` again only after it.
    ~PeerOwner()
    {
        m_stop = true;
        m_thread.join();
    }
    // Counted on the serving thread and read by the test, hence atomic.
    std::atomic<int> lostOwnership{0};

private:
    void Serve(const std::string& text)
    {
        while (!m_stop)
        {
            // XNextEvent would block on a quiet connection and never notice `m_stop`. Polling for
            // at most 5 ms bounds how long the destructor waits.
            if (XPending(m_display) == 0)
            {
                pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
                poll(&fd, 1, 5);
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == SelectionClear)
                ++lostOwnership;
            // The requestor deletes the property when it has read it, and that is the request for
            // more. Outside a transfer `m_requestor` is 0, so other deletions do not match.
            if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete &&
                event.xproperty.window == m_requestor && event.xproperty.atom == m_requestorProperty)
            {
                // The next chunk, or the empty one that ends the transfer.
                const std::size_t count = std::min(m_chunk, text.size() - m_sent);
                XChangeProperty(m_display, m_requestor, m_requestorProperty, m_utf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data() + m_sent), int(count));
                // With 250 KiB of text and chunks of 100 KiB, the writes are 100, 100, 50 and
                // finally 0 KiB.
                m_sent += count;
                // The empty write was the end marker, so the deletion that follows it must not
                // start another one.
                if (count == 0)
                    m_requestor = 0;
                XFlush(m_display);
                continue;
            }
            if (event.type != SelectionRequest)
                continue;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            // The request's fields are copied back so that the requestor can match the notice to
            // what it asked.
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.requestor = request.requestor;
            reply.selection = request.selection;
            reply.target = request.target;
            reply.property = request.property;
            reply.time = request.time;
            if (request.target == m_targets)
            {
                // For format 32 Xlib expects an array of longs, which is the size of an Atom.
                Atom offered[] = {m_targets, m_utf8};
                XChangeProperty(m_display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(offered), 2);
            }
            else if (request.target == m_utf8 && m_chunk > 0 && text.size() > m_chunk)
            {
                // Without this the requestor's deletions would not be reported to this connection,
                // and the transfer would stop after the size. Event masks are kept per client, so
                // the requestor's own selection is unaffected.
                XSelectInput(m_display, request.requestor, PropertyChangeMask);
                long size = long(text.size());
                XChangeProperty(m_display, request.requestor, request.property,
                                XInternAtom(m_display, "INCR", False), 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(&size), 1);
                // Remembers one transfer at a time; the deletion branch above continues from here.
                m_requestor = request.requestor;
                m_requestorProperty = request.property;
                m_sent = 0;
            }
            else if (request.target == m_utf8)
                XChangeProperty(m_display, request.requestor, request.property, m_utf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
            else
                reply.property = 0;
            // Sent after the property is written, so the data is there when the requestor reacts
            // to the notice.
            XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
            XFlush(m_display);
        }
    }

    Display* m_display;
    ::Window m_window;
    Atom m_clipboard = 0;
    Atom m_targets = 0;
    Atom m_utf8 = 0;
    std::size_t m_chunk;
    ::Window m_requestor = 0;
    Atom m_requestorProperty = 0;
    // Bytes of the text already written in the current chunked transfer.
    std::size_t m_sent = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST_F(X11Clipboard, OurTextAndFormatsReachAPeerClient)
{
    UINT own = RegisterClipboardFormatA("Orvel x11 preset");
    // The literal is split because the "e" after \x9F is a hex digit and would be read as part of
    // the escape.
    ASSERT_TRUE(Detail::PutClipboardText(nullptr, "Gr\xC3\xBC\xC3\x9F"
                                                  "e \xF0\x9F\x8E\xB8"));
    // Opened without emptying, so the custom format joins the text instead of replacing it.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3);
    static_cast<char*>(GlobalLock(block))[0] = 'p';
    GlobalUnlock(block);
    // On success the clipboard owns the block, so the test does not free it.
    ASSERT_NE(SetClipboardData(own, block), nullptr);
    ASSERT_TRUE(CloseClipboard());
    Pump();
    EXPECT_NE(XGetSelectionOwner(m_peer, m_clipboard), 0u);

    EXPECT_EQ(PeerTargets(), (std::vector<std::string>{"TARGETS", "UTF8_STRING", "Orvel x11 preset"}));
    Atom type = 0;
    EXPECT_EQ(PeerConvert(m_utf8, &type), "Gr\xC3\xBC\xC3\x9F"
                                          "e \xF0\x9F\x8E\xB8");
    EXPECT_EQ(type, m_utf8);
    // The length is given explicitly because the expected bytes contain zeros.
    EXPECT_EQ(PeerConvert(XInternAtom(m_peer, "Orvel x11 preset", False)), std::string("p\0\0", 3));
    // A target missing from the list above has to be declined rather than left unanswered.
    EXPECT_EQ(PeerConvert(XA_PIXMAP), "<refused>");
}

TEST_F(X11Clipboard, APeerTakingTheClipboardMovesTheSequenceAndGivesItsText)
{
    ASSERT_TRUE(Detail::PutClipboardText(nullptr, "ours before"));
    Pump();
    DWORD before = GetClipboardSequenceNumber();
    {
        PeerOwner owner(m_peer, m_peerWindow, "from the peer \xE2\x9C\x93\nline two");
        DWORD after = WaitForSequenceChange(before);
        EXPECT_NE(after, before) << "XFixes told of the new owner";

        EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
        std::string text;
        ASSERT_TRUE(Detail::ReadClipboardText(nullptr, &text));
        EXPECT_EQ(text, "from the peer \xE2\x9C\x93\nline two");
        EXPECT_EQ(GetClipboardSequenceNumber(), after) << "reading changes nothing";

        // Taking it back: the peer loses the selection and we serve again.
        ASSERT_TRUE(Detail::PutClipboardText(nullptr, "ours again"));
        // Lets the layer claim the selection before the peer's loss of it is awaited.
        Pump();
        EXPECT_GT(GetClipboardSequenceNumber(), after);
        // No pumping here: the notice goes to the peer, whose own thread reads it.
        for (const Orvel::Tests::CDeadline limit; (owner.lostOwnership == 0) && !limit.Passed();)
            usleep(5000);
        EXPECT_EQ(owner.lostOwnership, 1);
    }
    // Outside the block, so the serving thread has ended and `m_peer` can be used from here again.
    EXPECT_EQ(PeerConvert(m_utf8), "ours again");
}

TEST_F(X11Clipboard, TextWithoutAValidEncodingIsNotPassedOn)
{
    DWORD before = GetClipboardSequenceNumber();
    {
        PeerOwner owner(m_peer, m_peerWindow,
                        "a\xFF"
                        "b");
        // The change of owner is still noticed; it is only the text that must not be offered, as
        // the byte FF cannot occur in UTF-8.
        EXPECT_NE(WaitForSequenceChange(before), before);
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    }

    // UTF-16 in little-endian bytes: "a", then the high surrogate D800 with no low one after it,
    // then the terminator.
    const unsigned char unpairedSurrogate[] = {'a', 0, 0x00, 0xD8, 0, 0};
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof unpairedSurrogate);
    std::memcpy(GlobalLock(block), unpairedSurrogate, sizeof unpairedSurrogate);
    GlobalUnlock(block);
    // Stored as raw CF_UNICODETEXT, because the text helper used elsewhere takes UTF-8 strings.
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, block), nullptr);
    ASSERT_TRUE(CloseClipboard());
    Pump();
    // Text with a lone surrogate has no valid UTF-8 form, so the conversion is declined.
    EXPECT_EQ(PeerConvert(m_utf8), "<refused>");
}

TEST_F(X11Clipboard, AnOwnerThatNeverAnswersLeavesTheClipboardEmpty)
{
    DWORD before = GetClipboardSequenceNumber();
    XSetSelectionOwner(m_peer, m_clipboard, m_peerWindow, CurrentTime); // and never serves
    XSync(m_peer, False);
    // Nothing reads the peer's events during this wait, so the layer has to stop waiting for an
    // answer by itself.
    EXPECT_NE(WaitForSequenceChange(before), before);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    std::string text;
    EXPECT_FALSE(Detail::ReadClipboardText(nullptr, &text));
}

// Text far above one transfer's size, of multi-byte characters.
std::string LargeText()
{
    std::string text;
    // Stops at the first line that reaches 716,800 bytes. The numbered lines make a lost or
    // swapped chunk visible, and the 2- and 4-byte characters may fall across a chunk's edge.
    for (int line = 0; text.size() < 700 * 1024; ++line)
        text += "line " + std::to_string(line) +
                " Gr\xC3\xBC\xC3\x9F"
                "e \xF0\x9F\x8E\xB8\n";
    return text;
}

TEST_F(X11Clipboard, LargeTextGoesBothWaysInChunks)
{
    const std::string text = LargeText();
    ASSERT_TRUE(Detail::PutClipboardText(nullptr, text));
    Pump();
    Atom type = 0;
    int chunks = 0;
    EXPECT_EQ(PeerConvert(m_utf8, &type, &chunks), text);
    EXPECT_EQ(type, m_utf8);
    // Slightly more than 716,800 bytes in pieces of 262,144 makes two full chunks and a partial
    // third. The empty end marker is not counted.
    EXPECT_EQ(chunks, 3) << "256 KiB at a time";

    // The prefix tells the peer's text from ours, so reading back our own earlier text could not
    // pass.
    const std::string theirs = "theirs: " + text;
    DWORD before = GetClipboardSequenceNumber();
    {
        // Just over seven times 102,400 bytes: seven full chunks, a short eighth and the empty
        // one.
        PeerOwner owner(m_peer, m_peerWindow, theirs, 100 * 1024);
        EXPECT_NE(WaitForSequenceChange(before), before);
        std::string read;
        ASSERT_TRUE(Detail::ReadClipboardText(nullptr, &read));
        EXPECT_EQ(read.size(), theirs.size());
        // Compared as a boolean, so that a mismatch does not print two texts of 700 KiB.
        EXPECT_TRUE(read == theirs);
    }
}

// Pumps until the process has seen more X errors than `before`; the count then.
unsigned long WaitForErrorsAbove(unsigned long before)
{
    // X errors arrive some time after the request that caused them, so the layer is pumped in
    // short turns until the count moves. A timeout returns `before` unchanged.
    for (const Orvel::Tests::CDeadline limit; (Detail::X11ErrorCount() == before) && !limit.Passed();)
    {
        T::PumpUntilIdle(LayerNowMs() + 20);
        usleep(5000);
    }
    return Detail::X11ErrorCount();
}

TEST_F(X11Clipboard, ARequestorWhoseWindowVanishesBeforeTheAnswerEndsNothing)
{
    const std::string text = "still here";
    ASSERT_TRUE(Detail::PutClipboardText(nullptr, text));
    Pump();
    // The record belongs to the process and may hold an earlier test's error, so it is compared
    // with this copy rather than with an empty string.
    const std::string unexpected = Detail::LastUnexpectedX11Error();

    // Asking with a window destroyed before we answer: our property write and our
    // notice go to a window that no longer exists.
    struct Case
    {
        const char* what;
        Atom target;
    };
    for (const Case& c : {Case{"text", m_utf8}, Case{"targets", m_targets}})
    {
        SCOPED_TRACE(c.what);
        const unsigned long before = Detail::X11ErrorCount();
        ::Window gone = XCreateSimpleWindow(m_peer, DefaultRootWindow(m_peer), 0, 0, 1, 1, 0, 0, 0);
        XConvertSelection(m_peer, m_clipboard, c.target, m_property, gone, CurrentTime);
        XDestroyWindow(m_peer, gone);
        // The layer is not pumped between the request and this point, so by the time it answers,
        // the server has already destroyed the window.
        XSync(m_peer, False);
        EXPECT_GT(WaitForErrorsAbove(before), before) << "the answer met the vanished window";
    }
    EXPECT_EQ(Detail::LastUnexpectedX11Error(), unexpected) << "a vanished requestor is not worth a log line";

    // A transfer in chunks whose requestor quits after taking the size.
    const std::string large = LargeText();
    ASSERT_TRUE(Detail::PutClipboardText(nullptr, large));
    Pump();
    {
        const unsigned long before = Detail::X11ErrorCount();
        ::Window gone = XCreateSimpleWindow(m_peer, DefaultRootWindow(m_peer), 0, 0, 1, 1, 0, 0, 0);
        // Selected on the window before the request, as in an ordinary chunked transfer.
        XSelectInput(m_peer, gone, PropertyChangeMask);
        XConvertSelection(m_peer, m_clipboard, m_utf8, m_property, gone, CurrentTime);
        XSync(m_peer, False);
        XEvent answer;
        bool answered = false;
        // The window has to stay alive until the size has arrived; destroying it sooner would
        // repeat the case above.
        for (const Orvel::Tests::CDeadline limit; (!answered) && !limit.Passed();)
        {
            Pump();
            answered = XCheckTypedWindowEvent(m_peer, gone, SelectionNotify, &answer);
        }
        ASSERT_TRUE(answered);
        XDeleteProperty(m_peer, gone, m_property); // asks for the first chunk
        // Destroyed without pumping in between, so the layer learns of the deletion only when the
        // window is gone.
        XDestroyWindow(m_peer, gone);
        XSync(m_peer, False);
        EXPECT_GT(WaitForErrorsAbove(before), before) << "the first chunk met the vanished window";
    }
    EXPECT_EQ(Detail::LastUnexpectedX11Error(), unexpected);

    // The program goes on serving.
    EXPECT_EQ(PeerConvert(m_utf8), large);
    ASSERT_TRUE(Detail::PutClipboardText(nullptr, text));
    Pump();
    EXPECT_EQ(PeerConvert(m_utf8), text);
}

TEST_F(X11Clipboard, ErrorsAreRecordedAndTrapsTellTheirOwn)
{
    // A window of another client that is gone.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    ::Window gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    XSync(other, False);
    XDestroyWindow(other, gone);
    // Leaves `gone` as an id that no longer names a window, which makes the requests below fail
    // with BadWindow.
    XCloseDisplay(other);
    const unsigned char byte = 1;
    const std::string unexpected = Detail::LastUnexpectedX11Error();
    {
        Detail::CX11ErrorTrap trap(m_peer);
        XChangeProperty(m_peer, m_peerWindow, m_property, XA_STRING, 8, PropModeReplace, &byte, 1);
        EXPECT_FALSE(trap.Failed()) << "requests that succeed";
        // The same trap reported success a moment ago, so it has to notice errors that come after
        // an earlier check.
        XChangeProperty(m_peer, gone, m_property, XA_STRING, 8, PropModeReplace, &byte, 1);
        int code = 0;
        EXPECT_TRUE(trap.Failed(&code));
        EXPECT_EQ(code, BadWindow);
        // Begun after the failure above, while the outer trap is still active.
        Detail::CX11ErrorTrap inner(m_peer);
        EXPECT_FALSE(inner.Failed()) << "a trap knows only errors since it began";
    }
    EXPECT_EQ(Detail::LastUnexpectedX11Error(), unexpected) << "expected inside a trap";

    // Outside a trap the error is logged, and the process goes on. The record is the
    // process's, and an earlier run of this test leaves the very same line in it (the
    // server hands out the same window id and the serials repeat): another error first
    // makes sure the one below replaces what is there.
    testing::internal::CaptureStderr();
    XUnmapWindow(m_peer, gone);
    // Waits for the server's reply, so the error arrives while stderr is still captured.
    XSync(m_peer, False);
    testing::internal::GetCapturedStderr();
    const std::string previous = Detail::LastUnexpectedX11Error();
    // The line names the failed request by its major and minor codes; unmapping a window is
    // request 10 of the core protocol.
    ASSERT_NE(previous.find("request 10.0"), std::string::npos) << "X_UnmapWindow: " << previous;
    // Taken after the first error, so the exact count below covers the second one alone.
    const unsigned long before = Detail::X11ErrorCount();
    testing::internal::CaptureStderr();
    XMapWindow(m_peer, gone);
    XSync(m_peer, False);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Detail::X11ErrorCount(), before + 1);
    EXPECT_NE(logged.find("BadWindow"), std::string::npos) << logged;
    EXPECT_NE(Detail::LastUnexpectedX11Error(), previous);
    // Mapping is request 8, so this line can be told from the unmapping error before it.
    EXPECT_NE(Detail::LastUnexpectedX11Error().find("request 8.0"), std::string::npos) << "X_MapWindow";
}

} // namespace
