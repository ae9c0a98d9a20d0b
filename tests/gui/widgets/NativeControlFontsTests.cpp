// The control font holder of the check box, the tab widget and the drop-down list: the default system font
// at creation, a chosen font as a copy, and the font given again when the window's
// scale changes (which also mends a control whose font someone else took away).

#include "../NativeWidgetFixtures.h"
#include "core/base/Command.h"
#include "graphics/surface/Font.h"
#include "graphics/surface/FontManager.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/widgets/CheckBoxBase.h"
#include "gui/widgets/DropDownList.h"
#include "gui/widgets/NativeControlSupport.h"
#include "gui/widgets/TabWidget.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using namespace Orvel::Tests::WidgetTests;

class CNoHandler : public Orvel::Core::ICommand
{
public:
    void Execute() override {}
};

class CPlainCheckBox : public Widgets::CCheckBoxBase
{
public:
    explicit CPlainCheckBox(bool pushLike) : CCheckBoxBase(pushLike) {}

protected:
    Orvel::Core::ICommand& GetClickHandler() override { return m_handler; }

private:
    CNoHandler m_handler;
};

// One control with a font holder, seen through what the test needs of it.
struct SControl
{
    std::unique_ptr<CWidget> widget;
    std::function<void(const Orvel::Graphics::IFont&)> setFont;
    std::function<const Orvel::Graphics::IFont*()> getFont;
};

template <typename T>
SControl Make(std::unique_ptr<T> widget)
{
    T* raw = widget.get();
    return {std::move(widget), [raw](const Orvel::Graphics::IFont& font) { raw->SetFont(font); },
            [raw] { return raw->GetFont(); }};
}

HFONT FontOf(HWND window)
{
    return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
}

TEST(NativeControlFonts, ControlsGetTheirFontAtCreationWhenChosenAndAfterAScaleChange)
{
    Testing::UseMemoryBackend();
    CHostWindow host;
    host.SetSize({400, 300});
    ASSERT_TRUE(host.Create(HWND(nullptr)));
    CWidgetBase* parent = GetOrCreateWidgetAdapter(host.GetHandle());
    ASSERT_NE(parent, nullptr);

    struct SCase
    {
        const char* name;
        std::function<SControl()> make;
    };
    const SCase cases[] = {
        {"check box", [] { return Make(std::make_unique<CPlainCheckBox>(false)); }},
        {"push-like check box", [] { return Make(std::make_unique<CPlainCheckBox>(true)); }},
        {"tab widget", [] { return Make(std::make_unique<Widgets::CTabWidget>()); }},
        {"drop-down list", [] { return Make(std::make_unique<Widgets::CDropDownList>()); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SControl control = c.make();
        EXPECT_EQ(control.getFont(), nullptr) << "nothing chosen and no window yet";
        ASSERT_TRUE(control.widget->Create(*parent));
        HWND window = control.widget->GetNativeHandle();
        const Orvel::Graphics::IFont* given = control.getFont();
        ASSERT_NE(given, nullptr);
        EXPECT_EQ(FontOf(window), given->GetHandle()) << "the default system font, given at creation";
        EXPECT_EQ(given->GetDescription().GetHeight(),
                  Orvel::Graphics::GetDefaultSystemFont().GetDescription().GetHeight());

        Orvel::Graphics::CFontDescription description;
        description.Assign(Orvel::Graphics::GetDefaultSystemFont().GetDescription());
        description.SetHeight(23, 1);
        Orvel::Graphics::CFont chosen(description);
        control.setFont(chosen);
        ASSERT_NE(control.getFont(), nullptr);
        EXPECT_EQ(control.getFont()->GetDescription().GetHeight(), 23) << "a copy of the chosen font";
        EXPECT_EQ(FontOf(window), control.getFont()->GetHandle());

        SendMessageW(window, WM_SETFONT, 0, FALSE); // taken away by someone else
        EXPECT_EQ(FontOf(window), nullptr);
        for (UINT message : {Widgets::kDpiChanged, Widgets::kDpiChangedAfterParent})
        {
            SendMessageW(window, WM_SETFONT, 0, FALSE);
            SendMessageW(window, message, 0, 0);
            HFONT again = FontOf(window);
            ASSERT_NE(again, nullptr) << message;
            EXPECT_EQ(control.getFont()->GetDescription().GetHeight(), 23) << message;
        }
    }
}

} // namespace
