/*
 * Keeps one provider per filter address and works on a pruned snapshot of the map both to answer
 * for a key and to fire. A caller gets a provider from GetEvent and must attach a listener before
 * the next key, or the provider may be deleted. Filters are not owned, so each must outlive the
 * listeners of its provider.
 */
#include "gui/core/events/KeyEventsManager.h"

#include <algorithm>

namespace Orvel::GUI
{

CKeyEventsManager::~CKeyEventsManager() = default;

Core::TIArgEventProvider<const IKeyEvent&>* CKeyEventsManager::GetEvent(const IKeyEventFilter* filter)
{
    auto& provider = m_entries[filter];
    if (provider == nullptr)
        provider = std::make_unique<CProvider>();
    return provider.get();
}

std::vector<std::pair<const IKeyEventFilter*, CKeyEventsManager::CProvider*>> CKeyEventsManager::Prune() const
{
    std::vector<std::pair<const IKeyEventFilter*, CProvider*>> live;
    for (auto entry = m_entries.begin(); entry != m_entries.end();)
    {
        if (entry->second == nullptr || !entry->second->HasListeners())
        {
            // Erasing waits while a listener runs, since it could destroy the provider now firing;
            // the dead entry is still left out of the answer.
            if (m_notifying == 0)
                entry = m_entries.erase(entry);
            else
                ++entry;
            continue;
        }
        live.emplace_back(entry->first, entry->second.get());
        ++entry;
    }
    return live;
}

bool CKeyEventsManager::IsKeyHandled(const IKeyEvent& event) const
{
    for (const auto& [filter, provider] : Prune())
        if (filter == nullptr || filter->IsKeyHandled(event))
            return true;
    return false;
}

void CKeyEventsManager::Notify(const IKeyEvent& event) const
{
    // Listeners may ask for or drop providers while they run: the survivors are
    // collected first, and a provider dropped meanwhile is not fired.
    for (const auto& [filter, provider] : Prune())
    {
        auto found = m_entries.find(filter);
        if (found == m_entries.end() || found->second.get() != provider)
            continue;
        if (filter == nullptr || filter->IsKeyHandled(event))
        {
            // A count rather than a flag: a nested Notify takes it from 1 to 2 and back to 1, so
            // the outer firing stays protected.
            ++m_notifying;
            provider->Notify(event);
            --m_notifying;
        }
    }
}

} // namespace Orvel::GUI
