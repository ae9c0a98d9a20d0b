#include "datamodel/capture/links/Action.h"

#include <atomic>

namespace Orvel::DataModel::Objects
{

namespace
{

std::atomic<ActionGraphicsDeleter> g_graphicsDeleter{nullptr};

void DeleteGraphics(Graphics::I2DGraphics* graphics)
{
    const ActionGraphicsDeleter deleter = g_graphicsDeleter.load();
    if (graphics != nullptr && deleter != nullptr)
        deleter(graphics);
}

} // namespace

void SetActionGraphicsDeleter(ActionGraphicsDeleter deleter)
{
    g_graphicsDeleter.store(deleter);
}

CActionInfo::CActionInfo(const char* name, const char* description, Graphics::I2DGraphics* graphics, bool owned)
    : CObjectInfo(name, description), m_graphics(graphics), m_ownsGraphics(owned)
{
}

CActionInfo::~CActionInfo()
{
    if (m_ownsGraphics)
        DeleteGraphics(m_graphics);
}

void CActionInfo::SetGraphics(Graphics::I2DGraphics* graphics, bool owned)
{
    if (m_ownsGraphics && m_graphics != graphics)
        DeleteGraphics(m_graphics);
    m_graphics = graphics;
    m_ownsGraphics = owned;
}

CAction::CAction(Core::ICommand* command, bool owned) : m_command(command, owned) {}

void CAction::Execute()
{
    if (!m_enabled || m_command.GetObject() == nullptr)
        return;
    if (++m_runDepth == 1)
        m_runningChangedEvent.Notify();
    m_command.GetObject()->Execute();
    if (--m_runDepth == 0)
        m_runningChangedEvent.Notify();
}

void CAction::AddRunningCount(int delta)
{
    const int before = m_runDepth;
    m_runDepth = before + delta < 0 ? 0 : before + delta;
    if ((before == 0) != (m_runDepth == 0))
        m_runningChangedEvent.Notify();
}

void CAction::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    m_enabledChangedEvent.Notify();
}

void CAction::Disconnect()
{
    m_command.Set(nullptr, false);
}

void CAction::SetCommand(Core::ICommand* command, bool owned)
{
    m_command.Set(command, owned);
}

} // namespace Orvel::DataModel::Objects

namespace Orvel::CoreUtilities
{

CCallbackHelper::CCallbackHelper(Core::IEventProvider& event, Core::ICommand* listener)
    : m_event(&event), m_listener(listener)
{
    m_event->AddListener(m_listener);
}

CCallbackHelper::~CCallbackHelper()
{
    m_event->Disconnect(m_listener);
}

} // namespace Orvel::CoreUtilities
