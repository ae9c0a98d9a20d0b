#pragma once

// Windows for the widget tests: a visible top-level host, widgets whose windows run a
// recording procedure under the widget base (as a native widget's class would), and
// foreign child windows that no framework code attached to.

#include "gui/win32/windows/WidgetBase.h"
#include "platform/winui/api/winui.h"

#include <map>
#include <vector>

namespace Orvel::Tests::WidgetTests
{

using namespace Orvel::WinUi;

// What the windows' own procedures received, by window.
struct SSeen
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::map<HWND, std::vector<SSeen>>& Seen();
int CountSeen(HWND window, UINT message);

// The answer the test procedures give to reflected WM_CTLCOLORSTATIC and to their
// own WM_CTLCOLORSTATIC.
constexpr LRESULT kReflectedBrush = 0x1234;
constexpr LRESULT kOwnColorAnswer = 77;

HWND CreateHost(int width = 300, int height = 200);
// A child window no widget knows; paints its client in `color`.
HWND CreateForeignChild(HWND parent, int x, int y, int width, int height, COLORREF color = 0);

class CTestWidget : public Orvel::GUI::CWidgetBase
{
public:
    CTestWidget() = default;
    // Makes a child window of `parent`; the widget is attached before WM_CREATE. Its
    // procedure paints the client in `color`.
    bool Create(HWND parent, int x, int y, int width, int height,
                COLORREF color = Orvel::WinGdi::RGB(255, 0, 0));
};

} // namespace Orvel::Tests::WidgetTests
