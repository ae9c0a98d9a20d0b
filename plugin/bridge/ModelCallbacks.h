#pragma once

// The small command objects through which a plug-in model reacts to changes of
// its objects, and the lockable flag that says whether processing runs.
//
// None of the callbacks owns the command it runs; the deletable kinds own the
// object they watch. Every callback disconnects from what it watches before
// that object can go (on its destruction). They run on the thread that fires
// the event and only forward: the target commands do their own thread hand-off.

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/EventProvider.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/ObjectInfo.h"
#include "plugin/midi/LinkFunctions.h"

#include <atomic>
#include <memory>

namespace Orvel::Audio::Plugin
{

// Runs the target command whenever the watched object's changed event fires.
class ItemChangedCallback : public virtual Core::ICommand
{
public:
    // Connects at once when the object is set; neither is owned.
    ItemChangedCallback(Core::IValueChangedEventProvider* watched, Core::ICommand* target);
    ItemChangedCallback(const ItemChangedCallback&) = delete;
    ItemChangedCallback& operator=(const ItemChangedCallback&) = delete;
    // Disconnects; the watched object is left alone.
    ~ItemChangedCallback() override;

    void Execute() override;

protected:
    // Disconnects and forgets the watched object; returns it (null when none).
    Core::IValueChangedEventProvider* DisconnectWatched();

private:
    Core::IValueChangedEventProvider* m_watched;
    Core::ICommand* m_target;
};

// The same for an object the callback owns: deleted after the disconnection.
class DeletableItemChangedCallback : public ItemChangedCallback
{
public:
    DeletableItemChangedCallback(Core::IValueChangedEventProvider* watched, Core::ICommand* target);
    ~DeletableItemChangedCallback() override;
};

// A new callback (owned by the caller) that runs target on each change of the
// watched object, or null when the process-wide persistency policy says the
// object, by its description, takes no part in persistence for the context
// (null: persistence as such; "Undo": the undo history). Then nothing is
// connected and the caller adds no listener for the object.
Core::ICommand* CreateItemChangedCallback(Core::IValueChangedEventProvider& watched,
                                          const DataModel::IConstObjectInfo* info, Core::ICommand* target,
                                          const char* context);

// The same for a model object, judged by its own description.
template <typename Capture>
Core::ICommand* CreateItemChangedCallback(Capture& captureObject, Core::ICommand* target, const char* context)
{
    const DataModel::IConstObjectInfo& info = captureObject.GetInfo();
    return CreateItemChangedCallback(captureObject, &info, target, context);
}

// Forwards the begin and the end of a user edit gesture on an owned capture
// object to two commands (either may be null).
class DeletableCaptureCallbacks : public virtual Core::ICommand
{
public:
    DeletableCaptureCallbacks(Core::IConstCapture* capture, Core::ICommand* onCapture, Core::ICommand* onRelease);
    DeletableCaptureCallbacks(const DeletableCaptureCallbacks&) = delete;
    DeletableCaptureCallbacks& operator=(const DeletableCaptureCallbacks&) = delete;
    // Disconnects both, then deletes the capture object.
    ~DeletableCaptureCallbacks() override;

    // The capture event.
    void Execute() override;

private:
    void OnRelease();

    Core::IConstCapture* m_capture;
    Core::ICommand* m_onCapture;
    Core::ICommand* m_onRelease;
    Core::TCommand<DeletableCaptureCallbacks> m_releaseCommand{this, &DeletableCaptureCallbacks::OnRelease};
};

// The marks that tell the audio thread which input parameters changed: one
// general flag and one byte per core input parameter. Any thread marks; the
// audio thread takes (reads and clears) them at its next input copy.
class CInputParamsDirtyMarks
{
public:
    explicit CInputParamsDirtyMarks(int count);

    int GetCount() const { return m_count; }
    // Sets the general flag, and the parameter's byte when the index is in range,
    // notes a processing wake (a core at rest must see the change); then runs the
    // wake command, if any, on the marking thread.
    void Mark(int coreIndex);
    // Whether anything changed since the last call; clears the flag.
    bool TakeChanged() { return m_changed.exchange(0, std::memory_order_acquire) != 0; }
    // Whether anything changed since the last TakeChanged (the flag stays).
    bool HasChanged() const { return m_changed.load(std::memory_order_acquire) != 0; }
    // Run after every mark (not owned; null for none): tells a sleeping reader.
    void SetWakeCommand(Core::ICommand* command) { m_wake.store(command); }
    // Whether the parameter changed since the last call; clears its byte.
    bool TakeDirty(int coreIndex);

private:
    int m_count;
    std::atomic<unsigned char> m_changed{0};
    std::atomic<Core::ICommand*> m_wake{nullptr};
    std::unique_ptr<std::atomic<unsigned char>[]> m_dirty;
};

// Marks a model input parameter dirty when its value changes. The model's
// "Bypass" (model index 0) gets none: the core index is the model index less one.
class InputParamChangedCallback : public virtual Core::ICommand
{
public:
    // Connects to the parameter's value-changed event at once; nothing is owned.
    InputParamChangedCallback(CInputParamsDirtyMarks& marks, DataModel::Objects::IConstCaptureParam& param,
                              int coreIndex);
    InputParamChangedCallback(const InputParamChangedCallback&) = delete;
    InputParamChangedCallback& operator=(const InputParamChangedCallback&) = delete;
    ~InputParamChangedCallback() override;

    void Execute() override;

private:
    CInputParamsDirtyMarks& m_marks;
    DataModel::Objects::IConstCaptureParam& m_param;
    int m_coreIndex;
};

// A lock with a flag beside it: the model's process lock, whose flag says that
// audio processing runs (true at first).
class CLockableBool : public System::CCriticalSection
{
public:
    bool GetValue() const { return m_value.load(std::memory_order_acquire); }
    void SetValue(bool value) { m_value.store(value, std::memory_order_release); }

private:
    std::atomic<bool> m_value{true};
};

// What a plug-in model gives the custom property values created for it.
class ICustomPropertyInitHost
{
public:
    // The processing set-up of the last initialisation (sample rate 0 before any).
    virtual CProcessingSettings GetProcessingSettings() const = 0;
    // The owner whose named objects new values may reach; null for none.
    virtual const IPostCreateOwner* GetPostCreateOwner() const = 0;

    virtual ~ICustomPropertyInitHost() = default;
};

// Prepares each custom property value created for the model: its context, the
// model's objects, the sample rate and the processing set-up.
class CAudioPluginCustomPropertyInit : public virtual DataModel::Objects::ICustomPropertyInit
{
public:
    // The host (not owned) must outlive the object.
    explicit CAudioPluginCustomPropertyInit(const ICustomPropertyInitHost& host);

    void Connect(const DataModel::Objects::IConstCustomPropertyInfo& info) override { m_info = &info; }
    // Nothing for null.
    void Execute(DataModel::Objects::IDynamicPropertyValue* value) override;

    const DataModel::Objects::IConstCustomPropertyInfo* GetConnectedInfo() const { return m_info; }

private:
    const ICustomPropertyInitHost& m_host;
    const DataModel::Objects::IConstCustomPropertyInfo* m_info = nullptr;
};

// Makes one initialiser per request, bound to the host.
class CAudioCustomPropInitFactory : public virtual DataModel::Objects::ICustomPropertyInitFactory
{
public:
    explicit CAudioCustomPropInitFactory(const ICustomPropertyInitHost& host) : m_host(host) {}
    // Owned by the caller.
    DataModel::Objects::ICustomPropertyInit* CreateInit() override;

private:
    const ICustomPropertyInitHost& m_host;
};

} // namespace Orvel::Audio::Plugin
