/*
 * Checks how CVSTPresetFile turns the state of a VST 2 effect into program and bank images and
 * applies such images back. Expected images are spelled as hex text and turned into bytes by small
 * helpers, while CFakeVstEffect plays the effect and records what the host sets. Several tests
 * build a good image, patch or cut it at a fixed offset and load it into a fresh effect. The
 * offsets follow one layout: a 28-byte header, then a 28-byte name in a program or 128 further
 * bytes in a bank. Tests that need real files use the fixture's own folder.
 */
#include "hosting/vst2/VSTPresetFile.h"
#include "tests/hosting/vst2/FakeVstEffect.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::Tests;
using namespace Orvel::Audio::VSTHost;
using Bytes = std::vector<unsigned char>;

// Bytes from hex text; spaces are ignored.
Bytes Hex(const std::string& text)
{
    Bytes bytes;
    std::string digits;
    // Spaces go first, so that text joined from several groups still splits into byte pairs at
    // even positions.
    for (char c : text)
        if (c != ' ')
            digits += c;
    // Two digits make one byte, so "0F" gives 15. A single digit left at the end is dropped.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Hex text for count zero bytes, which takes two digits each: Zeros(128) is 256 characters long.
std::string Zeros(int count)
{
    return std::string(static_cast<std::size_t>(count) * 2, '0');
}

// A 28-byte name field.
std::string NameField(const std::string& name)
{
    std::string hex;
    // Two hex digits and the terminating zero that snprintf writes.
    char part[3];
    for (char c : name)
    {
        // The cast keeps a negative char from being widened to an int that prints as eight digits,
        // of which only the first two would fit.
        std::snprintf(part, sizeof(part), "%02X", static_cast<unsigned char>(c));
        hex += part;
    }
    // "Warm" becomes four bytes and 24 zeros. A name above 28 characters would make the count
    // negative and the string constructor throw, so callers cut long names themselves.
    return hex + Zeros(28 - static_cast<int>(name.size()));
}

// A file that cannot be opened gives an empty result, so callers check the size or contents before
// they index into it.
Bytes ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Gives each test an empty folder that is removed again afterwards, also when the test fails.
class VSTPresetFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time in separate
        // processes out of each other's folders.
        m_folder = std::filesystem::temp_directory_path() /
                   ("orvel-vst-presets-" + std::to_string(::getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path m_folder;
};

// Pins the exact bytes of a parameter program, a chunk program, a chunk bank and a parameter bank,
// so that a change of layout cannot hide behind a save and load that agree with each other.
TEST_F(VSTPresetFiles, GoldenBytesOfTheFourKinds)
{
    // Each header's byte size counts the bytes after its own field.
    const auto header = [](const char* byteSize) { return std::string("43636E4B ") + byteSize; };
    // These three words sit at offsets 12 to 23 of each header, the first being the format
    // version. The word after them, at offset 24, is a count: parameters in a program, programs in
    // a bank.
    const std::string effectIds = "00000001 41424344 00000003";

    CFakeVstEffect program(1, 2, false);
    program.SetName(0, "Warm");
    program.SetValue(0, 0, 0.5f);
    program.SetValue(0, 1, 0.25f);
    // The image has 28 + 28 + 2 * 4 = 64 bytes. Less the 8 bytes up to the end of the size field
    // that leaves 56, or 0x38.
    EXPECT_EQ(CVSTPresetFile(&program.effect).BuildProgramFile(),
              Hex(header("00000038") + "4678436B" + effectIds + "00000002" + NameField("Warm") +
                  "3F000000 3E800000"));

    CFakeVstEffect chunked(2, 2, true);
    chunked.SetName(0, "A name longer than twenty-seven");
    chunked.chunk = {1, 2, 3};
    // The name is cut to 27 characters so that the 28-byte field still ends in a zero. The chunk
    // follows its own 4-byte length: 28 + 28 + 4 + 3 - 8 = 55, or 0x37.
    EXPECT_EQ(CVSTPresetFile(&chunked.effect).BuildProgramFile(),
              Hex(header("00000037") + "46504368" + effectIds + "00000002" +
                  NameField("A name longer than twenty-s") + "00000003 010203"));
    // In a bank the chunk length comes after the 128 bytes, at offset 156: 156 + 4 + 3 - 8 = 155,
    // or 0x9B.
    EXPECT_EQ(CVSTPresetFile(&chunked.effect).BuildBankFile(),
              Hex(header("0000009B") + "46424368" + effectIds + "00000002" + Zeros(128) + "00000003 010203"));

    CFakeVstEffect bank(2, 1, false);
    bank.SetValue(0, 0, 1.0f);
    bank.SetValue(1, 0, -2.0f);
    // A parameter bank holds complete program images, each with its own header and size: 28 + 28 +
    // 4 - 8 = 52, or 0x34.
    const std::string image0 =
        header("00000034") + "4678436B" + effectIds + "00000001" + NameField("Program 0") + "3F800000";
    const std::string image1 =
        header("00000034") + "4678436B" + effectIds + "00000001" + NameField("Program 1") + "C0000000";
    // Two images of 60 bytes follow the first 156 bytes: 156 + 120 - 8 = 268, or 0x10C. The value
    // -2 is stored as it is, not clamped.
    EXPECT_EQ(CVSTPresetFile(&bank.effect).BuildBankFile(),
              Hex(header("0000010C") + "4678426B" + effectIds + "00000002" + Zeros(128) + image0 + image1));
}

TEST_F(VSTPresetFiles, VersionTwoBanksLoadAndEndOnTheProgramTheyName)
{
    CFakeVstEffect source(3, 2, false);
    // Six different values, from 0.05 to 0.3, so that a mixed-up program or parameter shows.
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 2; ++i)
            source.SetValue(p, i, 0.05f * float(p * 2 + i + 1));
    Bytes bank = CVSTPresetFile(&source.effect).BuildBankFile();
    // The VST 2.4 layout other hosts and effects write: version 2, current program 1.
    const Bytes version = Hex("00000002 00000001");
    // Offset 12 is the format version and offset 28 the first word of the 128 bytes, which in
    // version 2 names the current program. Both are overwritten in place, so the sizes stay right.
    std::copy(version.begin(), version.begin() + 4, bank.begin() + 12);
    std::copy(version.begin() + 4, version.end(), bank.begin() + 28);
    CFakeVstEffect target(3, 2, false);
    ASSERT_TRUE(CVSTPresetFile(&target.effect).LoadData(bank.data(), bank.size()));
    EXPECT_EQ(target.Program(), 1);
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(target.Value(p, i), source.Value(p, i)) << p << " " << i;

    // A current program the effect does not have changes no program.
    const Bytes outside = Hex("00000007");
    std::copy(outside.begin(), outside.end(), bank.begin() + 28);
    CFakeVstEffect stays(3, 2, false);
    ASSERT_TRUE(CVSTPresetFile(&stays.effect).LoadData(bank.data(), bank.size()));
    EXPECT_EQ(stays.Program(), 0);

    CFakeVstEffect chunkSource(3, 1, true);
    chunkSource.chunk = {7, 8, 9};
    Bytes chunkBank = CVSTPresetFile(&chunkSource.effect).BuildBankFile();
    const Bytes chunkVersion = Hex("00000002 00000002");
    std::copy(chunkVersion.begin(), chunkVersion.begin() + 4, chunkBank.begin() + 12);
    std::copy(chunkVersion.begin() + 4, chunkVersion.end(), chunkBank.begin() + 28);
    CFakeVstEffect chunkTarget(3, 1, true);
    ASSERT_TRUE(CVSTPresetFile(&chunkTarget.effect).LoadData(chunkBank.data(), chunkBank.size()));
    EXPECT_EQ(chunkTarget.lastChunk, (Bytes{7, 8, 9}));
    // Index 0 marks a chunk that holds a whole bank; a single program's chunk arrives with index
    // 1.
    EXPECT_EQ(chunkTarget.lastChunkIndex, 0);
    EXPECT_EQ(chunkTarget.Program(), 2);
}

// Only the exact lower-case ending ".fxb" selects a bank. Other names, even ".FXB" or one without
// an extension, are saved as a program.
TEST_F(VSTPresetFiles, TheExtensionChoosesBankOrProgram)
{
    CFakeVstEffect effect(2, 1, false);
    CVSTPresetFile file(&effect.effect);
    EXPECT_STREQ(file.GetFileFilter(), "*.fxp;*.fxb");
    struct SCase
    {
        const char* name;
        const char* tag;
    };
    for (SCase c : {SCase{"bank.fxb", "FxBk"}, SCase{"upper.FXB", "FxCk"}, SCase{"program.fxp", "FxCk"},
                    SCase{"none", "FxCk"}})
    {
        const std::filesystem::path path = m_folder / c.name;
        ASSERT_TRUE(file.SaveFile(path.c_str())) << c.name;
        const Bytes bytes = ReadFileBytes(path);
        ASSERT_GE(bytes.size(), 12u);
        // The kind of image is the four-character tag at offset 8, after the magic and the size.
        EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), c.tag) << c.name;
        // What was saved loads back.
        EXPECT_TRUE(file.LoadFile(path.c_str())) << c.name;
    }
    // Only the saved files are there: no temporary file was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 4);
    // Saving does not create a missing folder, and neither a missing nor an empty file loads.
    EXPECT_FALSE(file.SaveFile((m_folder / "missing" / "x.fxp").c_str()));
    EXPECT_FALSE(file.LoadFile((m_folder / "missing.fxp").c_str()));
    std::ofstream(m_folder / "empty.fxp").close();
    EXPECT_FALSE(file.LoadFile((m_folder / "empty.fxp").c_str()));
}

TEST_F(VSTPresetFiles, ProgramsLoadInEitherByteOrderOfTheTags)
{
    CFakeVstEffect source(1, 2, false);
    source.SetName(0, "Warm");
    source.SetValue(0, 0, 0.5f);
    source.SetValue(0, 1, 0.75f);
    Bytes image = CVSTPresetFile(&source.effect).BuildProgramFile();
    // Only the two tags, at offsets 0 and 8, are reversed. The numbers stay big-endian, so a
    // loader that swapped the whole image would read wrong values here.
    std::reverse(image.begin(), image.begin() + 4);
    std::reverse(image.begin() + 8, image.begin() + 12);
    CFakeVstEffect target(1, 2, false);
    ASSERT_TRUE(CVSTPresetFile(&target.effect).LoadData(image.data(), image.size()));
    EXPECT_EQ(target.Name(0), "Warm");
    EXPECT_EQ(target.Value(0, 0), 0.5f);
    EXPECT_EQ(target.Value(0, 1), 0.75f);
}

// Each case breaks one thing in an otherwise good image. A refusal must come before the first
// change to the effect, or a bad file would leave it half loaded.
TEST_F(VSTPresetFiles, BadFilesAreRefusedAndChangeNothing)
{
    CFakeVstEffect bankSource(2, 2, false);
    const Bytes bank = CVSTPresetFile(&bankSource.effect).BuildBankFile();
    CFakeVstEffect chunkSource(1, 1, true);
    chunkSource.chunk = {9, 9, 9, 9};
    const Bytes chunkBank = CVSTPresetFile(&chunkSource.effect).BuildBankFile();
    const Bytes chunkProgram = CVSTPresetFile(&chunkSource.effect).BuildProgramFile();
    // Takes the image by value, so the source images stay intact for the next case.
    const auto with = [](Bytes bytes, std::size_t at, const std::string& hex) {
        const Bytes patch = Hex(hex);
        std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return bytes;
    };
    struct SCase
    {
        const char* what;
        Bytes data;
    };
    // Offsets used below: 24 is the program count, 156 the chunk length or the first program image
    // of a bank, 180 that image's parameter count (156 + 24), and 56 the chunk length of a
    // program.
    const SCase cases[] = {
        {"27 bytes", Bytes(bank.begin(), bank.begin() + 27)},
        {"format version 3", with(bank, 12, "00000003")},
        {"unknown kind", with(bank, 8, "58585858")},
        {"not CcnK", with(bank, 0, "43636E4C")},
        {"chunk bank larger than its data", with(chunkBank, 156, "00000005")},
        {"chunk bank of negative size", with(chunkBank, 156, "FFFFFFFF")},
        {"chunk bank without its size", Bytes(chunkBank.begin(), chunkBank.begin() + 158)},
        {"chunk program larger than its data", with(chunkProgram, 56, "7FFFFFFF")},
        {"chunk program without its size", Bytes(chunkProgram.begin(), chunkProgram.begin() + 57)},
        {"negative program count", with(bank, 24, "FFFFFFFF")},
        {"more programs than the effect", with(bank, 24, "00000003")},
        {"bank without its first image", Bytes(bank.begin(), bank.begin() + 180)},
        {"negative parameter count", with(bank, 180, "FFFFFFFF")},
        {"parameter count past the end", with(bank, 180, "0FFFFFFF")},
        {"program image cut short", Bytes(bank.begin() + 156, bank.begin() + 156 + 60)},
    };
    for (const SCase& c : cases)
    {
        // Each case meets both a parameter effect and a chunk effect, made anew so that the counts
        // start from nothing.
        CFakeVstEffect target(2, 2, false);
        CFakeVstEffect chunkTarget(1, 1, true);
        EXPECT_FALSE(CVSTPresetFile(&target.effect).LoadData(c.data.data(), c.data.size())) << c.what;
        EXPECT_FALSE(CVSTPresetFile(&chunkTarget.effect).LoadData(c.data.data(), c.data.size())) << c.what;
        EXPECT_EQ(target.HostSets(), 0) << c.what;
        EXPECT_EQ(chunkTarget.HostSets(), 0) << c.what;
    }
}

// The image holds four values for an effect with two. The first two are applied and the rest
// skipped, so the highest index set is 1.
TEST_F(VSTPresetFiles, FilesForLargerEffectsSetOnlyTheEffectsOwnParameters)
{
    CFakeVstEffect wide(1, 4, false);
    for (int i = 0; i < 4; ++i)
        wide.SetValue(0, i, 0.125f * float(i + 1));
    const Bytes image = CVSTPresetFile(&wide.effect).BuildProgramFile();
    CFakeVstEffect narrow(1, 2, false);
    ASSERT_TRUE(CVSTPresetFile(&narrow.effect).LoadData(image.data(), image.size()));
    EXPECT_EQ(narrow.highestParameterSet, 1);
    EXPECT_EQ(narrow.Value(0, 1), 0.25f);
}

TEST_F(VSTPresetFiles, BanksRoundTripAndSavingKeepsTheCurrentProgram)
{
    CFakeVstEffect source(3, 2, false);
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 2; ++i)
            source.SetValue(p, i, 0.1f * float(p * 2 + i + 1));
    source.SetName(2, "Last");
    // Program 1 is made current and then edited, replacing its 0.3 by 0.9, so the bank must
    // contain the edit and building it must not lose it.
    source.effect.dispatcher(&source.effect, Orvel::Platform::VST2::effSetProgram, 0, 1, nullptr, 0.0f);
    source.SetValue(1, 0, 0.9f);
    const Bytes bank = CVSTPresetFile(&source.effect).BuildBankFile();
    EXPECT_EQ(source.Program(), 1);
    EXPECT_EQ(source.Value(1, 0), 0.9f);
    EXPECT_EQ(source.Name(1), "Program 1");

    CFakeVstEffect target(3, 2, false);
    // The target starts on program 2, not the source's 1. The bank is written as version 1, which
    // names no current program, so the target has to return to its own.
    target.effect.dispatcher(&target.effect, Orvel::Platform::VST2::effSetProgram, 0, 2, nullptr, 0.0f);
    ASSERT_TRUE(CVSTPresetFile(&target.effect).LoadData(bank.data(), bank.size()));
    EXPECT_EQ(target.Program(), 2); // back on its own program, holding the bank's values for it
    EXPECT_EQ(target.highestProgramSet, 2);
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(target.Value(p, i), source.Value(p, i)) << p << " " << i;
    EXPECT_EQ(target.Name(2), "Last");

    CFakeVstEffect chunks(1, 1, true);
    chunks.chunk = {5, 6};
    const Bytes saved = CVSTPresetFile(&chunks.effect).BuildBankFile();
    ASSERT_TRUE(CVSTPresetFile(&chunks.effect).LoadData(saved.data(), saved.size()));
    EXPECT_EQ(chunks.lastChunkIndex, 0);
    EXPECT_EQ(chunks.lastChunk, (Bytes{5, 6}));
    const Bytes program = CVSTPresetFile(&chunks.effect).BuildProgramFile();
    ASSERT_TRUE(CVSTPresetFile(&chunks.effect).LoadData(program.data(), program.size()));
    EXPECT_EQ(chunks.lastChunkIndex, 1);
}

// Saving over an existing file must either replace it completely or leave it as it was.
TEST_F(VSTPresetFiles, AFailedWriteKeepsTheOldFile)
{
    CFakeVstEffect effect(8, 64, false);
    CVSTPresetFile file(&effect.effect);
    const std::filesystem::path path = m_folder / "bank.fxb";
    {
        std::ofstream old(path, std::ios::binary);
        old << "old contents";
    }
    // Files may grow to 1000 bytes only: the bank (about 2.3 kB) cannot be written.
    struct rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    struct rlimit small = previous;
    // Only the soft limit is lowered, because a process may raise that again up to the unchanged
    // hard limit.
    small.rlim_cur = 1000;
    // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write fails with an error instead.
    void (*previousHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = file.SaveFile(path.c_str());
    // The limit and the handler are restored before anything is checked, so that the later save
    // and any other output can grow again.
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    const Bytes kept = ReadFileBytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old contents");
    // One entry means that the failed save also removed what it had begun to write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 1);
    EXPECT_TRUE(file.SaveFile(path.c_str()));
    // Eight images of 56 + 256 = 312 bytes after the first 156 bytes give 2652 bytes in all.
    EXPECT_EQ(ReadFileBytes(path).size(), 156u + 8u * (56u + 4u * 64u));
}

} // namespace
