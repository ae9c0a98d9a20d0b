// ".vstpreset" files of a hosted VST 3 plug-in, with the test bundle's real
// component and controller: round trips, every header field and chunk place
// checked before the plug-in sees a byte, another class refused, saves that
// keep the old file, and the default folder.

#include "hosting/vst3/VST3PresetFile.h"
#include "tests/hosting/vst3/TestVst3Parts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
using namespace Orvel::Audio::VST3Host;
using namespace Orvel::Platform::VST3;
using Orvel::Tests::CTestVst3Parts;

// The component state the test bundle reads: "TV3S", the gain, a tag.
std::vector<unsigned char> GainState(double gain)
{
    // Bytes 0..3 take the ID, 4..11 the gain as the machine stores a double, and 12..15, the tag,
    // stay zero.
    std::vector<unsigned char> state(16, 0);
    std::memcpy(state.data(), "TV3S", 4);
    std::memcpy(state.data() + 4, &gain, 8);
    return state;
}

// The ID and eight zero bytes. At 12 bytes it is shorter than the component's 16, so a recorded
// size tells which of the two states arrived.
std::vector<unsigned char> ControllerState()
{
    std::vector<unsigned char> state(12, 0);
    std::memcpy(state.data(), "TV3C", 4);
    return state;
}

// A path that cannot be opened gives an empty vector, the same as an empty file. The stream-buffer
// iterator passes white space through, so binary data keeps its length.
std::vector<unsigned char> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the path held. The stream is closed on return, so a load that follows reads the
// written bytes and not a half-filled buffer.
void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class VST3PresetFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on parts that
        // are not ready.
        ASSERT_TRUE(parts.IsReady());
        file.SetPlugin(parts.Component(), parts.Controller());
        // The process ID keeps test processes running at the same time out of each other's folder.
        // Within one process the tests run in turn and can share the name, since TearDown removes
        // it.
        folder = std::filesystem::temp_directory_path() / ("vst3preset-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // Lets go of the component and controller while parts still exists. One test has already
        // done this in its body, so a second call has to be harmless.
        file.ResetPlugin();
        std::filesystem::remove_all(folder);
    }

    // Gives the plug-in a component state through a file of its own class.
    void LoadGain(double gain)
    {
        const std::vector<unsigned char> bytes = BuildVST3PresetFile(parts.ClassId(), GainState(gain), nullptr);
        // A fatal check in a helper ends only the helper: the calling test goes on with the
        // failure recorded.
        ASSERT_TRUE(file.LoadData(bytes.data(), bytes.size()));
        // The gain travels as raw bytes and is never converted, so exact equality holds even for
        // 0.1, which has no exact binary form.
        ASSERT_EQ(parts.Journal()->componentGain, gain);
    }

    // Must stay above file, which takes its class ID from here: members are built in this order
    // and destroyed in reverse.
    CTestVst3Parts parts{"TestVst3Stereo"};
    CVST3PresetFile file{parts.ClassId()};
    std::filesystem::path folder;
};

TEST_F(VST3PresetFile, SavedFilesLoadBackIntoComponentAndController)
{
    LoadGain(0.75);

    const std::string path = (folder / "first.vstpreset").string();
    ASSERT_TRUE(file.SaveFile(path.c_str()));
    const std::vector<unsigned char> bytes = ReadBytes(path);
    // The header names the class in 32 hex digits; the chunks are the plug-in's own states.
    ASSERT_GE(bytes.size(), 48u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VST3");
    char classText[33];
    parts.ClassId().ToString(classText);
    // The 48 header bytes are the ID at 0..3, the format version at 4..7, the class text at 8..39
    // and the offset of the chunk list at 40..47.
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 40), classText);
    SVST3PresetContents contents;
    ASSERT_TRUE(ParseVST3PresetFile(bytes.data(), bytes.size(), contents));
    ASSERT_EQ(contents.chunks.size(), 2u);
    const SVST3PresetChunk* component = contents.Find("Comp");
    const SVST3PresetChunk* controller = contents.Find("Cont");
    ASSERT_TRUE(component != nullptr && controller != nullptr);
    // The component's chunk follows the header without a gap.
    EXPECT_EQ(component->offset, 48u);
    ASSERT_EQ(component->size, 16u);
    EXPECT_EQ(std::memcmp(bytes.data() + component->offset, "TV3S", 4), 0);
    EXPECT_EQ(controller->size, 12u);
    EXPECT_EQ(std::memcmp(bytes.data() + controller->offset, "TV3C", 4), 0);

    // Loading it gives the component, then the controller, the saved state.
    LoadGain(0.1);
    // Read after LoadGain(0.1), which sets the component state itself. The checks below compare
    // with these counts and not with fixed totals.
    const int componentSets = parts.Journal()->componentStateSets;
    const int controllerComponentSets = parts.Journal()->controllerComponentStates;
    const int controllerSets = parts.Journal()->controllerStateSets;
    ASSERT_TRUE(file.LoadFile(path.c_str()));
    EXPECT_EQ(parts.Journal()->componentGain, 0.75);
    EXPECT_EQ(parts.Journal()->componentStateSets, componentSets + 1);
    EXPECT_EQ(parts.Journal()->componentStateSize, 16);
    // The controller is handed the component's state as well as its own, so both of its counters
    // move by one.
    EXPECT_EQ(parts.Journal()->controllerComponentStates, controllerComponentSets + 1);
    EXPECT_EQ(parts.Journal()->controllerStateSets, controllerSets + 1);
    EXPECT_EQ(parts.Journal()->controllerStateSize, 12);
    EXPECT_EQ(parts.Controller()->getParamNormalized(1000), 0.75);

    // Saving over it replaces it whole.
    LoadGain(0.25);
    ASSERT_TRUE(file.SaveFile(path.c_str()));
    // The component already has 0.25 here. Had the old bytes survived the save, this load would
    // put 0.75 back.
    ASSERT_TRUE(file.LoadFile(path.c_str()));
    EXPECT_EQ(parts.Journal()->componentGain, 0.25);
}

TEST_F(VST3PresetFile, DamagedHeadersListsAndChunksNeverReachThePlugin)
{
    const std::vector<unsigned char> controllerState = ControllerState();
    // With two entries the file is 76 + 8 + 2 * 20 = 124 bytes long. The first entry has its ID at
    // 84, its offset at 88 and its size at 96.
    const std::vector<unsigned char> good = BuildVST3PresetFile(parts.ClassId(), GainState(0.5), &controllerState);
    // The layout of `good`: header 0..47, "Comp" 48..63, "Cont" 64..75, list at 76
    // ("List", count, then 20 bytes per entry).
    struct SDamage
    {
        // Names the case in the failure message, as all cases share the same checks.
        const char* what;
        // Place in the file where the replacement bytes start, counted from 0.
        std::size_t at;
        // Numbers are little-endian: {0, 1, 0, ...} at 88 moves "Comp" to 256 in a file of 124
        // bytes, and 0x60 at 96 makes it end at 48 + 96 = 144. A count of 3 needs 60 bytes of
        // entries where 40 follow. Empty when the case only cuts the file.
        std::vector<unsigned char> bytes;
        // Length the file is cut to. It is optional because 0 is a real length here, the empty
        // file, and cannot also mean "no cut".
        std::optional<std::size_t> cut;
    } damages[] = {
        {"header ID", 0, {'V', 'S', 'T', '2'}, {}},
        {"format version 0", 4, {0, 0, 0, 0}, {}},
        {"negative format version", 4, {0xFF, 0xFF, 0xFF, 0xFF}, {}},
        {"class text not hex", 8, {'G'}, {}},
        {"list offset inside the header", 40, {8, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"list offset past the end", 40, {0xF0, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"list offset overflowing", 40, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {}},
        {"list ID", 76, {'L', 'i', 's', 's'}, {}},
        {"entry count beyond the data", 80, {3, 0, 0, 0}, {}},
        {"negative entry count", 80, {0xFF, 0xFF, 0xFF, 0xFF}, {}},
        {"chunk offset past the end", 88, {0, 1, 0, 0, 0, 0, 0, 0}, {}},
        {"chunk size past the end", 96, {0x60, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"chunk size overflowing", 96, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, {}},
        {"file cut inside the list", 0, {}, std::size_t(100)},
        {"file cut inside the header", 0, {}, std::size_t(47)},
        {"empty file", 0, {}, std::size_t(0)},
    };
    for (const SDamage& damage : damages)
    {
        // A fresh copy for each case, so one damage cannot hide behind another.
        std::vector<unsigned char> bytes = good;
        // Writes in place without growing the vector, so the place plus the length must stay
        // within the 124 bytes. The furthest case ends at 96 + 8 = 104.
        std::copy(damage.bytes.begin(), damage.bytes.end(), bytes.begin() + std::ptrdiff_t(damage.at));
        if (damage.cut)
            bytes.resize(*damage.cut);
        // If the count is the same after the load, the refusal came before the component was given
        // anything.
        const int sets = parts.Journal()->componentStateSets;
        SVST3PresetContents contents;
        EXPECT_FALSE(ParseVST3PresetFile(bytes.data(), bytes.size(), contents)) << damage.what;
        EXPECT_FALSE(file.LoadData(bytes.data(), bytes.size())) << damage.what;
        EXPECT_EQ(parts.Journal()->componentStateSets, sets) << damage.what;
    }
    // A later format version with the same layout is read; a file without component state is not applied.
    std::vector<unsigned char> later = good;
    // Byte 4 is the lowest of the version's four bytes, so this makes it version 2.
    later[4] = 2;
    EXPECT_TRUE(file.LoadData(later.data(), later.size()));
    std::vector<unsigned char> noComponent = good;
    // 84 is the ID of the first entry, behind the list's own 8 bytes. Offsets and sizes stay
    // valid; only the "Comp" name is gone.
    std::memcpy(noComponent.data() + 84, "Prog", 4);
    // Counted anew, because the version 2 file just loaded did reach the component.
    const int sets = parts.Journal()->componentStateSets;
    EXPECT_FALSE(file.LoadData(noComponent.data(), noComponent.size()));
    EXPECT_EQ(parts.Journal()->componentStateSets, sets);
}

TEST_F(VST3PresetFile, AnotherClassIsRefusedUntouched)
{
    const CVST3ClassID other = CVST3ClassID::FromWords(0x4F52564C, 0x54563301, 0x99, 1);
    // Well formed apart from the foreign class, so nothing else can cause the refusal.
    const std::vector<unsigned char> bytes = BuildVST3PresetFile(other, GainState(0.9), nullptr);
    const std::string path = (folder / "other.vstpreset").string();
    WriteBytes(path, bytes);
    EXPECT_FALSE(file.LoadFile(path.c_str()));
    // Zero and not a difference: this test has loaded nothing before.
    EXPECT_EQ(parts.Journal()->componentStateSets, 0);
    EXPECT_EQ(parts.Journal()->controllerComponentStates, 0);
    // The same bytes with this class load.
    std::vector<unsigned char> own = bytes;
    char classText[33];
    parts.ClassId().ToString(classText);
    // Copies the 32 digits without the closing zero. A 33rd byte would land on byte 40, the lowest
    // byte of the list offset.
    std::memcpy(own.data() + 8, classText, 32);
    EXPECT_TRUE(file.LoadData(own.data(), own.size()));
    EXPECT_EQ(parts.Journal()->componentGain, 0.9);
}

TEST_F(VST3PresetFile, ARefusedStateOrNoPluginLeavesTheOldFile)
{
    const std::string path = (folder / "kept.vstpreset").string();
    ASSERT_TRUE(file.SaveFile(path.c_str()));
    const std::vector<unsigned char> before = ReadBytes(path);
    // Refuses the component's state first and then the controller's. Each switch is turned off
    // again before the next, so either refusal alone has to stop the save.
    for (int* failure : {&parts.Journal()->failGetState, &parts.Journal()->failControllerGetState})
    {
        *failure = 1;
        EXPECT_FALSE(file.SaveFile(path.c_str()));
        *failure = 0;
        EXPECT_EQ(ReadBytes(path), before);
    }
    file.ResetPlugin();
    EXPECT_FALSE(file.SaveFile(path.c_str()));
    EXPECT_FALSE(file.LoadFile(path.c_str()));
    EXPECT_EQ(ReadBytes(path), before);
    // The save does not create a folder that is missing; it fails.
    EXPECT_FALSE(file.SaveFile((folder / "missing" / "x.vstpreset").string().c_str()));
    // Only the one file: no temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(VST3PresetFile, AControllerWithoutStateOfItsOwnSavesAndLoadsWithoutControllerChunk)
{
    // The controller answers "not implemented" to getState and setState: no refusal, no "Cont" chunk.
    parts.Journal()->controllerStateless = 1;
    LoadGain(0.375);
    const std::string path = (folder / "stateless.vstpreset").string();
    ASSERT_TRUE(file.SaveFile(path.c_str()));
    // Kept until the end of the test, where a failed save must leave exactly these bytes.
    const std::vector<unsigned char> bytes = ReadBytes(path);
    SVST3PresetContents contents;
    ASSERT_TRUE(ParseVST3PresetFile(bytes.data(), bytes.size(), contents));
    ASSERT_NE(contents.Find("Comp"), nullptr);
    EXPECT_EQ(contents.Find("Cont"), nullptr);
    // Moves the gain away from 0.375, so that the value checked after the load can only come from
    // the file.
    LoadGain(0.125);
    ASSERT_TRUE(file.LoadFile(path.c_str()));
    EXPECT_EQ(parts.Journal()->componentGain, 0.375);
    // A file of another host with a "Cont" chunk loads too: the controller has nothing to take.
    const std::vector<unsigned char> controllerState = ControllerState();
    const std::vector<unsigned char> withController =
        BuildVST3PresetFile(parts.ClassId(), GainState(0.625), &controllerState);
    const int controllerSets = parts.Journal()->controllerStateSets;
    EXPECT_TRUE(file.LoadData(withController.data(), withController.size()));
    // setState is still called and counted. Its "not implemented" answer is what must not fail the
    // load.
    EXPECT_EQ(parts.Journal()->controllerStateSets, controllerSets + 1);
    EXPECT_EQ(parts.Journal()->componentGain, 0.625);
    // A controller that refuses its state still fails the save, and the old file stays.
    parts.Journal()->controllerStateless = 0;
    parts.Journal()->failControllerGetState = 1;
    EXPECT_FALSE(file.SaveFile(path.c_str()));
    EXPECT_EQ(ReadBytes(path), bytes);
}

TEST(VST3PresetFolder, PresetsFolderInTheDocumentsWhenItExists)
{
    const std::filesystem::path documents =
        std::filesystem::temp_directory_path() / ("vst3docs-" + std::to_string(getpid()));
    std::filesystem::create_directories(documents);
    const char* old = std::getenv("XDG_DOCUMENTS_DIR");
    // Copied before setenv, which may invalidate the pointer from getenv. An empty copy does not
    // tell an unset variable from an empty one, so the restore below tests the pointer for null
    // instead.
    const std::string saved = old != nullptr ? old : "";
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    const CVST3ClassID id = CVST3ClassID::FromWords(1, 2, 3, 4);
    // The temporary lives to the end of the full expression, so its text is copied into a string
    // before it goes.
    EXPECT_EQ(std::string(CVST3PresetFile(id).GetDefaultFolder()), documents.string());
    std::filesystem::create_directories(documents / "VST3 Presets");
    EXPECT_EQ(std::string(CVST3PresetFile(id).GetDefaultFolder()), (documents / "VST3 Presets").string());
    EXPECT_STREQ(CVST3PresetFile(id).GetFileFilter(), "*.vstpreset");
    // The environment belongs to the whole process and later tests see it. The checks above are
    // all non-fatal, so a failed one cannot skip this restore.
    if (old != nullptr)
        setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_DOCUMENTS_DIR");
    std::filesystem::remove_all(documents);
}

} // namespace
