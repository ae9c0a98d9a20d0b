#pragma once

// Key-event providers per filter: a widget hands out one provider per filter it is
// asked for and, when a key arrives, answers whether any listened-to filter takes it
// and notifies every provider whose filter accepts it. Providers nobody listens to
// any more are pruned on the next key, so a widget does not keep growing a list of
// dead filters. GUI thread only.

#include "core/threads/EventProvider.h"
#include "gui/core/events/WidgetInterfaces.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Orvel::GUI
{

class CKeyEventsManager : public virtual IKeyEventFilter, public virtual Core::TIArgNotify<const IKeyEvent&>
{
public:
    CKeyEventsManager() = default;
    ~CKeyEventsManager() override;
    CKeyEventsManager(const CKeyEventsManager&) = delete;
    CKeyEventsManager& operator=(const CKeyEventsManager&) = delete;

    // The provider of the filter (null: every key), made on first request.
    virtual Core::TIArgEventProvider<const IKeyEvent&>* GetEvent(const IKeyEventFilter* filter);
    // True at the first listened-to filter that takes the key (a null filter takes all).
    bool IsKeyHandled(const IKeyEvent& event) const override;
    // Every listened-to provider whose filter accepts the key fires.
    void Notify(const IKeyEvent& event) const override;

    // How many filters have a provider (for inspection).
    std::size_t GetProviderCount() const { return m_entries.size(); }

private:
    // An argument provider that knows whether anybody still listens. The shared provider
    // keeps its list to itself, so the entries are mirrored as they come and go.
    class CProvider : public Core::TArgEventProvider<const IKeyEvent&>
    {
    public:
        using Base = Core::TArgEventProvider<const IKeyEvent&>;

        void AddListener(Listener* listener) override
        {
            Base::AddListener(listener);
            if (listener != nullptr)
                m_listeners.push_back(listener);
        }
        void Disconnect(Listener* listener) override
        {
            Base::Disconnect(listener);
            std::erase(m_listeners, listener);
        }
        bool HasListeners() const { return !m_listeners.empty(); }

    private:
        std::vector<Listener*> m_listeners;
    };

    // Drops entries without a provider or whose provider has no listener; answers
    // the survivors.
    std::vector<std::pair<const IKeyEventFilter*, CProvider*>> Prune() const;

    mutable std::unordered_map<const IKeyEventFilter*, std::unique_ptr<CProvider>> m_entries;
    // While providers fire, none is deleted: a listener may ask about keys from inside.
    mutable int m_notifying = 0;
};

} // namespace Orvel::GUI
