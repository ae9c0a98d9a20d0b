#pragma once

// A native drop-down list bound to a parameter: item i of n stands for position
// i / (n - 1) (one item: position 0), the selection follows the parameter's position
// (item trunc(position x (n - 1) + 0.5)), and choosing an item sets the parameter as
// one user gesture. A mouse choice from the open list is one gesture from the choice
// to the new selection; a cancelled list ends its gesture with no change; a change by
// the arrow keys on the closed list is wrapped in a gesture of its own, so no value
// ever changes outside one. With fill from parameter the list fills itself with the
// value text of each of the parameter's positions, again whenever the positions or
// the text format change; a refill never writes to the parameter. GUI thread only.

#include "gui/widgets/DropDownListWidgetBase.h"

#include "core/base/Command.h"
#include "datamodel/controls/ParamControl.h"
#include "datamodel/controls/ParamTextViewer.h"

namespace Orvel::DataModel::GUIWidgets
{

class CGUISysParamDropDownList : public GUI::Widgets::CDropDownListWidgetBase
{
public:
    // The parameter may be null; bind it later to both the parameter control and the
    // text viewer. Without fill from parameter the items come from the caller
    // (InitStorage, AddItem) and must be spread evenly over the parameter's positions.
    CGUISysParamDropDownList(Objects::ICaptureParam* param, bool fillFromParam);
    ~CGUISysParamDropDownList() override;

    Controls::CParamControl& GetParamControl() { return m_paramControl; }
    // Formats the item texts (its template and number format).
    Controls::CParamTextViewer& GetTextViewer() { return m_textViewer; }

    // The control, then its items when the list fills itself.
    bool CreateNative(const GUI::IWidget& parent) override;
    // Selects the item of the parameter's position, then redraws.
    void Invalidate() override { Refresh(); }
    void Refresh();
    // Rebuilds the items from the parameter's positions (see above); nothing before the
    // control exists, without fill from parameter, or with a continuous configuration.
    void Refill();

protected:
    GUI::Widgets::IDropDownListEventsHandler* GetEventsHandler() override { return &m_eventsHandler; }

private:
    class CEventsHandler : public GUI::Widgets::IDropDownListEventsHandler
    {
    public:
        explicit CEventsHandler(CGUISysParamDropDownList* list) : m_list(list) {}
        void OnSelectionEnd() override;
        void OnSelectionChanged(int index) override;
        void OnSelectionCancel() override;
        void OnDropDown() override {}
        void OnCloseUp() override {}

        bool enabled = true;

    private:
        CGUISysParamDropDownList* m_list;
    };

    // The item of the current position among n items.
    int ItemOfPosition(int count) const;

    Controls::CParamControl m_paramControl;
    Controls::CParamTextViewer m_textViewer;
    Core::TCommand<CGUISysParamDropDownList> m_refillCommand{this, &CGUISysParamDropDownList::Refill};
    Core::TCommand<CGUISysParamDropDownList> m_positionListener{this, &CGUISysParamDropDownList::Refresh};
    CEventsHandler m_eventsHandler{this};
    bool m_fillFromParam = false;
};

} // namespace Orvel::DataModel::GUIWidgets
