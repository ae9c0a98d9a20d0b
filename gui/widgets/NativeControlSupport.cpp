#include "gui/widgets/NativeControlSupport.h"

#include "gui/win32/system/SystemTextScale.h"

#include <cmath>

namespace Orvel::GUI::Widgets
{

Core::C2DSize DefaultNativeControlSize()
{
    double scale = GetSystemTextScaleFactor();
    return {int(std::lround(75 * scale)), int(std::lround(23 * scale))};
}

void TranslateWithParentErasing(CWidget& control, INativeEvent& message)
{
    IWidget* parent = control.GetParentWidget();
    if (parent != nullptr)
        parent->SetEraseByPainting(true);
    control.CWidget::TranslateMessage(message);
    if (parent != nullptr)
        parent->SetEraseByPainting(false);
}

} // namespace Orvel::GUI::Widgets
