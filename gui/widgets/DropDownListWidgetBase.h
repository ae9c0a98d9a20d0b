#pragma once

// The native drop-down list: the layer's "ComboBox" control in its drop-down list
// form as a native child widget, with item operations and the translation of the
// control's selection notifications into calls of the events handler that each
// derived class supplies. Setting the selection from code notifies nothing. Item
// texts are UTF-8. GUI thread only.

#include "gui/core/native/Widget.h"
#include "gui/widgets/NativeControlFonts.h"

namespace Orvel::GUI::Widgets
{

class IDropDownListEventsHandler
{
public:
    // The user chose an item in the open list (before the selection change).
    virtual void OnSelectionEnd() = 0;
    // The selection changed by the user's hand: index is the new selection.
    virtual void OnSelectionChanged(int index) = 0;
    // The open list closed without a choice.
    virtual void OnSelectionCancel() = 0;
    // The list is about to open (CBN_DROPDOWN).
    virtual void OnDropDown() = 0;
    // The open list closed, with or without a choice (CBN_CLOSEUP, after the others).
    virtual void OnCloseUp() = 0;
    virtual ~IDropDownListEventsHandler() = default;
};

class CDropDownListWidgetBase : public CWidget
{
public:
    // Default size 75 x 23 times the system text scale, rounded half away from zero.
    CDropDownListWidgetBase();
    ~CDropDownListWidgetBase() override;

    bool CreateNative(const IWidget& parent) override;
    void HandleNativeMessage(INativeEvent& message) override;
    // Hidden lists do not redraw.
    void SetVisible(bool visible) override;

    // The new item's index; -1 without a window.
    int AddItem(const char* text);
    int GetItemCount();
    // -1 when nothing is selected.
    int GetSelectedIndex();
    void SetSelectedIndex(int index);
    void RemoveAllItems();
    // Reserves room for `items` more items; the control's answer.
    int InitStorage(int items, int bytes);
    // The control's font: a copy is kept and given to the control (the default system
    // font until one is chosen); rescaled when the window's scale changes.
    void SetFont(const Graphics::IFont& font);
    const Graphics::IFont* GetFont();

protected:
    virtual IDropDownListEventsHandler* GetEventsHandler() = 0;

private:
    SNativeControlFonts m_fonts;
};

} // namespace Orvel::GUI::Widgets
