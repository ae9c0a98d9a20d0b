#include "actions/model/PCMapActions.h"

#include <algorithm>
#include <cmath>

#include "actions/model/PCADataPropertyValue.h"
#include "core/objects/NamedAttributes.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamPositionMapper.h"
#include "datamodel/persistence/MetadataItems.h"

namespace Orvel::AppEngine
{

namespace Obj = DataModel::Objects;

namespace
{

std::string PCAttribute(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : "";
}

// The map held by the property, or null when its value is of another kind.
const CPCADataPropertyValue* PCMapOf(const Obj::IConstCaptureCustomProperty& property)
{
    return static_cast<const CPCADataPropertyValue*>(
        property.GetValue().GetConstInterface(Runtime::TypeIdOf<CPCADataPropertyValue>()));
}

double PCPositionOf(const Obj::IConstCaptureParam& param)
{
    return param.GetInfo().GetPositionMapper().ValueToPosition(param.GetValue());
}

void SetPCParamInGesture(Obj::ICaptureParam& param, double value)
{
    param.Capture();
    param.SetValue(value);
    param.Release();
}

} // namespace

template <class T>
std::vector<T*> FindPCAParams(IAppModelConnect& model, const std::string& ids, Core::IMessageLog* log)
{
    std::vector<T*> params;
    params.reserve(10);
    if (ids.empty())
        return params;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = ids.find(';', start);
        const std::string id = ids.substr(start, end == std::string::npos ? std::string::npos : end - start);
        params.push_back(GetAppModelObject<T>(model, id.c_str(), log, "parameter"));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return params;
}

template std::vector<Obj::ICaptureParam*> FindPCAParams(IAppModelConnect&, const std::string&, Core::IMessageLog*);
template std::vector<Obj::IConstCaptureParam*> FindPCAParams(IAppModelConnect&, const std::string&,
                                                              Core::IMessageLog*);

// PCProject -------------------------------------------------------------------------------------------

CPCProjectAction::CPCProjectAction(std::string propertyId, std::string xId, std::string yId, std::string paramIds)
    : m_propertyId(std::move(propertyId)), m_xId(std::move(xId)), m_yId(std::move(yId)),
      m_paramIds(std::move(paramIds))
{
}

bool CPCProjectAction::Connect(IAppModelConnect& model)
{
    Core::IMessageLog* log = GetMessageLog();
    m_property = GetAppModelObject<Obj::IConstCaptureCustomProperty>(model, m_propertyId.c_str(), log, "property");
    m_x = GetAppModelObject<Obj::ICaptureParam>(model, m_xId.c_str(), log, "param");
    m_y = GetAppModelObject<Obj::ICaptureParam>(model, m_yId.c_str(), log, "param");
    m_params = FindPCAParams<Obj::ICaptureParam>(model, m_paramIds, log);
    return m_property != nullptr && m_x != nullptr && m_y != nullptr;
}

void CPCProjectAction::Disconnect()
{
    m_property = nullptr;
    m_x = nullptr;
    m_y = nullptr;
    m_params.clear();
}

void CPCProjectAction::Execute()
{
    if (m_property == nullptr || m_x == nullptr || m_y == nullptr)
        return;
    const CPCADataPropertyValue* map = PCMapOf(*m_property);
    if (map == nullptr)
        return;
    const int count = static_cast<int>(m_params.size());
    if (count != map->GetModel().GetVariablesCount() || count <= 1)
        return;
    std::vector<double> positions(m_params.size());
    for (std::size_t index = 0; index < m_params.size(); ++index)
    {
        if (m_params[index] == nullptr)
            return;
        positions[index] = PCPositionOf(*m_params[index]);
    }
    double x = 0.0;
    double y = 0.0;
    if (!map->GetMap().ProjectToPlane(positions.data(), &x, &y))
        return;
    auto clamp = [](double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); };
    x = clamp(x);
    y = clamp(y);
    m_x->Capture();
    m_y->Capture();
    m_x->SetValue(m_x->GetInfo().GetPositionMapper().PositionToValue(x));
    m_y->SetValue(m_y->GetInfo().GetPositionMapper().PositionToValue(y));
    m_x->Release();
    m_y->Release();
}

// PCSynthesize ----------------------------------------------------------------------------------------

CPCSynthesizeAction::CPCSynthesizeAction(std::string propertyId, std::string xId, std::string yId,
                                         std::string paramIds, std::string closestId, bool ignoreLocked)
    : m_propertyId(std::move(propertyId)), m_xId(std::move(xId)), m_yId(std::move(yId)),
      m_paramIds(std::move(paramIds)), m_closestId(std::move(closestId)), m_ignoreLocked(ignoreLocked)
{
}

CPCSynthesizeAction::~CPCSynthesizeAction()
{
    Disconnect();
}

bool CPCSynthesizeAction::Connect(IAppModelConnect& model)
{
    Core::IMessageLog* log = GetMessageLog();
    m_property = GetAppModelObject<Obj::IConstCaptureCustomProperty>(model, m_propertyId.c_str(), log, "property");
    m_x = GetAppModelObject<Obj::IConstCaptureParam>(model, m_xId.c_str(), log, "param");
    m_y = GetAppModelObject<Obj::IConstCaptureParam>(model, m_yId.c_str(), log, "param");
    for (Obj::IConstCaptureParam* axis : {m_x, m_y})
        if (axis != nullptr)
        {
            axis->GetCaptureEvent().AddListener(&m_captureForward);
            axis->GetReleaseEvent().AddListener(&m_releaseForward);
        }
    if (!m_closestId.empty())
        m_closest = GetAppModelObject<Obj::ICaptureParam>(model, m_closestId.c_str(), log, "param");
    m_params = FindPCAParams<Obj::ICaptureParam>(model, m_paramIds, log);
    return m_property != nullptr && m_x != nullptr && m_y != nullptr;
}

void CPCSynthesizeAction::Disconnect()
{
    for (Obj::IConstCaptureParam* axis : {m_x, m_y})
        if (axis != nullptr)
        {
            Core::ICommand* capture = &m_captureForward;
            Core::ICommand* release = &m_releaseForward;
            axis->GetCaptureEvent().RemoveListener(capture, false);
            axis->GetReleaseEvent().RemoveListener(release, false);
        }
    // Gestures still held on the targets are given back.
    if (m_gestures > 0)
        for (Obj::ICaptureParam* param : m_params)
            if (param != nullptr)
                param->Release();
    m_gestures = 0;
    m_property = nullptr;
    m_x = nullptr;
    m_y = nullptr;
    m_closest = nullptr;
    m_params.clear();
}

void CPCSynthesizeAction::OnCapture()
{
    if (m_gestures++ == 0)
        for (Obj::ICaptureParam* param : m_params)
            if (param != nullptr)
                param->Capture();
}

void CPCSynthesizeAction::OnRelease()
{
    if (m_gestures <= 0)
        return;
    if (--m_gestures == 0)
        for (Obj::ICaptureParam* param : m_params)
            if (param != nullptr)
                param->Release();
}

bool CPCSynthesizeAction::IsLocked(const Obj::ICaptureParam& param) const
{
    return m_ignoreLocked && DataModel::IsLockedByMetadata(&param.GetInfo());
}

void CPCSynthesizeAction::Execute()
{
    if (m_property == nullptr || m_x == nullptr || m_y == nullptr)
        return;
    const CPCADataPropertyValue* map = PCMapOf(*m_property);
    if (map == nullptr)
        return;
    const int variables = map->GetModel().GetVariablesCount();
    const std::size_t n = std::min(m_params.size(), static_cast<std::size_t>(std::max(variables, 0)));
    if (n == 0)
        return;
    std::vector<double> values(static_cast<std::size_t>(variables), 0.0);
    const int nearest = map->GetMap().Synthesize(PCPositionOf(*m_x), PCPositionOf(*m_y), values.data());
    if (nearest < 0)
        return;
    OnCapture();
    for (std::size_t index = 0; index < m_params.size(); ++index)
    {
        Obj::ICaptureParam* param = m_params[index];
        if (param == nullptr || IsLocked(*param))
            continue;
        const Obj::IConstParamInfo& info = param->GetInfo();
        if (index >= n)
        {
            param->SetValue(info.GetDefault());
            continue;
        }
        double v = values[index];
        if (v > 1.0 || std::isnan(v))
            v = 1.0;
        else if (v < 0.0)
            v = 0.0;
        const double defaultPosition = info.GetPositionMapper().ValueToPosition(info.GetDefault());
        if (v < 1e-10)
            v = 0.0;
        else if (v > 0.9999999999)
            v = 1.0;
        else if (std::abs(v - defaultPosition) <= 1e-10)
            v = defaultPosition;
        param->SetValue(info.GetPositionMapper().PositionToValue(v));
    }
    OnRelease();
    if (m_closest != nullptr)
        SetPCParamInGesture(*m_closest, static_cast<double>(nearest));
}

ICustomAction* CPCProjectActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    return new CPCProjectAction(PCAttribute(attributes, "property_id"), PCAttribute(attributes, "x_param_id"),
                                PCAttribute(attributes, "y_param_id"), PCAttribute(attributes, "param_ids"));
}

ICustomAction* CPCSynthesizeActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    const char* ignore = attributes.GetValue("ignore_locked_params");
    return new CPCSynthesizeAction(PCAttribute(attributes, "property_id"), PCAttribute(attributes, "x_param_id"),
                                   PCAttribute(attributes, "y_param_id"), PCAttribute(attributes, "param_ids"),
                                   PCAttribute(attributes, "closest_item_param_id"),
                                   ignore != nullptr && std::string(ignore) == "true");
}

} // namespace Orvel::AppEngine
