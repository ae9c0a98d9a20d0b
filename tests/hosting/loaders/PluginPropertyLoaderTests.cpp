// Module files turned into plug-in values: the descriptions of a module's
// effects, and the loader the plug-in slots use (its shell choice answered
// with the keyboard on the memory backend).

#include "core/threads/ThreadInvoker.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "hosting/loaders/PluginPropertyLoaders.h"
#include "hosting/vst2/VSTPluginIterator.h"
#include "hosting/vst2/VSTPluginPropertyValue.h"
#include "hosting/vst3/VST3PluginPropertyValue.h"
#include "platform/winui/queue/testing.h"
#include "platform/winui/api/winui.h"
#include "pluginhost/PluginLoadErrors.h"
#include "tests/hosting/vst2/TestVstSupport.h"
#include "tests/platform/vst3/TestVst3Support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::Tests;
using namespace Orvel::Audio::VSTHost;
using Orvel::Audio::PluginHost::ErrorReporter;
using Orvel::Audio::PluginHost::IAudioPluginPropertyValue;
namespace WinUi = Orvel::WinUi;

// Holds std::string copies because the iterator overwrites its one description on each step. The
// defaulted comparison lets a test match a whole vector in one EXPECT_EQ.
struct SDescribed
{
    std::string id, name, vendor;
    bool operator==(const SDescribed&) const = default;
};

// Walks the module as the iterator requires, First and then Next until IsEnd, and returns the
// descriptions in module order. A module without an effect gives an empty vector.
std::vector<SDescribed> DescribeModule(const std::string& path)
{
    std::vector<SDescribed> found;
    CVSTPluginIterator plugins(path.c_str());
    const Orvel::Audio::Hosting::IAudioPluginPropertyValueFactory* first = nullptr;
    for (plugins.First(); !plugins.IsEnd(); plugins.Next())
    {
        const auto& current = plugins.GetCurrent();
        // On the first pass there is no earlier address to compare; from the second on the
        // reference must be the same object again.
        EXPECT_TRUE(first == nullptr || first == &current) << "one factory, overwritten";
        first = &current;
        EXPECT_EQ(current.GetModulePath(), path);
        found.push_back({current.GetId(), current.GetName(), current.GetVendor()});
    }
    return found;
}

TEST(VSTPluginIterator, DescribesEveryEffectOfAModule)
{
    // Gives access to the module's journal, through which the effect name is emptied further down
    // before the module is described again.
    CTestVstModule gain("TestVstGain");
    EXPECT_EQ(DescribeModule(TestVstPath("TestVstShell")),
              (std::vector<SDescribed>{{std::to_string(0x53484131), "Shell One", "Orvel Shells"},
                                       {std::to_string(0x53484132), "Shell Two", "Orvel Shells"},
                                       {std::to_string(0x53484133), "Shell Three", "Orvel Shells"}}));
    // A module that is no shell gives one description with ID 0. The effect's own ID shows up once
    // a value is loaded, as checked further down.
    const std::vector<SDescribed> plain = DescribeModule(TestVstPath("TestVstGain"));
    // An assertion that ends the test, because the next lines index the first element.
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].id, "0");
    EXPECT_EQ(plain[0].name, "Test Gain");
    // An empty effect name makes the description fall back to the module's file name without
    // folder and extension.
    gain.Journal().effectName[0] = '\0';
    EXPECT_EQ(DescribeModule(TestVstPath("TestVstGain"))[0].name, "TestVstGain"); // the file title
    EXPECT_TRUE(DescribeModule(TestVstPath("TestVstNoEntry")).empty());
    // One description object of the iterator's own, overwritten by each step.
    CVSTPluginIterator shell(TestVstPath("TestVstShell").c_str());
    shell.First();
    ASSERT_FALSE(shell.IsEnd());
    // The address is kept across Next on purpose: the same pointer reads "Shell One" before the
    // step and "Shell Two" after it.
    const auto* first = &shell.GetCurrent();
    EXPECT_STREQ(first->GetName(), "Shell One");
    shell.Next();
    EXPECT_EQ(&shell.GetCurrent(), first);
    EXPECT_STREQ(first->GetName(), "Shell Two");
    // Two of the three effects have been visited, so the end is reached here by End and not by
    // stepping.
    shell.End();
    EXPECT_TRUE(shell.IsEnd());

    // A description makes a loaded value, or one that only names the effect.
    const CVSTPluginPropertyValueFactory description("", "Named", TestVstPath("TestVstGain"), 0);
    // CreateValue hands over ownership. With true it loads the module and the value has a plug-in
    // holder; with false the holder stays null and the name comes from the description.
    std::unique_ptr<IAudioPluginPropertyValue> loaded(description.CreateValue(true));
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->GetPluginHolder(), nullptr);
    // The description was made with ID 0, so "1413961265" can only come from the loaded effect.
    EXPECT_EQ(loaded->GetPluginID(), std::to_string(0x54475631)); // the ID the effect reports
    std::unique_ptr<IAudioPluginPropertyValue> named(description.CreateValue(false));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetPluginHolder(), nullptr);
    EXPECT_EQ(named->GetPluginName(), "Named");
    // Index or ID -1 gives no value even when nothing is to be loaded, while a module that yields
    // no effect gives none when loading is asked for.
    EXPECT_EQ(CVSTPluginPropertyValueFactory("", "None", TestVstPath("TestVstGain"), -1).CreateValue(false),
              nullptr);
    EXPECT_EQ(CVSTPluginPropertyValueFactory("", "Broken", TestVstPath("TestVstNoEntry"), 0).CreateValue(true),
              nullptr);
}

// Runs commands on the calling thread, before Invoke or Post returns. An error raised during Load
// is therefore already in the display's list when Load comes back, and the tests need no message
// loop.
class CImmediateInvoker : public Orvel::System::IThreadInvoker
{
public:
    bool Invoke(Orvel::Core::ICommand* command, bool deleteWhenDone) override { return Run(command, deleteWhenDone); }
    bool Post(Orvel::Core::ICommand* command, bool deleteWhenDone) override { return Run(command, deleteWhenDone); }
    bool IsTargetThread() override { return true; }

private:
    static bool Run(Orvel::Core::ICommand* command, bool deleteWhenDone)
    {
        command->Execute();
        // With deleteWhenDone the command belongs to the invoker and goes after it has run;
        // otherwise the caller keeps it.
        if (deleteWhenDone)
            delete command;
        return true;
    }
};

// Stands in for the error window: each message is stored as "title|text" in order of arrival.
// Reports are dropped, so the list counts error messages alone.
class CLoadErrorDisplay : public Orvel::Audio::PluginHost::IPluginErrorDisplay
{
public:
    Orvel::System::IThreadInvoker& GetInvoker() override { return invoker; }
    void ShowErrorMessage(const char* title, const char* text) override
    {
        messages.push_back(std::string(title) + "|" + text);
    }
    void ShowReport(const char*, const char*, const std::vector<std::string>&) override {}

    // Handed out by reference, so it has to live as long as the display.
    CImmediateInvoker invoker;
    std::vector<std::string> messages;
};

class VSTPluginLoader : public testing::Test
{
protected:
    // The display is set before a test can load anything, so errors land in m_display. The loaders
    // are registered in this fixture's own metadata.
    void SetUp() override
    {
        WinUi::Testing::UseMemoryBackend();
        ErrorReporter::GetInstance().SetDisplay(&m_display);
        RegisterPluginFileLoaders(m_metadata);
    }
    // The reporter is a singleton that outlives the fixture, while m_display dies with it; without
    // this reset the reporter would keep a dangling pointer.
    void TearDown() override { ErrorReporter::GetInstance().SetDisplay(nullptr); }

    // Asks the metadata for a loader by name and interface, and owns the result. The static_cast
    // checks nothing at run time, so a non-null answer must be the loader interface; a null answer
    // stays null.
    std::unique_ptr<Orvel::DataModel::IDynamicPropertyValueLoader> Loader(const char* name,
                                                                         const char* interfaceId) const
    {
        return std::unique_ptr<Orvel::DataModel::IDynamicPropertyValueLoader>(
            static_cast<Orvel::DataModel::IDynamicPropertyValueLoader*>(
                m_metadata.GetObject(name, interfaceId, nullptr)));
    }
    std::unique_ptr<Orvel::DataModel::IDynamicPropertyValueLoader> Loader() const
    {
        return Loader("so_file_loader", Orvel::Runtime::TypeIdOf<Orvel::DataModel::IDynamicPropertyValueLoader>());
    }

    Orvel::DataModel::Objects::CMTSharedMetadata m_metadata;
    CLoadErrorDisplay m_display;
};

TEST_F(VSTPluginLoader, AModuleFileBecomesAValue)
{
    CTestVstModule gain("TestVstGain");
    std::unique_ptr<Orvel::DataModel::Objects::IDynamicPropertyValue> value(
        Loader()->Load(TestVstPath("TestVstGain").c_str()));
    ASSERT_NE(value, nullptr);
    // Borrowed from the value and not freed here; it must not be used after the value is gone.
    const auto* vst = static_cast<const CVSTPluginPropertyValue*>(
        value->GetConstInterface(Orvel::Runtime::TypeIdOf<CVSTPluginPropertyValue>()));
    ASSERT_NE(vst, nullptr);
    EXPECT_EQ(vst->GetVSTPluginID(), 0x54475631);
    EXPECT_NE(vst->GetPlugin(), nullptr);
    EXPECT_TRUE(m_display.messages.empty());

    // The interface is the one that worked above, so it is the name that finds no loader.
    EXPECT_EQ(Loader("dll_file_loader", Orvel::Runtime::TypeIdOf<Orvel::DataModel::IDynamicPropertyValueLoader>()),
              nullptr);
    EXPECT_EQ(Loader("so_file_loader", "{00000000-0000-0000-0000-000000000000}"), nullptr);
}

// Load does not return until the shell dialog is answered, so a second thread has to be waiting
// for the dialog before Load is called.
TEST_F(VSTPluginLoader, CancelledShellChoiceIsSilentAndANonModuleIsShown)
{
    bool shown = false;
    std::thread answer([&shown] {
        // Bounds the search: if no dialog ever came, the loop would not end and the join below
        // would hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        WinUi::HWND dialog = nullptr;
        while (dialog == nullptr && std::chrono::steady_clock::now() < deadline)
        {
            dialog = WinUi::Testing::FindWindowByTitle("VST Plug-In Shell - Select");
            if (dialog == nullptr)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Written by the helper thread and read after join, which orders the two accesses; no
        // atomic is needed.
        shown = dialog != nullptr;
        if (!shown)
            return;
        // Lets the dialog settle before the key is sent.
        WinUi::Testing::WaitUntilIdle(dialog, 2000);
        WinUi::Testing::KeyDown(WinUi::VK_ESCAPE);
        WinUi::Testing::KeyUp(WinUi::VK_ESCAPE);
    });
    EXPECT_EQ(Loader()->Load(TestVstPath("TestVstShell").c_str()), nullptr);
    answer.join();
    EXPECT_TRUE(shown);
    // A cancelled choice and a failed load both return null; the missing message is what tells
    // them apart.
    EXPECT_TRUE(m_display.messages.empty());

    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/orvel-vstloader-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string notes = std::string(folder) + "/Notes.so";
    std::FILE* file = std::fopen(notes.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not a module", file);
    std::fclose(file);
    EXPECT_EQ(Loader()->Load(notes.c_str()), nullptr);
    // The file goes first, since rmdir removes empty folders only.
    std::remove(notes.c_str());
    rmdir(folder);
    // Exactly one message: the cancelled choice above added none.
    ASSERT_EQ(m_display.messages.size(), 1u);
    EXPECT_EQ(m_display.messages[0], std::string(Orvel::Audio::PluginHost::kPluginLoadErrorTitle) + "|" +
                                         Orvel::Audio::PluginHost::FormatPluginLoadError("Notes", "VST"));
    // The comparison above uses the same formatter on both sides and would still pass if it
    // dropped the name, so the name is looked for separately.
    EXPECT_NE(m_display.messages[0].find("Notes"), std::string::npos);
}

TEST_F(VSTPluginLoader, ABundleBecomesAVST3ValueAndANonBundleIsShown)
{
    const char* loaderId = Orvel::Runtime::TypeIdOf<Orvel::DataModel::IDynamicPropertyValueLoader>();
    std::unique_ptr<Orvel::DataModel::Objects::IDynamicPropertyValue> value(
        Loader("vst3_file_loader", loaderId)->Load(TestVst3BundlePath("TestVst3Slot").c_str()));
    ASSERT_NE(value, nullptr);
    const auto* vst3 = static_cast<const Orvel::Audio::VST3Host::CVST3PluginPropertyValue*>(
        value->GetConstInterface(Orvel::Runtime::TypeIdOf<Orvel::Audio::VST3Host::CVST3PluginPropertyValue>()));
    ASSERT_NE(vst3, nullptr);
    EXPECT_NE(vst3->GetPlugin(), nullptr);
    EXPECT_EQ(vst3->GetPluginID(), "4F52564C545633010000003000000001");
    EXPECT_TRUE(m_display.messages.empty());

    // A bundle whose one class cannot be made, and a VST 2 module, are no VST 3 plug-ins.
    CTestVst3Module failing("TestVst3SlotOther");
    ASSERT_TRUE(failing.IsLoaded());
    // Set through the journal of the already loaded bundle, before the loader tries to create the
    // class.
    failing.Journal()->failCreate = 1;
    EXPECT_EQ(Loader("vst3_file_loader", loaderId)->Load(failing.BundlePath().c_str()), nullptr);
    EXPECT_EQ(Loader("vst3_file_loader", loaderId)->Load(TestVstPath("TestVstGain").c_str()), nullptr);
    // Both failures are reported in the order of the two Load calls, each under its file name
    // without folder and extension.
    ASSERT_EQ(m_display.messages.size(), 2u);
    EXPECT_EQ(m_display.messages[0], std::string(Orvel::Audio::PluginHost::kPluginLoadErrorTitle) + "|" +
                                         Orvel::Audio::PluginHost::FormatPluginLoadError("TestVst3SlotOther", "VST3"));
    EXPECT_EQ(m_display.messages[1], std::string(Orvel::Audio::PluginHost::kPluginLoadErrorTitle) + "|" +
                                         Orvel::Audio::PluginHost::FormatPluginLoadError("TestVstGain", "VST3"));
    EXPECT_EQ(Loader("vst3_file_loader", "{00000000-0000-0000-0000-000000000000}"), nullptr);
}

} // namespace
