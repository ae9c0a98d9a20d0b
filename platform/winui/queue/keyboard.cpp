// The keyboard's side of the layer that the router does not need: the key state a
// thread reads (GetKeyState, GetKeyboardState, GetAsyncKeyState), the characters keys
// type (TranslateMessage, ToUnicode, VkKeyScan) and accelerator tables.

#include "platform/winui/windows/internal.h"

#include <algorithm>
#include <vector>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

// Maps virtual keys to characters and back by one fixed US-style layout, reads key states and runs
// accelerator tables. CharacterOfKey is the forward mapping, shared by ToUnicode, which passes the
// caller's key array, and TranslateMessage, which passes the thread queue's. VkKeyScanW searches
// the same two character tables backwards, so a change to them shows in both directions.
// Accelerator tables live behind handles and are read under the layer lock, which is let go before
// the command is sent.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

struct OemKey
{
    int vk;
    char plain;
    char shifted;
};
constexpr OemKey kOemKeys[] = {{0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
                               {0xBE, '.', '>'}, {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'},
                               {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}};

// Returns 0 for a key that types nothing, and both callers take 0 as "no character". In `keys`,
// bit 0x80 means held down and bit 0x01 toggled on.
char32_t CharacterOfKey(UINT vk, const BYTE* keys)
{
    bool shift = (keys[VK_SHIFT] & 0x80) != 0;
    bool ctrl = (keys[VK_CONTROL] & 0x80) != 0;
    bool alt = (keys[VK_MENU] & 0x80) != 0;
    bool caps = (keys[0x14] & 0x01) != 0;
    if (vk >= 'A' && vk <= 'Z')
    {
        // Ctrl+A gives 1 and Ctrl+Z gives 26, whatever Shift and Caps Lock say. With Alt held as
        // well, Ctrl is ignored and the letter is typed.
        if (ctrl && !alt)
            return char32_t(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other: both on gives 'a' (65 + 32 = 97), either alone
        // gives 'A'.
        return char32_t((shift != caps) ? vk : vk + 32);
    }
    // Must come before the digits and punctuation, or Ctrl+1 would type '1'.
    if (ctrl && !alt)
        return vk == VK_RETURN ? U'\n' : vk == VK_BACK ? U'\x7F' : 0;
    if (vk >= '0' && vk <= '9')
        return char32_t(shift ? kShiftedDigits[vk - '0'] : char(vk));
    // Keypad digits ignore Shift: 0x65 gives '5' either way.
    if (vk >= 0x60 && vk <= 0x69)
        return char32_t('0' + (vk - 0x60));
    switch (vk)
    {
    case VK_SPACE:
        return U' ';
    case VK_RETURN:
        return U'\r';
    case VK_BACK:
        return U'\b';
    case VK_TAB:
        return U'\t';
    case VK_ESCAPE:
        return U'\x1B';
    case 0x6A:
        return U'*';
    case 0x6B:
        return U'+';
    case 0x6D:
        return U'-';
    case 0x6E:
        return U'.';
    case 0x6F:
        return U'/';
    default:
        break;
    }
    for (const OemKey& key : kOemKeys)
        if (UINT(key.vk) == vk)
            return char32_t(shift ? key.shifted : key.plain);
    return 0;
}

// Owned by its handle from creation until DestroyAcceleratorTable. Entry order counts, as the
// first match wins.
struct AcceleratorTable
{
    std::vector<ACCEL> entries;
};

} // namespace

// Key state ------------------------------------------------------------------------------

short GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    BYTE state = CurrentQueue().keys[std::size_t(virtualKey)];
    // A held key sets the sign bit, so callers can test for a negative result: state 0x81 becomes
    // 0x8001.
    return short(((state & 0x80) != 0 ? 0x8000 : 0) | (state & 0x01));
}

BOOL GetKeyboardState(BYTE* state)
{
    if (state == nullptr)
        return FALSE;
    // No size is passed: `state` must have room for the queue's whole key array.
    const auto& keys = CurrentQueue().keys;
    std::copy(keys.begin(), keys.end(), state);
    return TRUE;
}

short GetAsyncKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    // Reads the state kept apart from the thread's queue and reports only "held down", never the
    // toggle bit.
    return (AsyncKeyState()[std::size_t(virtualKey)] & 0x80) != 0 ? short(0x8000) : 0;
}

// The low byte is the virtual key and 0x100 means Shift is needed; -1 means no key. 'a' gives
// 0x41, 'A' 0x141 and '!' 0x131.
short VkKeyScanW(char16_t character)
{
    if (character >= 0x80)
        return -1;
    unsigned char c = static_cast<unsigned char>(character);
    if (c >= 'a' && c <= 'z')
        return short(c - 32);
    if (c >= 'A' && c <= 'Z')
        return short(0x100 | c);
    if (c >= '0' && c <= '9')
        return short(c);
    // Stops at ten so that the string's terminating zero is not matched. Characters the keypad
    // also types resolve to the main keys: '*' gives 0x138, Shift+8.
    for (int digit = 0; digit < 10; ++digit)
        if (kShiftedDigits[digit] == char(c))
            return short(0x100 | ('0' + digit));
    switch (c)
    {
    case ' ':
        return VK_SPACE;
    case '\r':
        return VK_RETURN;
    case '\t':
        return VK_TAB;
    case '\b':
        return VK_BACK;
    case 0x1B:
        return VK_ESCAPE;
    default:
        break;
    }
    for (const OemKey& key : kOemKeys)
    {
        if (key.plain == char(c))
            return short(key.vk);
        if (key.shifted == char(c))
            return short(0x100 | key.vk);
    }
    return -1;
}

short VkKeyScanA(char character)
{
    // The byte is taken as unsigned: UTF-8 lead and trail bytes have no key.
    return VkKeyScanW(char16_t(static_cast<unsigned char>(character)));
}

int ToUnicode(UINT virtualKey, UINT, const BYTE* keyState, char16_t* out, int size, UINT)
{
    if (keyState == nullptr || out == nullptr || size <= 0)
        return 0;
    char32_t c = CharacterOfKey(virtualKey, keyState);
    if (c == 0)
        return 0;
    // One unit is written, with no terminator. The mapping yields only ASCII, so narrowing loses
    // nothing.
    out[0] = char16_t(c);
    return 1;
}

BOOL TranslateMessage(const MSG* message)
{
    if (message == nullptr || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
        return FALSE;
    ThreadQueue& queue = CurrentQueue();
    char32_t c = CharacterOfKey(UINT(message->wParam), queue.keys.data());
    if (c == 0)
        return FALSE;
    // The copy keeps the key message's window and other fields; only the kind and wParam change.
    MSG character = *message;
    character.message = message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    character.wParam = WPARAM(c);
    {
        // The character comes next, before anything already queued.
        std::lock_guard<std::mutex> guard(queue.mutex);
        queue.posted.push_front(character);
    }
    return TRUE;
}

// Accelerators ------------------------------------------------------------------------------

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count)
{
    if (entries == nullptr || count <= 0)
        return nullptr;
    // The entries are copied, so the caller's array need not outlive this call.
    auto* table = new AcceleratorTable{std::vector<ACCEL>(entries, entries + count)};
    auto handle = reinterpret_cast<HACCEL>(AddHandle(EHandleKind::Accel, table));
    // Without a handle nothing else owns the table, so it is freed here.
    if (handle == nullptr)
        delete table;
    return handle;
}

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count)
{
    return CreateAcceleratorTableA(entries, count);
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    // Held through lookup, removal and delete, so TranslateAcceleratorA, which reads entries under
    // the same lock, cannot meet a freed table.
    LayerGuard layer(LayerLock());
    auto* record =
        static_cast<AcceleratorTable*>(LookupHandle(reinterpret_cast<std::uintptr_t>(table), EHandleKind::Accel));
    if (record == nullptr)
        return FALSE;
    RemoveHandle(reinterpret_cast<std::uintptr_t>(table));
    delete record;
    return TRUE;
}

int TranslateAcceleratorA(HWND window, HACCEL table, MSG* message)
{
    if (window == nullptr || message == nullptr)
        return 0;
    UINT kind = message->message;
    bool key = kind == WM_KEYDOWN || kind == WM_SYSKEYDOWN;
    bool character = kind == WM_CHAR || kind == WM_SYSCHAR;
    if (!key && !character)
        return 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool alt = GetKeyState(VK_MENU) < 0;
    WORD command = 0;
    bool found = false;
    {
        LayerGuard layer(LayerLock());
        auto* record = static_cast<AcceleratorTable*>(
            LookupHandle(reinterpret_cast<std::uintptr_t>(table), EHandleKind::Accel));
        if (record == nullptr)
            return 0;
        for (const ACCEL& entry : record->entries)
        {
            bool virtualKey = (entry.fVirt & FVIRTKEY) != 0;
            // Modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
            // Character entries compare only Alt, through the message kind, since Shift and Ctrl
            // already shaped the character.
            if (key && virtualKey && entry.key == message->wParam && ((entry.fVirt & FSHIFT) != 0) == shift &&
                ((entry.fVirt & FCONTROL) != 0) == ctrl && ((entry.fVirt & FALT) != 0) == alt)
                found = true;
            else if (character && !virtualKey && entry.key == message->wParam &&
                     ((entry.fVirt & FALT) != 0) == (kind == WM_SYSCHAR))
                found = true;
            if (found)
            {
                // Copied out because the record may be destroyed once the lock is released.
                command = entry.cmd;
                break;
            }
        }
    }
    if (!found)
        return 0;
    // Sent outside the lock's block, as the window procedure may run any code, even destroy this
    // table. The high word 1 marks an accelerator, and the result is 1 whatever the procedure
    // returns.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(command, 1), 0);
    return 1;
}

int TranslateAcceleratorW(HWND window, HACCEL table, MSG* message)
{
    return TranslateAcceleratorA(window, table, message);
}

} // namespace Orvel::WinUi
