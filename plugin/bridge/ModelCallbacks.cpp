#include "plugin/bridge/ModelCallbacks.h"

#include "datamodel/description/DynamicPropertyValue.h"
#include "datamodel/persistence/PersistencyPolicy.h"
#include "datamodel/processing/ProcessingWake.h"

namespace Orvel::Audio::Plugin
{

// ItemChangedCallback ---------------------------------------------------------------------

ItemChangedCallback::ItemChangedCallback(Core::IValueChangedEventProvider* watched, Core::ICommand* target)
    : m_watched(watched), m_target(target)
{
    if (m_watched != nullptr)
        m_watched->GetValueChangedEvent().AddListener(this);
}

ItemChangedCallback::~ItemChangedCallback()
{
    DisconnectWatched();
}

Core::IValueChangedEventProvider* ItemChangedCallback::DisconnectWatched()
{
    Core::IValueChangedEventProvider* watched = m_watched;
    if (watched != nullptr)
        watched->GetValueChangedEvent().Disconnect(this);
    m_watched = nullptr;
    return watched;
}

void ItemChangedCallback::Execute()
{
    if (m_target != nullptr)
        m_target->Execute();
}

DeletableItemChangedCallback::DeletableItemChangedCallback(Core::IValueChangedEventProvider* watched,
                                                           Core::ICommand* target)
    : ItemChangedCallback(watched, target)
{
}

DeletableItemChangedCallback::~DeletableItemChangedCallback()
{
    // Disconnected here, before the object goes, so the base has nothing left to do.
    delete DisconnectWatched();
}

Core::ICommand* CreateItemChangedCallback(Core::IValueChangedEventProvider& watched,
                                          const DataModel::IConstObjectInfo* info, Core::ICommand* target,
                                          const char* context)
{
    if (!DataModel::GetDefaultPersistencyPolicy()->IsPersistent(info, context))
        return nullptr;
    return new ItemChangedCallback(&watched, target);
}

// DeletableCaptureCallbacks -----------------------------------------------------------------

DeletableCaptureCallbacks::DeletableCaptureCallbacks(Core::IConstCapture* capture, Core::ICommand* onCapture,
                                                     Core::ICommand* onRelease)
    : m_capture(capture), m_onCapture(onCapture), m_onRelease(onRelease)
{
    if (m_capture != nullptr)
    {
        m_capture->GetCaptureEvent().AddListener(this);
        m_capture->GetReleaseEvent().AddListener(&m_releaseCommand);
    }
}

DeletableCaptureCallbacks::~DeletableCaptureCallbacks()
{
    if (m_capture != nullptr)
    {
        m_capture->GetCaptureEvent().Disconnect(this);
        m_capture->GetReleaseEvent().Disconnect(&m_releaseCommand);
        delete m_capture;
    }
}

void DeletableCaptureCallbacks::Execute()
{
    if (m_onCapture != nullptr)
        m_onCapture->Execute();
}

void DeletableCaptureCallbacks::OnRelease()
{
    if (m_onRelease != nullptr)
        m_onRelease->Execute();
}

// Dirty marks -------------------------------------------------------------------------------

CInputParamsDirtyMarks::CInputParamsDirtyMarks(int count)
    : m_count(count > 0 ? count : 0), m_dirty(new std::atomic<unsigned char>[static_cast<std::size_t>(m_count)])
{
    for (int i = 0; i < m_count; ++i)
        m_dirty[i].store(0, std::memory_order_relaxed);
}

void CInputParamsDirtyMarks::Mark(int coreIndex)
{
    if (coreIndex >= 0 && coreIndex < m_count)
        m_dirty[coreIndex].store(1, std::memory_order_relaxed);
    m_changed.store(1, std::memory_order_release);
    DSP::NoteProcessingWake();
    if (Core::ICommand* wake = m_wake.load())
        wake->Execute();
}

bool CInputParamsDirtyMarks::TakeDirty(int coreIndex)
{
    return coreIndex >= 0 && coreIndex < m_count && m_dirty[coreIndex].exchange(0, std::memory_order_acquire) != 0;
}

InputParamChangedCallback::InputParamChangedCallback(CInputParamsDirtyMarks& marks,
                                                     DataModel::Objects::IConstCaptureParam& param, int coreIndex)
    : m_marks(marks), m_param(param), m_coreIndex(coreIndex)
{
    m_param.GetValueChangedEvent().AddListener(this);
}

InputParamChangedCallback::~InputParamChangedCallback()
{
    m_param.GetValueChangedEvent().Disconnect(this);
}

void InputParamChangedCallback::Execute()
{
    m_marks.Mark(m_coreIndex);
}

// Custom property values ----------------------------------------------------------------------

CAudioPluginCustomPropertyInit::CAudioPluginCustomPropertyInit(const ICustomPropertyInitHost& host) : m_host(host)
{
}

void CAudioPluginCustomPropertyInit::Execute(DataModel::Objects::IDynamicPropertyValue* value)
{
    if (value == nullptr)
        return;
    const CProcessingSettings settings = m_host.GetProcessingSettings();
    ApplyPostCreateContext(*value, m_info != nullptr ? m_info->GetUserData() : nullptr, m_host.GetPostCreateOwner(),
                           &settings);
}

DataModel::Objects::ICustomPropertyInit* CAudioCustomPropInitFactory::CreateInit()
{
    return new CAudioPluginCustomPropertyInit(m_host);
}

} // namespace Orvel::Audio::Plugin
