#pragma once

// "CopyObject" and "PasteObject": a skin copies the value of the model object
// "object_id" to the desktop clipboard and pastes it back into the same or
// another object of its kind (actions/objects/ObjectClipboardData.h says how, by
// "applicative_type"; "copy_context" / "paste_context" is what the object's
// serialisation reads as its "ApplicativeContext").
//
// While connected, the paste action keeps its "<id>.enabled" parameter (when
// the skin uses it) at 1 while the clipboard holds something it can paste and
// at 0 otherwise, checking every 500 ms whether the clipboard changed. A paste
// holds the model's "alive" parameter at 0 while it reads; a paste that finds
// nothing suitable shows "Paste Error".

#include <string>

#include "actions/objects/ObjectClipboardData.h"
#include "core/base/Command.h"
#include "skin/factory/CustomActions.h"

namespace Orvel::AppEngine::GUIActions
{

class CCopyObjectAction : public CBaseCustomAction
{
public:
    CCopyObjectAction(const char* objectId, const char* applicativeType, const char* copyContext);

    // False (and reported) when the object is missing.
    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override { m_provider.Disconnect(); }
    // Empties the clipboard, then writes the object's value; a value that
    // cannot be written leaves the clipboard empty, silently. Without object
    // nothing happens.
    void Execute() override;

private:
    CObjectDataProvider m_provider;
    std::string m_objectId;
};

class CPasteObjectAction : public CBaseCustomAction
{
public:
    // `actionId` (may be null) names the enabled parameter, "<actionId>.enabled".
    CPasteObjectAction(const char* objectId, const char* applicativeType, const char* pasteContext,
                       const char* actionId);

    // True only when both the object and "alive" were found; the enabled
    // parameter is optional.
    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    void Execute() override;

    // The timer's work: sets the enabled parameter when the clipboard changed
    // since the last look.
    void UpdateEnabled();

private:
    std::string m_enabledId;
    CObjectDataReceiver m_receiver;
    DataModel::Objects::ICaptureParam* m_enabled = nullptr;
    std::string m_objectId;
    System::ITimerProvider* m_timers = nullptr;
    int m_lastSequence = -1;
    Core::TCommand<CPasteObjectAction> m_updateCommand{this, &CPasteObjectAction::UpdateEnabled};
};

class CCopyObjectActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CCopyObjectActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

class CPasteObjectActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CPasteObjectActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

} // namespace Orvel::AppEngine::GUIActions
