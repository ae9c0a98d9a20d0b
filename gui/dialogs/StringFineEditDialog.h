#pragma once

// A small top-level window with one edit box bound to a string object, for editing a
// text in place. It sizes itself to the box, selects the whole text, and goes away as
// soon as the edit is over: Enter, Escape, or the focus leaving the box or the window.
// While its window exists it holds one user gesture on the string (from creation to
// destruction), so everything typed in between is one edit. The dialog object
// outlives its window; the opener keeps and deletes it, also while a close that the
// window's focus loss queued is still waiting (the queued close then does nothing).
// GUI thread only.

#include "gui/dialogs/FineEditDialogBase.h"
#include "gui/widgets/TextEditBox.h"

namespace Orvel::DataModel::GUIWidgets
{

class CGUISysStringFineEditDialog : public CFineEditDialogBase
{
public:
    // The string is not owned and must outlive the dialog's window. The edit box is
    // 110 pixels wide.
    explicit CGUISysStringFineEditDialog(Objects::ICaptureString& string);
    ~CGUISysStringFineEditDialog() override;

    // The box keeps its height.
    void SetEditWidth(int width);
    CGUISysStringEditBox& GetEditBox() { return m_editBox; }

private:
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    void OnDestroy(const GUI::IEvent& event) override;

    CGUISysStringEditBox m_editBox;
    Objects::ICaptureString& m_string;
};

} // namespace Orvel::DataModel::GUIWidgets
