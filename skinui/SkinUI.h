#pragma once

// The user-interface side of one loaded skin, as the element handlers see it:
// where they register what they build (windows, native and light widgets,
// top-level cells, fonts, connections), the skin's open list, the gesture
// count of the whole skin, its loaded state, zoom, window scale factor and
// refresh priority. CGUISkinData implements it. GUI thread only.

#include "core/Command.h"
#include "datamodel/capture/base/CaptureInterfaces.h"

namespace Orvel::Core
{
class IEventProvider;
}
namespace Orvel::System
{
class IThreadInvoker;
}
namespace Orvel::GUI
{
class ILightWidget;
class ISystemObjectDestroy;
} // namespace Orvel::GUI
namespace Orvel::Layout
{
class ILayoutCell;
class ITableLayoutRow;
} // namespace Orvel::Layout

namespace Orvel::AppEngine
{

class ISkinModel;
class ISkinWidgetOpenList;

class ISkinUI
{
public:
    // A font file that LOAD_FONT added with AddPrivateFontFile for this skin;
    // Clear removes it again (once per call here).
    virtual void AddFontFile(const char* path) = 0;
    // Owned: the native window is destroyed on Stop, the object deleted on Clear.
    virtual void AddWindow(GUI::ISystemObjectDestroy* window) = 0;
    virtual void AddNativeWidget(GUI::ISystemObjectDestroy* widget) = 0;
    // Owned: taken out of its parent on Disconnect, deleted on Clear.
    virtual void AddLightWidget(GUI::ILightWidget* widget) = 0;
    // Owned: released from its layout on Disconnect, deleted on Clear.
    virtual void AddTopLevelCell(Layout::ILayoutCell* cell) = 0;
    // A row added to a table of the parent skin: removed from it on Clear.
    virtual void AddParentTableRow(Layout::ITableLayoutRow* row) = 0;
    // Owned: run (the part disconnects itself) and deleted on Disconnect.
    virtual void AddConnection(Core::ICommand* connection) = 0;
    // Begin and end of gestures of the source count in this skin's gesture count.
    virtual void AddCaptureSource(const Core::IConstCapture& source) = 0;
    virtual void RemoveCaptureSource(const Core::IConstCapture& source) = 0;
    virtual void AddCaptureBeginSource(const Core::IConstCapture& source) = 0;
    virtual void AddCaptureEndSource(const Core::IConstCapture& source) = 0;
    virtual ISkinWidgetOpenList& GetOpenList() = 0;
    // Links this skin's open list into the enclosing one (null: unlink and
    // run the own list once).
    virtual void SetParentOpenList(ISkinWidgetOpenList* list) = 0;
    // Not owned: a child context's stop, run by Stop.
    virtual void AddChildStopCommand(Core::ICommand* command) = 0;
    virtual void RemoveChildStopCommand(Core::ICommand* command) = 0;
    // 0 the widget's own timers, 1 "normal", 2 "high" (a timer thread).
    virtual int GetRefreshPriority() const = 0;
    virtual void SetRefreshPriority(int priority) = 0;
    virtual double GetZoom() const = 0;
    virtual double GetWindowScaleFactor() const = 0;
    virtual ISkinModel& GetSkinModel() = 0;
    virtual const ISkinModel& GetSkinModel() const = 0;
    virtual System::IThreadInvoker* GetGUIThreadInvoker() const = 0;
    // Messages that a collection item built while the skin runs left in the
    // skin model's log are shown now, in the load report of the skin's host
    // (a child context asks its parent when it has no report of its own).
    // During a load they wait for that load's report.
    virtual void ReportProblems() = 0;
    // The own flag, and the parent's when there is a parent.
    virtual bool IsLoaded() const = 0;
    virtual Core::IEventProvider& GetLoadedChangedEvent() = 0;
    virtual ~ISkinUI() = default;
};

} // namespace Orvel::AppEngine
