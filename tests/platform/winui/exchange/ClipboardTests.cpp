// The process's clipboard on the memory backend: global memory blocks, one opener at a
// time, formats in the order they were put, the sequence number, and the edit box's
// clipboard keys.

#include "tests/platform/winui/WindowTestSupport.h"

#include "platform/winui/exchange/clipboard_internal.h"
#include "platform/winui/windows/internal.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::Tests::WinUiTest;
namespace T = Orvel::WinUi::Testing;

HGLOBAL BlockOf(const std::string& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

std::string BytesOf(HANDLE handle)
{
    auto block = static_cast<HGLOBAL>(handle);
    auto* data = static_cast<const char*>(GlobalLock(block));
    std::string bytes = data != nullptr ? std::string(data, GlobalSize(block)) : std::string();
    GlobalUnlock(block);
    return bytes;
}

class Clipboard : public ::testing::Test
{
public:
    void SetUp() override { T::UseMemoryBackend(); }
    void TearDown() override { CloseClipboard(); }
};

TEST_F(Clipboard, GlobalBlocksAreZeroedCountLocksAndRefuseStaleHandles)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 5u);
    auto* first = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(first, first + 5), std::vector<unsigned char>(5, 0));
    EXPECT_EQ(GlobalLock(block), first);
    EXPECT_TRUE(GlobalUnlock(block)) << "still locked once";
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block)) << "not locked at all";
    EXPECT_EQ(GlobalFree(block), nullptr);

    int local = 0;
    HGLOBAL notBlocks[] = {block, reinterpret_cast<HGLOBAL>(&local)};
    for (HGLOBAL stale : notBlocks)
    {
        EXPECT_EQ(GlobalLock(stale), nullptr);
        EXPECT_EQ(GlobalSize(stale), 0u);
        EXPECT_EQ(GlobalFree(stale), stale);
    }
}

TEST_F(Clipboard, FormatsKeepTheirOrderAndEveryChangeMovesTheSequence)
{
    UINT own = RegisterClipboardFormatA("Orvel test preset");
    ASSERT_TRUE(OpenClipboard(nullptr));
    DWORD before = GetClipboardSequenceNumber();
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(CountClipboardFormats(), 0);
    HGLOBAL text = BlockOf(std::string("h\0i\0\0\0", 6));
    ASSERT_EQ(SetClipboardData(own, BlockOf("<preset/>")) != nullptr, true);
    ASSERT_EQ(SetClipboardData(CF_UNICODETEXT, text), text);
    ASSERT_NE(SetClipboardData(CF_TEXT, BlockOf("hi")), nullptr);
    // Replacing a format keeps its place; the old block goes with the change.
    ASSERT_NE(SetClipboardData(own, BlockOf("<preset v='2'/>")), nullptr);
    EXPECT_EQ(GetClipboardSequenceNumber(), before + 5);

    std::vector<UINT> order;
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format))
        order.push_back(format);
    EXPECT_EQ(order, (std::vector<UINT>{own, CF_UNICODETEXT, CF_TEXT}));
    EXPECT_EQ(CountClipboardFormats(), 3);
    EXPECT_EQ(BytesOf(GetClipboardData(own)), "<preset v='2'/>");
    EXPECT_EQ(GetClipboardData(CF_HDROP), nullptr);
    EXPECT_EQ(GlobalFree(text), text) << "the clipboard owns the block now";
    EXPECT_EQ(SetClipboardData(CF_HDROP, text), nullptr) << "a block is put once";
    EXPECT_EQ(SetClipboardData(0, BlockOf("x")), nullptr);
    ASSERT_TRUE(CloseClipboard());

    // Closed: availability still answers, data and enumeration need the clipboard open.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_EQ(EnumClipboardFormats(0), 0u);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetClipboardSequenceNumber(), before + 5) << "reading changes nothing";
}

TEST_F(Clipboard, OneThreadHoldsItOpenAtATime)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    auto openElsewhere = []
    {
        bool opened = false;
        std::thread other(
            [&]
            {
                opened = OpenClipboard(nullptr) != FALSE;
                if (opened)
                    CloseClipboard();
            });
        other.join();
        return opened;
    };
    EXPECT_FALSE(openElsewhere());
    std::thread other([] { EXPECT_FALSE(EmptyClipboard()) << "not opened by this thread"; });
    other.join();
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(openElsewhere());
}

TEST_F(Clipboard, ABlockBeingReadSurvivesTheDesktopTakingTheClipboard)
{
    ASSERT_TRUE(Detail::PutClipboardText(nullptr, "kept while read"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    DWORD before = GetClipboardSequenceNumber();
    Detail::ClipboardTakenElsewhere();
    EXPECT_EQ(GetClipboardSequenceNumber(), before + 1);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    std::string bytes = BytesOf(block);
    EXPECT_EQ(Detail::UnicodeBlockToText(std::vector<unsigned char>(bytes.begin(), bytes.end())),
              "kept while read");
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(GlobalSize(static_cast<HGLOBAL>(block)), 0u) << "freed once the reader closed";
    EXPECT_TRUE(Detail::ClipboardSnapshot().empty());
}

TEST_F(Clipboard, TextBlocksAreUtf16WithANul)
{
    std::string text = "A\xC3\xA9\xF0\x9F\x8E\xB8"; // A, e-acute, a guitar (a surrogate pair)
    std::vector<unsigned char> block = Detail::TextToUnicodeBlock(text);
    EXPECT_EQ(block, (std::vector<unsigned char>{'A', 0, 0xE9, 0, 0x3C, 0xD8, 0xB8, 0xDF, 0, 0}));
    EXPECT_EQ(Detail::UnicodeBlockToText(block), text);
    block.insert(block.begin() + 2, {0, 0, 'z', 0});
    EXPECT_EQ(Detail::UnicodeBlockToText(block), "A") << "the text ends at the first NUL";
}

TEST_F(Clipboard, EditBoxCopiesCutsAndPastesItsFirstLine)
{
    InitCommonControls();
    HWND parent = CreateWindowExA(0, RecordingClass(), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExA(0, "Edit", "one two three", WS_CHILD | WS_VISIBLE, 5, 5, 200, 24, parent,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    auto ctrl = [](int key)
    {
        T::KeyDown(VK_CONTROL);
        T::KeyDown(key);
        T::KeyUp(key);
        T::KeyUp(VK_CONTROL);
        T::PumpUntilIdle(LayerNowMs() + 2000);
    };
    auto text = [edit]
    {
        char buffer[64] = {};
        GetWindowTextA(edit, buffer, int(sizeof buffer));
        return std::string(buffer);
    };
    auto clipboard = []
    {
        std::string read;
        return Detail::ReadClipboardText(nullptr, &read) ? read : std::string("<none>");
    };

    SendMessageA(edit, EM_SETSEL, 4, 7);
    ctrl('C');
    EXPECT_EQ(clipboard(), "two");
    EXPECT_EQ(text(), "one two three");
    SendMessageA(edit, EM_SETSEL, 0, 4);
    ctrl('X');
    EXPECT_EQ(clipboard(), "one ");
    EXPECT_EQ(text(), "two three");

    ASSERT_TRUE(Detail::PutClipboardText(nullptr, "new\r\nsecond line"));
    SendMessageA(edit, EM_SETSEL, 0, 3);
    ctrl('V');
    EXPECT_EQ(text(), "new three");

    DWORD before = GetClipboardSequenceNumber();
    SendMessageA(edit, EM_SETSEL, 2, 2);
    ctrl('C');
    ctrl('X');
    EXPECT_EQ(GetClipboardSequenceNumber(), before) << "an empty selection leaves the clipboard";
    EXPECT_EQ(text(), "new three");
    DestroyWindow(parent);
}

} // namespace
