/*
 * Drives the program's start-up function in-process and checks which of two ways it takes: a call
 * into a small export table, or the start of the application. The fixture clears the shared record
 * and hides the display before each of its tests; Run then turns a word list into an argument
 * vector, and the table's entry writes what it received into that record. Name lookup is also
 * tested directly, without a start. The last test checks the installed services in a child process
 * and brings the verdict back as its exit code.
 */
#include "app/ProgramMain.h"

#include "audioio/devices/AudioMIDISystems.h"
#include "datamodel/persistence/PropertyValueFiles.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "datamodel/processing/ProcessInfo.h"
#include "pluginhost/PluginsChainFilter.h"

#include "gui/core/application/ProgramDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace
{

using Orvel::App::FindOwnExport;
using Orvel::App::ProgramMain;
using Orvel::App::SProgramExport;
using Orvel::App::SProgramSetup;

// Globals, because the table holds a plain function pointer that cannot carry a test's own state.
std::vector<std::string> g_seen;
int g_calls = 0;

int TestScanEntry(int argc, char** argv)
{
    ++g_calls;
    g_seen.assign(argv, argv + argc);
    // 42 also proves that the shortened argument list still ends in a null pointer; a missing
    // terminator gives 1 and fails the exit code check.
    return argv[argc] == nullptr ? 42 : 1;
}

const SProgramExport kExports[] = {{"PluginsScanExec", &TestScanEntry}};

SProgramSetup MakeSetup()
{
    SProgramSetup setup;
    setup.exports = kExports;
    // Has to match the length of kExports when entries are added.
    setup.exportCount = 1;
    return setup;
}

// DISPLAY unset for the test, given back afterwards: the application path then ends
// at once with the no-display code, which tells it from the entry path.
class ProgramMainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied into a string before the variable is removed, since the pointer from getenv may
        // not survive unsetenv.
        if (const char* display = std::getenv("DISPLAY"))
            m_display = display;
        unsetenv("DISPLAY");
        g_seen.clear();
        g_calls = 0;
    }
    void TearDown() override
    {
        // A variable that was unset before the test stays unset instead of coming back empty.
        if (m_display)
            setenv("DISPLAY", m_display->c_str(), 1);
    }

    int Run(std::vector<std::string> words)
    {
        // The pointers refer to the characters of the by-value words, which are writable and
        // outlive the call.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        // The terminator is not counted: five words give an argc of 5 and six pointers.
        argv.push_back(nullptr);
        return ProgramMain(int(words.size()), argv.data(), MakeSetup());
    }

private:
    std::optional<std::string> m_display;
};

TEST_F(ProgramMainTest, TheSwitchCallsTheTableEntryWithoutItselfAndExitsWithItsResult)
{
    testing::internal::CaptureStderr();
    const int code = Run({"/opt/Gritbox", "--Quillet", "PluginsScanExec", "A", "B"});
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 42);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"/opt/Gritbox", "PluginsScanExec", "A", "B"}));
    // No display was asked for: nothing was said about one.
    EXPECT_EQ(errors, "");
}

TEST_F(ProgramMainTest, AnythingElseStartsTheApplicationWhichWithoutADisplaySaysSoInOneLine)
{
    const std::vector<std::vector<std::string>> cases = {
        {"/opt/Gritbox", "--Quillet"},
        {"/opt/Gritbox", "--Quillet", ""},
        {"/opt/Gritbox", "--quillet", "PluginsScanExec", "A"},
        {"/opt/Gritbox", "--Quillet", "pluginsscanexec", "A"},
        // A name outside the table, even one that the executable exports.
        {"/opt/Gritbox", "--Quillet", "main"},
        {"/opt/Gritbox", "--Quillet", "ProgramMain", "x.preset"},
    };
    for (const auto& words : cases)
    {
        testing::internal::CaptureStderr();
        const int code = Run(words);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, Orvel::GUI::kNoDisplayExitCode) << words.size() << " words";
        EXPECT_EQ(g_calls, 0);
        ASSERT_FALSE(errors.empty());
        // The first newline being the last character means exactly one complete line.
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
        EXPECT_EQ(errors.rfind("Gritbox: ", 0), 0u) << errors;
    }
}

TEST(FindOwnExportTest, OnlyExactNamesOfTheTableResolve)
{
    const SProgramSetup setup = MakeSetup();
    EXPECT_EQ(FindOwnExport(setup, "PluginsScanExec"), &TestScanEntry);
    // One character short and one too long rule out prefix matching in either direction.
    for (const char* name : {static_cast<const char*>(nullptr), "", "PluginsScanExe", "PluginsScanExecX", "dlsym"})
        EXPECT_EQ(FindOwnExport(setup, name), nullptr) << (name != nullptr ? name : "null");
    EXPECT_EQ(FindOwnExport(SProgramSetup(), "PluginsScanExec"), nullptr);
}

} // namespace

namespace
{

// What the services add, seen in a fresh process (a death-test child), where the
// catalogues are made for the first time after InstallProgramServices.
bool ServicesAreInstalled()
{
    Orvel::App::InstallProgramServices();
    Orvel::App::InstallProgramServices(); // twice changes nothing
    auto& subSystems = Orvel::Audio::GetAudioSystem().GetSubSystems();
    Orvel::Audio::GetAudioSystem().Init();
    const int count = subSystems.GetCount();
    // The count is tested first, so an empty list never leads to index -1.
    if (count < 1 || std::string(subSystems.GetAt(count - 1).GetName()) != "Network Audio" ||
        subSystems.GetAt(count - 1).GetDevices().GetCount() != 1 ||
        std::string(subSystems.GetAt(count - 1).GetDevices().GetAt(0).GetName()) != "Vantrel Slave")
        return false;
    // Each matching port adds 1 over both lists, so a port registered twice by the repeated
    // installation would push the sum past 2.
    int networkPorts = 0;
    Orvel::Audio::GetMIDISystem().Init();
    for (auto* list : {&Orvel::Audio::GetMIDISystem().GetInputDevices(), &Orvel::Audio::GetMIDISystem().GetOutputDevices()})
        for (int i = 0; i < list->GetCount(); ++i)
            networkPorts += std::string(list->GetAt(i).GetInterfaceName()) == "Network MIDI";
    if (networkPorts != 2)
        return false;
    Orvel::Audio::PluginHost::CPluginsChainSettings settings;
    Orvel::Audio::PluginHost::CPluginsChainFilter chain(Orvel::Audio::DSP::CProcessInfo(2, 2), settings);
    const auto* metadata = chain.GetInputProperties().GetAt(0).GetUserData();
    const char* loader = Orvel::Runtime::TypeIdOf<Orvel::DataModel::IDynamicPropertyValueLoader>();
    for (const char* name : {"so_file_loader", "vst3_file_loader"})
    {
        void* made = metadata != nullptr ? metadata->GetObject(name, loader, nullptr) : nullptr;
        if (made == nullptr)
            return false;
        // The loader made by the metadata belongs to the caller.
        delete static_cast<Orvel::DataModel::IDynamicPropertyValueLoader*>(made);
    }
    return true;
}

TEST(ProgramServices, TheNetworkDeviceItsMIDIPortsAndThePluginFileLoadersAreThere)
{
    // This style runs the test binary anew for the child, so nothing that earlier tests created in
    // this process is there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit ends the child without running static destructors or exit handlers, so only the check
    // decides the code.
    EXPECT_EXIT(std::_Exit(ServicesAreInstalled() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

} // namespace
