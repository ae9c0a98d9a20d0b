#include "skinui/GUISkinAboutDialog.h"

#include "core/AsyncCommand.h"
#include "datamodel/capture/links/Action.h"
#include "gui/core/WidgetAdapter.h"
#include "gui/win32/WindowHelpers.h"
#include "skin/model/SkinModel.h"

namespace Orvel::AppEngine
{

namespace
{

const char* AboutDialogText(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

CGUISkinAboutDialog::CGUISkinAboutDialog(const char* skinFilePath, double scale)
    : m_skinFilePath(AboutDialogText(skinFilePath)), m_scale(scale)
{
    m_skinWidget.GetSizeChangedEvent().AddListener(&m_sizeCommand);
}

CGUISkinAboutDialog::~CGUISkinAboutDialog()
{
    m_skinWidget.GetSizeChangedEvent().Disconnect(&m_sizeCommand);
    // The window goes first, so that the skin stops while its widget still exists.
    DestroyNative();
}

void CGUISkinAboutDialog::SetProductInfo(const DataModel::Objects::IConstProductInfo& product)
{
    m_product.CopyFrom(product);
}

void CGUISkinAboutDialog::SetSkinVariable(const char* name, const char* value)
{
    m_skinWidget.GetLoader().GetHandler().GetModelFactory().SetDefine(name, AboutDialogText(value));
}

bool CGUISkinAboutDialog::CreateStep(WinUi::HWND owner)
{
    if (!CreateNative(owner, GUI::kWindowClosable | GUI::kWindowOverlapped))
        return false;
    SetTitle(("About " + std::string(AboutDialogText(m_product.GetName()))).c_str());
    GUI::CWidgetBase* root = GUI::GetOrCreateWidgetAdapter(GetHandle());
    if (root == nullptr)
        return false;

    m_skinWidget.UnloadSkin();
    SetSkinVariable("SOFTWARE_NAME", m_product.GetName());
    SetSkinVariable("SOFTWARE_VERSION", m_product.GetVersion());
    SetSkinVariable("SOFTWARE_COPYRIGHT", m_product.GetCopyright());
    SetSkinVariable("SOFTWARE_COMMENT", m_product.GetDescription());

    // Posted to the window's thread: the window goes once the skin has
    // finished handling the click that ran the action.
    auto* close = new DataModel::Objects::CAction(
        new System::TAsyncCommand<GUI::ISystemObjectDestroy>(this, &GUI::ISystemObjectDestroy::DestroyNative,
                                                             &GetThreadInvoker()),
        true);
    m_skinWidget.GetSkinData().GetSkinModel().AddObject(
        "CloseWindow", static_cast<DataModel::Objects::IConstActionWrapper*>(close), nullptr, 1);

    if (!m_skinWidget.LoadSkinFile(m_skinFilePath.c_str(), nullptr, m_scale))
        return false;
    if (!m_skinWidget.Create(*root))
        return false;
    OnSkinSizeChanged();
    return true;
}

void CGUISkinAboutDialog::OnSkinSizeChanged()
{
    if (GetHandle() != nullptr)
        GUI::SetLogicalWindowClientSize(GetHandle(), m_skinWidget.GetSize());
}

} // namespace Orvel::AppEngine
