// A slot copy on a real X server: the CLIPBOARD selection offers the copy's
// formats as targets to another client, and a copy that another client (a second
// instance) owns pastes into a slot here, name and parameter map included.

#include "tests/hosting/slot/SlotTestSupport.h"

#include "gui/win32/dragdrop/Clipboard.h"
#include "hosting/slot/LoadAudioPluginActionMenu.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <thread>

#include <poll.h>

// After GoogleTest and the layer: Xlib's macros (None, Bool, Status) would break them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Orvel::Tests
{
namespace
{

using namespace Orvel;
namespace T = WinUi::Testing;

// Matched byte for byte against the atom names the peer gets back. The order counts: entry 1 is
// the one whose bytes the test checks for the slot's custom name.
const char* const kX11SlotTargets[] = {"_ZentrikAudio_-[]-{1CB9A905-C305-400d-8779-1D74B17255AB}",
                                       "_ZentrikAudio_-[PluginName]-{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}",
                                       "_ZentrikAudio_-[PluginParamsMap]-"};

// Another client owning CLIPBOARD with fixed targets, served from a thread.
class CX11SlotPeerOwner
{
public:
    // Runs on the calling thread up to its last line. From then on the display belongs to Serve,
    // so the caller must not use that connection again before this object is destroyed.
    CX11SlotPeerOwner(Display* display, ::Window window, std::map<std::string, std::string> targets)
        : m_display(display), m_window(window), m_data(std::move(targets))
    {
        m_clipboard = XInternAtom(display, "CLIPBOARD", False);
        m_targets = XInternAtom(display, "TARGETS", False);
        XSetSelectionOwner(display, m_clipboard, window, CurrentTime);
        XSync(display, False);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CX11SlotPeerOwner()
    {
        // Serve sees the flag within about 5 ms, the longest it waits for input. The join has to
        // finish before the members go, because the thread still reads m_data and the display.
        m_stop = true;
        m_thread.join();
    }

private:
    void Serve()
    {
        while (!m_stop)
        {
            // XNextEvent blocks when the queue is empty and would then miss m_stop, so it is
            // called only once XPending reports an event.
            if (XPending(m_display) == 0)
            {
                pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
                poll(&fd, 1, 5);
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != SelectionRequest)
                continue;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.requestor = request.requestor;
            reply.selection = request.selection;
            reply.target = request.target;
            reply.property = request.property;
            reply.time = request.time;
            // Atoms are numbers given out by the server, while m_data is keyed by name, so the
            // target is turned back into text for the lookup. Xlib allocates the name, hence the
            // XFree.
            char* name = XGetAtomName(m_display, request.target);
            const std::string target = name != nullptr ? name : "";
            if (name != nullptr)
                XFree(name);
            if (request.target == m_targets)
            {
                // TARGETS lists itself as well as the stored formats: with the three targets
                // copied in the test the answer holds four atoms.
                std::vector<Atom> atoms{m_targets};
                for (const auto& entry : m_data)
                    atoms.push_back(XInternAtom(m_display, entry.first.c_str(), False));
                // For format 32 Xlib expects an array of C longs, whatever their size in memory,
                // which is what a vector of Atom is; the count is in items, not bytes.
                XChangeProperty(m_display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
            }
            else if (m_data.count(target) != 0)
            {
                const std::string& bytes = m_data.at(target);
                XChangeProperty(m_display, request.requestor, request.property, request.target, 8,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(bytes.data()),
                                int(bytes.size()));
            }
            else
                reply.property = 0;
            // The property is written before this event is sent, so the requestor finds the data
            // as soon as it is told. An event mask of 0 sends it to the client that created the
            // window.
            XSendEvent(m_display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
            XFlush(m_display);
        }
    }

    Display* m_display;
    ::Window m_window;
    std::map<std::string, std::string> m_data;
    Atom m_clipboard = 0;
    Atom m_targets = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The peer is a second connection to the same server, so the layer's X11 backend meets it as a
// foreign client. Outside CX11SlotPeerOwner both sides run on the test's thread, so a wait for the
// backend has to pump it.
class X11SlotClipboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0')
            GTEST_SKIP() << "no X display (DISPLAY is not set); the test script runs these under Xvfb";
        std::string error;
        ASSERT_TRUE(WinUi::UseX11Backend(&error)) << error;
        m_peer = XOpenDisplay(nullptr);
        ASSERT_NE(m_peer, nullptr);
        m_peerWindow = XCreateSimpleWindow(m_peer, DefaultRootWindow(m_peer), 0, 0, 1, 1, 0, 0, 0);
        m_property = XInternAtom(m_peer, "SLOT_PEER_RECEIVED", False);
        XSync(m_peer, False);
    }
    void TearDown() override
    {
        for (auto& slot : slots)
            slot->Disconnect();
        slots.clear();
        Pump();
        // GoogleTest calls TearDown after a skipped or failed SetUp too, when the peer may never
        // have been opened.
        if (m_peer != nullptr)
            XCloseDisplay(m_peer);
        T::UseMemoryBackend();
    }
    static void Pump() { T::PumpUntilIdle(WinUi::LayerNowMs() + 2000); }

    // Slots made here share slot.map and the ids knob0 to knob3; index tells them apart in the
    // map. The returned reference survives later calls, because the vector moves pointers and not
    // the slots.
    CLoadAudioPluginAction& MakeSlot(int index, const std::string& property, const std::string& name)
    {
        model.Property(property);
        CLoadAudioPluginConfig config;
        config.pluginPropertyId = property;
        config.mappingIndex = index;
        config.paramMappingPropertyId = "slot.map";
        config.customNameStringId = name;
        for (int i = 0; i < 4; ++i)
            config.mappingParametersIds.push_back("knob" + std::to_string(i));
        slots.push_back(std::make_unique<CLoadAudioPluginAction>(nullptr, nullptr));
        slots.back()->Configure(config);
        slots.back()->Connect(model);
        return *slots.back();
    }

    // The peer asks the CLIPBOARD owner for a target while this side pumps.
    std::string PeerConvert(const char* targetName)
    {
        const Atom clipboard = XInternAtom(m_peer, "CLIPBOARD", False);
        // Removes what an earlier conversion may have left, so old bytes are not taken for this
        // answer.
        XDeleteProperty(m_peer, m_peerWindow, m_property);
        XConvertSelection(m_peer, clipboard, XInternAtom(m_peer, targetName, False), m_property, m_peerWindow,
                          CurrentTime);
        XSync(m_peer, False);
        XEvent answer;
        bool answered = false;
        // The clipboard's owner answers from this same thread's queue, so a blocking wait would
        // never end. The loop alternates between pumping and waits of at most 5 ms until the
        // deadline.
        for (const Orvel::Tests::CDeadline limit; (!answered) && !limit.Passed();)
        {
            Pump();
            answered = XCheckTypedWindowEvent(m_peer, m_peerWindow, SelectionNotify, &answer);
            if (!answered)
            {
                pollfd fd{ConnectionNumber(m_peer), POLLIN, 0};
                poll(&fd, 1, 5);
            }
        }
        if (!answered || answer.xselection.property == 0)
            return "<refused>";
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so 1 << 20 allows 4 MiB. True deletes the property once
        // it has been read completely.
        XGetWindowProperty(m_peer, m_peerWindow, m_property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                           &items, &after, &data);
        std::string bytes;
        if (data != nullptr && format == 8)
            bytes.assign(reinterpret_cast<char*>(data), items);
        else if (data != nullptr && format == 32)
        {
            // Each name ends with a newline, so a search for a name plus newline cannot stop at a
            // longer name that begins with it.
            for (unsigned long i = 0; i < items; ++i)
            {
                char* name = XGetAtomName(m_peer, reinterpret_cast<Atom*>(data)[i]);
                bytes += std::string(name != nullptr ? name : "?") + "\n";
                if (name != nullptr)
                    XFree(name);
            }
        }
        if (data != nullptr)
            XFree(data);
        return bytes;
    }

    CSlotTestModel model;
    std::vector<std::unique_ptr<CLoadAudioPluginAction>> slots;
    Display* m_peer = nullptr;
    ::Window m_peerWindow = 0;
    Atom m_property = 0;
};

TEST_F(X11SlotClipboard, ACopyIsOfferedAsTargetsAndAnotherInstancesCopyPastes)
{
    model.Property("slot.map");
    model.String("slot.custom", "Lead");
    model.String("slot2.custom", "Old");
    for (int i = 0; i < 4; ++i)
        model.Param("knob" + std::to_string(i));
    CLoadAudioPluginAction& a = MakeSlot(0, "slot.plugin", "slot.custom");
    SSlotPluginSpec spec;
    spec.params = 9;
    spec.presets = 2;
    model.Property("slot.plugin").SetValue(CSlotTestValue(spec));
    Audio::PluginHost::CParamsMappingTable table(2);
    table.GetMap()[0].AddParam(0, 5);
    table.GetMap()[1].AddParam(0, 2);
    model.Property("slot.map").SetValue(table);
    a.CopyPlugin();
    Pump();

    // What another client sees of the copy.
    const std::string targets = PeerConvert("TARGETS");
    std::map<std::string, std::string> copied;
    for (const char* target : kX11SlotTargets)
    {
        EXPECT_NE(targets.find(std::string(target) + "\n"), std::string::npos) << target << " in\n" << targets;
        copied[target] = PeerConvert(target);
        EXPECT_NE(copied[target], "<refused>") << target;
    }
    // The literal's length is given because it contains a zero: the comparison covers the
    // terminator, so a longer name such as Leader would fail.
    EXPECT_EQ(copied[kX11SlotTargets[1]].substr(0, 5), std::string("Lead\0", 5));

    // The same copy owned by the other client pastes into a slot here.
    const int before = GUI::GetSystemClipboard().GetSequenceNumber();
    // The sequence number is read ahead of this line, because its change is the sign that the
    // layer has noticed the new owner. From here on the owner's thread uses m_peer, so PeerConvert
    // may no longer be called.
    CX11SlotPeerOwner owner(m_peer, m_peerWindow, copied);
    for (const Orvel::Tests::CDeadline limit; (GUI::GetSystemClipboard().GetSequenceNumber() == before) && !limit.Passed();)
    {
        Pump();
        pollfd none{-1, 0, 0};
        poll(&none, 0, 5);
    }
    ASSERT_NE(GUI::GetSystemClipboard().GetSequenceNumber(), before) << "the peer took the clipboard";
    CLoadAudioPluginAction& b = MakeSlot(1, "slot2.plugin", "slot2.custom");
    auto run = b.BuildContextMenu();
    ASSERT_NE(run, nullptr);
    // "Load VST...", "Load VST3...", then "Paste" and "Paste with Map", both enabled.
    for (int position : {2, 3})
    {
        WinUi::MENUITEMINFOW info;
        info.cbSize = sizeof info;
        info.fMask = WinUi::MIIM_STATE;
        ASSERT_TRUE(WinUi::GetMenuItemInfoW(run->GetPopup().GetHandle(), WinUi::UINT(position), 1, &info));
        EXPECT_NE(info.fState & WinUi::MFS_GRAYED, WinUi::UINT(WinUi::MFS_GRAYED)) << position;
    }
    run.reset();
    b.OnPasteWithMap();
    const auto* pasted = dynamic_cast<const CSlotTestValue*>(&model.Property("slot2.plugin").GetValue());
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Spec().params, 9);
    EXPECT_EQ(model.GetText("slot2.custom"), "Lead");
    const auto* after =
        Runtime::GetConstInterfaceAs<Audio::PluginHost::CParamsMappingTable>(&model.Property("slot.map").GetValue());
    ASSERT_NE(after, nullptr);
    // The copied entries 0 and 1 arrive as entries 2 and 3 of a table grown from 2 to 4. Their
    // plug-in index changes from 0 to the pasting slot's 1, while the parameter numbers 5 and 2
    // stay.
    ASSERT_EQ(after->GetMap().size(), 4u);
    EXPECT_EQ(after->GetMap()[2].params.at(0).pluginPropIndex, 1);
    EXPECT_EQ(after->GetMap()[2].params.at(0).paramIndex, 5);
    EXPECT_EQ(after->GetMap()[3].params.at(0).paramIndex, 2);
}

} // namespace
} // namespace Orvel::Tests
