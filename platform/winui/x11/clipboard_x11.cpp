// The process's clipboard on the X CLIPBOARD selection. An unmapped window of our own
// owns the selection while the process's content is the desktop's; XFixes tells when
// another client takes it (the sequence number then moves).
//
// Offered targets: TARGETS, UTF8_STRING for CF_UNICODETEXT, text/uri-list for CF_HDROP
// (file URLs of the list's paths), and each registered format under its name. Read from
// another owner: UTF8_STRING, text/uri-list (its local files become a wide DROPFILES
// list) and targets named like a registered format. Content up to 256 KiB goes in one
// property; larger content goes incrementally (INCR): the size first, then one chunk
// each time the requestor deletes the property, then an empty chunk. Incremental
// content from another owner is read up to 64 MiB, each chunk within the answer time;
// a requestor that stops taking chunks is dropped after 10 s.

#include "platform/winui/queue/backend.h"
#include "platform/winui/exchange/clipboard_internal.h"
#include "platform/winui/windows/internal.h"
#include "platform/winui/x11/x11_errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <list>
#include <thread>

namespace Orvel::WinUi::Detail
{

namespace
{

// How long a foreign owner has to answer one conversion, or to send one more chunk.
constexpr auto kAnswerTimeout = std::chrono::milliseconds(1000);
// Content above this goes in chunks of this size.
constexpr std::size_t kChunkBytes = 256 * 1024;
// The most an incremental transfer from another owner may bring.
constexpr std::size_t kMaxIncrementalBytes = 64u << 20;
// How long an outgoing incremental transfer waits for its requestor.
constexpr auto kRequestorTimeout = std::chrono::seconds(10);

class CX11ClipboardBridge : public IClipboardBridge
{
public:
    CX11ClipboardBridge(Display* display, IDisplayBackend* backend)
        : m_display(display), m_backend(backend), m_thread(std::this_thread::get_id())
    {
        ::Window root = DefaultRootWindow(display);
        m_window = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
        const char* names[] = {"CLIPBOARD", "TARGETS", "UTF8_STRING", "INCR", "ORVEL_CLIPBOARD_TRANSFER"};
        Atom atoms[5];
        XInternAtoms(display, const_cast<char**>(names), 5, False, atoms);
        m_clipboard = atoms[0];
        m_targets = atoms[1];
        m_utf8 = atoms[2];
        m_incr = atoms[3];
        m_transfer = atoms[4];
        int errorBase = 0;
        // Incoming chunks are announced by property changes on our window.
        XSelectInput(display, m_window, PropertyChangeMask);
        m_hasFixes = XFixesQueryExtension(display, &m_fixesEventBase, &errorBase) != 0;
        if (m_hasFixes)
            XFixesSelectSelectionInput(display, m_window, m_clipboard,
                                       XFixesSetSelectionOwnerNotifyMask |
                                           XFixesSelectionWindowDestroyNotifyMask |
                                           XFixesSelectionClientCloseNotifyMask);
        // Largest property payload in one request, with room for the request's header.
        m_maxBytes = std::size_t(XExtendedMaxRequestSize(display) != 0 ? XExtendedMaxRequestSize(display)
                                                                       : XMaxRequestSize(display)) *
                         4 -
                     64;
        XFlush(display);
    }

    bool CanServeThisThread() override
    {
        return &GetDisplayBackend() == m_backend && std::this_thread::get_id() == m_thread;
    }

    void Claim() override
    {
        // Synchronously: a client that asks right after CloseClipboard returns must find
        // the selection ours.
        XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
        XSync(m_display, False);
    }

    bool Fetch(ClipboardFormats& out) override
    {
        ::Window owner = XGetSelectionOwner(m_display, m_clipboard);
        if (owner == 0 || owner == m_window)
            return false;
        std::vector<Atom> targets;
        std::vector<unsigned char> bytes;
        Atom type = 0;
        int format = 0;
        if (Convert(m_targets, bytes, type, format) && type == XA_ATOM && format == 32)
        {
            targets.resize(bytes.size() / sizeof(Atom));
            std::memcpy(targets.data(), bytes.data(), targets.size() * sizeof(Atom));
        }
        else if (m_timedOut)
            return false; // asking again would only wait again
        else
            targets.push_back(m_utf8); // an owner that does not list its targets
        bool any = false;
        for (Atom target : targets)
        {
            UINT clipFormat = FormatOf(target);
            if (clipFormat == 0 || out.count(clipFormat) != 0)
                continue;
            if (!Convert(target, bytes, type, format) || format != 8)
                continue;
            if (clipFormat == CF_UNICODETEXT)
            {
                std::vector<unsigned char> block =
                    TextToUnicodeBlock(std::string(bytes.begin(), bytes.end()));
                if (block.size() <= 2 && !bytes.empty() && bytes[0] != 0)
                    continue; // malformed UTF-8: no text rather than a wrong one
                out[clipFormat] = std::move(block);
            }
            else if (clipFormat == CF_HDROP)
            {
                std::vector<unsigned char> block =
                    UriListToFileDropBlock(std::string(bytes.begin(), bytes.end()));
                if (block.empty())
                    continue; // no local file in the list
                out[clipFormat] = std::move(block);
            }
            else
                out[clipFormat] = bytes;
            any = true;
        }
        return any;
    }

    bool Handle(XEvent& event)
    {
        if (m_hasFixes && event.type == m_fixesEventBase + XFixesSelectionNotify)
        {
            auto& notice = reinterpret_cast<XFixesSelectionNotifyEvent&>(event);
            if (notice.selection == m_clipboard && notice.owner != m_window &&
                XGetSelectionOwner(m_display, m_clipboard) != m_window) // not a notice older than our claim
                ClipboardTakenElsewhere();
            return true;
        }
        if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete &&
            event.xany.window != m_window)
            return SendNextChunk(event.xproperty.window, event.xproperty.atom);
        if (event.xany.window != m_window)
            return false;
        switch (event.type)
        {
        case SelectionRequest:
            Serve(event.xselectionrequest);
            return true;
        case SelectionClear:
            if (!m_hasFixes)
                ClipboardTakenElsewhere();
            return true;
        case SelectionNotify: // the late answer of a conversion that timed out
            return true;
        default:
            return false;
        }
    }

private:
    UINT FormatOf(Atom target)
    {
        if (target == m_utf8)
            return CF_UNICODETEXT;
        CX11ErrorTrap trap(m_display); // the atom comes from a peer
        char* name = XGetAtomName(m_display, target);
        if (name == nullptr)
            return 0;
        UINT format = ClipboardFormatOfTarget(name);
        XFree(name);
        return format;
    }

    // Asks the owner for one target and waits a bounded time for the answer.
    bool Convert(Atom target, std::vector<unsigned char>& bytes, Atom& type, int& format)
    {
        bytes.clear();
        m_timedOut = false;
        XDeleteProperty(m_display, m_window, m_transfer);
        XConvertSelection(m_display, m_clipboard, target, m_transfer, m_window, CurrentTime);
        XFlush(m_display);
        auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
        XEvent answer;
        for (;;)
        {
            if (XCheckTypedWindowEvent(m_display, m_window, SelectionNotify, &answer))
            {
                if (answer.xselection.selection == m_clipboard && answer.xselection.target == target)
                    break;
                continue; // a late answer to an earlier question
            }
            auto now = std::chrono::steady_clock::now();
            if (now >= deadline)
            {
                m_timedOut = true;
                return false;
            }
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            poll(&fd, 1, int(std::min<long long>(left, 10)) + 1);
        }
        if (answer.xselection.property == 0)
            return false;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, m_window, m_transfer, 0, long(m_maxBytes / 4), True,
                               AnyPropertyType, &type, &format, &items, &after, &data) != Success)
            return false;
        if (type == m_incr)
        {
            // Deleting the size property (above) asked the owner for the first chunk.
            if (data != nullptr)
                XFree(data);
            return ReadChunks(bytes, type, format);
        }
        bool whole = after == 0 && data != nullptr;
        if (whole)
        {
            // 32-bit items come as longs, as Xlib hands them to every client.
            std::size_t unit = format == 32 ? sizeof(long) : std::size_t(format / 8);
            bytes.assign(data, data + items * unit);
        }
        if (data != nullptr)
            XFree(data);
        return whole;
    }

    // Collects the chunks of an incremental answer until the empty one.
    bool ReadChunks(std::vector<unsigned char>& bytes, Atom& type, int& format)
    {
        auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
        for (;;)
        {
            XEvent event;
            if (XCheckTypedWindowEvent(m_display, m_window, PropertyNotify, &event))
            {
                if (event.xproperty.atom != m_transfer || event.xproperty.state != PropertyNewValue)
                    continue;
                unsigned long items = 0, after = 0;
                unsigned char* data = nullptr;
                Atom chunkType = 0;
                int chunkFormat = 0;
                if (XGetWindowProperty(m_display, m_window, m_transfer, 0, long(m_maxBytes / 4), True,
                                       AnyPropertyType, &chunkType, &chunkFormat, &items, &after,
                                       &data) != Success)
                    return false;
                const std::size_t unit = chunkFormat == 32 ? sizeof(long) : std::size_t(chunkFormat / 8);
                const bool gone = chunkType == 0; // a notice from before the transfer began
                const bool tooLarge = after != 0 || bytes.size() + items * unit > kMaxIncrementalBytes;
                if (!gone && !tooLarge && data != nullptr)
                    bytes.insert(bytes.end(), data, data + items * unit);
                if (data != nullptr)
                    XFree(data);
                if (tooLarge)
                {
                    bytes.clear();
                    return false;
                }
                if (gone)
                    continue;
                type = chunkType;
                format = chunkFormat;
                if (items == 0)
                    return true;
                deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
                continue;
            }
            auto now = std::chrono::steady_clock::now();
            if (now >= deadline)
            {
                m_timedOut = true;
                bytes.clear();
                return false;
            }
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            poll(&fd, 1, int(std::min<long long>(left, 10)) + 1);
        }
    }

    // Starts an incremental answer: the size now, the chunks as the requestor takes them.
    void StartChunks(const XSelectionRequestEvent& request, Atom property, std::vector<unsigned char> bytes)
    {
        DropStaleTransfers();
        XSelectInput(m_display, request.requestor, PropertyChangeMask);
        long size = long(bytes.size());
        XChangeProperty(m_display, request.requestor, property, m_incr, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&size), 1);
        m_outgoing.push_back({request.requestor, property, request.target, std::move(bytes), 0,
                              std::chrono::steady_clock::now()});
    }

    // The requestor deleted a property: the next chunk of its transfer, or the empty
    // one that ends it. False when no transfer of ours uses that property.
    bool SendNextChunk(::Window requestor, Atom property)
    {
        auto it = std::find_if(m_outgoing.begin(), m_outgoing.end(),
                               [&](const Outgoing& transfer)
                               { return transfer.requestor == requestor && transfer.property == property; });
        if (it == m_outgoing.end())
            return false;
        const std::size_t count = std::min({kChunkBytes, m_maxBytes, it->bytes.size() - it->offset});
        CX11ErrorTrap trap(m_display);
        XChangeProperty(m_display, requestor, property, it->target, 8, PropModeReplace,
                        it->bytes.data() + it->offset, int(count));
        if (count == 0)
            XSelectInput(m_display, requestor, NoEventMask);
        it->offset += count;
        it->lastStep = std::chrono::steady_clock::now();
        // A requestor that quit mid-transfer will ask for nothing more.
        if (count == 0 || trap.Failed())
            m_outgoing.erase(it);
        return true;
    }

    void DropStaleTransfers()
    {
        const auto now = std::chrono::steady_clock::now();
        m_outgoing.remove_if([&](const Outgoing& transfer)
                             { return now - transfer.lastStep > kRequestorTimeout; });
    }

    void Serve(const XSelectionRequestEvent& request)
    {
        // The requestor may be gone, or have named a bad atom, by the time we answer.
        CX11ErrorTrap trap(m_display);
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = m_display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        Atom property = request.property != 0 ? request.property : request.target;
        reply.property = Answer(request, property) ? property : 0;
        XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    }

    bool Answer(const XSelectionRequestEvent& request, Atom property)
    {
        if (request.selection != m_clipboard || XGetSelectionOwner(m_display, m_clipboard) != m_window)
            return false;
        ClipboardFormats content = ClipboardSnapshot();
        if (request.target == m_targets)
        {
            std::vector<Atom> offered{m_targets};
            for (const auto& entry : content)
            {
                std::string name = ClipboardTargetName(entry.first);
                if (!name.empty())
                    offered.push_back(XInternAtom(m_display, name.c_str(), False));
            }
            XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(offered.data()), int(offered.size()));
            return true;
        }
        UINT format = FormatOf(request.target);
        auto it = content.find(format);
        if (format == 0 || it == content.end())
            return false;
        std::vector<unsigned char> bytes = it->second;
        if (format == CF_UNICODETEXT)
        {
            std::string text = UnicodeBlockToText(bytes);
            if (text.empty() && bytes.size() > 1 && (bytes[0] != 0 || bytes[1] != 0))
                return false; // unpaired surrogates have no UTF-8 form
            bytes.assign(text.begin(), text.end());
        }
        else if (format == CF_HDROP)
        {
            std::string list = FileDropBlockToUriList(bytes);
            if (list.empty())
                return false;
            bytes.assign(list.begin(), list.end());
        }
        if (bytes.size() > std::min(kChunkBytes, m_maxBytes))
        {
            StartChunks(request, property, std::move(bytes));
            return true;
        }
        XChangeProperty(m_display, request.requestor, property, request.target, 8, PropModeReplace,
                        bytes.data(), int(bytes.size()));
        return true;
    }

    Display* m_display;
    IDisplayBackend* m_backend;
    std::thread::id m_thread;
    ::Window m_window = 0;
    Atom m_clipboard = 0;
    Atom m_targets = 0;
    Atom m_utf8 = 0;
    Atom m_incr = 0;
    Atom m_transfer = 0;
    bool m_hasFixes = false;
    int m_fixesEventBase = 0;
    std::size_t m_maxBytes = 0;
    bool m_timedOut = false; // the last conversion got no answer in time

    struct Outgoing
    {
        ::Window requestor;
        Atom property;
        Atom target;
        std::vector<unsigned char> bytes;
        std::size_t offset;
        std::chrono::steady_clock::time_point lastStep;
    };
    std::list<Outgoing> m_outgoing;
};

CX11ClipboardBridge* g_bridge = nullptr;

} // namespace

void StartX11Clipboard(void* display, IDisplayBackend* backend)
{
    if (g_bridge != nullptr)
        return;
    // Lives until the process ends, as the backend does.
    g_bridge = new CX11ClipboardBridge(static_cast<Display*>(display), backend);
    SetClipboardBridge(g_bridge);
}

bool HandleX11ClipboardEvent(void* event)
{
    return g_bridge != nullptr && g_bridge->Handle(*static_cast<XEvent*>(event));
}

} // namespace Orvel::WinUi::Detail
