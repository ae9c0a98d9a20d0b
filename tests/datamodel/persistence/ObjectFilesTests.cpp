// Files holding one model object's value: the exact document, the applicative
// and data type checks on loading, the path-to-string load, and objects that
// write their files themselves.

#include "datamodel/persistence/ObjectFiles.h"

#include "core/objects/NamedAttributes.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/persistence/DynamicObjectBuilder.h"
#include "datamodel/persistence/PropertyValueFiles.h"
#include "tests/core/TempFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

using namespace Orvel::DataModel;
using namespace Orvel::DataModel::Objects;
using Orvel::Runtime::CDynamicObject;

// Both values are published before the constructor body runs, because default member initialisers
// come first. The dynamic objects work on the live gain and name, so a later SetValue shows up in
// what is saved, and a load changes the member itself.
class ObjectFiles : public Orvel::Tests::TempFolderTest
{
protected:
    ObjectFiles()
    {
        gain.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 5.0, "Gain"));
        gain.SetValue(7.25);
        name.GetWritableInfo().CopyFrom(CStringInfo("Name", "", ""));
        name.SetValue("before");
    }

    std::string PathOf(const char* file) const { return (m_root / file).string(); }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and a
    // load right after it sees the whole text.
    void Write(const char* file, const std::string& text) const { std::ofstream(m_root / file) << text; }

    CCaptureParam gain;
    CCaptureString name;
    const CDynamicObjectBuilder builder{GetDefaultPersistencyPolicy()};
    // Declared after gain and name, so the published objects are destroyed before the values they
    // point to.
    std::unique_ptr<CDynamicObject> gainObject{builder.CreateParamDynamicObject(&gain, false)};
    std::unique_ptr<CDynamicObject> nameObject{builder.CreateStringDynamicObject(&name, false)};
};

// Compared as one whole string, so the attribute order, the number's form and the final line break
// are all fixed by the test.
const char kGoldenGainFile[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<Export applicative_type=\"Curve A\" "
                               "data_type=\"{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}\" content=\"7.25\"/>\n";

TEST_F(ObjectFiles, GoldenExportFileAndTypeChecks)
{
    const std::string file = PathOf("gain.xml");
    ASSERT_TRUE(SaveObjectToFile(*gainObject, file.c_str(), "Curve A", "Preset"));
    EXPECT_EQ(ReadFile(file), kGoldenGainFile) << "the context reaches the serialisation, not the file";

    struct SCase
    {
        const char* label;
        const char* applicativeType;
        bool loads;
    };
    const SCase cases[] = {
        {"another applicative type", "Curve B", false},
        {"the same applicative type", "Curve A", true},
        {"an empty applicative type accepts all", "", true},
        {"no applicative type accepts all", nullptr, true},
    };
    for (const SCase& c : cases)
    {
        // Moves the value away from the saved 7.25, so a refused load is told from an accepted
        // one: "Curve B" must leave 1.0, "Curve A" must bring back 7.25.
        gain.SetValue(1.0);
        EXPECT_EQ(LoadObjectFromFile(*gainObject, file.c_str(), c.applicativeType, "Preset"), c.loads)
            << c.label;
        EXPECT_EQ(gain.GetValue(), c.loads ? 7.25 : 1.0) << c.label;
    }

    // The empty applicative type switches that check off, which leaves the data type as the reason
    // for the refusal.
    EXPECT_FALSE(LoadObjectFromFile(*nameObject, file.c_str(), "", "")) << "a parameter file into a string";
    EXPECT_EQ(std::string(name.GetValue()), "before");
}

TEST_F(ObjectFiles, ForeignAndBrokenFiles)
{
    struct SCase
    {
        const char* label;
        const char* text; // null: no file at all
        bool loads;
    };
    // The loads below ask for "Curve A", so the first row also shows that a file without an
    // applicative type is not a mismatch.
    const SCase cases[] = {
        {"any root name, no type values", "<Other content=\"3\"/>", true},
        {"a string's data type",
         "<Export data_type=\"{30196F3F-B5D5-4571-930A-83D3F0E32D16}\" content=\"3\"/>", false},
        {"no content", "<Export applicative_type=\"\"/>", false},
        {"not XML", "content=3", false},
        {"two roots", "<Export content=\"3\"/><Export content=\"4\"/>", false},
        {"missing file", nullptr, false},
    };
    for (const SCase& c : cases)
    {
        const std::string file = PathOf("in.xml");
        // Clears the previous row's file, otherwise the row with null text would load old content.
        // Removing a file that is not there is no error.
        std::filesystem::remove(file);
        if (c.text != nullptr)
            Write("in.xml", c.text);
        gain.SetValue(1.0);
        EXPECT_EQ(LoadObjectFromFile(*gainObject, file.c_str(), "Curve A", nullptr), c.loads) << c.label;
        // A failed load must leave the value alone: with two roots, neither 3 nor 4 may reach the
        // parameter.
        EXPECT_EQ(gain.GetValue(), c.loads ? 3.0 : 1.0) << c.label;
    }
}

TEST_F(ObjectFiles, FilePathTypeStoresThePathIntoAString)
{
    // Nothing creates the folder "never", so a load that succeeds cannot have read a file.
    const std::string missing = PathOf("never/written.preset");
    EXPECT_TRUE(LoadObjectFromFile(*nameObject, missing.c_str(), kFilePathApplicativeType, ""));
    EXPECT_EQ(std::string(name.GetValue()), missing) << "no file is opened";

    // A parameter cannot hold a path: the file is read as usual, so a missing one fails.
    EXPECT_FALSE(LoadObjectFromFile(*gainObject, missing.c_str(), kFilePathApplicativeType, ""));

    const std::string saved = PathOf("name.xml");
    name.SetValue("before");
    // On saving, the reserved type still writes an ordinary object file. The load below gets
    // "before" out of it, not the path.
    ASSERT_TRUE(SaveObjectToFile(*nameObject, saved.c_str(), kFilePathApplicativeType, ""));
    name.SetValue("after");
    EXPECT_TRUE(LoadObjectFromFile(*nameObject, saved.c_str(), "", ""));
    EXPECT_EQ(std::string(name.GetValue()), "before") << "read as an object file without the reserved type";
}

// An object that writes and reads its own files, or declines to.
class CSelfFiling : public IFileSaver, public IFileLoader
{
public:
    // The flag is the answer of both calls. The path is recorded either way, so a test can see
    // that the object was asked even when it declined.
    explicit CSelfFiling(bool succeeds) : m_succeeds(succeeds) {}
    bool SaveFile(const char* path) override
    {
        saved = path;
        return m_succeeds;
    }
    bool LoadFile(const char* path) override
    {
        loaded = path;
        return m_succeeds;
    }
    std::string saved;
    std::string loaded;

private:
    const bool m_succeeds;
};

TEST_F(ObjectFiles, SelfFilingObjectsAndTheXmlFallback)
{
    for (const bool succeeds : {true, false})
    {
        CSelfFiling filing(succeeds);
        // A fresh object for each pass over the same gain, so the interfaces added here never
        // reach gainObject. It is declared after filing and so is destroyed before it.
        std::unique_ptr<CDynamicObject> object(builder.CreateParamDynamicObject(&gain, false));
        object->AddTypedInterface<IFileSaver>(&filing, false);
        object->AddTypedInterface<IFileLoader>(&filing, false);
        const std::string file = PathOf(succeeds ? "own.bin" : "fallback.xml");
        std::filesystem::remove(file);

        gain.SetValue(6.0);
        // Saving succeeds in both passes: either the object reports success, or its false leads to
        // the XML file.
        EXPECT_TRUE(SaveObjectToFile(*object, file.c_str(), "", ""));
        EXPECT_EQ(filing.saved, file);
        EXPECT_EQ(std::filesystem::exists(file), !succeeds) << "the XML file only when the object declined";

        gain.SetValue(2.0);
        EXPECT_EQ(LoadObjectFromFile(*object, file.c_str(), "", ""), true);
        EXPECT_EQ(filing.loaded, file);
        // With succeeds true, LoadFile reports success without touching gain, so 2.0 stays. With
        // false, the XML written at 6.0 is read back.
        EXPECT_EQ(gain.GetValue(), succeeds ? 2.0 : 6.0);
    }
}

TEST_F(ObjectFiles, UnwritablePathsFail)
{
    // Saving does not create missing folders. Empty and null paths are reported as failure in the
    // same way.
    EXPECT_FALSE(SaveObjectToFile(*gainObject, PathOf("no/such/folder/x.xml").c_str(), "", ""));
    EXPECT_FALSE(SaveObjectToFile(*gainObject, "", "", ""));
    EXPECT_FALSE(SaveObjectToFile(*gainObject, nullptr, "", ""));
}

} // namespace
