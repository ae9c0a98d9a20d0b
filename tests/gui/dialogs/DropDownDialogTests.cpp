// The choice dialog on the memory backend, run modally with the keyboard driving it
// from inside the loop: the first item is preselected, Enter takes the selection,
// Escape, Cancel and the close box give no choice.

#include "../NativeWidgetFixtures.h"
#include "gui/dialogs/DropDownDialog.h"
#include "platform/winui/queue/testing.h"

#include "core/base/Command.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using namespace Orvel::Tests::WidgetTests;
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::GUI::Dialogs::CDropDownDialog;

class CRun : public Orvel::Core::ICommand
{
public:
    explicit CRun(std::function<void()> action) : m_action(std::move(action)) {}
    void Execute() override { m_action(); }

private:
    std::function<void()> m_action;
};

void Press(int key)
{
    Testing::KeyDown(key);
    Testing::KeyUp(key);
}

class DropDownDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        owner.SetSize({600, 400});
        owner.SetPosition({100, 100});
        ASSERT_TRUE(owner.Create(HWND(nullptr)));
    }

    // Creates the dialog over the owner and runs it; `inside` runs in the modal loop.
    bool Run(CDropDownDialog& dialog, int* index, std::function<void(CDropDownDialog&)> inside)
    {
        dialog.SetTitle("Shell Plug-In Shell - Select");
        dialog.SetLabel("Please select the plug-in to insert:");
        if (!dialog.Create(owner.GetHandle()))
            return false;
        dialog.GetThreadInvoker().Post(new CRun([&dialog, inside] { inside(dialog); }), true);
        return dialog.RunModal(index);
    }

    CHostWindow owner;
};

TEST_F(DropDownDialogTest, TheFirstItemIsPreselectedAndTheKeysDecide)
{
    struct SCase
    {
        const char* name;
        std::vector<const char*> items;
        std::vector<int> keys;
        bool accepted;
        int index;
    };
    const SCase cases[] = {
        {"Enter at once", {"Alpha", "Beta", "Gamma"}, {VK_RETURN}, true, 0},
        {"Down, then Enter", {"Alpha", "Beta", "Gamma"}, {VK_DOWN, VK_RETURN}, true, 1},
        {"Escape", {"Alpha", "Beta", "Gamma"}, {VK_DOWN, VK_ESCAPE}, false, -1},
        {"empty list", {}, {VK_RETURN}, true, -1},
    };
    for (const SCase& c : cases)
    {
        CDropDownDialog dialog;
        for (const char* item : c.items)
            dialog.AddItem(item);
        int index = 99;
        int selectedInside = -2;
        bool ownerEnabledInside = true;
        const bool accepted = Run(dialog, &index,
                                  [&](CDropDownDialog& d)
                                  {
                                      selectedInside = d.GetList().GetSelectedIndex();
                                      ownerEnabledInside = IsWindowEnabled(owner.GetHandle()) != 0;
                                      EXPECT_EQ(GetFocus(), d.GetList().GetNativeHandle()) << c.name;
                                      EXPECT_TRUE(d.GetOkButton().IsDefault()) << c.name;
                                      for (int key : c.keys)
                                          Press(key);
                                  });
        EXPECT_EQ(selectedInside, c.items.empty() ? -1 : 0) << c.name;
        EXPECT_FALSE(ownerEnabledInside) << c.name;
        EXPECT_EQ(accepted, c.accepted) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_FALSE(dialog.IsCreated()) << c.name;
        EXPECT_TRUE(IsWindowEnabled(owner.GetHandle())) << c.name;
    }
}

TEST_F(DropDownDialogTest, ButtonsAndTheCloseBoxEndTheLoop)
{
    enum class EEnd
    {
        Ok,
        Cancel,
        CloseBox
    };
    for (EEnd end : {EEnd::Ok, EEnd::Cancel, EEnd::CloseBox})
    {
        CDropDownDialog dialog;
        dialog.AddItem("first");
        dialog.AddItem(nullptr); // kept as an empty item
        int index = 99;
        int count = 0;
        const bool accepted = Run(dialog, &index,
                                  [&](CDropDownDialog& d)
                                  {
                                      count = d.GetList().GetItemCount();
                                      d.GetList().SetSelectedIndex(1);
                                      if (end == EEnd::Ok)
                                          d.GetOkButton().Click();
                                      else if (end == EEnd::Cancel)
                                          d.GetCancelButton().Click();
                                      else
                                          Testing::RequestClose(d.GetHandle());
                                  });
        EXPECT_EQ(count, 2);
        EXPECT_EQ(accepted, end == EEnd::Ok) << int(end);
        EXPECT_EQ(index, end == EEnd::CloseBox ? -1 : 1) << int(end);
    }
}

TEST_F(DropDownDialogTest, ARunEndedByEscapeAfterAnAcceptedRunIsNotAccepted)
{
    CDropDownDialog dialog;
    dialog.AddItem("Alpha");
    int index = 99;
    EXPECT_TRUE(Run(dialog, &index, [](CDropDownDialog&) { Press(VK_RETURN); }));
    EXPECT_EQ(index, 0);
    int count = 0;
    EXPECT_FALSE(Run(dialog, &index,
                     [&count](CDropDownDialog& d)
                     {
                         count = d.GetList().GetItemCount();
                         Press(VK_ESCAPE);
                     }));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(count, 1); // the new window's list holds the items once
}

TEST_F(DropDownDialogTest, TheListSpansTheColumnAndTheButtonsSitAtItsRight)
{
    CDropDownDialog dialog;
    dialog.AddItem("An item");
    dialog.SetLabel("Please select the plug-in to insert:");
    ASSERT_TRUE(dialog.Create(owner.GetHandle()));
    RECT client{};
    GetClientRect(dialog.GetHandle(), &client);
    RECT list{}, ok{}, cancel{};
    GetWindowRect(dialog.GetList().GetNativeHandle(), &list);
    GetWindowRect(dialog.GetOkButton().GetNativeHandle(), &ok);
    GetWindowRect(dialog.GetCancelButton().GetNativeHandle(), &cancel);
    POINT origin{0, 0};
    ClientToScreen(dialog.GetHandle(), &origin);
    EXPECT_EQ(list.left - origin.x, 20);
    EXPECT_EQ(list.right - origin.x, client.right - 20);
    EXPECT_EQ(cancel.right - origin.x, client.right - 20);
    EXPECT_EQ(cancel.left - ok.right, 10);
    EXPECT_EQ(cancel.bottom - origin.y, client.bottom - 10);
    // The column is as wide as the label with its margins.
    EXPECT_EQ(client.right, dialog.GetLabel().GetSize().width + 40);
    dialog.DestroyNative();
    int index = 5;
    EXPECT_FALSE(dialog.RunModal(&index)); // without a window: at once, no choice
    EXPECT_EQ(index, -1);
}

} // namespace
