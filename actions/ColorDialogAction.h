#pragma once

// "DisplayColorDialog": shows the system colour picker on the three
// parameters "<color_id>.r", ".g" and ".b" (components in 0..1). The
// parameters follow the picked colour live; a cancel puts back the colour the
// dialog opened with (each component rounded to a byte, so 0.5 returns as
// 128/255). The whole run is one edit gesture of the three parameters,
// framed by the UI's capture actions. A run that arrives while the dialog is
// open (through its message loop) does nothing.

#include <string>

#include "actions/DialogCaptureLookup.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "gui/widgets/ColorDialog.h"
#include "skin/factory/CustomActions.h"

namespace Orvel::AppEngine::GUIActions
{

class CLaunchColorDialogAction : public CBaseCustomAction
{
public:
    // Writes a picked colour into the connected parameters (byte / 255);
    // an unconnected one is skipped.
    class CColorCallback : public GUI::Dialogs::IColorDialogCallback
    {
    public:
        void SetColor(const Graphics::CColor& colour) override;

        DataModel::Objects::ICaptureParam* red = nullptr;
        DataModel::Objects::ICaptureParam* green = nullptr;
        DataModel::Objects::ICaptureParam* blue = nullptr;
    };

    explicit CLaunchColorDialogAction(const char* colorId) : m_colorId(colorId != nullptr ? colorId : "") {}

    // True only when all three parameters were found.
    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    void Execute() override;

    // A component in 0..1 as the byte the dialog starts with (clamped, rounded).
    static std::uint8_t ToColorByte(double value);

private:
    CColorCallback m_callback;
    std::string m_colorId;
    CDialogCaptureLookup m_capture;
    bool m_busy = false;
};

class CLaunchColorDialogActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLaunchColorDialogActionFactory(); }
    // Reads "color_id"; never null (without it the action's connection fails).
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

} // namespace Orvel::AppEngine::GUIActions
