// The process's clipboard: formats in the order they were put, each a global memory
// block the clipboard owns. A desktop bridge (the X11 backend's CLIPBOARD selection)
// is told when the content changes and asked for a foreign owner's content.
//
// Choices a Win32 program would not see spelled out:
// - Blocks are only freed when no thread holds the clipboard open, so a block read
//   by GetClipboardData stays valid while its reader has the clipboard open, even if
//   another client takes the desktop's clipboard meanwhile.
// - A block the clipboard owns cannot be freed by GlobalFree.
// - A foreign owner's content is read once per change of owner, on the first question
//   the display's thread asks; an owner that does not answer leaves it empty.
// - Delayed rendering (a null block) is not offered.

#include "platform/winui/exchange/clipboard_internal.h"
#include "platform/winui/windows/internal.h"

#include "core/system/ClipboardExchange.h"
#include "core/files/FileUrls.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

namespace Orvel::WinUi
{

// Keeps a registry of live memory blocks and, on top of it, one clipboard state shared by the
// process's threads. Data goes in through OpenClipboard, EmptyClipboard, SetClipboardData and
// CloseClipboard, and the close is what has the bridge claim the desktop's selection. The
// questions about formats and data first call EnsureFetched, which pulls in a foreign owner's
// content. StateLock guards the state and BlocksLock the blocks; code that needs both takes
// StateLock first, and keeping that order prevents a deadlock. The Detail functions convert text
// and file lists and serve the desktop side.
struct HGLOBAL__
{
    std::vector<unsigned char> bytes;
    int locks = 0;
    bool heldByClipboard = false;
};

using namespace Detail;

namespace
{

// Global memory ----------------------------------------------------------------------

std::mutex& BlocksLock()
{
    // Allocated and not deleted, so the lock outlives static destructors that may still free a
    // block at exit.
    static auto* lock = new std::mutex();
    return *lock;
}

std::set<HGLOBAL>& LiveBlocks()
{
    static auto* blocks = new std::set<HGLOBAL>();
    return *blocks;
}

// Looks the pointer up without dereferencing it, so a null or already freed handle is refused
// rather than read. The caller must hold BlocksLock.
bool IsLive(HGLOBAL block)
{
    return block != nullptr && LiveBlocks().count(block) != 0;
}

HGLOBAL MakeBlock(std::vector<unsigned char> bytes)
{
    auto* block = new HGLOBAL__();
    block->bytes = std::move(bytes);
    std::lock_guard<std::mutex> guard(BlocksLock());
    LiveBlocks().insert(block);
    return block;
}

// Takes BlocksLock itself, so it must not be called with that lock held; its callers hold only
// StateLock. It ignores heldByClipboard, being the way the clipboard's own blocks go.
void FreeBlocks(const std::vector<HGLOBAL>& blocks)
{
    std::lock_guard<std::mutex> guard(BlocksLock());
    for (HGLOBAL block : blocks)
    {
        LiveBlocks().erase(block);
        delete block;
    }
}

// Clipboard --------------------------------------------------------------------------

struct ClipboardState
{
    // Id of the thread that has the clipboard open, 0 when it is closed.
    DWORD openedBy = 0;
    // Set by EmptyClipboard and SetClipboardData, so that a session that only reads does not make
    // CloseClipboard claim the desktop's selection.
    bool changedWhileOpen = false;
    std::vector<std::pair<UINT, HGLOBAL>> formats;
    std::vector<HGLOBAL> retired; // freed when nobody holds the clipboard open
    // Moves with each change of content; EnsureFetched also compares it to notice a change made
    // while it was reading.
    DWORD sequence = 1;
    bool foreign = false; // another desktop client owns the content
    bool fetched = false; // its content was read into `formats`
    IClipboardBridge* bridge = nullptr;
};

std::mutex& StateLock()
{
    static auto* lock = new std::mutex();
    return *lock;
}

ClipboardState& State()
{
    static auto* state = new ClipboardState();
    return *state;
}

// Takes the formats out; their blocks go now or when the clipboard is closed.
void DropFormats(ClipboardState& state)
{
    // The blocks keep heldByClipboard while they wait in retired, so GlobalFree still refuses them
    // and they are deleted once.
    for (auto& entry : state.formats)
        state.retired.push_back(entry.second);
    state.formats.clear();
    if (state.openedBy == 0)
    {
        FreeBlocks(state.retired);
        state.retired.clear();
    }
}

bool OpenedByMe(const ClipboardState& state)
{
    return state.openedBy != 0 && state.openedBy == GetCurrentThreadId();
}

// Reads a foreign owner's content on the display's thread, once per owner.
void EnsureFetched()
{
    IClipboardBridge* bridge = nullptr;
    DWORD sequence = 0;
    {
        std::lock_guard<std::mutex> guard(StateLock());
        ClipboardState& state = State();
        if (!state.foreign || state.fetched || state.bridge == nullptr)
            return;
        // Bridge and sequence are copied out because Fetch runs without StateLock: it waits on
        // another client, and other threads can use the clipboard meanwhile.
        bridge = state.bridge;
        sequence = state.sequence;
    }
    if (!bridge->CanServeThisThread())
        return;
    ClipboardFormats fetched;
    bool answered = bridge->Fetch(fetched);
    std::lock_guard<std::mutex> guard(StateLock());
    ClipboardState& state = State();
    // If the sequence was 7 before the read and ClipboardTakenElsewhere made it 8, this answer
    // belongs to the earlier owner and is dropped. The fetched test covers another reader that
    // finished first.
    if (state.sequence != sequence || !state.foreign || state.fetched)
        return; // changed meanwhile; the newer state wins
    // Set before the answer is looked at, so a silent owner is not asked again at each question.
    // The sequence stays as it is: the change of owner has already been counted.
    state.fetched = true;
    if (!answered)
        return;
    DropFormats(state);
    for (auto& entry : fetched)
    {
        HGLOBAL block = MakeBlock(std::move(entry.second));
        block->heldByClipboard = true;
        state.formats.emplace_back(entry.first, block);
    }
}

auto FindFormat(ClipboardState& state, UINT format)
{
    return std::find_if(state.formats.begin(), state.formats.end(),
                        [format](const auto& entry) { return entry.first == format; });
}

} // namespace

HGLOBAL GlobalAlloc(UINT /*flags*/, std::size_t bytes)
{
    return MakeBlock(std::vector<unsigned char>(bytes, 0));
}

void* GlobalLock(HGLOBAL block)
{
    std::lock_guard<std::mutex> guard(BlocksLock());
    // An empty block has no bytes to point at, so it gives null and its lock count stays
    // unchanged.
    if (!IsLive(block) || block->bytes.empty())
        return nullptr;
    ++block->locks;
    return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block)
{
    std::lock_guard<std::mutex> guard(BlocksLock());
    if (!IsLive(block) || block->locks == 0)
        return FALSE;
    --block->locks;
    // TRUE means the block is still locked: after two locks the first unlock answers TRUE, and the
    // second answers FALSE although it succeeded.
    return block->locks > 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL block)
{
    std::lock_guard<std::mutex> guard(BlocksLock());
    return IsLive(block) ? block->bytes.size() : 0;
}

// Answers null when the block was freed and the handle itself when it was not.
HGLOBAL GlobalFree(HGLOBAL block)
{
    std::lock_guard<std::mutex> guard(BlocksLock());
    if (!IsLive(block) || block->heldByClipboard)
        return block;
    LiveBlocks().erase(block);
    delete block;
    return nullptr;
}

BOOL OpenClipboard(HWND /*owner*/)
{
    std::lock_guard<std::mutex> guard(StateLock());
    ClipboardState& state = State();
    // The thread that has it open may open it again. Opens are not counted, so one CloseClipboard
    // ends them all.
    if (state.openedBy != 0 && state.openedBy != GetCurrentThreadId())
        return FALSE;
    state.openedBy = GetCurrentThreadId();
    return TRUE;
}

BOOL CloseClipboard()
{
    IClipboardBridge* claimer = nullptr;
    {
        std::lock_guard<std::mutex> guard(StateLock());
        ClipboardState& state = State();
        if (!OpenedByMe(state))
            return FALSE;
        state.openedBy = 0;
        FreeBlocks(state.retired);
        state.retired.clear();
        if (state.changedWhileOpen)
            claimer = state.bridge;
        state.changedWhileOpen = false;
    }
    // Called after StateLock is released: a bridge that takes a ClipboardSnapshot inside Claim
    // would otherwise wait for a lock its own thread holds.
    if (claimer != nullptr && claimer->CanServeThisThread())
        claimer->Claim();
    return TRUE;
}

BOOL EmptyClipboard()
{
    std::lock_guard<std::mutex> guard(StateLock());
    ClipboardState& state = State();
    if (!OpenedByMe(state))
        return FALSE;
    // The clipboard is open here, so the blocks are only retired; pointers this thread got earlier
    // stay valid until CloseClipboard.
    DropFormats(state);
    state.foreign = false;
    state.changedWhileOpen = true;
    ++state.sequence;
    return TRUE;
}

// On success the block belongs to the clipboard; on null it still belongs to the caller, who has
// to free it.
HANDLE SetClipboardData(UINT format, HANDLE data)
{
    auto block = static_cast<HGLOBAL>(data);
    std::lock_guard<std::mutex> guard(StateLock());
    ClipboardState& state = State();
    if (!OpenedByMe(state) || format == 0)
        return nullptr;
    {
        // Testing and marking under one hold of the lock keeps a block from being entered under
        // two formats, which would delete it twice.
        std::lock_guard<std::mutex> blocks(BlocksLock());
        if (!IsLive(block) || block->heldByClipboard)
            return nullptr;
        block->heldByClipboard = true;
    }
    auto it = FindFormat(state, format);
    if (it != state.formats.end())
    {
        // The replaced block is retired, since this thread may still be reading it. The format
        // keeps its place in the order.
        state.retired.push_back(it->second);
        it->second = block;
    }
    else
        state.formats.emplace_back(format, block);
    state.foreign = false;
    state.changedWhileOpen = true;
    ++state.sequence;
    return block;
}

HANDLE GetClipboardData(UINT format)
{
    // Comes before the guard because EnsureFetched takes StateLock itself, and a std::mutex cannot
    // be locked twice by one thread.
    EnsureFetched();
    std::lock_guard<std::mutex> guard(StateLock());
    ClipboardState& state = State();
    if (!OpenedByMe(state))
        return nullptr;
    auto it = FindFormat(state, format);
    return it != state.formats.end() ? it->second : nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    EnsureFetched();
    std::lock_guard<std::mutex> guard(StateLock());
    ClipboardState& state = State();
    return FindFormat(state, format) != state.formats.end() ? TRUE : FALSE;
}

// Steps through the formats, starting from 0. With CF_UNICODETEXT and then CF_HDROP held, 0 gives
// the first, the first gives the second, and the second gives 0. A format that is not held also
// gives 0.
UINT EnumClipboardFormats(UINT format)
{
    EnsureFetched();
    std::lock_guard<std::mutex> guard(StateLock());
    ClipboardState& state = State();
    if (!OpenedByMe(state))
        return 0;
    auto it = format == 0 ? state.formats.begin() : FindFormat(state, format);
    if (format != 0 && it != state.formats.end())
        ++it;
    return it != state.formats.end() ? it->first : 0;
}

int CountClipboardFormats()
{
    EnsureFetched();
    std::lock_guard<std::mutex> guard(StateLock());
    return int(State().formats.size());
}

DWORD GetClipboardSequenceNumber()
{
    std::lock_guard<std::mutex> guard(StateLock());
    return State().sequence;
}

namespace Detail
{

std::vector<unsigned char> TextToUnicodeBlock(const std::string& utf8)
{
    std::u16string wide = Utf8ToUtf16(utf8.c_str());
    // One extra unit stays zero as the terminator. The euro sign, 0x20AC, takes (1 + 1) * 2 = 4
    // bytes: AC 20 00 00.
    std::vector<unsigned char> bytes((wide.size() + 1) * 2, 0);
    for (std::size_t i = 0; i < wide.size(); ++i)
    {
        bytes[2 * i] = static_cast<unsigned char>(wide[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(wide[i] >> 8);
    }
    return bytes;
}

std::string UnicodeBlockToText(const std::vector<unsigned char>& bytes)
{
    std::u16string wide;
    // Stops before an odd last byte, and a block without a NUL ends at its last whole unit.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    {
        auto unit = char16_t(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0)
            break;
        wide.push_back(unit);
    }
    return Utf16ToUtf8(wide.c_str());
}

std::string FileDropBlockToUriList(const std::vector<unsigned char>& bytes)
{
    std::vector<std::string> paths;
    // The size is tested first because the reader takes it as an int.
    if (bytes.size() > std::size_t(INT_MAX) || !System::ReadFileDropBlock(bytes.data(), int(bytes.size()), paths))
        return {};
    return System::MakeUriList(paths);
}

std::vector<unsigned char> UriListToFileDropBlock(const std::string& uriList)
{
    // A path that is not UTF-8 cannot go into the wide list; the others still do.
    std::vector<std::string> paths;
    for (std::string& path : System::ParseUriList(uriList))
        if (!System::BuildFileDropBlock({path}).empty())
            paths.push_back(std::move(path));
    return System::BuildFileDropBlock(paths);
}

bool PutClipboardText(HWND owner, const std::string& utf8)
{
    if (!OpenClipboard(owner))
        return false;
    std::vector<unsigned char> bytes = TextToUnicodeBlock(utf8);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    bool stored = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    // The clipboard did not take the block, so it is still this function's to free.
    if (!stored)
        GlobalFree(block);
    CloseClipboard();
    return stored;
}

bool ReadClipboardText(HWND owner, std::string* utf8)
{
    if (!OpenClipboard(owner))
        return false;
    auto block = static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT));
    // A missing format gives a null block, for which GlobalSize answers 0 and GlobalLock null, so
    // no separate test is needed. The text is copied before CloseClipboard, after which the block
    // may be deleted.
    std::size_t size = GlobalSize(block);
    auto* data = static_cast<const unsigned char*>(GlobalLock(block));
    if (data != nullptr)
    {
        *utf8 = UnicodeBlockToText(std::vector<unsigned char>(data, data + size));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return data != nullptr;
}

void SetClipboardBridge(IClipboardBridge* bridge)
{
    std::lock_guard<std::mutex> guard(StateLock());
    State().bridge = bridge;
}

void ClipboardTakenElsewhere()
{
    std::lock_guard<std::mutex> guard(StateLock());
    ClipboardState& state = State();
    DropFormats(state);
    state.foreign = true;
    state.fetched = false;
    // Also makes a Fetch still under way for the previous owner discard its result.
    ++state.sequence;
}

ClipboardFormats ClipboardSnapshot()
{
    ClipboardFormats snapshot;
    std::lock_guard<std::mutex> guard(StateLock());
    ClipboardState& state = State();
    // Foreign content is not the process's to offer, so the snapshot is empty even when that
    // content has been fetched.
    if (state.foreign)
        return snapshot;
    std::lock_guard<std::mutex> blocks(BlocksLock());
    for (const auto& entry : state.formats)
        snapshot[entry.first] = entry.second->bytes;
    return snapshot;
}

std::string ClipboardTargetName(UINT format)
{
    if (format == CF_UNICODETEXT)
        return "UTF8_STRING";
    if (format == CF_HDROP)
        return "text/uri-list";
    char name[256];
    int length = GetClipboardFormatNameA(format, name, int(sizeof name));
    return length > 0 ? std::string(name, std::size_t(length)) : std::string();
}

UINT ClipboardFormatOfTarget(const std::string& target)
{
    if (target == "UTF8_STRING")
        return CF_UNICODETEXT;
    if (target == "text/uri-list")
        return CF_HDROP;
    if (target.empty() || target[0] == '#')
        return 0; // "#n" would name an integer atom, not a registered format
    // Only looks the name up, so a target the process has not registered gives 0 and adds no atom.
    return GlobalFindAtomA(target.c_str());
}

} // namespace Detail

} // namespace Orvel::WinUi
