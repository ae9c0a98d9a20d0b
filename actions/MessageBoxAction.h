#pragma once

// "DisplayMessageBox": a modal box with a title, a text, an icon, up to four
// buttons labelled by the skin and an optional time-out. The chosen button's
// index goes to a parameter first, then that button's action runs. A box
// closed without a button (also by its time-out) reports "close_button", or
// -1 without one.

#include <string>

#include "datamodel/capture/base/CaptureInterfaces.h"
#include "skin/factory/CustomActions.h"

namespace Orvel::DataModel::Objects
{
class IConstAction;
}

namespace Orvel::AppEngine::GUIActions
{

class CShowMessageBoxAction : public CBaseCustomAction
{
public:
    static constexpr int kMaxButtons = 4;
    // The icon of the box.
    enum EStyle
    {
        kStyleNone = 0,
        kStyleInformation = 1,
        kStyleError = 2,
        kStyleWarning = 3,
    };

    CShowMessageBoxAction(const char* title, const char* message);

    // Set once by the factory. Labels past the count are kept but not shown.
    void SetButton(int index, const char* label, const char* actionId);
    void SetButtonCount(int count) { m_buttonCount = count; }
    void SetCloseButton(int index) { m_closeButton = index; }
    void SetStyle(int style) { m_style = style; }
    // Whole seconds; 0 or less: none.
    void SetTimeout(int seconds) { m_timeout = seconds; }
    void SetResultParamId(const char* id) { m_resultParamId = id != nullptr ? id : ""; }

    // Looks up the actions of the shown buttons and the result parameter;
    // true when every named one was found.
    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    // Returns once the box is closed and the button's action has run.
    void Execute() override;

private:
    std::string m_labels[kMaxButtons];
    std::string m_actionIds[kMaxButtons];
    int m_buttonCount = 0;
    int m_closeButton = -1;
    int m_style = kStyleInformation;
    int m_timeout = -1;
    std::string m_resultParamId;
    DataModel::Objects::IConstAction* m_actions[kMaxButtons] = {};
    DataModel::Objects::ICaptureParam* m_result = nullptr;
    std::string m_title;
    std::string m_message;
};

class CShowMessageBoxActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CShowMessageBoxActionFactory(); }
    // Every attribute is optional: never null.
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

} // namespace Orvel::AppEngine::GUIActions
