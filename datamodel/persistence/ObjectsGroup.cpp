#include "datamodel/persistence/ObjectsGroup.h"

#include "datamodel/capture/objects/CaptureDefaults.h"
#include "datamodel/capture/objects/CaptureObject.h"
#include "datamodel/description/CurveInfo.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/description/SurfaceInfo.h"

#include <memory>
#include <type_traits>

namespace Orvel::DataModel
{

using Runtime::GetConstInterfaceAs;
using Runtime::GetInterfaceAs;
using Runtime::IDynamicObject;
using namespace Objects;

CObjectsGroup::CObjectsGroup()
{
    m_members.GetObjectAddedEvent().AddListener(&m_addedCommand);
    m_members.GetObjectRemovedEvent().AddListener(&m_removedCommand);
}

CObjectsGroup::~CObjectsGroup()
{
    m_members.Clear();
}

void CObjectsGroup::ResetToDefault()
{
    std::unique_ptr<Core::IIterator<IDynamicObject>> members(m_members.CreateIterator());
    for (members->First(); !members->IsEnd(); members->Next())
        ResetObjectToDefault(&members->GetCurrent());
}

bool CObjectsGroup::AddObject(const char* name, IDynamicObject* object)
{
    if (object == nullptr || WouldContainItself(*object))
        return false;
    return m_members.AddObject(name, object, 0);
}

void CObjectsGroup::RemoveObject(const char* name)
{
    m_members.RemoveObject(name);
}

void CObjectsGroup::Capture()
{
    std::unique_ptr<Core::IIterator<IDynamicObject>> members(m_members.CreateIterator());
    for (members->First(); !members->IsEnd(); members->Next())
    {
        if (auto* capture = GetInterfaceAs<Core::ICapture>(&members->GetCurrent()))
            capture->Capture();
    }
}

void CObjectsGroup::Release()
{
    std::unique_ptr<Core::IIterator<IDynamicObject>> members(m_members.CreateIterator());
    for (members->First(); !members->IsEnd(); members->Next())
    {
        if (auto* capture = GetInterfaceAs<Core::ICapture>(&members->GetCurrent()))
            capture->Release();
    }
}

void CObjectsGroup::Disconnect()
{
    m_members.Clear();
}

bool CObjectsGroup::WouldContainItself(const IDynamicObject& object) const
{
    const auto* group = GetConstInterfaceAs<IConstObjectsGroup>(&object);
    if (group == nullptr)
        return false;
    if (group == static_cast<const IConstObjectsGroup*>(this))
        return true;
    // Groups already in place hold no cycle, so this descent ends.
    std::unique_ptr<Core::IConstIterator<IDynamicObject>> members(group->GetObjects().CreateConstIterator());
    for (members->First(); !members->IsEnd(); members->Next())
    {
        if (WouldContainItself(members->GetCurrent()))
            return true;
    }
    return false;
}

void CObjectsGroup::OnMemberAdded(Entry& entry)
{
    if (auto* changed = GetInterfaceAs<Core::IValueChangedEventProvider>(entry.object))
        changed->GetValueChangedEvent().AddListener(&m_changedForwarder);
    if (auto* capture = GetInterfaceAs<Core::IConstCapture>(entry.object))
    {
        capture->GetCaptureEvent().AddListener(&m_captureForwarder);
        capture->GetReleaseEvent().AddListener(&m_releaseForwarder);
        if (capture->IsCaptured())
            OnMemberCaptured();
    }
}

void CObjectsGroup::OnMemberRemoved(Entry& entry)
{
    if (auto* changed = GetInterfaceAs<Core::IValueChangedEventProvider>(entry.object))
    {
        Core::ICommand* listener = &m_changedForwarder;
        changed->GetValueChangedEvent().RemoveListener(listener, false);
    }
    if (auto* capture = GetInterfaceAs<Core::IConstCapture>(entry.object))
    {
        Core::ICommand* captureListener = &m_captureForwarder;
        capture->GetCaptureEvent().RemoveListener(captureListener, false);
        Core::ICommand* releaseListener = &m_releaseForwarder;
        capture->GetReleaseEvent().RemoveListener(releaseListener, false);
        if (capture->IsCaptured())
            OnMemberReleased();
    }
}

void CObjectsGroup::OnMemberChanged()
{
    m_valueChangedEvent.Notify();
}

void CObjectsGroup::OnMemberCaptured()
{
    if (++m_captureCount == 1)
        m_captureEvent.Notify();
}

void CObjectsGroup::OnMemberReleased()
{
    if (m_captureCount == 0)
        return;
    if (--m_captureCount == 0)
        m_releaseEvent.Notify();
}

// Resetting -----------------------------------------------------------------------

namespace
{

template <typename Face>
bool ResetFace(IDynamicObject* object)
{
    auto* face = GetInterfaceAs<Face>(object);
    if (face == nullptr)
        return false;
    using Info = std::remove_cv_t<std::remove_reference_t<decltype(face->GetInfo())>>;
    face->SetValue(TCaptureKind<Info>::GetDefault(face->GetInfo()));
    return true;
}

} // namespace

bool ResetObjectToDefault(IDynamicObject* object)
{
    if (auto* group = GetInterfaceAs<IObjectsGroup>(object))
    {
        group->ResetToDefault();
        return true;
    }
    return ResetFace<ICaptureParam>(object) || ResetFace<ICaptureString>(object) ||
           ResetFace<ICaptureCustomProperty>(object) || ResetFace<ICaptureCurve>(object) ||
           ResetFace<ICaptureSurface>(object);
}

bool ResetObjectTreeToDefault(IDynamicObject* object)
{
    bool reset = ResetFace<ICaptureParam>(object);
    reset = ResetFace<ICaptureString>(object) || reset;
    reset = ResetFace<ICaptureCurve>(object) || reset;
    reset = ResetFace<ICaptureSurface>(object) || reset;
    reset = ResetFace<ICaptureCustomProperty>(object) || reset;
    auto* group = GetInterfaceAs<IObjectsGroup>(object);
    if (group == nullptr)
        return reset;
    std::unique_ptr<Core::IIterator<IDynamicObject>> members(group->GetObjects().CreateIterator());
    for (members->First(); !members->IsEnd(); members->Next())
        ResetObjectTreeToDefault(&members->GetCurrent());
    return true;
}

// Defaults ------------------------------------------------------------------------

bool IsObjectAtDefault(const IDynamicObject* object)
{
    if (const auto* param = GetConstInterfaceAs<IConstCaptureParam>(object))
        return IsParamAtDefault(param);
    if (const auto* text = GetConstInterfaceAs<IConstCaptureString>(object))
        return IsStringAtDefault(text);
    if (const auto* curve = GetConstInterfaceAs<IConstCaptureCurve>(object))
        return IsCurveAtDefault(curve);
    if (const auto* surface = GetConstInterfaceAs<IConstCaptureSurface>(object))
        return IsSurfaceAtDefault(surface);
    if (const auto* property = GetConstInterfaceAs<IConstCaptureCustomProperty>(object))
        return IsCustomPropertyAtDefault(property);
    if (const auto* group = GetConstInterfaceAs<IConstObjectsGroup>(object))
        return IsGroupAtDefault(group);
    return false;
}

bool IsGroupAtDefault(const IConstObjectsGroup* group)
{
    if (group == nullptr)
        return false;
    std::unique_ptr<Core::IConstIterator<IDynamicObject>> members(group->GetObjects().CreateConstIterator());
    for (members->First(); !members->IsEnd(); members->Next())
    {
        if (!IsObjectAtDefault(&members->GetCurrent()))
            return false;
    }
    return true;
}

} // namespace Orvel::DataModel
