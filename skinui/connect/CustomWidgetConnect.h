#pragma once

// How a custom widget (gui/widgets/CustomWidget.h) reaches the skin's model and its
// host: the two GUI connectors, which answer the model operations as the custom
// actions' connectors do (recording identifiers in the pre-parse pass, looking them
// up at the linking stage) and add the wrapper's notifier, and the deferred command
// that connects a parsed widget at "Linking objects...". Connectors live on the stack
// of the call that uses them. Thread that builds the skin only.

#include "core/base/Command.h"
#include "skin/factory/CustomActionFrame.h"
#include "skin/factory/CustomActions.h"

namespace Orvel::GUI
{
class IAppGuiNotifier;
}
namespace Orvel::GUI::Widgets
{
class CCustomWidgetWrapper;
}

namespace Orvel::AppEngine
{

class CSkinModelFactory;

// The name under which a connecting custom widget finds the widget that hosts it.
inline constexpr char kCurrentWidgetObjectName[] = "orvelUI.current_widget";

class IAppGuiConnect : public virtual IAppModelConnect
{
public:
    // The notifier of the widget being connected (valid as long as its wrapper), or null.
    virtual GUI::IAppGuiNotifier* GetNotifier() = 0;
};

// Pre-parse: identifiers asked for become required; every lookup gives null.
class CPreProGuiConnect : public CPreProAppModel, public virtual IAppGuiConnect
{
public:
    // Neither is owned; the wrapper may be null.
    CPreProGuiConnect(CSkinModelFactory& factory, GUI::Widgets::CCustomWidgetWrapper* wrapper)
        : CPreProAppModel(factory), m_wrapper(wrapper)
    {
    }
    GUI::IAppGuiNotifier* GetNotifier() override;

private:
    GUI::Widgets::CCustomWidgetWrapper* m_wrapper;
};

// Linking: identifiers are looked up among the objects of the model being built.
class CLinkGuiConnect : public CLinkAppModel, public virtual IAppGuiConnect
{
public:
    CLinkGuiConnect(CSkinModelFactory& factory, GUI::Widgets::CCustomWidgetWrapper* wrapper)
        : CLinkAppModel(factory), m_wrapper(wrapper)
    {
    }
    GUI::IAppGuiNotifier* GetNotifier() override;

private:
    GUI::Widgets::CCustomWidgetWrapper* m_wrapper;
};

// Connects one parsed custom widget; queued on the factory's link commands, which own
// it. During the call the widget that hosts the wrapper (when it has one) is found
// under kCurrentWidgetObjectName and the factory's log is the delegate's. False when
// the wrapper has no delegate or the delegate's Connect fails.
class CCustomWidgetConnect : public virtual Core::TIReturnCommand<bool>
{
public:
    // Neither is owned; the wrapper outlives the link stage (the layout owns it).
    CCustomWidgetConnect(CSkinModelFactory& factory, GUI::Widgets::CCustomWidgetWrapper& wrapper)
        : m_factory(&factory), m_wrapper(&wrapper)
    {
    }
    bool Execute() override;

private:
    CSkinModelFactory* m_factory;
    GUI::Widgets::CCustomWidgetWrapper* m_wrapper;
};

} // namespace Orvel::AppEngine
