// A real VST 2 module (Debian's lsp-plugins-vst) reaching a plug-in slot the two
// ways a user brings one: the slot's "Load VST..." file command and a file dropped
// on it. The slot's property is described by the plug-in chain, whose metadata gets
// the module loaders through the hook the application installs at start.

#include "tests/hosting/slot/SlotTestSupport.h"

#include "core/system/ClipboardExchange.h"
#include "datamodel/persistence/DynamicObjectBuilder.h"
#include "datamodel/persistence/PersistencyPolicy.h"
#include "gui/win32/dragdrop/Clipboard.h"
#include "hosting/loaders/PluginPropertyLoaders.h"
#include "pluginhost/PluginsChainFilter.h"
#include "pluginhost/PluginLoadErrors.h"
#include "skinui/connect/DroppedFileReceiver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace Orvel::Tests
{
namespace
{

using namespace Orvel;
namespace T = WinUi::Testing;

// Both module files are taken from this folder, and SetUp also stores it in the string
// "slot.vstpath". That is why the test can type the bare name compressor-mono.so in the file
// dialog.
constexpr const char* kLSPFolder = "/usr/lib/vst/lsp-plugins";

class CRecordedErrors : public Audio::PluginHost::IPluginErrorDisplay
{
public:
    // Runs a command at once on the calling thread, for Invoke and Post alike, so an error is
    // already in `messages` when the call returns and no message loop is needed.
    class CNow : public System::IThreadInvoker
    {
    public:
        bool Invoke(Core::ICommand* command, bool deleteWhenDone) override { return Run(command, deleteWhenDone); }
        bool Post(Core::ICommand* command, bool deleteWhenDone) override { return Run(command, deleteWhenDone); }
        bool IsTargetThread() override { return true; }

    private:
        static bool Run(Core::ICommand* command, bool deleteWhenDone)
        {
            // Execute comes before the delete. With `deleteWhenDone` set the command belongs to
            // this invoker and the caller must not touch it again; otherwise it stays the
            // caller's.
            command->Execute();
            if (deleteWhenDone)
                delete command;
            return true;
        }
    };
    System::IThreadInvoker& GetInvoker() override { return invoker; }
    void ShowErrorMessage(const char* title, const char* text) override
    {
        messages.push_back(std::string(title) + "|" + text);
    }
    // Reports are dropped, so the check on `messages` at the end of the test covers
    // ShowErrorMessage alone.
    void ShowReport(const char*, const char*, const std::vector<std::string>&) override {}

    CNow invoker;
    std::vector<std::string> messages;
};

class SlotPluginFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp leaves out the test body, but googletest still calls TearDown. `slot` is
        // then null, hence the test for it there.
        if (!std::filesystem::exists(std::string(kLSPFolder) + "/compressor-mono.so"))
            GTEST_SKIP() << "lsp-plugins-vst is not installed";
        T::UseMemoryBackend();
        T::AttachTestDriver(true);
        Audio::PluginHost::ErrorReporter::GetInstance().SetDisplay(&errors);
        // As the application does at start, before its chain is built.
        Audio::PluginHost::SetPluginFileLoadersHook(&Audio::VSTHost::RegisterPluginFileLoaders);
        Audio::PluginHost::CPluginsChainSettings settings;
        chain = std::make_unique<Audio::PluginHost::CPluginsChainFilter>(Audio::DSP::CProcessInfo(2, 2), settings);
        // The slot's property takes its description from the chain's first input property, so the
        // chain has to be built after the hook is set and before this copy.
        model.Property("chain.slot").GetWritableInfo().CopyFrom(chain->GetInputProperties().GetAt(0));
        model.String("slot.vstpath", kLSPFolder);
    }
    void TearDown() override
    {
        // The slot lets go of the model while the model is still alive. The display is also reset
        // below before `errors` goes, because the reporter was given its address.
        if (slot)
            slot->Disconnect();
        T::AttachTestDriver(false);
        GUI::GetSystemClipboard().Clear();
        Audio::PluginHost::SetPluginFileLoadersHook(nullptr);
        Audio::PluginHost::ErrorReporter::GetInstance().SetDisplay(nullptr);
    }
    // The plug-in the slot holds now ("" for none).
    std::string SlotPluginName()
    {
        // The cast gives null when the property holds a value of another kind, and that counts as
        // an empty slot.
        const auto* value = dynamic_cast<const Audio::PluginHost::IAudioPluginPropertyValue*>(
            &model.Property("chain.slot").GetValue());
        return value != nullptr ? value->GetPluginName() : "";
    }

    CRecordedErrors errors;
    CSlotTestModel model;
    std::unique_ptr<Audio::PluginHost::CPluginsChainFilter> chain;
    // Declared last and so destroyed first, ahead of the chain, the model and the error display.
    std::unique_ptr<Audio::PluginHost::CLoadAudioPluginAction> slot;
};

TEST_F(SlotPluginFiles, AnLSPModuleComesInByTheFileCommandAndByADrop)
{
    slot = std::make_unique<Audio::PluginHost::CLoadAudioPluginAction>(nullptr, nullptr);
    Audio::PluginHost::CLoadAudioPluginConfig config;
    config.pluginPropertyId = "chain.slot";
    config.vstPathStringId = "slot.vstpath";
    slot->Configure(config);
    slot->Connect(model);

    // "Load VST..." opens in the slot's VST folder; the module's name is typed.
    EXPECT_TRUE(DriveSlotWindow(
        "Open VST (64-bit)",
        [&](WinUi::HWND)
        {
            T::TypeText("compressor-mono.so");
            PressSlotKey(WinUi::VK_RETURN);
        },
        [&] { slot->OnLoadVST(); }));
    const std::string byCommand = SlotPluginName();
    EXPECT_NE(byCommand.find("Compressor"), std::string::npos) << "the slot holds \"" << byCommand << "\"";

    // A module dropped on the slot's object replaces it.
    const DataModel::CDynamicObjectBuilder builder(DataModel::GetDefaultPersistencyPolicy());
    // Declared before the receiver, which is handed the bare pointer, so the object outlives it.
    std::unique_ptr<Runtime::CDynamicObject> object(
        builder.MakeSerializableCustomPropertyDynamicObject(&model.Property("chain.slot"), false));
    AppEngine::CObjectFileDataReceiver receiver("");
    receiver.SetObject(object.get());
    receiver.SetFileTypes("*.so");
    // The system clipboard stands in for the drag's data. It is emptied first so that the file
    // path set next is all the receiver finds.
    ASSERT_TRUE(GUI::GetSystemClipboard().Clear());
    ASSERT_TRUE(System::SetFileDrop(GUI::GetSystemClipboard(), (std::string(kLSPFolder) + "/gate-mono.so").c_str()));
    ASSERT_TRUE(receiver.CanLoadData(GUI::GetSystemClipboard()));
    EXPECT_TRUE(receiver.LoadData(GUI::GetSystemClipboard()));
    const std::string byDrop = SlotPluginName();
    // The slot held a compressor before the drop, so finding "Gate" in the name shows that the
    // plug-in was really replaced.
    EXPECT_NE(byDrop.find("Gate"), std::string::npos) << "the slot holds \"" << byDrop << "\"";
    // The streamed part is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(errors.messages.empty()) << errors.messages.front();
}

} // namespace
} // namespace Orvel::Tests
