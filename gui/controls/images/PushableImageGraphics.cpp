/*
 * Shows one of five images, picked by the value of the watched state, and passes the inner
 * drawer's redraw requests on as its own. The constructor connects both commands and the
 * destructor disconnects them, so the state must still exist then.
 */
#include "gui/controls/images/PushableImageGraphics.h"

namespace Orvel::DataModel::GUIWidgets
{

CPushableImageWidgetGraphics::CPushableImageWidgetGraphics(
    const Core::TIConstValue<GUI::PushableWidget::EStateValue>* state)
    : m_state(state)
{
    // The slots are made before the first image is chosen below, so the look states 0 to 4 each
    // have one.
    m_drawer.GetCatalog().SetImageSlotCount(kStateImagesCount);
    m_state->GetValueChangedEvent().Connect(&m_updateCommand);
    m_drawer.GetRedrawEvent().Connect(&m_redrawForwarder);
    m_drawer.SetCurrentImage(m_state->GetValue());
}

CPushableImageWidgetGraphics::~CPushableImageWidgetGraphics()
{
    m_state->GetValueChangedEvent().Disconnect(&m_updateCommand);
    m_drawer.GetRedrawEvent().Disconnect(&m_redrawForwarder);
}

void CPushableImageWidgetGraphics::SetImage(int slot, Graphics::ISharedImageResource* image,
                                            Graphics::ISharedImageResource* mask)
{
    m_drawer.GetCatalog().SetImage(slot, image, mask);
}

void CPushableImageWidgetGraphics::UpdateSize()
{
    m_drawer.UpdateSize();
    SetSize(m_drawer.GetSize());
}

void CPushableImageWidgetGraphics::Update()
{
    m_drawer.SetCurrentImage(m_state->GetValue());
}

} // namespace Orvel::DataModel::GUIWidgets
