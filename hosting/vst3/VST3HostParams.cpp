/*
 * Presents a controller's parameters as host parameters, with one cache slot each for the newest
 * normalized value. A host set reaches the controller at once on the update thread; from another
 * thread it waits in the slot, marked pending, until ApplyPendingValues. Plug-in edits and outputs
 * also go into the slot; their listeners are told directly, or from the audio thread by a report
 * handed over and served later. The value last told is kept in m_announced, so a late report of it
 * stays silent. Detach cuts the parameters off from the controller before the collection lets go
 * of it.
 */
#include "hosting/vst3/VST3HostParams.h"

#include "core/threads/EventProvider.h"
#include "datamodel/capture/objects/CaptureObject.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "hosting/common/HostedText.h"
#include "hosting/common/PluginParamDescription.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Orvel::Audio::VST3Host
{

using namespace Platform::VST3;
using DataModel::Objects::CMTSharedMetadata;
using DataModel::Objects::IParamValueToText;

namespace
{

// The copy is made with new char[] and belongs to whoever receives it. The terminating zero is
// copied too, so "dB" takes 3 bytes.
char* NewVST3ParamText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Equal values, or both not numbers: nothing to send.
bool SameNormalizedValue(double a, double b)
{
    return a == b || std::isnan(a) || std::isnan(b);
}

// A real parameter with steps shows its step count + 1 positions.
void ApplyStepPositions(CMTSharedMetadata* metadata, const CVST3HostParamAdapter& adapter)
{
    // Type 2 with steps is the stepped parameter whose plain range does not match its step count:
    // 4 steps over 0 to 1 show 5 positions. One step gives type 0 and does not come here.
    if (metadata != nullptr && adapter.GetParamType() == 2 && adapter.GetRecord().stepCount >= 1)
        Hosting::SetPluginParamPositionsCount(*metadata, adapter.GetRecord().stepCount + 1);
}

} // namespace

// Description ------------------------------------------------------------------------------

CVST3ParamInfoAdapter::CVST3ParamInfoAdapter(const CVST3HostParamAdapter* owner)
    : m_owner(owner), m_mapper(owner), m_changed(std::make_unique<Core::CEventProvider>())
{
}

CVST3ParamInfoAdapter::~CVST3ParamInfoAdapter() = default;

const Runtime::IClonableNamedObjectsFactory* CVST3ParamInfoAdapter::GetUserData() const
{
    return m_metadata.get();
}

Core::IEventProvider& CVST3ParamInfoAdapter::GetChangedEvent() const
{
    return *m_changed;
}

void CVST3ParamInfoAdapter::SetMetadata(std::unique_ptr<CMTSharedMetadata> metadata)
{
    m_metadata = std::move(metadata);
}

void CVST3ParamInfoAdapter::ReadTexts()
{
    // Title and units come out of the owner's record, so the record has to be read before this
    // runs, as Setup does.
    m_name = m_owner->GetTitle();
    m_unit = m_owner->GetUnits();
}

int CVST3ParamInfoAdapter::GetType() const
{
    return m_owner->GetParamType();
}

// Plain limits are the controller's mapping of normalized 0 and 1, asked anew on each call: a
// level from -60 to 12 gives -60 here and 12 from GetMax. Without a controller each of them is 0.
double CVST3ParamInfoAdapter::GetMin() const
{
    IEditController* controller = m_owner->GetController();
    return controller != nullptr ? controller->normalizedParamToPlain(m_owner->GetId(), 0.0) : 0.0;
}

double CVST3ParamInfoAdapter::GetDefault() const
{
    IEditController* controller = m_owner->GetController();
    // The record holds the default as a normalized value, so it needs the same mapping as the
    // limits.
    return controller != nullptr
               ? controller->normalizedParamToPlain(m_owner->GetId(), m_owner->GetRecord().defaultNormalizedValue)
               : 0.0;
}

double CVST3ParamInfoAdapter::GetMax() const
{
    IEditController* controller = m_owner->GetController();
    return controller != nullptr ? controller->normalizedParamToPlain(m_owner->GetId(), 1.0) : 0.0;
}

// Takes a plain value. On return the text is null without a controller, and otherwise a new[] copy
// for the caller to free.
void CVST3ParamInfoAdapter::ValueToText(double value, char** text) const
{
    if (text == nullptr)
        return;
    *text = nullptr;
    IEditController* controller = m_owner->GetController();
    if (controller == nullptr)
        return;
    const ParamID id = m_owner->GetId();
    String128 buffer = {};
    // The controller formats normalized values only, hence the way back from plain.
    if (controller->getParamStringByValue(id, controller->plainParamToNormalized(id, value), buffer) == kResultOk)
    {
        *text = NewVST3ParamText(Hosting::ReadHostedUTF16Buffer(buffer, 128));
        return;
    }
    char number[64];
    // The controller gave no text: real parameters show two decimals, the stepped types none, so
    // 0.5 reads "0.50" and a step of 3 reads "3".
    std::snprintf(number, sizeof(number), GetType() == 2 ? "%.2f" : "%.0f", value);
    *text = NewVST3ParamText(number);
}

bool CVST3ParamInfoAdapter::TextToValue(const char* text, double* value) const
{
    IEditController* controller = m_owner->GetController();
    if (controller == nullptr || text == nullptr || value == nullptr)
        return false;
    String128 buffer = {};
    Hosting::WriteHostedUTF16Buffer(text, buffer, 128);
    ParamValue normalized = 0.0;
    const ParamID id = m_owner->GetId();
    // A text the controller refuses leaves the caller's value untouched.
    if (controller->getParamValueByString(id, buffer, normalized) != kResultOk)
        return false;
    *value = controller->normalizedParamToPlain(id, normalized);
    return true;
}

// The caller owns the clone. It has the texts but no metadata, so its GetUserData is null, and it
// still reads through the same owner, which has to outlive it.
IParamValueToText* CVST3ParamInfoAdapter::Clone() const
{
    auto* clone = new CVST3ParamInfoAdapter(m_owner);
    clone->m_name = m_name;
    clone->m_unit = m_unit;
    return clone;
}

// A position is the controller's normalized value, so a control moves along the plug-in's own
// curve: for a parameter that maps 0.5 to 1000, the value 1000 sits in the middle.
double CVST3ParamInfoAdapter::CVST3PositionMapper::ValueToPosition(double value) const
{
    IEditController* controller = m_owner->GetController();
    return controller != nullptr ? controller->plainParamToNormalized(m_owner->GetId(), value) : 0.0;
}

double CVST3ParamInfoAdapter::CVST3PositionMapper::PositionToValue(double position) const
{
    IEditController* controller = m_owner->GetController();
    return controller != nullptr ? controller->normalizedParamToPlain(m_owner->GetId(), position) : 0.0;
}

// One parameter ------------------------------------------------------------------------------

CVST3HostParamAdapter::CVST3HostParamAdapter()
    : m_valueChanged(std::make_unique<System::CMTEventProvider>()),
      m_captureEvent(std::make_unique<System::CMTEventProvider>()),
      m_releaseEvent(std::make_unique<System::CMTEventProvider>()), m_info(this)
{
}

CVST3HostParamAdapter::~CVST3HostParamAdapter() = default;

// Reads the record first, since the id, texts, type and access flags used below all come from it.
// RefreshInfo calls this with no slot and no metadata to get a throwaway reading.
void CVST3HostParamAdapter::Setup(IEditController* controller, int index, std::atomic<double>* cacheSlot,
                                  bool withMetadata)
{
    m_index = index;
    m_controller.store(controller);
    m_cache.store(cacheSlot);
    m_record = ParameterInfo{};
    if (controller == nullptr)
        return;
    // A refused call may have left the record partly written, so it is emptied again.
    if (controller->getParameterInfo(index, m_record) != kResultOk)
        m_record = ParameterInfo{};
    m_info.ReadTexts();
    if (withMetadata)
    {
        auto metadata = std::make_unique<CMTSharedMetadata>();
        // The description is built from m_info, so ReadTexts has to come before. The returned
        // object is kept for RefreshInfo to notify.
        m_displayChanged = Hosting::CreatePluginParamDescription(*metadata, m_info);
        ApplyStepPositions(metadata.get(), *this);
        Hosting::MarkPluginParamAccess(*metadata, IsReadOnly(), IsHidden());
        m_info.SetMetadata(std::move(metadata));
    }
}

std::string CVST3HostParamAdapter::GetTitle() const
{
    return Hosting::ReadHostedUTF16Buffer(m_record.title, 128);
}

std::string CVST3HostParamAdapter::GetUnits() const
{
    return Hosting::ReadHostedUTF16Buffer(m_record.units, 128);
}

// 0 is a two-state parameter, 1 a whole-number one, 2 a real one. Several steps count as whole
// numbers only when the plain range equals the step count: 12 steps over 0 to 12 give 1, 10 steps
// over 0 to 1 give 2. No steps, or no controller to ask for the range, give 2.
int CVST3HostParamAdapter::GetParamType() const
{
    const int32 steps = m_record.stepCount;
    if (steps == 1)
        return 0;
    if (steps < 2)
        return 2;
    IEditController* controller = m_controller.load();
    if (controller == nullptr)
        return 2;
    const double range = controller->normalizedParamToPlain(m_record.id, 1.0) -
                         controller->normalizedParamToPlain(m_record.id, 0.0);
    return std::round(range) == double(steps) ? 1 : 2;
}

double CVST3HostParamAdapter::GetValue() const
{
    IEditController* controller = m_controller.load();
    if (controller == nullptr)
        return 0.0;
    std::atomic<double>* slot = m_cache.load();
    // While a host value is pending the controller still has the older one, so the slot answers;
    // otherwise the controller does.
    const double normalized = slot != nullptr && m_pending.load() != 0 ? slot->load(std::memory_order_relaxed)
                                                                       : controller->getParamNormalized(m_record.id);
    return controller->normalizedParamToPlain(m_record.id, normalized);
}

void CVST3HostParamAdapter::SetValue(double value)
{
    IEditController* controller = m_controller.load();
    if (controller == nullptr || IsReadOnly())
        return;
    SetNormalizedValue(controller->plainParamToNormalized(m_record.id, value), true);
}

bool CVST3HostParamAdapter::SetPlainValueSilently(double plain)
{
    IEditController* controller = m_controller.load();
    if (controller == nullptr || IsReadOnly())
        return false;
    // Same path as SetValue, but the listeners are not told. True also comes back when the value
    // was already there.
    return SetNormalizedValue(controller->plainParamToNormalized(m_record.id, plain), false);
}

bool CVST3HostParamAdapter::SetNormalizedValue(double normalized, bool notify)
{
    if (IsReadOnly())
        return false;
    return StoreNormalizedValue(normalized, notify);
}

// Goes past the read-only test of SetNormalizedValue: that test stops the host's sets, while the
// plug-in's own output has to show on a read-only parameter too.
void CVST3HostParamAdapter::TakePluginOutput(double normalized, bool notify)
{
    StoreNormalizedValue(normalized, notify);
}

bool CVST3HostParamAdapter::StoreNormalizedValue(double normalized, bool notify)
{
    IEditController* controller = m_controller.load();
    if (controller == nullptr)
        return false;
    std::atomic<double>* slot = m_cache.load();
    IThreadUpdateNotifier* synchroniser = m_synchroniser.load();
    // Without a synchroniser every thread counts as the update thread, and the controller is set
    // directly.
    const bool now = synchroniser == nullptr || synchroniser->IsUpdateThread();
    // The host's newest value, pending or not: what a later value is compared with.
    const bool knownSame = slot == nullptr || SameNormalizedValue(normalized, slot->load(std::memory_order_relaxed));
    // Off the update thread an equal slot is enough to stop. On it the controller must hold the
    // value too: with 0.5 in the slot but still pending, a set of 0.5 goes on, clears the mark and
    // gives the controller its value. Stopping here fires no event.
    if (knownSame && (!now || (m_pending.load() == 0 &&
                               SameNormalizedValue(normalized, controller->getParamNormalized(m_record.id)))))
        return true;
    // The event below tells this value: the plug-in's report of it from its
    // audio thread meanwhile is its echo, told by the value.
    if (notify)
        m_announced.store(normalized);
    // Written before m_pending is raised below, so an ApplyPending that sees the mark reads this
    // value or a newer one.
    if (slot != nullptr)
        slot->store(normalized, std::memory_order_relaxed);
    if (now)
    {
        // The controller gets the newest value right here; a mark left standing would make
        // ApplyPending give it a second time.
        m_pending.store(0);
        // Its echo through performEdit on this thread is told by the thread.
        const Hosting::CHostedValueBeingSet being(this);
        controller->setParamNormalized(m_record.id, normalized);
    }
    else
    {
        // The slot keeps one value, not a queue: sets of 0.2, 0.4 and 0.6 before the next update
        // give the controller only 0.6. The mark is raised before the request, so the update finds
        // it.
        m_pending.store(1);
        synchroniser->RequestUpdate();
    }
    if (notify)
        FireValueChanged();
    return true;
}

// Copies the controller's value into the slot without firing an event. False means that the slot
// was left alone.
bool CVST3HostParamAdapter::ReadValue(bool overPending, double& value, bool& changed)
{
    changed = false;
    IEditController* controller = m_controller.load();
    std::atomic<double>* slot = m_cache.load();
    if (controller == nullptr || slot == nullptr)
        return false;
    // With overPending the controller wins and a waiting host value is dropped; without it a
    // waiting value wins and the parameter is skipped.
    if (overPending)
        m_pending.store(0);
    else if (m_pending.load() != 0)
        return false;
    value = controller->getParamNormalized(m_record.id);
    if (std::isnan(value))
        return false;
    changed = !SameNormalizedValue(value, slot->load(std::memory_order_relaxed));
    if (changed)
        slot->store(value, std::memory_order_relaxed);
    return true;
}

void CVST3HostParamAdapter::FireValueChanged()
{
    // Every call fires: the event serialises its notifications (under its own
    // re-entrant lock, taken here first so that the value marked is the one its
    // listeners read), so a change that comes while another thread's listener
    // runs is told after it.
    Core::CLockGuard guard(&m_valueChanged->GetHeld());
    if (std::atomic<double>* slot = m_cache.load())
        m_announced.store(slot->load(std::memory_order_relaxed));
    m_valueChanged->Notify();
}

bool CVST3HostParamAdapter::OnHandedOverEdit()
{
    // Compared under the event's lock: a value marked announced is one its
    // event has told (or, for the host's own set, is telling).
    Core::CLockGuard guard(&m_valueChanged->GetHeld());
    std::atomic<double>* slot = m_cache.load();
    // One telling covers all edits up to then: if 0.3 and 0.5 came before the first report is
    // served, that report tells 0.5, and a second one finds 0.5 announced and returns false.
    if (slot == nullptr || SameNormalizedValue(m_announced.load(), slot->load(std::memory_order_relaxed)))
        return false;
    FireValueChanged();
    return true;
}

void CVST3HostParamAdapter::OnPluginEdit()
{
    // The echo of the value this thread is giving to the controller is no change.
    if (!Hosting::CHostedValueBeingSet::IsBeingSetHere(this))
        FireValueChanged();
}

void CVST3HostParamAdapter::ApplyPending()
{
    IEditController* controller = m_controller.load();
    std::atomic<double>* slot = m_cache.load();
    // The mark is taken down before the slot is read: a value stored in between raises it again
    // and is at worst given twice, not lost. The exchange comes last in the test, so a detached
    // parameter keeps its mark.
    if (controller == nullptr || slot == nullptr || m_pending.exchange(0) == 0)
        return;
    // The controller may report this set back through performEdit on the same thread; the mark
    // lets OnPluginEdit know it as an echo.
    const Hosting::CHostedValueBeingSet being(this);
    controller->setParamNormalized(m_record.id, slot->load(std::memory_order_relaxed));
}

const char* CVST3HostParamAdapter::GetValueText() const
{
    // A detached parameter answers an allocated empty text, not null.
    if (m_controller.load() == nullptr)
        return NewVST3ParamText("");
    return DataModel::Detail::MakeParamValueText(m_info, GetValue());
}

void CVST3HostParamAdapter::SetValueFromText(const char* text)
{
    double value = 0.0;
    // A text that does not parse changes nothing; a parsed one goes through SetValue, so read-only
    // parameters stay as they are.
    if (DataModel::Detail::ParseParamValueText(m_info, text, &value))
        SetValue(value);
}

Core::IEventProvider& CVST3HostParamAdapter::GetValueChangedEvent() const
{
    return *m_valueChanged;
}

Core::IEventProvider& CVST3HostParamAdapter::GetCaptureEvent() const
{
    return *m_captureEvent;
}

Core::IEventProvider& CVST3HostParamAdapter::GetReleaseEvent() const
{
    return *m_releaseEvent;
}

void CVST3HostParamAdapter::Capture()
{
    // A flag, not a count: two captures in a row fire one event, and the first Release ends both.
    if (m_captured.exchange(1) == 0)
        m_captureEvent->Notify();
}

void CVST3HostParamAdapter::Release()
{
    // A release without a capture fires nothing.
    if (m_captured.exchange(0) == 1)
        m_releaseEvent->Notify();
}

void CVST3HostParamAdapter::RefreshInfo()
{
    IEditController* controller = m_controller.load();
    if (controller == nullptr)
        return;
    // Reads the controller's present description into a temporary that has neither slot nor
    // metadata, so values and pending marks are not touched.
    CVST3HostParamAdapter fresh;
    fresh.Setup(controller, m_index, nullptr, false);
    if (CMTSharedMetadata* metadata = m_info.GetMetadata())
    {
        // The metadata is updated in place, not replaced, because m_displayChanged was created
        // with it and is notified below.
        Hosting::UpdatePluginParamDescription(*metadata, fresh.GetDescription());
        ApplyStepPositions(metadata, fresh);
    }
    if (auto* notify = dynamic_cast<Core::INotify*>(m_displayChanged))
        notify->Notify();
}

// The object outlives its controller: from then on GetValue gives 0 and sets do nothing, while the
// event providers can still be used.
void CVST3HostParamAdapter::Detach()
{
    m_controller.store(nullptr);
    m_cache.store(nullptr);
    m_synchroniser.store(nullptr);
}

// The collection ------------------------------------------------------------------------------

CVST3HostParamsAdapter::CVST3HostParamsAdapter(IEditController* controller)
    : m_controller(TVST3Ptr<IEditController>::Share(controller))
{
    // A negative count from the controller is taken as no parameters, which keeps the array sizes
    // below valid.
    m_total = controller != nullptr ? std::max(controller->getParameterCount(), 0) : 0;
    m_params = std::make_unique<CVST3HostParamAdapter[]>(std::size_t(m_total));
    // Each parameter keeps a pointer to its slot, so this array must not be replaced while they
    // are attached.
    m_values = std::make_unique<std::atomic<double>[]>(std::size_t(m_total));
    Hosting::IHostedReportTarget& target = *this;
    m_reports = std::make_unique<Hosting::CHostedParamReports>(m_total, target);
    m_outputReports = std::make_unique<Hosting::CHostedParamReports>(m_total, m_outputTarget);
    Hosting::IReportedValues& values = *this;
    m_stateChanges = std::make_unique<Hosting::CStateChangeReport>(values, m_total, m_reports.get());
    for (int i = 0; i < m_total; ++i)
    {
        CVST3HostParamAdapter& param = m_params[i];
        param.Setup(controller, i, &m_values[i], true);
        const ParamID id = param.GetId();
        m_values[i].store(controller->getParamNormalized(id), std::memory_order_relaxed);
        // Slot and announced value start equal, so a handed-over report that brings no new value
        // is not told.
        param.SetAnnounced(m_values[i].load(std::memory_order_relaxed));
        // An id that occurs twice keeps its first index: at 2 and 5 it is found as 2.
        m_indexes.emplace(id, i);
        if ((param.GetRecord().flags & ParameterInfo::kCanAutomate) != 0)
        {
            m_editableIndexes.emplace(id, i);
            // Ends as the last automatable index plus one: with 0, 1 and 4 automatable out of 6 it
            // is 5, so 2 and 3 are exposed as well and 5 is not.
            m_exposed = i + 1;
        }
    }
}

CVST3HostParamsAdapter::~CVST3HostParamsAdapter()
{
    Detach();
}

int CVST3HostParamsAdapter::IndexOfId(ParamID id) const
{
    const auto it = m_indexes.find(id);
    return it != m_indexes.end() ? it->second : -1;
}

int CVST3HostParamsAdapter::IndexOfEditableId(ParamID id) const
{
    const auto it = m_editableIndexes.find(id);
    return it != m_editableIndexes.end() ? it->second : -1;
}

// True only when the edit was handed over from the audio thread. False covers an unknown id, a
// detached or non-automatable parameter, and an edit told at once.
bool CVST3HostParamsAdapter::OnPerformEdit(ParamID id, double normalized)
{
    const int index = IndexOfId(id);
    if (index < 0 || m_params[index].GetController() == nullptr)
        return false;
    // Stored before the automation test, so the slot follows the plug-in even for a parameter
    // whose edits are not told.
    m_values[index].store(normalized, std::memory_order_relaxed);
    if (IndexOfEditableId(id) < 0)
        return false;
    // The audio thread neither waits for the listeners' lock nor runs them.
    if (Hosting::CHostedBlockScope::IsBlockThread())
    {
        m_reports->HandOver(index);
        return true;
    }
    m_params[index].OnPluginEdit();
    return false;
}

void CVST3HostParamsAdapter::TakePluginOutput(int index, double normalized)
{
    if (index < 0 || index >= m_total)
        return;
    // The audio thread neither waits for the listeners' lock nor runs them.
    if (!Hosting::CHostedBlockScope::IsBlockThread())
    {
        m_params[index].TakePluginOutput(normalized);
        return;
    }
    // The value is in the slot before the report is handed over, so whoever serves the report can
    // read it there.
    m_params[index].TakePluginOutput(normalized, false);
    // Kept apart from the edits: these reports go to m_outputTarget, those in m_reports to this
    // collection.
    m_outputReports->HandOver(index);
}

void CVST3HostParamsAdapter::TakeHandedOverReport(int index)
{
    if (m_params[index].GetController() == nullptr)
        return;
    // False means that the value was told already; the command below runs only for a report that
    // fired its event.
    if (!m_params[index].OnHandedOverEdit())
        return;
    if (Core::ICommand* served = m_reportServed.load())
        served->Execute();
}

void CVST3HostParamsAdapter::TakeHandedOverCall(int code, int argument)
{
    // Without a target, as after Detach, the call is dropped.
    if (Hosting::IHostedReportTarget* target = m_callTarget.load())
        target->TakeHandedOverCall(code, argument);
}

void CVST3HostParamsAdapter::ReadValues()
{
    // Host values still pending are kept, and the scope is let go at once since nobody here needs
    // it.
    ReadMovedValues(false).reset();
}

// Makes the scope before the first slot is written and ends it after the last, so all changes of
// one reading fall inside it. The lock keeps two readings apart, but is released on return while
// the scope lives on with the caller.
std::unique_ptr<Hosting::CStateChangeScope> CVST3HostParamsAdapter::ReadMovedValues(bool overPending)
{
    Core::CLockGuard guard(&m_stateChangesLock);
    auto change = std::make_unique<Hosting::CStateChangeScope>(*m_stateChanges);
    for (int i = 0; i < m_total; ++i)
    {
        double value = 0.0;
        bool changed = false;
        m_params[i].ReadValue(overPending, value, changed);
    }
    change->End();
    return change;
}

void CVST3HostParamsAdapter::NotifyValueChanged(int index)
{
    // Every exposed parameter, automatable or not: the host shows them all.
    if (index >= 0 && index < m_exposed)
        m_params[index].OnPluginEdit();
}

// Values go out in index order, whatever order the host set them in; a parameter without a pending
// value is passed over.
void CVST3HostParamsAdapter::ApplyPendingValues()
{
    for (int i = 0; i < m_total; ++i)
        m_params[i].ApplyPending();
}

// Null takes the synchroniser away again, and sets then reach the controller from whichever thread
// makes them.
void CVST3HostParamsAdapter::SetSynchroniser(IThreadUpdateNotifier* synchroniser)
{
    for (int i = 0; i < m_total; ++i)
        m_params[i].SetSynchroniser(synchroniser);
}

void CVST3HostParamsAdapter::RefreshInfos()
{
    for (int i = 0; i < m_total; ++i)
        m_params[i].RefreshInfo();
}

// The order matters: the command and the call target go first, then both report queues stop, then
// the parameters lose their plain controller pointers.
void CVST3HostParamsAdapter::Detach()
{
    m_reportServed.store(nullptr);
    m_callTarget.store(nullptr);
    m_reports->Stop();
    m_outputReports->Stop();
    for (int i = 0; i < m_total; ++i)
        m_params[i].Detach();
    // Last, because this may be the reference that keeps the controller alive for those pointers.
    m_controller.Reset();
}

} // namespace Orvel::Audio::VST3Host
