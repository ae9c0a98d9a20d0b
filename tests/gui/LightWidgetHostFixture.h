#pragma once

// The light-widget host on the memory backend: a window with a host whose content is
// a transparent root box R holding A (which takes the focus) and B, every box writing
// what reaches it into one log.

#include "LightWidgetFixtures.h"
#include "NativeWidgetFixtures.h"

#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/native/WidgetAdapter.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Orvel::Tests::LightWidgetTests
{

class LightWidgetHostTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        Orvel::WinUi::Testing::UseMemoryBackend();
        window.SetSize({400, 300});
        window.SetPosition({100, 100});
        ASSERT_TRUE(window.Create(Orvel::WinUi::HWND(nullptr)));
        nativeParent = Orvel::GUI::GetOrCreateWidgetAdapter(window.GetHandle());
        ASSERT_NE(nativeParent, nullptr);
        root.graphics.transparent = true;
        host = std::make_unique<Orvel::GUI::CLightWidgetAdapter>(&root, false);
        ASSERT_TRUE(host->Create(*nativeParent));
        a.SetAcceptFocus(true);
        root.AddChild(&a, 0, nullptr);
        root.AddChild(&b, 0, nullptr);
        log.clear();
    }
    void TearDown() override
    {
        root.RemoveAllChildren();
        host.reset();
    }
    static void Pump() { Orvel::WinUi::Testing::PumpUntilIdle(Orvel::WinUi::LayerNowMs() + 2000); }
    // Screen point of a client point of the host (placed at the window's origin).
    static void MoveTo(int x, int y)
    {
        Orvel::WinUi::Testing::MoveMouse(100 + x, 100 + y);
        Pump();
    }
    Orvel::GUI::CLightWidgetAdapter::CInputManager& Manager() { return host->GetInputManager(); }
    // The log without the paints that pumping brings.
    Log Input() const
    {
        Log input;
        for (const std::string& entry : log)
            if (entry.rfind("draw ", 0) != 0)
                input.push_back(entry);
        return input;
    }

    Log log;
    Orvel::Tests::WidgetTests::CHostWindow window;
    Orvel::GUI::CWidgetBase* nativeParent = nullptr;
    CBox root{"R", &log, {0, 0, 300, 200}};
    CBox a{"A", &log, {10, 10, 50, 50}};
    CBox b{"B", &log, {100, 10, 50, 50}};
    std::unique_ptr<Orvel::GUI::CLightWidgetAdapter> host;
};

} // namespace Orvel::Tests::LightWidgetTests
