/*
 * Turns skin attributes into a modal message box and acts on the answer. The factory copies the
 * attributes into an action, Connect resolves the stored identifiers to model pointers, and
 * Execute shows the box, writes the chosen index and runs the matching action. Connect must come
 * before Execute, since with null pointers the box still shows but its answer has no effect.
 */
#include "actions/MessageBoxAction.h"

#include <cstring>

#include "core/NamedAttributes.h"
#include "datamodel/capture/links/Action.h"
#include "gui/win32/WindowHelpers.h"
#include "skin/SkinAttributes.h"

namespace Orvel::AppEngine::GUIActions
{

namespace Obj = DataModel::Objects;

namespace
{

// The icon named by "style"; the names match exactly, anything else keeps
// the information icon.
int MessageBoxStyleOf(const char* name)
{
    if (name == nullptr)
        return CShowMessageBoxAction::kStyleInformation;
    if (std::strcmp(name, "warning") == 0)
        return CShowMessageBoxAction::kStyleWarning;
    if (std::strcmp(name, "error") == 0)
        return CShowMessageBoxAction::kStyleError;
    if (std::strcmp(name, "none") == 0)
        return CShowMessageBoxAction::kStyleNone;
    return CShowMessageBoxAction::kStyleInformation;
}

} // namespace

CShowMessageBoxAction::CShowMessageBoxAction(const char* title, const char* message)
    : m_title(title != nullptr ? title : ""), m_message(message != nullptr ? message : "")
{
}

void CShowMessageBoxAction::SetButton(int index, const char* label, const char* actionId)
{
    if (index < 0 || index >= kMaxButtons)
        return;
    // A std::string can't be assigned a null pointer, so an absent attribute is stored as empty,
    // which Connect takes as "no action".
    m_labels[index] = label != nullptr ? label : "";
    m_actionIds[index] = actionId != nullptr ? actionId : "";
}

bool CShowMessageBoxAction::Connect(IAppModelConnect& model)
{
    // The loop skips buttons without an identifier, so pointers from an earlier connection would
    // survive there if not cleared first.
    Disconnect();
    bool found = true;
    Core::IMessageLog* log = GetMessageLog();
    for (int index = 0; index < m_buttonCount; ++index)
    {
        if (m_actionIds[index].empty())
            continue;
        m_actions[index] =
            GetAppModelObject<Obj::IConstAction>(model, m_actionIds[index].c_str(), log, "action");
        // A failed lookup doesn't end the loop: the remaining buttons and the result parameter
        // still get connected and work, even when the answer is false.
        found = found && m_actions[index] != nullptr;
    }
    if (!m_resultParamId.empty())
    {
        m_result =
            GetAppModelObject<Obj::ICaptureParam>(model, m_resultParamId.c_str(), log, "writable parameter");
        found = found && m_result != nullptr;
    }
    return found;
}

void CShowMessageBoxAction::Disconnect()
{
    for (Obj::IConstAction*& action : m_actions)
        action = nullptr;
    m_result = nullptr;
}

void CShowMessageBoxAction::Execute()
{
    GUI::SCustomMessageBoxDescription description;
    // The description borrows the members' characters, so these strings must stay unchanged until
    // the box has closed.
    description.text = m_message.c_str();
    description.caption = m_title.c_str();
    for (int index = 0; index < m_buttonCount; ++index)
        description.buttons[index] = m_labels[index].c_str();
    description.buttonCount = m_buttonCount;
    description.timeoutSeconds = m_timeout;
    description.icon = m_style;
    int index = GUI::ShowCustomMessageBox(description);
    if (index < 0)
        index = m_closeButton;
    // The skin may have disconnected the action while the box was open; the
    // pointers are read after it closed.
    if (m_result != nullptr)
    {
        m_result->Capture();
        m_result->SetValue(static_cast<double>(index));
        m_result->Release();
    }
    // The index can still be -1 here, or name a close button that isn't shown; Connect leaves the
    // latter's action null, so only the result is reported.
    if (index >= 0 && index < kMaxButtons && m_actions[index] != nullptr)
        m_actions[index]->Execute();
}

ICustomAction* CShowMessageBoxActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    auto* action = new CShowMessageBoxAction(attributes.GetValue("title"), attributes.GetValue("message"));
    action->SetStyle(MessageBoxStyleOf(attributes.GetValue("style")));
    action->SetTimeout(Skin::GetIntAttribute(attributes, "timeout", -1));
    static const char* const kLabels[] = {"button0", "button1", "button2", "button3"};
    static const char* const kActionIds[] = {"button0_action_id", "button1_action_id", "button2_action_id",
                                             "button3_action_id"};
    int count = 0;
    // Counting stops at the first missing label: with "button0" and "button2" only, the count is 1
    // and "button2" isn't shown.
    while (count < CShowMessageBoxAction::kMaxButtons && attributes.GetValue(kLabels[count]) != nullptr)
        ++count;
    for (int index = 0; index < CShowMessageBoxAction::kMaxButtons; ++index)
        action->SetButton(index, attributes.GetValue(kLabels[index]), attributes.GetValue(kActionIds[index]));
    action->SetButtonCount(count);
    // "close_button" is matched against the attribute names, not the label texts: "button2" gives
    // 2, and an unknown name leaves -1.
    int closeButton = -1;
    if (const char* close = attributes.GetValue("close_button"))
        for (int index = 0; index < CShowMessageBoxAction::kMaxButtons; ++index)
            if (std::strcmp(close, kLabels[index]) == 0)
                closeButton = index;
    action->SetCloseButton(closeButton);
    action->SetResultParamId(attributes.GetValue("result_param_id"));
    return action;
}

} // namespace Orvel::AppEngine::GUIActions
