#pragma once

// The plain drop-down list for code-built windows: its selection-changed event fires
// once for each selection change the user makes (mouse or keyboard), never for
// SetSelectedIndex, and not for opening and closing the list without a choice. Read
// the new selection with GetSelectedIndex.

#include "gui/widgets/DropDownListWidgetBase.h"

#include "core/threads/EventProvider.h"

namespace Orvel::GUI::Widgets
{

class CDropDownList : public CDropDownListWidgetBase
{
public:
    Core::IEventProvider& GetSelectionChangedEvent() { return m_selectionChanged; }

protected:
    IDropDownListEventsHandler* GetEventsHandler() override { return &m_handler; }

private:
    class CDropDownListEventsHandler : public IDropDownListEventsHandler
    {
    public:
        explicit CDropDownListEventsHandler(CDropDownList* list) : m_list(list) {}
        void OnSelectionEnd() override {}
        void OnSelectionChanged(int) override { m_list->m_selectionChanged.Notify(); }
        void OnSelectionCancel() override {}
        void OnDropDown() override {}
        void OnCloseUp() override {}

    private:
        CDropDownList* m_list;
    };

    CDropDownListEventsHandler m_handler{this};
    Core::CEventProvider m_selectionChanged;
};

} // namespace Orvel::GUI::Widgets
