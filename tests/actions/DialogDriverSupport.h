#pragma once

// Helpers of the dialog action tests: the skin model section with the dialog
// kinds and the UI's capture source, a helper thread that drives the memory
// backend's modal windows as a person would, and a command made of a lambda.

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "actions/kinds/GUIActionKinds.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/gestures/Capture.h"
#include "platform/winui/queue/testing.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"
#include "tests/common/WaitFor.h"

namespace Orvel::AppEngine::Testing
{

// The first visible top-level of that title, waited for generously (see CDeadline).
inline WinUi::HWND AwaitTopLevel(const char* title)
{
    for (const Orvel::Tests::CDeadline limit; !limit.Passed();)
    {
        if (WinUi::HWND window = WinUi::Testing::FindWindowByTitle(title))
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

inline void PressKey(int key)
{
    WinUi::Testing::KeyDown(key);
    WinUi::Testing::KeyUp(key);
}

// A click at a client point of the top-level; waits until the window is idle.
inline void ClickAt(WinUi::HWND window, int x, int y)
{
    WinUi::RECT rect;
    WinUi::GetWindowRect(window, &rect);
    WinUi::Testing::MoveMouse(rect.left + x, rect.top + y);
    WinUi::Testing::PressButton(0);
    WinUi::Testing::ReleaseButton(0);
    WinUi::Testing::WaitUntilIdle(window, 2000);
}

// Runs `drive` on a helper thread once the window of that title is up and
// idle, while `run` (a modal run) goes on in the calling thread. False when
// the window never came.
inline bool DriveWhile(const char* title, const std::function<void(WinUi::HWND)>& drive,
                       const std::function<void()>& run)
{
    auto driver = std::async(std::launch::async,
                             [&]
                             {
                                 WinUi::HWND window = AwaitTopLevel(title);
                                 if (window == nullptr)
                                     return false;
                                 WinUi::Testing::WaitUntilIdle(window, 2000);
                                 drive(window);
                                 return true;
                             });
    run();
    return driver.get();
}

// A listener made of a function.
class CLambdaCommand : public virtual Core::ICommand
{
public:
    explicit CLambdaCommand(std::function<void()> body) : m_body(std::move(body)) {}
    void Execute() override { m_body(); }

private:
    std::function<void()> m_body;
};

// The UI's gesture, behind "gui.BeginCapture" and "gui.EndCapture"; it
// outlives the model, which leaves its events when it goes.
struct CDialogUIGesture
{
    DataModel::CCapture ui;
};

// A model section whose skin UI offers the dialog kinds and its capture
// actions, on the memory backend with a test driver attached.
struct CDialogModelHost : CDialogUIGesture, CModelSectionHost
{
    CDialogModelHost()
    {
        WinUi::Testing::UseMemoryBackend();
        WinUi::Testing::AttachTestDriver(true);
        GUIActions::RegisterGUIActionFactories(factory);
        factory.SetGUICaptureSource(&ui);
        uiCaptures = std::make_unique<CEventCounter>(ui.GetCaptureEvent());
    }
    ~CDialogModelHost() { WinUi::Testing::AttachTestDriver(false); }
    void Run(const char* id) { Get<DataModel::Objects::IConstAction>(id)->Execute(); }
    double Value(const char* id) { return Get<DataModel::Objects::IConstCaptureParam>(id)->GetValue(); }
    std::string Text(const char* id)
    {
        const char* text = Get<DataModel::Objects::IConstCaptureString>(id)->GetValue();
        return text != nullptr ? text : "";
    }

    std::unique_ptr<CEventCounter> uiCaptures;
};

} // namespace Orvel::AppEngine::Testing
