// The receiver of files dropped on a skin widget: which files it accepts, the
// root folders (whole components, root-relative paths read from their root,
// never from the working directory), the strings it writes and the object it
// loads, over the memory backend's clipboard.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/system/ClipboardExchange.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/persistence/DynamicObjectBuilder.h"
#include "datamodel/persistence/ObjectFiles.h"
#include "gui/win32/dragdrop/Clipboard.h"
#include "platform/winui/queue/testing.h"
#include "skinui/connect/DroppedFileReceiver.h"
#include "tests/core/TempFolderTest.h"

namespace Orvel::AppEngine
{
namespace
{

namespace fs = std::filesystem;
using namespace DataModel;
using namespace DataModel::Objects;

// Puts file drops on the memory backend's clipboard and checks what CObjectFileDataReceiver
// accepts, loads and writes. A test gives the receiver its file types, root folders, target object
// and strings, calls Drop, and then reads the captured values back after CanLoadData or LoadData.
// Built with kFilePathApplicativeType the receiver hands the object the path itself; built with an
// empty type it loads the file's content into the object. The clipboard is reached through a
// static accessor and not owned by the fixture, so it is cleared after each test.
class DroppedFileReceiver : public Orvel::Tests::TempFolderTest
{
protected:
    void SetUp() override
    {
        Orvel::Tests::TempFolderTest::SetUp();
        // Must come before the first use of the clipboard, which belongs to the backend.
        WinUi::Testing::UseMemoryBackend();
        gain.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 5.0, "Gain"));
        name.GetWritableInfo().CopyFrom(CStringInfo("Name", "", ""));
        path.GetWritableInfo().CopyFrom(CStringInfo("Path", "", ""));
        title.GetWritableInfo().CopyFrom(CStringInfo("Title", "", ""));
    }
    void TearDown() override
    {
        Clipboard().Clear();
        Orvel::Tests::TempFolderTest::TearDown();
    }
    static System::IClipboard& Clipboard() { return GUI::GetSystemClipboard(); }
    // Places only a path on the clipboard; the file need not exist. Clearing first keeps an
    // earlier drop from being read again.
    void Drop(const fs::path& file)
    {
        ASSERT_TRUE(Clipboard().Clear());
        ASSERT_TRUE(System::SetFileDrop(Clipboard(), file.c_str()));
    }
    // A saved gain file holding `value` at root/relative.
    fs::path GainFile(const fs::path& relative, double value)
    {
        const fs::path file = m_root / relative;
        fs::create_directories(file.parent_path());
        gain.SetValue(value);
        EXPECT_TRUE(SaveObjectToFile(*gainObject, file.c_str(), "", ""));
        // The file is saved from gain itself, so gain gets another value afterwards. Otherwise a
        // later load could not be told from no load at all.
        gain.SetValue(5.0);
        return file;
    }

    // The objects below are built over these captures and through the builder, so they are
    // declared after them and destroyed first.
    CCaptureParam gain;
    CCaptureString name, path, title;
    const CDynamicObjectBuilder builder{GetDefaultPersistencyPolicy()};
    std::unique_ptr<Runtime::CDynamicObject> gainObject{builder.CreateParamDynamicObject(&gain, false)};
    std::unique_ptr<Runtime::CDynamicObject> nameObject{builder.CreateStringDynamicObject(&name, false)};
};

TEST_F(DroppedFileReceiver, AcceptsFilesByTheExtensionOfTheirNameExactly)
{
    struct SCase
    {
        const char* types;
        const char* file;
        bool accepted;
    };
    // Extensions are compared whole and with case: "*.wav" takes neither x.WAV nor x.wave. An
    // empty list and "*" also take a name without an extension.
    const SCase cases[] = {
        {"*.wav,*.aif", "x.wav", true},
        {"*.wav,*.aif", "x.aif", true},
        {"*.wav,*.aif", "x.WAV", false},
        {"*.wav,*.aif", "x.wave", false},
        {"*", "v.1/noext", true}, // a dot in a folder name is no extension
        {"*.*", "x.WAV", true},
        {"", "noext", true},
        {"*", "noext", true},
        {"*.wav", "noext", false},
    };
    CObjectFileDataReceiver receiver("");
    for (const SCase& c : cases)
    {
        receiver.SetFileTypes(c.types);
        // This test creates none of these files, so the answer rests on the name alone.
        Drop(m_root / c.file);
        EXPECT_EQ(receiver.CanLoadData(Clipboard()), c.accepted) << c.types << " " << c.file;
    }
    ASSERT_TRUE(Clipboard().Clear());
    // An empty type list accepts every case above, so the refusal comes from the empty clipboard.
    receiver.SetFileTypes("");
    EXPECT_FALSE(receiver.CanLoadData(Clipboard())) << "no file dropped";
    EXPECT_FALSE(receiver.LoadData(Clipboard()));

    // The caller owns the iterator and must call First before reading. The file drop type is its
    // only entry.
    std::unique_ptr<Core::IConstValueIterator<const char*>> types(receiver.BuildSupportedTypesIterator());
    types->First();
    ASSERT_FALSE(types->IsEnd());
    EXPECT_STREQ(types->GetCurrent(), System::GetFileDropDataType());
    types->Next();
    EXPECT_TRUE(types->IsEnd());
}

TEST_F(DroppedFileReceiver, RootFoldersGiveTheRelativePathOnWholeComponents)
{
    // Several roots are given in one string, separated by commas.
    const std::string roots = (m_root / "r" / "a").string() + "," + (m_root / "r" / "b").string();
    struct SCase
    {
        const char* file;
        const char* storedPath; // "" stands for the full path
        const char* storedName;
    };
    // For r/b/c/d.wav the second root matches and is cut off, leaving c/d.wav; the title is the
    // file name without folder and extension. r/bc begins with the letters of r/b but is another
    // folder, so the full path is stored.
    const SCase cases[] = {
        {"r/b/c/d.wav", "c/d.wav", "d"},
        {"r/a/e.wav", "e.wav", "e"},
        {"r/bc/x.wav", "", "x"}, // /r/b does not hold /r/bc
    };
    for (const SCase& c : cases)
    {
        // With this type LoadData succeeds although the files do not exist, because only the path
        // is written. A new receiver for each case carries nothing over.
        CObjectFileDataReceiver receiver(kFilePathApplicativeType);
        receiver.SetObject(nameObject.get());
        receiver.SetFilePathString(&path);
        receiver.SetFileNameString(&title);
        receiver.SetRootPaths(roots.c_str());
        const fs::path file = m_root / c.file;
        Drop(file);
        ASSERT_TRUE(receiver.LoadData(Clipboard())) << c.file;
        const std::string expected = c.storedPath[0] != '\0' ? std::string(c.storedPath) : file.string();
        EXPECT_STREQ(name.GetValue(), expected.c_str()) << c.file << ": the object gets the path first";
        EXPECT_STREQ(path.GetValue(), expected.c_str()) << c.file;
        EXPECT_STREQ(title.GetValue(), c.storedName) << c.file;
    }
}

TEST_F(DroppedFileReceiver, RootRelativeFilesAreReadFromTheirRootNotTheWorkingDirectory)
{
    // The result tells the outcomes apart: 7.25 is the file under the root, 1.5 the one under the
    // working directory, and 5.0 means nothing was loaded.
    const fs::path inRoot = GainFile("r/b/c/d.xml", 7.25);
    // The same relative path under the working directory holds another value.
    GainFile("cwd/c/d.xml", 1.5);
    const fs::path savedCwd = fs::current_path();
    fs::current_path(m_root / "cwd");

    CObjectFileDataReceiver receiver("");
    receiver.SetObject(gainObject.get());
    receiver.SetFilePathString(&path);
    receiver.SetRootPaths((m_root / "r" / "b").c_str());
    Drop(inRoot);
    const bool loaded = receiver.LoadData(Clipboard());
    // The working directory belongs to the whole process, so it is restored before the assertion
    // on the kept result can end the test.
    fs::current_path(savedCwd);
    ASSERT_TRUE(loaded);
    EXPECT_DOUBLE_EQ(gain.GetValue(), 7.25);
    EXPECT_STREQ(path.GetValue(), "c/d.xml");

    // A file that does not load leaves the strings alone and answers false.
    path.SetValue("kept");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is dropped. It lies under the root, so a wrongly stored path would replace "kept" with
    // "broken.xml".
    std::ofstream(m_root / "r" / "b" / "broken.xml") << "not xml";
    Drop(m_root / "r" / "b" / "broken.xml");
    EXPECT_FALSE(receiver.LoadData(Clipboard()));
    EXPECT_STREQ(path.GetValue(), "kept");
    // The failed load must also leave the object at the value of the load before it.
    EXPECT_DOUBLE_EQ(gain.GetValue(), 7.25);
}

} // namespace
} // namespace Orvel::AppEngine
