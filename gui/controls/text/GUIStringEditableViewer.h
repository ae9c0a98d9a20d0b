#pragma once

// The window-less text field of a skin: it shows a string object's text like the
// string viewer does and lets the user change it. A left click opens a small editor
// window at the pointer, owned by the widget's top-level window and kept above it,
// that edits the string through the widget's binding (one user gesture per editor);
// a right press resets the string to its description's default text, also as one
// gesture. Each click replaces the previous editor; the widget owns the editor object
// and deletes it with itself. GUI thread only.

#include "datamodel/controls/StringControl.h"
#include "gui/controls/text/TextDrawer.h"
#include "gui/core/events/InputTargets.h"
#include "gui/core/light/LightWidget.h"

#include <memory>

namespace Orvel::DataModel::GUIWidgets
{

class CGUISysStringFineEditDialog;

class CGUIStringEditableViewer : public GUI::CLightWidget
{
public:
    // The widget's mouse handler, in front of the light widget's own: a left click
    // (press and release on the field) opens the editor and is then passed on; a right press resets the
    // string and is not passed on; everything else (a double click too) is only passed on.
    class CMouseEvents : public GUI::CMouseTarget
    {
    public:
        CMouseEvents(CGUIStringEditableViewer& owner, GUI::IMouseTarget* next);
        // Deletes the editor; its window goes with it.
        ~CMouseEvents() override;

        void OnLeftClick(const GUI::IMouseEvent& event) override;
        void OnRightButtonDown(const GUI::IMouseEvent& event) override;

        // Deletes the previous editor, then opens a new one with its top-left corner at
        // the event's position on the screen.
        void OpenEditor(const GUI::IMouseEvent& event);
        // The editor opened last (its window may be closed already); null before the
        // first click or when its window could not be made.
        CGUISysStringFineEditDialog* GetEditDialog() const { return m_editDialog.get(); }

    private:
        CGUIStringEditableViewer& m_owner;
        std::unique_ptr<CGUISysStringFineEditDialog> m_editDialog;
    };

    // The string may be null and bound later through GetBinding(). The widget is mouse
    // sensitive whatever its container's default.
    CGUIStringEditableViewer(Objects::ICaptureString* string, bool transparentBackground, bool autoSize);
    ~CGUIStringEditableViewer() override;

    Controls::CStringControl& GetBinding() { return m_binding; }
    Graphics::CTextDrawer& GetDrawer() { return m_drawer; }
    CMouseEvents& GetMouseEvents() { return m_mouseEvents; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }
    GUI::IMouseTarget* GetMouseTarget() override { return &m_mouseEvents; }

private:
    // Destroyed in reverse: the editor closes while the binding still exists.
    Controls::CStringControl m_binding;
    Graphics::CTextDrawer m_drawer;
    CMouseEvents m_mouseEvents;
};

} // namespace Orvel::DataModel::GUIWidgets
