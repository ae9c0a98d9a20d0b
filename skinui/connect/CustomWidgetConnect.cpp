#include "skinui/connect/CustomWidgetConnect.h"

#include "core/objects/DynamicObject.h"
#include "gui/core/native/WidgetRoot.h"
#include "gui/widgets/CustomWidgetWrapper.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/factory/SkinModelFactory.h"

namespace Orvel::AppEngine
{

GUI::IAppGuiNotifier* CPreProGuiConnect::GetNotifier()
{
    return m_wrapper;
}

GUI::IAppGuiNotifier* CLinkGuiConnect::GetNotifier()
{
    return m_wrapper;
}

bool CCustomWidgetConnect::Execute()
{
    CLinkGuiConnect connect(*m_factory, m_wrapper);
    GUI::ICustomWidget* widget = m_wrapper->GetCustomWidget();
    if (widget == nullptr)
        return false;
    // Published where the connector looks objects up (the model's own objects, or
    // the enclosing model's for a nested build), so that the widget finds its host.
    Runtime::IAppObjectsDictionary& objects = m_factory->GetLookupDictionary();
    GUI::IWidget* parent = m_wrapper->GetParentWidget();
    bool published = false;
    if (parent != nullptr)
    {
        auto* holder = new Runtime::CDynamicObject;
        GUI::AddWidgetToDynamicObject(*holder, parent, false);
        // A skin object of that name is never replaced, nor removed afterwards.
        published = objects.AddObject(kCurrentWidgetObjectName, holder, 1);
    }
    Core::IMessageLog* previous = widget->SetMessageLog(m_factory->GetMessageLog());
    const bool result = widget->Connect(connect);
    widget->SetMessageLog(previous);
    if (published)
        objects.RemoveObject(kCurrentWidgetObjectName);
    return result;
}

} // namespace Orvel::AppEngine
