/*
 * Runs a modal colour picker on three connected parameters. Connect finds them into m_callback and
 * the capture actions into m_capture; Execute reads the start colour, opens the gesture, lets the
 * dialog write through the same m_callback and closes the gesture. The dialog's message loop can
 * call back into the action, so m_busy stops a nested run and the pointers are tested again once
 * the dialog returns.
 */
#include "actions/ColorDialogAction.h"

#include <algorithm>

#include "core/NamedAttributes.h"
#include "datamodel/capture/links/Action.h"

namespace Orvel::AppEngine::GUIActions
{

namespace Obj = DataModel::Objects;

void CLaunchColorDialogAction::CColorCallback::SetColor(const Graphics::CColor& colour)
{
    constexpr double kByteScale = 1.0 / 255.0;
    if (red != nullptr)
        red->SetValue(colour.red * kByteScale);
    if (green != nullptr)
        green->SetValue(colour.green * kByteScale);
    if (blue != nullptr)
        blue->SetValue(colour.blue * kByteScale);
}

std::uint8_t CLaunchColorDialogAction::ToColorByte(double value)
{
    // NaN fails both comparisons and ends as 0.
    const double scaled = std::max(std::min(value * 255.0, 255.0), 0.0);
    // Adding 0.5 before the truncating cast rounds to the nearest byte: 0.5 scales to 127.5 and
    // gives 128, while 1.0 reaches 255.5 and is cut to 255.
    return static_cast<std::uint8_t>(scaled >= 0.0 && scaled <= 255.0 ? scaled + 0.5 : 0.0);
}

bool CLaunchColorDialogAction::Connect(IAppModelConnect& model)
{
    m_capture.Fill(model);
    if (!m_colorId.empty())
    {
        Core::IMessageLog* log = GetMessageLog();
        m_callback.red =
            GetAppModelObject<Obj::ICaptureParam>(model, (m_colorId + ".r").c_str(), log, "writable param");
        m_callback.green =
            GetAppModelObject<Obj::ICaptureParam>(model, (m_colorId + ".g").c_str(), log, "writable param");
        m_callback.blue =
            GetAppModelObject<Obj::ICaptureParam>(model, (m_colorId + ".b").c_str(), log, "writable param");
    }
    // One missing parameter fails the connection, but those already found stay set until
    // Disconnect, which is why Execute tests all three itself.
    return m_callback.red != nullptr && m_callback.green != nullptr && m_callback.blue != nullptr;
}

void CLaunchColorDialogAction::Disconnect()
{
    m_callback.red = nullptr;
    m_callback.green = nullptr;
    m_callback.blue = nullptr;
    m_capture.Clear();
    m_busy = false;
}

void CLaunchColorDialogAction::Execute()
{
    Obj::ICaptureParam* channels[] = {m_callback.red, m_callback.green, m_callback.blue};
    if (m_busy || std::find(std::begin(channels), std::end(channels), nullptr) != std::end(channels))
        return;
    m_busy = true;
    const Graphics::CColor start{ToColorByte(m_callback.red->GetValue()),
                                 ToColorByte(m_callback.green->GetValue()),
                                 ToColorByte(m_callback.blue->GetValue())};
    if (m_capture.beginCapture != nullptr)
        m_capture.beginCapture->Execute();
    GUI::Dialogs::CColorDialog dialog;
    dialog.SetInitialColor(&start);
    for (Obj::ICaptureParam* channel : channels)
        channel->Capture();
    // The parameters may have followed the picker before a cancel, so the start colour is written
    // back here, while they are still captured.
    if (!dialog.ShowForWidget(m_capture.widget, m_callback))
        m_callback.SetColor(start);
    // The skin may have disconnected the action while the dialog ran: only
    // the parameters still connected are released.
    for (Obj::ICaptureParam* channel : {m_callback.red, m_callback.green, m_callback.blue})
        if (channel != nullptr)
            channel->Release();
    // Null when the action was disconnected during the dialog, because Disconnect clears the whole
    // lookup.
    if (m_capture.endCapture != nullptr)
        m_capture.endCapture->Execute();
    m_busy = false;
}

ICustomAction* CLaunchColorDialogActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    return new CLaunchColorDialogAction(attributes.GetValue("color_id"));
}

} // namespace Orvel::AppEngine::GUIActions
