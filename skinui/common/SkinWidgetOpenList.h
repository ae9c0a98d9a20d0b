#pragma once

// Open lists: while a skin is built its native widgets and windows exist as
// objects only, since a native window cannot be made before its parent's. The
// builder queues one open command per native widget and window in the open
// list of the enclosing window (or of the skin); when that window opens, the
// list runs and makes the native windows in document order. A list may hold
// other lists (sub-skins, collection items), which it runs in turn.
//
// GUI thread only; no lock.

#include <list>
#include <memory>

#include "core/base/Command.h"

namespace Orvel::GUI
{
class ILightWidget;
class IWidget;
class IWindow;
} // namespace Orvel::GUI

namespace Orvel::AppEngine
{

// Running the list runs every entry not yet opened; the answer is whether all
// of those succeeded.
class ISkinWidgetOpenList : public virtual Core::TIReturnCommand<bool>
{
public:
    // Owned from now on.
    virtual void AddCommand(Core::TIReturnCommand<bool>* command) = 0;
    // Not owned. An armed list runs the sub-list at once.
    virtual void AddList(ISkinWidgetOpenList* list) = 0;
    // Removes the first entry of that sub-list; nothing when absent.
    virtual void RemoveList(ISkinWidgetOpenList* list) = 0;
    // Every entry (and every sub-list's) counts as not opened again.
    virtual void ResetOpened() = 0;
    virtual bool IsArmed() const = 0;
    // Passed on to every sub-list.
    virtual void SetArmed(bool armed) = 0;
};

class CWidgetOpenList : public virtual ISkinWidgetOpenList
{
public:
    CWidgetOpenList() = default;
    CWidgetOpenList(const CWidgetOpenList&) = delete;
    CWidgetOpenList& operator=(const CWidgetOpenList&) = delete;
    // Deletes the commands; sub-lists belong to others.
    ~CWidgetOpenList() override;

    // False while disarmed (nothing runs); else runs each entry not yet opened
    // in order, marks it opened on success and answers the AND of this run.
    // Entries that succeeded before are not run again.
    bool Execute() override;
    void AddCommand(Core::TIReturnCommand<bool>* command) override;
    void AddList(ISkinWidgetOpenList* list) override;
    void RemoveList(ISkinWidgetOpenList* list) override;
    void ResetOpened() override;
    bool IsArmed() const override { return m_armed; }
    void SetArmed(bool armed) override;

    // Runs only the first entry not yet opened (a window controller opens its
    // own window this way); false while disarmed, true when nothing is pending.
    bool RunFirstPending();
    // Deletes every command and forgets every sub-list.
    void DeleteCommands();
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }

private:
    struct SEntry
    {
        std::unique_ptr<Core::TIReturnCommand<bool>> command;
        ISkinWidgetOpenList* list = nullptr;
        bool opened = false;
    };
    static bool Run(SEntry& entry);

    std::list<SEntry> m_entries;
    bool m_armed = true;
};

// Opens a window owned by a light widget, a native widget or a window. The
// window must offer IChildCreate (every framework window does); neither
// pointer is owned.
template <class T>
class TOpenWindowCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    TOpenWindowCommand(GUI::IWindow* window, T* owner) : m_window(window), m_owner(owner) {}
    bool Execute() override;

private:
    GUI::IWindow* const m_window;
    T* const m_owner;
};

// Makes a native widget's window inside its parent, then orders it after the
// previous native sibling (or at the bottom of its siblings when it has none),
// so that native siblings keep document order.
template <class T>
class TOpenWidgetCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    TOpenWidgetCommand(GUI::IWidget* widget, T* parent, GUI::IWidget* previousSibling)
        : m_widget(widget), m_parent(parent), m_previous(previousSibling)
    {
    }
    bool Execute() override;

private:
    GUI::IWidget* const m_widget;
    T* const m_parent;
    GUI::IWidget* const m_previous;
};

extern template class TOpenWindowCommand<GUI::ILightWidget>;
extern template class TOpenWindowCommand<GUI::IWidget>;
extern template class TOpenWindowCommand<GUI::IWindow>;
extern template class TOpenWidgetCommand<GUI::ILightWidget>;
extern template class TOpenWidgetCommand<GUI::IWidget>;
extern template class TOpenWidgetCommand<GUI::IWindow>;

} // namespace Orvel::AppEngine
