// The plug-in model's custom input properties: preparing their values for the
// model, following the processing set-up, emptying them on close, and the
// built-in plug-in values that wrap the model's own core.

#include "core/objects/ObjectsFactory.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "datamodel/persistence/CustomPropertySerializers.h"
#include "plugin/bridge/ModelObjectViews.h"
#include "plugin/model/AudioPluginCoreWrapper.h"
#include "plugin/model/AudioPluginInternals.h"
#include "plugin/values/DSPStateProperty.h"

namespace Orvel::Audio::Plugin
{

// The load handler of one custom input property: the model keeps one per
// property, watching the property's values through a view of it.
class CAudioPluginInternalsBase::CPropertyLoad
{
public:
    CPropertyLoad(CInputPropertyView::Element& element, System::IThreadInvoker* invoker)
        : view(element), handler(view, invoker)
    {
    }
    CInputPropertyView view;
    DataModel::CCustomPropertyDelayLoadHandler handler;
};

void CAudioPluginInternalsBase::CPropertyLoadDelete::operator()(CPropertyLoad* load) const
{
    delete load;
}

void CAudioPluginInternalsBase::PrepareInputProperties()
{
    CMTInputProperties& properties = m_bridge->GetInputProperties();
    for (int i = 0; i < properties.GetCount(); ++i)
    {
        auto& element = properties.GetElement(i);
        // Every value the property makes from now on is prepared for the model.
        DataModel::Objects::ICustomPropertyInit* init = m_customPropInitFactory.CreateInit();
        init->Connect(element.GetInfo());
        element.SetPostCreate(init);
        // And so is the value it holds already.
        if (DataModel::Objects::IDynamicPropertyValue* value = element.CreateValue())
        {
            const CProcessingSettings settings = GetProcessingSettings();
            ApplyPostCreateContext(*value, element.GetInfo().GetUserData(), GetPostCreateOwner(), &settings);
            element.AdoptValue(value);
        }
    }
    for (int i = 0; i < properties.GetCount(); ++i)
    {
        std::unique_ptr<CPropertyLoad, CPropertyLoadDelete> load(
            new CPropertyLoad(properties.GetElement(i), m_guiInvoker));
        m_delayLoad.push_back(std::move(load));
    }
}

void CAudioPluginInternalsBase::StopPropertyLoads()
{
    for (auto& load : m_delayLoad)
        load->handler.AttachPluginExtension(nullptr);
}

DataModel::CCustomPropertyDelayLoadHandler& CAudioPluginInternalsBase::GetDelayLoadHandler(int index)
{
    return m_delayLoad[static_cast<std::size_t>(index)]->handler;
}

DataModel::Objects::ICaptureCustomProperty* CAudioPluginInternalsBase::CreateCustomProperty()
{
    return new CDSPStateProperty(m_core.get(), &m_coreStateLock);
}

CProcessingSettings CAudioPluginInternalsBase::GetProcessingSettings() const
{
    Core::CLockGuard guard(m_processingSettingsLock);
    return m_processingSettings;
}

namespace
{

// Forgets the context and the preferences that preparing gave a value.
void ClearContextInterfaces(Runtime::IDynamicObject& value)
{
    if (auto* preferences =
            static_cast<IPreferencesConnect*>(value.GetInterface(Runtime::TypeIdOf<IPreferencesConnect>())))
        preferences->ConnectPreferences(nullptr);
    if (auto* metadata =
            static_cast<IMetadataConnect*>(value.GetInterface(Runtime::TypeIdOf<IMetadataConnect>())))
        metadata->DisconnectMetadata();
}

} // namespace

void CAudioPluginInternalsBase::EmptyCustomProperties()
{
    using DataModel::Objects::IDynamicPropertyValue;
    CMTInputProperties& inputs = m_bridge->GetInputProperties();
    for (int i = 0; i < inputs.GetCount(); ++i)
    {
        auto& element = inputs.GetElement(i);
        element.SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
        // Values a reader still holds keep no context that goes with the model.
        element.VisitRetired([](const IDynamicPropertyValue& value)
                             { ClearContextInterfaces(const_cast<IDynamicPropertyValue&>(value)); });
    }
    auto& outputs = m_bridge->GetOutputProperties();
    for (int i = 0; i < outputs.GetCount(); ++i)
    {
        auto& element = outputs.GetElement(i);
        {
            Core::CLockGuard guard(element);
            if (const IDynamicPropertyValue* held = element.GetHeld())
                ClearContextInterfaces(const_cast<IDynamicPropertyValue&>(*held));
        }
        element.SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
    }
}

void CAudioPluginInternalsBase::UnbindInputProperties()
{
    CMTInputProperties& inputs = m_bridge->GetInputProperties();
    for (int i = 0; i < inputs.GetCount(); ++i)
        inputs.GetElement(i).UnbindFromThread();
}

void CAudioPluginInternalsBase::UpdatePropertiesForProcessing(const CProcessingSettings& settings)
{
    CMTInputProperties& properties = m_bridge->GetInputProperties();
    Core::CLockGuard guard(m_bridge->GetInputsLock());
    for (int i = 0; i < properties.GetCount(); ++i)
    {
        auto& element = properties.GetElement(i);
        DataModel::Objects::IDynamicPropertyValue* value = element.CreateValue();
        if (value == nullptr)
            continue;
        auto* rate =
            static_cast<ISampleRateSettings*>(value->GetInterface(Runtime::TypeIdOf<ISampleRateSettings>()));
        auto* connect = static_cast<IAudioInit*>(value->GetInterface(Runtime::TypeIdOf<IAudioInit>()));
        const bool rateChanged = rate != nullptr && !(rate->GetSampleRate() == settings.sampleRate);
        if (rateChanged)
            rate->SetSampleRate(settings.sampleRate);
        if (connect != nullptr)
            connect->SetProcessingSettings(settings);
        // Set again so that the property's listeners (and the core) see the prepared value.
        if (rateChanged || connect != nullptr)
            element.AdoptValue(value);
        else
            delete value;
    }
}

void CAudioPluginInternalsBase::InstallSelfPlugins()
{
    using DataModel::Objects::IDynamicPropertyValue;
    CMTInputProperties& properties = m_bridge->GetInputProperties();
    for (int i = 0; i < properties.GetCount(); ++i)
    {
        auto& element = properties.GetElement(i);
        if (!IsSelfPluginProperty(element.GetInfo()))
            continue;
        // Made through the registry: the value belongs to the plug-in host, a higher layer.
        std::unique_ptr<IDynamicPropertyValue> value(
            Runtime::CreateRuntimeObjectAs<IDynamicPropertyValue>(kBuiltInPluginValueClassId));
        auto* holder = value != nullptr ? static_cast<IBuiltInPluginHolder*>(
                                              value->GetInterface(Runtime::TypeIdOf<IBuiltInPluginHolder>()))
                                        : nullptr;
        if (holder == nullptr)
            continue;
        holder->InstallPlugin(new CAudioPluginCoreWrapper(*this), nullptr);
        const CProcessingSettings settings = GetProcessingSettings();
        ApplyPostCreateContext(*value, element.GetInfo().GetUserData(), GetPostCreateOwner(), &settings);
        element.AdoptValue(value.release());
    }
}

} // namespace Orvel::Audio::Plugin
