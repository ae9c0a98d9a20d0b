// The desktop clipboard object over the layer's process clipboard: formats by
// name, holding the clipboard open across nested operations, texts and file lists
// put and read by the exchange functions, and (under X) text, file lists and own
// formats exchanged with another X client, xclip.

#include "core/system/ClipboardExchange.h"
#include "gui/win32/dragdrop/Clipboard.h"
#include "gui/win32/dragdrop/DragDropData.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"
#include "platform/winui/api/winui.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Exercises a clipboard object that counts its openings, first against the in-memory backend and
// then against an X server with xclip as the other program. Buffers and iterators handed out keep
// the clipboard open while they live, so tests probe from a second thread whether it is free and
// release these objects before expecting it to be. The exchange functions sit on top and convert
// between UTF-8 strings and the platform's text and file-list blocks. In the X tests this process
// must keep pumping while xclip runs, because its requests are answered from the message queue.
extern char** environ;

namespace
{
using namespace Orvel::GUI;
using Orvel::System::IClipboard;
namespace W = Orvel::WinUi;
namespace T = Orvel::WinUi::Testing;

// Whether another thread can open the layer's clipboard right now.
bool OtherThreadCanOpen()
{
    bool opened = false;
    // The probe needs its own thread because an opening belongs to the thread that made it. join()
    // waits for the result before it is read.
    std::thread([&] {
        opened = W::OpenClipboard(nullptr) != W::FALSE;
        // A successful probe closes again at once, so it leaves the clipboard as it found it.
        if (opened)
            W::CloseClipboard();
    }).join();
    return opened;
}

std::set<std::string> TypeNames(CClipboard& clipboard)
{
    std::set<std::string> names;
    // The clipboard must be free to open here, since the iterator comes back null otherwise. It
    // holds one opening until this function returns.
    std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> types(clipboard.CreateTypesIterator());
    for (types->First(); !types->IsEnd(); types->Next())
        names.insert(types->GetCurrent());
    return names;
}

class ClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        T::UseMemoryBackend();
        // The clipboard is shared by the whole process, so whatever an earlier test left is
        // removed first.
        ASSERT_TRUE(m_clipboard.Clear());
    }

    CClipboard m_clipboard;
};

TEST_F(ClipboardTest, OwnFormatsAndTextRoundTrip)
{
    const char own[] = "Orvel test format";
    const W::UINT id = GetClipboardFormatId(own);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(GetClipboardFormatId(own), id); // registered once
    char name[64];
    // A registered format that fits returns 0, while the predefined one below returns its name's
    // length, 28.
    EXPECT_EQ(GetClipboardFormatNameText(id, name, sizeof(name)), 0);
    EXPECT_STREQ(name, own);
    EXPECT_EQ(GetClipboardFormatNameText(W::CF_UNICODETEXT, name, sizeof(name)),
              int(std::strlen("Orvel::Win32::CF_UNICODETEXT")));
    EXPECT_STREQ(name, "Orvel::Win32::CF_UNICODETEXT");
    char cut[6];
    // Six bytes hold five characters and the closing zero, and the result is the count of
    // characters written.
    EXPECT_EQ(GetClipboardFormatNameText(W::CF_HDROP, cut, sizeof(cut)), 5);
    EXPECT_STREQ(cut, "Orvel");

    const int before = m_clipboard.GetSequenceNumber();
    // The zero bytes inside show that the stored length counts, not the first zero.
    const unsigned char bytes[] = {1, 0, 2, 0, 3};
    ASSERT_TRUE(m_clipboard.SetData(bytes, sizeof(bytes), own));
    const char16_t text[] = u"hé";
    // The size includes the closing zero: three units, six bytes.
    ASSERT_TRUE(m_clipboard.SetData(text, sizeof(text), "Orvel::Win32::CF_UNICODETEXT"));
    EXPECT_NE(m_clipboard.GetSequenceNumber(), before);
    EXPECT_TRUE(m_clipboard.HasData(own));
    EXPECT_FALSE(m_clipboard.HasData("Orvel absent format"));
    EXPECT_FALSE(m_clipboard.HasData(nullptr));
    // The second SetData added its format beside the first instead of replacing it.
    EXPECT_EQ(TypeNames(m_clipboard), (std::set<std::string>{own, "Orvel::Win32::CF_UNICODETEXT"}));

    std::unique_ptr<Orvel::Core::IConstBuffer> read(m_clipboard.GetData(own));
    ASSERT_NE(read, nullptr);
    // A global memory block may be larger than requested, so the size is only bounded from below
    // and the comparison covers just the bytes written.
    ASSERT_GE(read->GetSize(), int(sizeof(bytes)));
    EXPECT_EQ(std::memcmp(read->GetData(), bytes, sizeof(bytes)), 0);
    EXPECT_EQ(read->GetData(), read->GetData()); // locked once
    // The buffer holds the clipboard so that its bytes stay valid.
    EXPECT_FALSE(OtherThreadCanOpen());
    // Destroying the buffer gives up the opening it held.
    read.reset();
    EXPECT_TRUE(OtherThreadCanOpen());
    EXPECT_EQ(m_clipboard.GetData("Orvel absent format"), nullptr);
    // The failed lookup has to close what it opened, or the count would stay above zero.
    EXPECT_EQ(m_clipboard.GetOpenCount(), 0);

    ASSERT_TRUE(m_clipboard.Clear());
    EXPECT_FALSE(m_clipboard.HasData(own));
    EXPECT_TRUE(TypeNames(m_clipboard).empty());
}

TEST_F(ClipboardTest, RefusedInputsDoNotOpen)
{
    const int data = 7;
    // Another thread holds the clipboard: an operation that opened it would wait and fail.
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        held = W::OpenClipboard(nullptr) != W::FALSE;
        while (!release)
            std::this_thread::yield();
        W::CloseClipboard();
    });
    // The checks must not start before the other thread owns the clipboard, otherwise the later
    // attempt could succeed.
    while (!held)
        std::this_thread::yield();
    // Zero size, negative size, null data and null name are each turned down.
    EXPECT_FALSE(m_clipboard.SetData(&data, 0, "Orvel test format"));
    EXPECT_FALSE(m_clipboard.SetData(&data, -1, "Orvel test format"));
    EXPECT_FALSE(m_clipboard.SetData(nullptr, 4, "Orvel test format"));
    EXPECT_FALSE(m_clipboard.SetData(&data, 4, nullptr));
    EXPECT_EQ(m_clipboard.GetOpenCount(), 0);
    // A real attempt gives up after its retries and reports the failure.
    EXPECT_FALSE(m_clipboard.SetData(&data, sizeof(data), "Orvel test format"));
    // With no opening to hold, there is no iterator: the result is null rather than an empty
    // sequence.
    EXPECT_EQ(m_clipboard.CreateTypesIterator(), nullptr);
    EXPECT_EQ(m_clipboard.GetOpenCount(), 0);
    // The flag must be set before the join, because the holder loops until it sees it.
    release = true;
    holder.join();
}

TEST_F(ClipboardTest, ALiveIteratorKeepsOneOpening)
{
    const int data = 7;
    ASSERT_TRUE(m_clipboard.SetData(&data, sizeof(data), "Orvel test format"));
    std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> types(m_clipboard.CreateTypesIterator());
    ASSERT_NE(types, nullptr);
    EXPECT_FALSE(OtherThreadCanOpen());
    // Nested: must not reopen (which the layer refuses while open) nor close under the iterator.
    EXPECT_TRUE(m_clipboard.HasData("Orvel test format"));
    EXPECT_FALSE(OtherThreadCanOpen());
    ASSERT_FALSE(types->IsEnd());
    EXPECT_STREQ(types->GetCurrent(), "Orvel test format");
    // End moves behind the last format, where the current name is an empty string and not null.
    types->End();
    EXPECT_TRUE(types->IsEnd());
    EXPECT_STREQ(types->GetCurrent(), "");
    types.reset();
    EXPECT_TRUE(OtherThreadCanOpen());
}

TEST_F(ClipboardTest, PredefinedFormatsIterateWithAnEmptyName)
{
    ASSERT_TRUE(W::OpenClipboard(nullptr));
    // Three bytes are "ab" and its closing zero.
    W::HGLOBAL block = W::GlobalAlloc(W::GMEM_MOVEABLE, 3);
    std::memcpy(W::GlobalLock(block), "ab", 3);
    W::GlobalUnlock(block);
    // Once this succeeds the clipboard owns the block, so the test does not free it.
    ASSERT_NE(W::SetClipboardData(W::CF_TEXT, block), nullptr);
    W::CloseClipboard();
    // The format still takes part in the iteration although it has no name to give.
    EXPECT_EQ(TypeNames(m_clipboard), (std::set<std::string>{""}));
}

// Puts raw bytes under a predefined format, as another program would.
void PutForeignBlock(W::UINT format, const std::vector<unsigned char>& bytes)
{
    ASSERT_TRUE(W::OpenClipboard(nullptr));
    W::HGLOBAL block = W::GlobalAlloc(W::GMEM_MOVEABLE, bytes.size());
    // An empty vector skips the copy, which gives a block of size 0.
    if (!bytes.empty())
        std::memcpy(W::GlobalLock(block), bytes.data(), bytes.size());
    W::GlobalUnlock(block);
    // Emptying first makes the new block the clipboard's sole content, so repeated calls do not
    // mix formats.
    EXPECT_TRUE(W::EmptyClipboard());
    // Ownership of the block passes to the clipboard here.
    EXPECT_NE(W::SetClipboardData(format, block), nullptr);
    W::CloseClipboard();
}

std::string TakeClipboardString(char* text)
{
    // The exchange functions return an array from new[] that the caller owns; this takes it over
    // and frees it after copying. Null becomes "<null>", which differs from an empty text.
    std::unique_ptr<char[]> owned(text);
    return text != nullptr ? std::string(text) : std::string("<null>");
}

TEST_F(ClipboardTest, ExchangeFunctionsPutAndReadTextsAndFiles)
{
    using namespace Orvel::System;
    EXPECT_STREQ(GetFileDropDataType(), "Orvel::Win32::CF_HDROP");
    EXPECT_STREQ(GetUnicodeTextDataType(), "Orvel::Win32::CF_UNICODETEXT");

    const std::string path = "/a.txt";
    ASSERT_TRUE(SetFileDrop(m_clipboard, path.c_str()));
    EXPECT_TRUE(HasFileDrop(m_clipboard));
    EXPECT_FALSE(HasUnicodeText(m_clipboard));
    {
        // The platform's block: header 20, wide, path with its zero, a second zero.
        std::unique_ptr<Orvel::Core::IConstBuffer> block(m_clipboard.GetData(GetFileDropDataType()));
        ASSERT_NE(block, nullptr);
        // For the six characters of "/a.txt" this is 20 for the header, 14 for the path with its
        // zero and 2 for the second zero, 36 in all.
        ASSERT_EQ(block->GetSize(), int(24 + 2 * path.size()));
        const auto* bytes = static_cast<const unsigned char*>(block->GetData());
        // The header starts with the offset of the list, and the flag at byte 16 marks 16-bit
        // characters. The path therefore begins at byte 20.
        EXPECT_EQ(bytes[0], 20);
        EXPECT_EQ(bytes[16], 1);
        EXPECT_EQ(bytes[20], '/');
    }
    char* read = nullptr;
    ASSERT_TRUE(GetDroppedFile(m_clipboard, read));
    EXPECT_EQ(TakeClipboardString(read), path);

    // Text beside the file list; characters beyond 8 bits come back unchanged.
    const char* text = "\xCE\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E \xE6\x97\xA5";
    ASSERT_TRUE(SetUnicodeText(m_clipboard, text));
    EXPECT_TRUE(HasFileDrop(m_clipboard));
    ASSERT_TRUE(GetUnicodeText(m_clipboard, read));
    EXPECT_EQ(TakeClipboardString(read), text);
    // An empty text is valid content and reads back as an empty string, unlike the null text
    // refused further down.
    ASSERT_TRUE(SetUnicodeText(m_clipboard, ""));
    ASSERT_TRUE(GetUnicodeText(m_clipboard, read));
    EXPECT_EQ(TakeClipboardString(read), "");

    // Refused inputs add nothing.
    ASSERT_TRUE(m_clipboard.Clear());
    EXPECT_FALSE(SetFileDrop(m_clipboard, nullptr));
    EXPECT_FALSE(SetFileDrop(m_clipboard, ""));
    // C3 opens a two-byte UTF-8 sequence that "(" cannot continue, and FF below never occurs in
    // UTF-8.
    EXPECT_FALSE(SetFileDrop(m_clipboard, "/bad\xC3("));
    EXPECT_FALSE(SetUnicodeText(m_clipboard, nullptr));
    EXPECT_FALSE(SetUnicodeText(m_clipboard, "bad\xFF"));
    EXPECT_TRUE(TypeNames(m_clipboard).empty());
    read = nullptr;
    EXPECT_FALSE(GetDroppedFile(m_clipboard, read));
    EXPECT_EQ(read, nullptr);
    // The function overwrites the pointer without freeing what it pointed to, so a second pointer
    // is kept for the delete.
    char* stale = new char[1]{};
    char* kept = stale;
    EXPECT_FALSE(GetUnicodeText(m_clipboard, kept));
    EXPECT_EQ(kept, nullptr) << "the output is set to null first";
    delete[] stale;
}

TEST_F(ClipboardTest, ExchangeFunctionsReadForeignBlocksSafely)
{
    using namespace Orvel::System;
    // An 8-bit list, as older programs write it: its first path as 8-bit text.
    std::vector<unsigned char> narrow(20, 0);
    narrow[0] = 20;
    // The literal's own closing zero follows the written one, which gives the double zero that
    // ends a list. Byte 16 stays 0, meaning 8-bit characters.
    const char list[] = "/old/caf\xE9\0/second\0"; // and the closing zero
    narrow.insert(narrow.end(), list, list + sizeof(list));
    PutForeignBlock(W::CF_HDROP, narrow);
    char* read = nullptr;
    ASSERT_TRUE(GetDroppedFile(m_clipboard, read));
    // The byte E9 comes back as it was stored, with no conversion to UTF-8.
    EXPECT_EQ(TakeClipboardString(read), "/old/caf\xE9");

    // A list offset past the block, an empty list: no file.
    std::vector<unsigned char> past(24, 0);
    past[0] = 200;
    past[16] = 1;
    std::vector<unsigned char> empty(24, 0);
    empty[0] = 20;
    empty[16] = 1;
    // The last block is 12 bytes long, shorter than the 20-byte header itself.
    for (const auto& block : {past, empty, std::vector<unsigned char>(12, 0)})
    {
        PutForeignBlock(W::CF_HDROP, block);
        // This asks only whether the format is present; the contents are judged when the file is
        // read.
        EXPECT_TRUE(HasFileDrop(m_clipboard));
        read = nullptr;
        EXPECT_FALSE(GetDroppedFile(m_clipboard, read)) << block.size();
        EXPECT_EQ(read, nullptr);
    }

    // Text data of size 0; text without its zero; an unpaired surrogate.
    PutForeignBlock(W::CF_UNICODETEXT, {});
    // Data of size 0 counts as success but yields a null text, so callers must check the pointer
    // as well as the result.
    ASSERT_TRUE(GetUnicodeText(m_clipboard, read));
    EXPECT_EQ(read, nullptr);
    // Without a closing zero the text ends with the block: four bytes make two characters.
    PutForeignBlock(W::CF_UNICODETEXT, {'h', 0, 'i', 0});
    ASSERT_TRUE(GetUnicodeText(m_clipboard, read));
    EXPECT_EQ(TakeClipboardString(read), "hi");
    // The bytes form the unit D800, a high surrogate, followed by zero instead of its low half.
    PutForeignBlock(W::CF_UNICODETEXT, {0x00, 0xD8, 0, 0});
    EXPECT_FALSE(GetUnicodeText(m_clipboard, read));
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(m_clipboard.GetOpenCount(), 0);
}

TEST(SystemClipboard, IsOneObject)
{
    EXPECT_EQ(&GetSystemClipboard(), &GetSystemClipboard());
}

// Runs a program with its standard output into `outPath` (or inherited); the pid.
pid_t SpawnClipboardPeer(const std::vector<std::string>& args, const std::string& outPath = "", const std::string& inPath = "")
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is replaced in the child alone, so this process keeps its own output.
    if (!outPath.empty())
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!inPath.empty())
        posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    // The pointers refer to the strings in args, which must outlive the spawn call. The null entry
    // marks the end of the list.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp reports an error through its result, and pid may then hold anything, so it is
    // set back to -1. The program is looked up in PATH and inherits this environment.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::string ReadClipboardPeerFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class X11SystemClipboard : public ::testing::Test
{
public:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        // A skip returns from SetUp, yet TearDown still runs; the empty folder name and the pid of
        // -1 then tell it that there is nothing to remove or stop.
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "no X display (DISPLAY is not set); the test script runs these under Xvfb";
        std::string error;
        ASSERT_TRUE(W::UseX11Backend(&error)) << error;
        // The process id keeps the folders of simultaneous runs apart.
        m_folder = ::testing::TempDir() + "clipboard-" + std::to_string(::getpid());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        // The peer stays alive to serve its selection, so it is stopped here, and waitpid collects
        // it so that no zombie remains.
        if (m_server > 0)
        {
            ::kill(m_server, SIGTERM);
            ::waitpid(m_server, nullptr, 0);
        }
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
        // Later tests in this process get the memory backend again.
        T::UseMemoryBackend();
    }

    // xclip -o of a target while this side pumps and serves the selection.
    std::string PeerRead(const char* target)
    {
        const std::string out = m_folder + "/out";
        const pid_t pid = SpawnClipboardPeer({"xclip", "-selection", "clipboard", "-o", "-t", target}, out);
        EXPECT_GT(pid, 0);
        int status = 0;
        bool ended = false;
        // A blocking wait would hang: xclip waits for data that this process delivers only while
        // it pumps. WNOHANG lets the loop alternate between both until the deadline.
        for (const Orvel::Tests::CDeadline limit; (!ended) && !limit.Passed();)
        {
            PumpAWhile();
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
        }
        // A peer that never finished is stopped and collected, and the text returned matches no
        // expected content.
        if (!ended)
        {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, &status, 0);
            return "<no answer>";
        }
        return ReadClipboardPeerFile(out);
    }

    // Serves the selection for a few milliseconds.
    static void PumpAWhile()
    {
        // The limit is a point in layer time, 5 ms ahead. The sleep afterwards keeps the polling
        // loops from using a full processor core.
        T::PumpUntilIdle(W::LayerNowMs() + 5);
        ::usleep(5000);
    }

    std::string m_folder;
    pid_t m_server = -1;
};

TEST_F(X11SystemClipboard, TextAndOwnFormatsBothWaysWithXclip)
{
    IClipboard& clipboard = GetSystemClipboard();
    ASSERT_TRUE(clipboard.Clear());
    const char16_t text[] = u"copied here ü";
    ASSERT_TRUE(clipboard.SetData(text, sizeof(text), "Orvel::Win32::CF_UNICODETEXT"));
    const char own[] = "<Own data=\"1\"/>";
    ASSERT_TRUE(clipboard.SetData(own, sizeof(own), "OrvelTestFormat"));
    EXPECT_EQ(PeerRead("UTF8_STRING"), "copied here ü");
    // The data was stored with its closing zero, so only the leading characters are compared.
    EXPECT_EQ(PeerRead("OrvelTestFormat").substr(0, std::strlen(own)), own);

    // xclip takes the selection: the sequence moves and its text is read here.
    const int before = clipboard.GetSequenceNumber();
    const std::string in = m_folder + "/in";
    // The temporary stream closes at the end of the statement, so the file is complete before
    // xclip opens it.
    std::ofstream(in) << "from xclip é";
    // With -quiet xclip stays in the foreground, so this pid remains the selection's owner and
    // TearDown can stop it.
    m_server = SpawnClipboardPeer({"xclip", "-selection", "clipboard", "-i", "-quiet", in});
    ASSERT_GT(m_server, 0);
    for (const Orvel::Tests::CDeadline limit; (clipboard.GetSequenceNumber() == before) && !limit.Passed();)
        PumpAWhile();
    EXPECT_NE(clipboard.GetSequenceNumber(), before);
    // A new owner replaces the whole selection, so the formats set here are gone.
    EXPECT_FALSE(clipboard.HasData("OrvelTestFormat"));
    std::unique_ptr<Orvel::Core::IConstBuffer> read(clipboard.GetData("Orvel::Win32::CF_UNICODETEXT"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(read->GetData())), u"from xclip é");
}

TEST_F(X11SystemClipboard, FileListsGoBothWaysAsUriLists)
{
    using namespace Orvel::System;
    IClipboard& clipboard = GetSystemClipboard();
    ASSERT_TRUE(clipboard.Clear());
    ASSERT_TRUE(SetFileDrop(clipboard, "/a.txt"));
    // The path becomes a file URI, and each line of a URI list ends in CR LF.
    EXPECT_EQ(PeerRead("text/uri-list"), "file:///a.txt\r\n");
    char* read = nullptr;
    ASSERT_TRUE(GetDroppedFile(clipboard, read));
    EXPECT_EQ(TakeClipboardString(read), "/a.txt");

    // Files copied by another program: its first local file.
    const int before = clipboard.GetSequenceNumber();
    const std::string in = m_folder + "/in";
    // The comment line and the http entry are passed over. In the first file entry %20 becomes a
    // space and %C3%A9 the two UTF-8 bytes of é; the last entry is not reached.
    std::ofstream(in) << "# copied\r\nhttp://example.org/x\r\nfile:///tmp/two%20words%C3%A9.txt\r\nfile:///b\r\n";
    m_server = SpawnClipboardPeer({"xclip", "-selection", "clipboard", "-t", "text/uri-list", "-i", "-quiet", in});
    ASSERT_GT(m_server, 0);
    for (const Orvel::Tests::CDeadline limit; (clipboard.GetSequenceNumber() == before) && !limit.Passed();)
        PumpAWhile();
    // Fatal on purpose: without the peer's selection the reads below would return this side's own
    // file.
    ASSERT_NE(clipboard.GetSequenceNumber(), before);
    EXPECT_TRUE(HasFileDrop(clipboard));
    ASSERT_TRUE(GetDroppedFile(clipboard, read));
    EXPECT_EQ(TakeClipboardString(read), "/tmp/two words\xC3\xA9.txt");
}

TEST_F(X11SystemClipboard, UnicodeTextGoesBothWaysWithXclip)
{
    using namespace Orvel::System;
    IClipboard& clipboard = GetSystemClipboard();
    ASSERT_TRUE(clipboard.Clear());
    // The last character takes four bytes in UTF-8 and a surrogate pair in the clipboard's 16-bit
    // text, so both conversions are covered.
    const char* out = "out \xCE\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5";
    ASSERT_TRUE(SetUnicodeText(clipboard, out));
    EXPECT_EQ(PeerRead("UTF8_STRING"), out);

    const int before = clipboard.GetSequenceNumber();
    const std::string in = m_folder + "/in";
    const char* back = "in \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9D\x84\x9E";
    std::ofstream(in) << back;
    m_server = SpawnClipboardPeer({"xclip", "-selection", "clipboard", "-i", "-quiet", in});
    ASSERT_GT(m_server, 0);
    for (const Orvel::Tests::CDeadline limit; (clipboard.GetSequenceNumber() == before) && !limit.Passed();)
        PumpAWhile();
    ASSERT_NE(clipboard.GetSequenceNumber(), before);
    char* read = nullptr;
    ASSERT_TRUE(GetUnicodeText(clipboard, read));
    // The bytes must equal the file given to xclip, after passing through 16-bit text on this
    // side.
    EXPECT_EQ(TakeClipboardString(read), back);
}

} // namespace
