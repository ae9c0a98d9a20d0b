#pragma once

// The read-only meters of a skin: the image meter (one frame of a strip per position)
// and the linear meter (a track filled up to the position, with a thumb). Both follow
// a parameter through a viewer that never writes it, show their inactive look while
// disabled and let mouse events fall through to the widgets beneath them unless the
// skin makes them mouse sensitive. GUI thread only.

#include "gui/controls/images/ImageParamMeterGraphics.h"
#include "gui/controls/images/LinearMeterGraphics.h"
#include "gui/controls/input/WidgetStates.h"
#include "gui/core/light/LightWidget.h"

#include "datamodel/controls/ParamControl.h"

namespace Orvel::DataModel::GUIWidgets
{

class CGUIImageParamMeter : public GUI::CLightWidget
{
public:
    // The parameter may be null and bound later through the viewer.
    explicit CGUIImageParamMeter(Objects::IConstCaptureParam* param = nullptr);
    ~CGUIImageParamMeter() override;

    Controls::CParamViewer& GetViewer() { return m_viewer; }
    GUI::CInactiveWidgetState& GetInactiveState() { return m_inactiveState; }
    CGUIImageParamMeterGraphics& GetMeterGraphics() { return m_graphics; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }

private:
    Controls::CParamViewer m_viewer;
    GUI::CInactiveWidgetState m_inactiveState;
    CGUIImageParamMeterGraphics m_graphics;
};

class CGUIImageParamLinearMeter : public GUI::CLightWidget
{
public:
    // The parameter may be null and bound later through the viewer.
    explicit CGUIImageParamLinearMeter(Objects::IConstCaptureParam* param = nullptr);
    ~CGUIImageParamLinearMeter() override;

    Controls::CParamViewer& GetViewer() { return m_viewer; }
    CGUIImageParamLinearMeterGraphics& GetMeterGraphics() { return m_graphics; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }

private:
    Controls::CParamViewer m_viewer;
    CGUIImageParamLinearMeterGraphics m_graphics;
};

} // namespace Orvel::DataModel::GUIWidgets
