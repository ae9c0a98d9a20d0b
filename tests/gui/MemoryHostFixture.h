#pragma once

// A test with a framework window on the memory backend that native widgets and
// dialogs are created in, and the helpers that drive the layer's input and run its
// messages until nothing is left to do.

#include "NativeWidgetFixtures.h"
#include "gui/core/native/WidgetAdapter.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

namespace Orvel::Tests::WidgetTests
{

class CMemoryHostTest : public ::testing::Test
{
protected:
    // The host at (100, 100) with its widget adapter, for children widgets.
    void SetUp() override
    {
        CreateHost({300, 200});
        if (HasFatalFailure())
            return;
        hostWidget = Orvel::GUI::GetOrCreateWidgetAdapter(host.GetHandle());
        ASSERT_NE(hostWidget, nullptr);
    }
    // The host window alone, at (100, 100) with the size.
    void CreateHost(const Orvel::Core::C2DSize& size)
    {
        Orvel::WinUi::Testing::UseMemoryBackend();
        host.SetSize(size);
        host.SetPosition({100, 100});
        ASSERT_TRUE(host.Create(Orvel::WinUi::HWND(nullptr)));
    }
    static void Pump() { Orvel::WinUi::Testing::PumpUntilIdle(Orvel::WinUi::LayerNowMs() + 2000); }
    static void Press(int key)
    {
        Orvel::WinUi::Testing::KeyDown(key);
        Orvel::WinUi::Testing::KeyUp(key);
        Pump();
    }

    CHostWindow host;
    Orvel::GUI::CWidgetBase* hostWidget = nullptr;
};

} // namespace Orvel::Tests::WidgetTests
