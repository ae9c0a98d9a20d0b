#pragma once

// The bindings of a widget's drag source and drop target to model objects.
// The widget's element makes the source or target at once (DragDropCaptures.h)
// and queues one of these commands; it runs when the skin's objects are
// linked, when every object the lists name exists.
//
// The lists are ';'-separated, position i of each applying to identifier i;
// an empty identifier skips its position. A failing position is reported and
// makes the result false, the walk goes on and the widget still gets its
// source or target. GUI thread only.

#include <string>

#include "core/base/Command.h"
#include "core/objects/NamedAttributes.h"

namespace Orvel::GUI
{
class IWidgetBase;
}

namespace Orvel::AppEngine
{

class CSkinUIElementsHandler;
class CModelDragSourceCapture;
class CModelDropTargetCapture;

// "drag_source_ids", "drag_applicative_types", "drag_context" and
// "reset_drag_source_on_move": each object's value is offered through an object
// data provider; with reset on move the object goes back to its default once a
// move has dropped it elsewhere.
class CDragSourcesConnect : public virtual Core::TIReturnCommand<bool>
{
public:
    // None is owned; all outlive the command (the skin model owns the source).
    CDragSourcesConnect(CModelDragSourceCapture* source, CSkinUIElementsHandler* handler,
                        GUI::IWidgetBase* widget);
    void ReadAttributes(const Core::IConstNamedAttributes& attributes);
    bool Execute() override;

private:
    std::string m_sourceIds;
    std::string m_applicativeTypes;
    std::string m_context;
    CModelDragSourceCapture* const m_source;
    CSkinUIElementsHandler* const m_handler;
    GUI::IWidgetBase* const m_widget;
    bool m_resetSourceOnMove = true;
};

// "drop_target_ids" with "drop_file_types", "drop_applicative_types",
// "drop_context", "dropped_file_name_string_ids", "dropped_file_path_string_ids"
// and "dropped_file_root_paths": an object receiver (copy or move) unless the
// type is "system::filepath", and a dropped file receiver (copy) where file
// types are given or the type is "system::filepath".
class CDropTargetsConnect : public virtual Core::TIReturnCommand<bool>
{
public:
    CDropTargetsConnect(CModelDropTargetCapture* target, CSkinUIElementsHandler* handler,
                        GUI::IWidgetBase* widget);
    void ReadAttributes(const Core::IConstNamedAttributes& attributes);
    bool Execute() override;

private:
    std::string m_targetIds;
    std::string m_fileTypes;
    std::string m_applicativeTypes;
    std::string m_context;
    std::string m_fileNameStringIds;
    std::string m_filePathStringIds;
    std::string m_rootPaths;
    CModelDropTargetCapture* const m_target;
    CSkinUIElementsHandler* const m_handler;
    GUI::IWidgetBase* const m_widget;
};

} // namespace Orvel::AppEngine
