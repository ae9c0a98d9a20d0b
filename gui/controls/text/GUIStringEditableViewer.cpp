#include "gui/controls/text/GUIStringEditableViewer.h"

#include "gui/dialogs/StringFineEditDialog.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/messages/NativeEvents.h"

namespace Orvel::DataModel::GUIWidgets
{

CGUIStringEditableViewer::CMouseEvents::CMouseEvents(CGUIStringEditableViewer& owner, GUI::IMouseTarget* next)
    : CMouseTarget(next), m_owner(owner)
{
}

CGUIStringEditableViewer::CMouseEvents::~CMouseEvents() = default;

void CGUIStringEditableViewer::CMouseEvents::OnLeftClick(const GUI::IMouseEvent& event)
{
    // The host clicks the widget that took the press wherever the button goes up; only a
    // release on the field itself is a click on the text.
    const Core::C2DPoint point = const_cast<GUI::IMouseEvent&>(event).GetPosition();
    const Core::C2DSize size = m_owner.GetSize();
    if (point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height)
        OpenEditor(event);
    CMouseTarget::OnLeftClick(event);
}

void CGUIStringEditableViewer::CMouseEvents::OnRightButtonDown(const GUI::IMouseEvent&)
{
    Controls::CStringControl& binding = m_owner.m_binding;
    binding.Capture();
    const char* defaultText = binding.GetInfo().GetDefault();
    binding.SetValue(defaultText != nullptr ? defaultText : "");
    binding.Release();
}

void CGUIStringEditableViewer::CMouseEvents::OpenEditor(const GUI::IMouseEvent& event)
{
    m_editDialog.reset();
    const WinUi::HWND owner = m_owner.GetTopLevelHandle();
    auto dialog = std::make_unique<CGUISysStringFineEditDialog>(m_owner.m_binding);
    dialog->SetVisible(false);
    // A window that cannot be made has already ended its gesture; there is nothing to show.
    if (!dialog->Create(owner))
        return;
    m_editDialog = std::move(dialog);
    const Core::C2DPoint position = const_cast<GUI::IMouseEvent&>(event).GetPosition();
    m_editDialog->SetPosition(GUI::WidgetPointToScreen(m_owner, position));
    m_editDialog->MakeTopMost();
    m_editDialog->SetVisible(true);
}

CGUIStringEditableViewer::CGUIStringEditableViewer(Objects::ICaptureString* string,
                                                   bool transparentBackground, bool autoSize)
    : m_binding(string), m_drawer(m_binding, autoSize), m_mouseEvents(*this, CLightWidget::GetMouseTarget())
{
    m_drawer.SetTransparentBackground(transparentBackground);
    SetMouseSensitive(true);
    ConnectGraphics();
}

CGUIStringEditableViewer::~CGUIStringEditableViewer()
{
    DisconnectGraphics();
}

} // namespace Orvel::DataModel::GUIWidgets
