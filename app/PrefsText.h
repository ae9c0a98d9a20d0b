#pragma once

// A text of a preferences pane: a text light widget in its own native host, sized
// to its text unless given a width. Made and dropped with the pane's rows.

#include "gui/controls/text/TextLightWidget.h"
#include "gui/core/light/LightWidgetAdapter.h"

namespace Orvel::App
{

struct SPrefsText
{
    SPrefsText() = default;
    SPrefsText(const SPrefsText&) = delete;
    SPrefsText& operator=(const SPrefsText&) = delete;

    GUI::LightWidgets::CTextLightWidget widget{true, true};
    GUI::CLightWidgetAdapter host{&widget, false};
};

} // namespace Orvel::App
