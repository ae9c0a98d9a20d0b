// The plug-in slot's preset files, relocation and load-error report, and the
// "Select" menu that slots with the same folders share. A slot connected to a
// small model of real capture objects holds the VST 2 test effects; its file
// dialogs and boxes run on the memory backend, worked from a helper thread.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "actions/folders/DirectoryMenuBuilder.h"
#include "core/objects/DynamicObject.h"
#include "core/objects/NamedAttributes.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "gui/win32/windows/Menus.h"
#include "hosting/slot/LoadAudioPluginAction.h"
#include "hosting/vst2/VSTPluginPropertyValue.h"
#include "hosting/vst3/VST3PluginPropertyValue.h"
#include "platform/vst3/VST3ClassID.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "tests/actions/DialogDriverSupport.h"
#include "tests/core/TempFolderTest.h"
#include "tests/hosting/vst2/TestVstSupport.h"
#include "tests/platform/vst3/TestVst3Support.h"

namespace
{

using namespace Orvel;
using Orvel::Audio::PluginHost::CLoadAudioPluginAction;
using Orvel::Audio::PluginHost::CLoadAudioPluginActionFactory;
using Orvel::Audio::VST3Host::CVST3PluginPropertyValue;
using Orvel::Audio::VSTHost::CVSTPluginPropertyValue;
namespace Obj = DataModel::Objects;
namespace T = WinUi::Testing;
namespace fs = std::filesystem;
using AppEngine::Testing::AwaitTopLevel;
using AppEngine::Testing::PressKey;

// The identity StoreMissingGain gives to its absent effect. The relocation test relies on it: a
// copy of TestVstGain is accepted in its place, while TestVstSynth is refused.
constexpr int kSlotGainID = 0x54475631;
// The audio-module class of the bundle TestVst3SlotOther.
constexpr const char* kOtherVst3Class = "4F52564C545633010000003100000001";

// The model a slot connects to: objects by identifier, no invoker or timers.
class CSlotPresetModel : public AppEngine::IAppModelConnect
{
public:
    Runtime::IDynamicObject* GetObject(const char* identifier) override
    {
        // Looks up with find, because operator[] would add a null entry for an unknown identifier.
        // The null returned for such a name is what makes a slot with the object "nothing" fail to
        // connect.
        const auto found = objects.find(identifier);
        return found != objects.end() ? found->second : nullptr;
    }
    System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }

    // Bare pointers, not owned here: the dynamic objects belong to the fixture's `m_published`,
    // and the widget is the fixture member `m_widget`.
    std::map<std::string, Runtime::IDynamicObject*> objects;
};

std::string SlotDialogChildText(WinUi::HWND dialog, const char* className)
{
    for (WinUi::HWND child = WinUi::GetWindow(dialog, WinUi::GW_CHILD); child != nullptr;
         child = WinUi::GetWindow(child, WinUi::GW_HWNDNEXT))
    {
        char name[64] = {};
        WinUi::GetClassNameA(child, name, sizeof name);
        if (std::string(name) == className)
        {
            char text[1024] = {};
            WinUi::GetWindowTextA(child, text, int(sizeof text));
            return text;
        }
    }
    return "<none>";
}

// Gathers the entries of each combo box among the direct children, in child order. A comparison
// with a one-element list therefore also shows that no other combo box there holds an entry.
std::vector<std::string> SlotDialogFilters(WinUi::HWND dialog)
{
    std::vector<std::string> filters;
    for (WinUi::HWND child = WinUi::GetWindow(dialog, WinUi::GW_CHILD); child != nullptr;
         child = WinUi::GetWindow(child, WinUi::GW_HWNDNEXT))
    {
        char name[64] = {};
        WinUi::GetClassNameA(child, name, sizeof name);
        if (std::string(name) != "ComboBox")
            continue;
        for (int i = 0; i < WinUi::SendMessageA(child, WinUi::CB_GETCOUNT, 0, 0); ++i)
        {
            char text[256] = {};
            WinUi::SendMessageA(child, WinUi::CB_GETLBTEXT, WinUi::WPARAM(i),
                                reinterpret_cast<WinUi::LPARAM>(text));
            filters.emplace_back(text);
        }
    }
    return filters;
}

// One window the helper thread waits for (by title) and works.
struct SSlotStep
{
    // Steps may repeat a title: the relocation tests wait for the same "Locate ..." dialog twice,
    // with an error box in between.
    std::string title;
    // Runs on the helper thread while the test thread is inside the dialog call. What it writes
    // through captured references may be read once DriveSlotSteps has returned, not earlier.
    std::function<void(WinUi::HWND)> act;
};

// Works the steps in order on a helper thread while `run` goes on here. False
// when a window never came.
bool DriveSlotSteps(const std::vector<SSlotStep>& steps, const std::function<void()>& run)
{
    // The async policy is essential. A deferred task would first run in get(), which comes after
    // run(), and run() would wait in its dialog with nobody to answer it. Capturing `steps` by
    // reference is fine because get() finishes the task before this function returns.
    auto driver = std::async(std::launch::async,
                             [&]
                             {
                                 for (const SSlotStep& step : steps)
                                 {
                                     WinUi::HWND window = AwaitTopLevel(step.title.c_str());
                                     if (window == nullptr)
                                     {
                                         // Let whatever box or dialog came instead go, so
                                         // that the run ends and the test fails.
                                         for (int i = 0; i < 10; ++i)
                                         {
                                             // Ten presses 50 ms apart, about half a second in
                                             // all, so that several boxes opening one after
                                             // another can be closed too.
                                             PressKey(WinUi::VK_ESCAPE);
                                             std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                         }
                                         return false;
                                     }
                                     // The window may be found before it has finished setting
                                     // itself up, so the step waits for it to settle before it
                                     // reads controls or sends keys.
                                     T::WaitUntilIdle(window, 2000);
                                     step.act(window);
                                 }
                                 return true;
                             });
    run();
    // Waits for the helper even when run() came back early without opening a window. The result is
    // then false, once the helper has given up waiting.
    return driver.get();
}

// Puts the text into the file dialog's name box (unless empty) and confirms, or cancels.
std::function<void(WinUi::HWND)> AnswerSlotDialog(const std::string& typed, bool cancel = false)
{
    // Both arguments are captured by value because the returned function is called after this one
    // has ended, often with a temporary string as `typed`.
    return [typed, cancel](WinUi::HWND dialog)
    {
        // With an empty `typed` the loop does not start and the name box keeps what the dialog put
        // there. That is how a test confirms a dialog as shown. Otherwise each direct child of
        // class "Edit" gets the text.
        for (WinUi::HWND child = WinUi::GetWindow(dialog, WinUi::GW_CHILD);
             child != nullptr && !typed.empty(); child = WinUi::GetWindow(child, WinUi::GW_HWNDNEXT))
        {
            char name[64] = {};
            WinUi::GetClassNameA(child, name, sizeof name);
            if (std::string(name) == "Edit")
                WinUi::SetWindowTextA(child, typed.c_str());
        }
        PressKey(cancel ? WinUi::VK_ESCAPE : WinUi::VK_RETURN);
    };
}

// Reads a message box and closes it.
std::function<void(WinUi::HWND)> ReadSlotBox(T::MessageBoxView& view)
{
    // Holds a reference, so the caller's view must live until the steps are done. The box is
    // inspected before the key is sent, as it is gone afterwards.
    return [&view](WinUi::HWND box)
    {
        T::InspectMessageBox(box, view);
        PressKey(WinUi::VK_RETURN);
    };
}

// Supplies a temporary folder, a skin window and a model whose objects the slots find by
// identifier. A test makes slots with MakeSlot, puts a value into `m_plugin` with StoreGain or
// StoreMissingGain, and then works the slot's commands through DriveSlotSteps. TearDown undoes it
// all, with the slots going first.
class SlotPresets : public Orvel::Tests::TempFolderTest
{
protected:
    void SetUp() override
    {
        // The base class is set up first and torn down last, because the code in between works in
        // `m_root`.
        TempFolderTest::SetUp();
        // Keeps plug-ins installed on the machine out of the test: the variable names a subfolder
        // of the temporary folder that is not created here. The documents folder below is
        // redirected in the same way, but it does exist.
        KeepSlotEnv("VST_PATH", (m_root / "no-plugins").string());
        KeepSlotEnv("XDG_DOCUMENTS_DIR", (m_root / "docs").string());
        fs::create_directories(m_root / "docs");
        T::UseMemoryBackend();
        T::AttachTestDriver(true);

        WinUi::WNDCLASSEXA description;
        description.lpfnWndProc = &WinUi::DefWindowProcA;
        description.lpszClassName = "SlotPresetsSkin";
        WinUi::RegisterClassExA(&description);
        m_skinWindow = WinUi::CreateWindowExA(0, "SlotPresetsSkin", "Skin", WinUi::WS_VISIBLE, 0, 0, 300, 200,
                                              nullptr, nullptr, nullptr, nullptr);
        m_widget.AddTypedInterface<GUI::IWidget>(GUI::GetOrCreateWidgetAdapter(m_skinWindow), false);

        // One description serves the switches and the sample rate alike, with limits that admit
        // both 1.0 and 44100.0. It is copied in before the first values are set.
        for (Obj::CCaptureParam* param : {&m_sampleRate, &m_alive, &m_showEditor, &m_bypass, &m_bypassB})
            param->GetWritableInfo().CopyFrom(Obj::CParamInfo(2, 0.0, 100000.0, 0.0, "p"));
        m_alive.SetValue(1.0);
        m_sampleRate.SetValue(44100.0);
        Publish("dsp.input_property1", m_plugin);
        Publish("dsp.input_property2", m_pluginB);
        // The compiler takes the list's element type from the entry that spells out its pair type,
        // and the bare braces are converted to it. At least one entry has to stay spelled out.
        for (const auto& [id, param] :
             {std::pair<const char*, Obj::CCaptureParam*>{"dsp.sample_rate", &m_sampleRate},
              {"alive", &m_alive},
              {"showEditor", &m_showEditor},
              {"bypass", &m_bypass},
              {"bypassB", &m_bypassB}})
            Publish(id, *param);
        for (const auto& [id, string] : {std::pair<const char*, Obj::CCaptureString*>{"name", &m_name},
                                         {"vstPath", &m_vstPath},
                                         {"chosen", &m_chosen}})
            Publish(id, *string);
        // The widget goes into the map directly rather than through PublishFaces, since it is
        // already a dynamic object.
        m_model.objects["orvelUI.widget"] = &m_widget;
    }
    void TearDown() override
    {
        // Slots are disconnected and deleted while the model, the published objects and the skin
        // window they were connected to still exist.
        for (CLoadAudioPluginAction* slot : m_slots)
        {
            slot->Disconnect();
            delete slot;
        }
        m_slots.clear();
        T::AttachTestDriver(false);
        WinUi::DestroyWindow(m_skinWindow);
        // An empty optional means that the variable was not set before, which differs from being
        // set to "". The list is replayed from first to last, so KeepSlotEnv should be called once
        // per name: a second entry would bring back the value the first call had put in.
        for (const auto& [name, value] : m_oldEnv)
        {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        TempFolderTest::TearDown();
    }

    // Each object behind a dynamic object with its writable and read-only faces, as the skin model publishes
    // it.
    template <class Writable, class ReadOnly, class Object>
    void PublishFaces(const char* id, Object& object)
    {
        // The same object is added under both interface types, so code that asks for the read-only
        // face finds it as well as code that asks for the writable one.
        auto published = std::make_unique<Runtime::CDynamicObject>();
        published->AddTypedInterface<Writable>(&object, false);
        published->AddTypedInterface<ReadOnly>(&object, false);
        // The map takes the bare pointer before the unique_ptr is moved into `m_published`. The
        // move does not change the object's address, nor does later growth of the vector, so the
        // entry stays valid for the whole test.
        m_model.objects[id] = published.get();
        m_published.push_back(std::move(published));
    }
    // The overloads choose the pair of interfaces from the object's class, which lets SetUp call
    // Publish in the same way for parameters, strings and custom properties.
    void Publish(const char* id, Obj::CCaptureParam& param)
    {
        PublishFaces<Obj::ICaptureParam, Obj::IConstCaptureParam>(id, param);
    }
    void Publish(const char* id, Obj::CCaptureString& string)
    {
        PublishFaces<Obj::ICaptureString, Obj::IConstCaptureString>(id, string);
    }
    void Publish(const char* id, Obj::CCaptureCustomProperty& property)
    {
        PublishFaces<Obj::ICaptureCustomProperty, Obj::IConstCaptureCustomProperty>(id, property);
    }

    void KeepSlotEnv(const std::string& name, const std::string& value)
    {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be valid after the variable changes.
        const char* old = std::getenv(name.c_str());
        m_oldEnv.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    // A slot made by the factory from the attributes (the property of slot 1
    // unless given), connected to the model.
    CLoadAudioPluginAction* MakeSlot(std::vector<std::pair<std::string, std::string>> attributes)
    {
        // The default property is set first so that an attribute of the same name can take its
        // place: a test that passes plugin_property_id "dsp.input_property2" gets a slot on
        // `m_pluginB`.
        Core::CNamedAttributes set;
        set.SetValue("plugin_property_id", "dsp.input_property1");
        for (const auto& [name, value] : attributes)
            set.SetValue(name.c_str(), value.c_str());
        CLoadAudioPluginActionFactory factory(nullptr, nullptr);
        auto* slot = dynamic_cast<CLoadAudioPluginAction*>(factory.CreateAction(set));
        if (slot == nullptr)
            return nullptr;
        // Entered in the list before connecting, so TearDown also deletes a slot whose connection
        // failed.
        m_slots.push_back(slot);
        connected = slot->Connect(m_model);
        return slot;
    }
    void DropSlot(CLoadAudioPluginAction* slot)
    {
        // Taken off the list first; otherwise TearDown would disconnect and delete the slot a
        // second time.
        std::erase(m_slots, slot);
        slot->Disconnect();
        delete slot;
    }

    // Copies a test effect to root/relative.
    std::string PlaceEffect(const char* effect, const std::string& relative)
    {
        // Copies of one effect under different names are different plug-in files to the slot. The
        // tests use this to change plug-in ("vst/Gain.so", then "vst/Other.so") and to offer a
        // moved one.
        const fs::path target = m_root / relative;
        fs::create_directories(target.parent_path());
        fs::copy_file(Orvel::Tests::TestVstPath(effect), target, fs::copy_options::overwrite_existing);
        return target.string();
    }
    // Stores a value holding the gain effect loaded from root/relative.
    void StoreGain(Obj::CCaptureCustomProperty& property, const std::string& relative)
    {
        CVSTPluginPropertyValue value;
        // A failed ASSERT here leaves this helper but not the test that called it, so tests that
        // go on to use the plug-in check GetPlugin() themselves.
        ASSERT_TRUE(value.LoadPlugin(PlaceEffect("TestVstGain", relative), 0));
        property.SetValue(value);
    }
    // Stores a value that names the gain effect at a path where no module is.
    void StoreMissingGain(const std::string& path)
    {
        CVSTPluginPropertyValue value;
        // No file is opened: the value carries just a path, an ID and a name. The name comes back
        // in the window titles, such as "Locate Test Gain (64-bit)" and "Error Loading Test Gain".
        value.SetIdentity(path, kSlotGainID, "Test Gain");
        m_plugin.SetValue(value);
    }
    const CVSTPluginPropertyValue* StoredValue() const
    {
        // Points into whatever value the property holds at the moment. Call it again after a
        // change instead of keeping the pointer.
        return Runtime::GetConstInterfaceAs<CVSTPluginPropertyValue>(&m_plugin.GetValue());
    }
    static Audio::Plugin::CParamObject& GainParam(CLoadAudioPluginAction& slot)
    {
        // Needs a loaded plug-in, since nothing is checked on the way to parameter 0. Callers
        // assert that GetPlugin() is not null first.
        return slot.GetPlugin()->GetAudioProcessor()->GetParams().GetAt(0);
    }

    CSlotPresetModel m_model;
    Obj::CCaptureCustomProperty m_plugin;
    Obj::CCaptureCustomProperty m_pluginB;
    Obj::CCaptureParam m_sampleRate, m_alive, m_showEditor, m_bypass, m_bypassB;
    Obj::CCaptureString m_name, m_vstPath, m_chosen;
    Runtime::CDynamicObject m_widget;
    std::vector<std::unique_ptr<Runtime::CDynamicObject>> m_published;
    WinUi::HWND m_skinWindow = nullptr;
    // Owned through bare pointers: MakeSlot adds them, and DropSlot or TearDown disconnects and
    // deletes them.
    std::vector<CLoadAudioPluginAction*> m_slots;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_oldEnv;
    // Result of the latest MakeSlot call alone. Check it before making another slot.
    bool connected = false;
};

// Follows one path through three dialogs: a save sets it, an open starts from it, and a change of
// plug-in clears it.
TEST_F(SlotPresets, SaveProposesFxpAndTheDialogsReopenOnTheLastFileUntilAnotherPlugin)
{
    Orvel::Tests::CTestVstModule module("TestVstGain");
    CLoadAudioPluginAction* slot = MakeSlot({});
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(connected);
    StoreGain(m_plugin, "vst/Gain.so");
    ASSERT_NE(slot->GetPlugin(), nullptr);
    // The value to be saved. It is changed to 0.75 before the load, so reading 0.25 afterwards
    // shows that the file was really applied. These fractions are exact in binary, which allows
    // comparison with EXPECT_EQ.
    GainParam(*slot).SetValue(0.25);

    // Typed without an extension on purpose: the filter "*.fxp;*.fxb" should turn "mine" into
    // "mine.fxp".
    const std::string typed = (m_root / "mine").string();
    std::string firstName;
    std::vector<std::string> filters;
    ASSERT_TRUE(DriveSlotSteps({{"Save Preset File",
                                 [&](WinUi::HWND dialog)
                                 {
                                     // The name box and the filters are read before the answer is
                                     // given, because the answer closes the dialog.
                                     firstName = SlotDialogChildText(dialog, "Edit");
                                     filters = SlotDialogFilters(dialog);
                                     AnswerSlotDialog(typed)(dialog);
                                 }}},
                               [&] { slot->OnSavePresetAs(); }));
    EXPECT_EQ(firstName, "") << "nothing saved yet: the saver's folder, no file";
    EXPECT_EQ(filters, (std::vector<std::string>{"*.fxp;*.fxb"}));
    const std::string saved = typed + ".fxp";
    EXPECT_TRUE(fs::exists(saved)) << "the default extension is the filter's first";
    EXPECT_EQ(slot->GetPresetPath(), saved);

    // The open dialog starts on the saved file: confirming it as shown loads it.
    GainParam(*slot).SetValue(0.75);
    std::string reopened;
    ASSERT_TRUE(DriveSlotSteps({{"Open Preset File",
                                 [&](WinUi::HWND dialog)
                                 {
                                     reopened = SlotDialogChildText(dialog, "Edit");
                                     AnswerSlotDialog("")(dialog);
                                 }}},
                               [&] { slot->OnLoadPreset(); }));
    EXPECT_EQ(reopened, "mine.fxp");
    EXPECT_EQ(GainParam(*slot).GetValue(), 0.25);
    EXPECT_EQ(slot->GetPresetPath(), saved);

    // Another plug-in: the dialogs open in the default folder again.
    StoreGain(m_plugin, "vst/Other.so");
    // The effect inside Other.so is the same as before, so it is the new module path that makes it
    // another plug-in. Storing the value is enough to clear the preset path.
    EXPECT_EQ(slot->GetPresetPath(), "");
    ASSERT_TRUE(DriveSlotSteps({{"Save Preset File",
                                 [&](WinUi::HWND dialog)
                                 {
                                     reopened = SlotDialogChildText(dialog, "Edit");
                                     AnswerSlotDialog("", true)(dialog);
                                 }}},
                               [&] { slot->OnSavePresetAs(); }));
    EXPECT_EQ(reopened, "");
    EXPECT_EQ(slot->GetPresetPath(), "") << "a cancel remembers nothing";
}

TEST_F(SlotPresets, FailedPresetLoadsAndSavesShowAnErrorAndKeepTheLastPath)
{
    Orvel::Tests::CTestVstModule module("TestVstGain");
    CLoadAudioPluginAction* slot = MakeSlot({});
    ASSERT_NE(slot, nullptr);
    StoreGain(m_plugin, "vst/Gain.so");
    ASSERT_NE(slot->GetPlugin(), nullptr);

    const std::string good = (m_root / "good.fxp").string();
    // Saves directly, without a dialog, to give the slot a known last path that the failures below
    // must leave alone.
    slot->SavePresetFile(good);
    ASSERT_EQ(slot->GetPresetPath(), good);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a load reads it.
    std::ofstream(m_root / "junk.fxp") << "not a preset";

    struct SCase
    {
        bool save;
        std::string path;
        const char* caption;
        const char* text;
    };
    // A file with the wrong content and a file that does not exist give the same box. The save
    // fails because its folder was never created.
    const SCase cases[] = {
        {false, (m_root / "junk.fxp").string(), "Load Preset Error",
         "Could not load preset file. Invalid preset file."},
        {false, (m_root / "missing.fxp").string(), "Load Preset Error",
         "Could not load preset file. Invalid preset file."},
        {true, (m_root / "no-folder" / "x.fxp").string(), "Save Preset Error", "Could not save preset file."},
    };
    for (const SCase& c : cases)
    {
        // Set anew for each case, so a load that altered the parameter before giving up would show
        // in the last check of the loop.
        GainParam(*slot).SetValue(0.5);
        T::MessageBoxView view;
        // The path goes straight to the slot, so no file dialog opens and the error box is the one
        // window to answer.
        EXPECT_TRUE(
            DriveSlotSteps({{c.caption, ReadSlotBox(view)}},
                           [&] { c.save ? slot->SavePresetFile(c.path) : slot->OnLoadPresetFile(c.path); }))
            << c.path;
        EXPECT_EQ(view.text, c.text) << c.path;
        // The mask picks out the icon and topmost bits; other bits in the style do not affect the
        // check.
        EXPECT_EQ(view.style & (WinUi::MB_ICONERROR | WinUi::MB_TOPMOST),
                  WinUi::MB_ICONERROR | WinUi::MB_TOPMOST);
        EXPECT_EQ(slot->GetPresetPath(), good) << "only a success moves the path: " << c.path;
        EXPECT_EQ(GainParam(*slot).GetValue(), 0.5) << c.path;
    }
}

TEST_F(SlotPresets, RelocationAsksAgainForAnotherEffectAndACancelKeepsTheProperty)
{
    Orvel::Tests::CTestVstModule module("TestVstGain");
    const std::string first = (m_root / "A").string();
    // Moved.so is the wanted effect under a new file name and Synth.so is a different effect.
    // Acceptance therefore has to depend on what the module is, not on what it is called.
    PlaceEffect("TestVstGain", "A/Moved.so");
    PlaceEffect("TestVstSynth", "A/Synth.so");
    fs::create_directories(m_root / "B");
    // The leading semicolon makes the first entry empty. The list reads "", A, B, so the dialog
    // opens in A and a typed "Synth.so" means A/Synth.so.
    m_vstPath.SetValue((";" + first + ";" + (m_root / "B").string()).c_str());
    CLoadAudioPluginAction* slot =
        MakeSlot({{"plugin_name_string_id", "name"}, {"vst_path_string_id", "vstPath"}});
    ASSERT_NE(slot, nullptr);
    const std::string gone = (m_root / "gone" / "Gain.so").string();
    StoreMissingGain(gone);
    EXPECT_EQ(slot->GetPlugin(), nullptr);
    EXPECT_STREQ(m_name.GetValue(), "Plug-In Missing!");
    // The address of the stored value is kept to show later that no new value was put in. The
    // stored path is compared too, because a change made in place would leave the address as it
    // was.
    const Obj::IDynamicPropertyValue* before = &m_plugin.GetValue();

    // Names typed without a folder are taken in the folder the dialog opened in:
    // the first non-empty one of the slot's list.
    std::vector<std::string> filters;
    T::MessageBoxView refused;
    // The refused file leads to a box, and closing the box opens the dialog again. Cancelling that
    // second dialog is what lets OnRelocate return.
    ASSERT_TRUE(DriveSlotSteps({{"Locate Test Gain (64-bit)",
                                 [&](WinUi::HWND dialog)
                                 {
                                     filters = SlotDialogFilters(dialog);
                                     AnswerSlotDialog("Synth.so")(dialog);
                                 }},
                                {"Error Relocating the Plug-In", ReadSlotBox(refused)},
                                {"Locate Test Gain (64-bit)", AnswerSlotDialog("", true)}},
                               [&] { slot->OnRelocate(); }));
    EXPECT_EQ(filters, (std::vector<std::string>{"VST Plug-In (64-bit)"}));
    EXPECT_EQ(refused.text, "Could not reload \"Test Gain (64-bit)\" from this file.\n\n"
                            "Please select a compatible plug-in.");
    EXPECT_EQ(refused.style & (WinUi::MB_ICONERROR | WinUi::MB_TOPMOST),
              WinUi::MB_ICONERROR | WinUi::MB_TOPMOST);
    EXPECT_EQ(&m_plugin.GetValue(), before) << "the property is untouched until a relocation succeeds";
    ASSERT_NE(StoredValue(), nullptr);
    EXPECT_EQ(StoredValue()->GetPluginPath(), gone);

    // A fresh relocation after the cancel: "Moved.so" resolves in folder A, so the stored path
    // becomes A/Moved.so and the name string changes from "Plug-In Missing!" back to "Test Gain".
    ASSERT_TRUE(DriveSlotSteps({{"Locate Test Gain (64-bit)", AnswerSlotDialog("Moved.so")}},
                               [&] { slot->OnRelocate(); }));
    ASSERT_NE(StoredValue(), nullptr);
    EXPECT_EQ(StoredValue()->GetPluginPath(), first + "/Moved.so");
    EXPECT_NE(slot->GetPlugin(), nullptr) << "the load cycle took the relocated effect";
    EXPECT_STREQ(m_name.GetValue(), "Test Gain");
}

TEST_F(SlotPresets, AVST3SlotRelocatesToABundleOfItsClassAndSavesVstpresetFiles)
{
    CLoadAudioPluginAction* slot = MakeSlot({});
    ASSERT_NE(slot, nullptr);
    Platform::VST3::CVST3ClassID otherClass;
    ASSERT_TRUE(Platform::VST3::CVST3ClassID::FromString(kOtherVst3Class, otherClass));
    {
        CVST3PluginPropertyValue missing;
        // The missing plug-in gets the class found in TestVst3SlotOther but a path with no bundle
        // behind it. Of the two bundles offered below, just that one can match.
        missing.SetIdentity((m_root / "Gone.vst3").string(), otherClass, "Mono");
        m_plugin.SetValue(missing);
    }
    EXPECT_EQ(slot->GetPlugin(), nullptr);
    T::MessageBoxView info;
    ASSERT_TRUE(DriveSlotSteps({{"Error Loading Mono", ReadSlotBox(info)}}, [&] { slot->OnMoreInfo(); }));
    EXPECT_EQ(info.text,
              "Could not load the following plug-in:\nMono\n\nPlease check that your plug-in is properly "
              "installed and 64-bit Intel compatible.\n")
        << "other kinds than VST 2 name the plug-in, not a file";

    // Both bundles are typed as full paths, so unlike in the VST 2 test the folder the dialog
    // opens in plays no part.
    const std::string wrong = Orvel::Tests::TestVst3BundlePath("TestVst3Slot");
    const std::string right = Orvel::Tests::TestVst3BundlePath("TestVst3SlotOther");
    std::vector<std::string> filters;
    T::MessageBoxView refused;
    // The first dialog gets the bundle with the wrong class and is refused. The second, opened
    // after the box is closed, gets the right one and ends the relocation.
    ASSERT_TRUE(DriveSlotSteps({{"Locate Mono (64-bit)",
                                 [&](WinUi::HWND dialog)
                                 {
                                     filters = SlotDialogFilters(dialog);
                                     AnswerSlotDialog(wrong)(dialog);
                                 }},
                                {"Error Relocating the Plug-In", ReadSlotBox(refused)},
                                {"Locate Mono (64-bit)", AnswerSlotDialog(right)}},
                               [&] { slot->OnRelocate(); }));
    EXPECT_EQ(filters, (std::vector<std::string>{"VST3 Plug-In (64-bit)"}));
    EXPECT_EQ(refused.text,
              "Could not reload \"Mono (64-bit)\" from this file.\n\nPlease select a compatible plug-in.");
    // Fetched after the relocation, since the value stored at the start of the test is no longer
    // the one of interest.
    const auto* stored = Runtime::GetConstInterfaceAs<CVST3PluginPropertyValue>(&m_plugin.GetValue());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetPluginPath(), right);
    ASSERT_NE(slot->GetPlugin(), nullptr) << "the bundle folder was taken as the module";

    const std::string typed = (m_root / "state").string();
    // The relocated plug-in is saved at once. The filter now offers "*.vstpreset" alone, and the
    // typed "state" becomes "state.vstpreset".
    ASSERT_TRUE(DriveSlotSteps({{"Save Preset File",
                                 [&](WinUi::HWND dialog)
                                 {
                                     filters = SlotDialogFilters(dialog);
                                     AnswerSlotDialog(typed)(dialog);
                                 }}},
                               [&] { slot->OnSavePresetAs(); }));
    EXPECT_EQ(filters, (std::vector<std::string>{"*.vstpreset"}));
    EXPECT_TRUE(fs::exists(typed + ".vstpreset"));
    EXPECT_EQ(slot->GetPresetPath(), typed + ".vstpreset");
}

// One command with two outcomes: a box of advice while the plug-in is missing, and a switch of the
// show-editor parameter once it is loaded.
TEST_F(SlotPresets, MoreInfoExplainsAMissingModuleAndTogglesALoadedEditor)
{
    Orvel::Tests::CTestVstModule module("TestVstGain");
    CLoadAudioPluginAction* slot = MakeSlot({{"plugin_show_editor_param_id", "showEditor"}});
    ASSERT_NE(slot, nullptr);
    const std::string gone = (m_root / "gone" / "Gain.so").string();
    StoreMissingGain(gone);

    T::MessageBoxView view;
    ASSERT_TRUE(
        DriveSlotSteps({{"Error Loading Test Gain", ReadSlotBox(view)}}, [&] { slot->OnMoreInfo(); }));
    // For a VST 2 effect the box gives the module's path, not the plug-in's name, and adds the
    // hint about the plug-ins directory.
    EXPECT_EQ(view.text, "Could not load the following plug-in:\n" + gone +
                             "\n\nPlease check that your VST plug-in is properly installed and 64-bit Intel "
                             "compatible.\n\nYou may also want to verify your VST plug-ins directory in the "
                             "preferences.");
    EXPECT_EQ(view.style & (WinUi::MB_ICONINFORMATION | WinUi::MB_TOPMOST),
              WinUi::MB_ICONINFORMATION | WinUi::MB_TOPMOST);
    EXPECT_EQ(m_showEditor.GetValue(), 0.0) << "no plug-in, no editor";

    // A loaded plug-in: no box, the item shows and hides the editor.
    StoreGain(m_plugin, "vst/Gain.so");
    ASSERT_NE(slot->GetPlugin(), nullptr);
    // The parameter starts at 0.0 and each call flips it, giving 1.0, 0.0 and 1.0. Three calls
    // show that it can be opened again after being closed.
    for (double expected : {1.0, 0.0, 1.0})
    {
        slot->OnMoreInfo();
        EXPECT_EQ(m_showEditor.GetValue(), expected);
    }
}

TEST_F(SlotPresets, SlotsWithTheSameFoldersShareOneSelectMenuUntilTheLastGoes)
{
    const std::string presets = (m_root / "presets").string();
    const std::string others = (m_root / "others").string();
    fs::create_directories(presets);
    fs::create_directories(others);
    // The object identifier has to remain the first entry, because the end of the test replaces it
    // by index.
    auto folders = [](const std::string& folder)
    {
        return std::vector<std::pair<std::string, std::string>>{
            {"load_save_object_id", "chosen"},
            {"load_save_applicative_type", "system::filepath"},
            {"load_save_directories", folder},
            {"load_save_root_path", folder},
            {"load_save_file_types", "*.preset"}};
    };
    CLoadAudioPluginAction* first = MakeSlot(folders(presets));
    CLoadAudioPluginAction* second = MakeSlot(folders(presets));
    CLoadAudioPluginAction* other = MakeSlot(folders(others));
    CLoadAudioPluginAction* plain = MakeSlot({});
    ASSERT_TRUE(first && second && other && plain);
    // Copied into a string because `first` is deleted while the key is still needed to count the
    // remaining users.
    const std::string key = first->GetSharedPresetMenuKey();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test; a
    // result of 0 means that the key begins with the text.
    EXPECT_EQ(key.rfind("directories=[", 0), 0u) << key;

    ASSERT_NE(first->GetSharedPresetMenu(), nullptr);
    EXPECT_STREQ(first->GetSharedPresetMenu()->GetTitle(), "Select");
    // Compares addresses: equal folders must give the very same menu object, not merely one that
    // looks alike.
    EXPECT_EQ(second->GetSharedPresetMenu(), first->GetSharedPresetMenu());
    EXPECT_NE(other->GetSharedPresetMenu(), first->GetSharedPresetMenu());
    EXPECT_EQ(plain->GetSharedPresetMenu(), nullptr) << "no load_save_object_id, no menu";
    EXPECT_EQ(plain->GetPresetLoadAction(), nullptr);
    EXPECT_NE(first->GetPresetSaveDialogAction(), nullptr);
    EXPECT_EQ(CLoadAudioPluginAction::CountSharedPresetMenuUsers(key), 2);

    // The count goes from 2 to 1 and the menu must survive. Its title is read through `second` to
    // show that the menu did not go with the slot dropped first.
    DropSlot(first);
    EXPECT_EQ(CLoadAudioPluginAction::CountSharedPresetMenuUsers(key), 1);
    ASSERT_NE(second->GetSharedPresetMenu(), nullptr);
    EXPECT_STREQ(second->GetSharedPresetMenu()->GetTitle(), "Select");
    DropSlot(second);
    EXPECT_EQ(CLoadAudioPluginAction::CountSharedPresetMenuUsers(key), 0) << "the last slot deletes the menu";
    // The menu for the other folder has its own key and count, which the two drops must not
    // change.
    EXPECT_EQ(CLoadAudioPluginAction::CountSharedPresetMenuUsers(other->GetSharedPresetMenuKey()), 1);

    // Still the result for `plain`, the last slot made so far. It is read here because the next
    // MakeSlot overwrites it.
    EXPECT_TRUE(connected);
    auto missingObject = folders(others);
    missingObject[0].second = "nothing";
    // The slot itself is created even though connecting fails, so the two results are checked
    // separately. TearDown deletes this slot like the rest.
    ASSERT_NE(MakeSlot(missingObject), nullptr);
    EXPECT_FALSE(connected) << "the load action found no object: the connection fails";
}

// Two slots share one menu but have separate plug-ins and bypass parameters. Choosing a file while
// the lender is bound must change the lender's parameters and leave the bystander's alone.
TEST_F(SlotPresets, ASelectChoiceReachesOnlyTheSlotThatLentTheMenu)
{
    Orvel::Tests::CTestVstModule module("TestVstGain");
    const std::string presets = (m_root / "presets").string();
    fs::create_directories(presets);
    std::ofstream(presets + "/a.preset") << "a";
    std::ofstream(presets + "/b.preset") << "b";
    std::vector<std::pair<std::string, std::string>> attributes{
        {"load_save_object_id", "chosen"},
        {"load_save_applicative_type", "system::filepath"},
        {"load_save_directories", presets},
        {"load_save_root_path", presets},
        {"load_save_file_types", "*.preset"}};
    // The lender gets a show-editor parameter as well. The bystander, built from the same folder
    // attributes, has its own property and bypass, so any change can be traced to one slot.
    auto withSlot = attributes;
    withSlot.insert(withSlot.end(),
                    {{"plugin_bypass_param_id", "bypass"}, {"plugin_show_editor_param_id", "showEditor"}});
    CLoadAudioPluginAction* lender = MakeSlot(withSlot);
    ASSERT_NE(lender, nullptr);
    EXPECT_TRUE(connected);
    auto other = attributes;
    other.insert(other.end(),
                 {{"plugin_property_id", "dsp.input_property2"}, {"plugin_bypass_param_id", "bypassB"}});
    CLoadAudioPluginAction* bystander = MakeSlot(other);
    ASSERT_NE(bystander, nullptr);
    ASSERT_EQ(lender->GetSharedPresetMenu(), bystander->GetSharedPresetMenu());
    StoreGain(m_plugin, "vst/Gain.so");
    StoreGain(m_pluginB, "vst/GainB.so");
    // Both bypasses start switched on, so a drop to 0.0 marks the slot that took the choice.
    m_bypass.SetValue(1.0);
    m_bypassB.SetValue(1.0);

    // Binding comes before the selection: it makes this slot the one to receive the choice. The
    // builder and the menu must then both list the two files written above.
    lender->BindSharedPresetMenu(true);
    AppEngine::CDirectoryMenuBuilder* builder = lender->GetSharedPresetBuilder();
    ASSERT_NE(builder, nullptr);
    ASSERT_EQ(builder->GetFileCount(), 2);
    EXPECT_EQ(lender->GetSharedPresetMenu()->GetItemCount(), 2);
    // Indexes count from 0, with a.preset at 0 and b.preset at 1, so this picks b.preset.
    builder->Select(1);
    lender->BindSharedPresetMenu(false);

    const char* chosen = m_chosen.GetValue();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(fs::path(chosen).filename(), "b.preset") << "the load action read the chosen file";
    EXPECT_EQ(m_bypass.GetValue(), 0.0);
    EXPECT_EQ(m_showEditor.GetValue(), 1.0) << "the editor is shown for the new preset";
    EXPECT_EQ(m_bypassB.GetValue(), 1.0) << "the other slot sharing the menu did not choose";

    // Unbound, a selection reaches no slot.
    m_bypass.SetValue(1.0);
    // Cleared so that the b.preset left from the first choice cannot be taken for a new result. If
    // Select(0) still reached a slot, the string would no longer be empty and the bypass would
    // drop to 0.0 again.
    m_chosen.SetValue("");
    builder->Select(0);
    EXPECT_EQ(m_bypass.GetValue(), 1.0);
    EXPECT_STREQ(m_chosen.GetValue(), "");
}

} // namespace
