#pragma once

// CGUISkinAboutDialog: the product's about box as a skin. A window that loads
// an about skin file into a skin widget, hands the skin the product's name,
// version, copyright and comment as the variables SOFTWARE_NAME,
// SOFTWARE_VERSION, SOFTWARE_COPYRIGHT and SOFTWARE_COMMENT, and publishes a
// "CloseWindow" action for the skin's buttons. The window's client area
// follows the skin's size. Its owner creates it (Create), runs it modally and
// destroys it with its scope. GUI thread only.

#include <string>

#include "core/base/Command.h"
#include "datamodel/description/ProductInfo.h"
#include "gui/win32/windows/Window.h"
#include "skinui/loader/GUISkinWidget.h"

namespace Orvel::AppEngine
{

class CGUISkinAboutDialog : public GUI::CWindow
{
public:
    // The scale is the zoom the skin is loaded with.
    CGUISkinAboutDialog(const char* skinFilePath, double scale);
    CGUISkinAboutDialog(const CGUISkinAboutDialog&) = delete;
    CGUISkinAboutDialog& operator=(const CGUISkinAboutDialog&) = delete;
    ~CGUISkinAboutDialog() override;

    // Copied; what the SOFTWARE_ variables and the title ("About " + name) show.
    void SetProductInfo(const DataModel::Objects::IConstProductInfo& product);
    // A further variable of the skin ("SKIN_NAME", ...); set it before Create.
    void SetSkinVariable(const char* name, const char* value);

    // Creates the window titled "About <name>", loads the skin into it and
    // sizes the window to the skin. False when the window, its widget or the
    // skin fails (the skin widget reports the skin's errors).
    bool CreateStep(WinUi::HWND owner) override;

    CGUISkinWidget& GetSkinWidget() { return m_skinWidget; }

private:
    void OnSkinSizeChanged();

    std::string m_skinFilePath;
    double m_scale;
    DataModel::Objects::CProductInfo m_product;
    Core::TCommand<CGUISkinAboutDialog> m_sizeCommand{this, &CGUISkinAboutDialog::OnSkinSizeChanged};
    CGUISkinWidget m_skinWidget;
};

} // namespace Orvel::AppEngine
