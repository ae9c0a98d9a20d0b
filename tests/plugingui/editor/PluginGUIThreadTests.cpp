// The plug-in's threads save and restore the editor's state and suspend its
// skin while the GUI thread sits in a modal box: nothing races, nothing waits
// for ever (run under the ThreadSanitizer build too).

#include "tests/plugingui/PluginGUIFixture.h"
#include "tests/common/WaitFor.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace Orvel::Tests
{
namespace
{

// A skin state with a single parameter, which the plug-in thread hands to DeSerialize as the
// "skin" object. The value travels in the nested "state" object, so each round restores a page the
// test can recognise afterwards.
struct CPageSkin : public Serialization::ISerialize
{
    bool Serialize(Serialization::IWriteDataStream& out) const override
    {
        out.WriteInt("version", 2);
        AppEngine::CModelState state;
        state.Params().emplace_back();
        state.Params().back().name = "page";
        state.Params().back().value = page;
        return out.WriteObject("state", state);
    }
    double page = 0;
};

TEST_F(PluginGUIFixture, OtherThreadsWorkWithTheEditorWhileAModalBoxRuns)
{
    MakeGUI();
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    std::string title;
    // The title is fetched before the plug-in thread starts, as that thread later finds the box by
    // it and only reads the string.
    gui->MakeAboutText(title);

    WinUi::Testing::AttachTestDriver(true);
    std::atomic<int> rounds{0};
    std::thread plugin(
        [&]
        {
            // Declared outside the loop because the data objects of every round are built on its
            // address.
            Core::CNamedAttributes undo;
            undo.SetValue("ApplicativeContext", "Undo");
            for (int i = 0; i < 40; ++i)
            {
                // Each round pairs this with ResumeSkinModel, so the save and the restore both
                // happen while the skin is suspended, and the model must be enabled again once all
                // rounds are done.
                gui->SuspendSkinModel();
                Serialization::CMemDataObject saved(&undo);
                gui->Serialize(saved);
                Serialization::CMemDataObject state(&undo);
                state.WriteInt("version", 1);
                CPageSkin skin;
                skin.page = i % 3;
                state.WriteObject("skin", skin);
                gui->DeSerialize(state);
                gui->ResumeSkinModel();
                ++rounds;
            }
            WinUi::HWND box = nullptr;
            // The rounds may finish before the box is up, so the thread polls for it. The deadline
            // is made once, in the loop's initialiser, and therefore limits the whole wait and not
            // a single try.
            for (const Orvel::Tests::CDeadline limit; (box == nullptr) && !limit.Passed();)
            {
                box = WinUi::Testing::FindWindowByTitle(title.c_str());
                if (box == nullptr)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (box != nullptr)
                WinUi::Testing::RequestClose(box);
        });
    gui->DisplayAbout(); // modal until the plug-in thread closes it
    plugin.join();
    WinUi::Testing::AttachTestDriver(false);
    Pump();

    EXPECT_EQ(rounds.load(), 40);
    EXPECT_TRUE(SkinModel().IsEnabled());
    // The last round has i = 39, and 39 % 3 = 0, so the page restored last is 0.
    EXPECT_EQ(SkinParam("page")->GetValue(), 39 % 3);
}

} // namespace
} // namespace Orvel::Tests

namespace Orvel::Tests
{
namespace
{

// The fallback's error box and file dialog run while the plug-in saves its
// state from another thread: the save does not wait for the person.
TEST_F(PluginGUIFixture, StateIsSavedWhileTheFallbackAsksForASkin)
{
    // The broken global skin is what sends Open into the fallback, first to the error box and then
    // to the file dialog.
    WriteText(SkinsFolder() + "global.xml", kBrokenSkin);
    MakeGUI();
    Globals().SetSkinFile((SkinsFolder() + "global.xml").c_str());
    gui->GetSkinWidget().SetShowMessages(false);

    WinUi::Testing::AttachTestDriver(true);
    std::atomic<bool> saved{false};
    std::atomic<bool> dialogClosed{false};
    std::thread plugin(
        [&]
        {
            for (const Orvel::Tests::CDeadline limit; (!dialogClosed) && !limit.Passed();)
            {
                // Once saved is set, a box still found by its title is passed over and the search
                // goes on to the dialog.
                if (WinUi::HWND box = WinUi::Testing::FindWindowByTitle("Load Skin Error");
                    box != nullptr && !saved)
                {
                    Serialization::CMemDataObject state;
                    // The save runs before the box is asked to close, while the GUI thread is
                    // still inside it. A save that needed that thread would never return here.
                    gui->Serialize(state);
                    saved = state.Contains("skin");
                    WinUi::Testing::RequestClose(box);
                }
                else if (WinUi::HWND dialog = WinUi::Testing::FindWindowByTitle("Choose global skin"))
                {
                    WinUi::Testing::RequestClose(dialog);
                    dialogClosed = true;
                }
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    // Open comes back only after both windows are gone, so the thread that closes them has to be
    // running already.
    const bool opened = gui->Open(NewHostWindow(), nullptr);
    plugin.join();
    WinUi::Testing::AttachTestDriver(false);

    EXPECT_TRUE(opened);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(dialogClosed);
    EXPECT_EQ(gui->GetSkinFile(), SkinsFolder() + "default.xml");
    EXPECT_NE(gui->GetNativeWindow(), nullptr);
}

} // namespace
} // namespace Orvel::Tests
