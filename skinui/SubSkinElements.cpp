// The sub-skin element OVML_WIDGET: its pass 1 pre-load, which reads the
// sub-skin's own pass 1 so that what it refers to in this skin is published,
// and its pass 2 begin, which makes the sub-skin widget in a WIDGET container
// and publishes its objects.

#include <memory>
#include <string>

#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/description/StringInfo.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/factory/ValueWrappers.h"
#include "skin/model/SkinModel.h"
#include "skinui/CustomWidgetParser.h"
#include "skinui/SkinUI.h"
#include "skinui/SkinUIElementsHandler.h"
#include "skinui/SkinUIVocabularies.h"
#include "skinui/SubSkinLightWidget.h"
#include "skinui/SubSkinPersistentData.h"
#include "skinui/SkinUIWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

namespace Obj = DataModel::Objects;

using CSourceObject = DataModel::TCaptureValueWrapper<CGUISubSkinLightWidget, Obj::IConstStringInfo,
                                                      Obj::CStringInfo, const char*, const char*>;
using CLoadEnabledObject =
    DataModel::TCaptureValueWrapper<CGUISubSkinLightWidget, Obj::IConstParamInfo, Obj::CParamInfo, bool, bool>;

bool HasText(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* text = attributes.GetValue(name);
    return text != nullptr && text[0] != '\0';
}

} // namespace

std::vector<std::pair<std::string, ICustomWidgetParser*>> CSkinUIElementsHandler::GetCustomWidgetParsers() const
{
    std::vector<std::pair<std::string, ICustomWidgetParser*>> parsers;
    for (const SCustomParser& custom : m_customParsers)
        parsers.emplace_back(custom.name, custom.parser);
    return parsers;
}

Skin::CSkinParserContext* CSkinUIElementsHandler::MakeSubSkinContext(const Core::IConstNamedAttributes& attributes) const
{
    Skin::CSkinParserContext* context = m_parser.CopyContext(GetImportFlags(attributes));
    if (!m_documentPath.empty())
        context->skinChain.push_back(m_documentPath);
    ++context->skinDepth;
    return context;
}

bool CSkinUIElementsHandler::PreLoadSubSkin(const Core::IConstNamedAttributes& attributes)
{
    CollectDragDropIds(attributes);
    const bool file = HasText(attributes, "src");
    if (!file && !HasText(attributes, "innerOVML"))
        return true;

    CHandlerState snapshot;
    GetCurrentState(snapshot);
    ISkinUI& owner = m_parentSkinUI != nullptr ? *m_parentSkinUI : m_skinUI;
    CGUISubSkinLightWidget subSkin(owner, m_resourceProvider, snapshot, MakeSubSkinContext(attributes));
    subSkin.SetCustomElementHandlers(GetCustomWidgetParsers());
    subSkin.SetRootPath(attributes.GetValue("root_path"));
    Core::IMessageLog* log = m_log;
    CoreUtilities::CMemMessageLog none;
    const bool result = subSkin.PreParse(attributes.GetValue(file ? "src" : "innerOVML"), file ? 0 : 1,
                                         log != nullptr ? *log : none);
    // What the sub-skin refers to is published here, where it lives.
    if (result)
        subSkin.GetSkinData().GetSkinModel().GetRequiredObjects()->CopyNamesTo(m_modelFactory.GetRequiredObjects(),
                                                                               nullptr, nullptr);
    return result;
}

bool CSkinUIElementsHandler::BeginSubSkin(const Core::IConstNamedAttributes& attributes)
{
    if (!BeginWidget(attributes))
        return false;

    CHandlerState snapshot;
    GetCurrentState(snapshot);
    ISkinUI& owner = m_parentSkinUI != nullptr ? *m_parentSkinUI : m_skinUI;
    auto* subSkin = new CGUISubSkinLightWidget(owner, m_resourceProvider, snapshot, MakeSubSkinContext(attributes));
    subSkin->SetShowInfo(Skin::GetBoolAttribute(attributes, "show_info"));
    subSkin->SetShowWarnings(!Skin::IsValueFalse(attributes, "show_warnings"));
    subSkin->SetShowMessages(!Skin::IsValueFalse(attributes, "show_messages"));
    subSkin->SetLogFilePath(attributes.GetValue("log_file_path"));
    subSkin->SetFallbackToDefault(Skin::GetBoolAttribute(attributes, "fallback_to_default"));
    subSkin->SetCustomElementHandlers(GetCustomWidgetParsers());
    subSkin->SetRootPath(attributes.GetValue("root_path"));

    const char* src = attributes.GetValue("src");
    const char* inner = attributes.GetValue("innerOVML");
    if (HasText(attributes, "src"))
    {
        subSkin->SetInitialSource(src, 0);
        subSkin->SetDefaultSource(src);
    }
    else if (HasText(attributes, "innerOVML"))
    {
        subSkin->SetInitialSource(inner, 1);
    }
    if (HasText(attributes, "src") || HasText(attributes, "innerOVML"))
    {
        subSkin->SetLoadEnabled(!Skin::IsValueFalse(attributes, "load_enabled"));
        AddPostOpenCommand(new Core::TReturnCommand<CGUISubSkinLightWidget, bool>(
            subSkin, &CGUISubSkinLightWidget::RequestLoad));
    }

    // The model disconnects the sub-skin with its objects; the skin UI owns it.
    ISkinModel& model = m_skinUI.GetSkinModel();
    model.AddConnection(subSkin, 0);
    bool result = true;
    if (const char* id = attributes.GetValue("id"); id != nullptr && id[0] != '\0')
    {
        ISkinModelExposure* required = &m_modelFactory.GetRequiredObjects();
        if (const std::string subId = ReferencedSubId(attributes, "src"); !subId.empty())
        {
            auto* object = new CSourceObject(subSkin, &CGUISubSkinLightWidget::GetFileSource,
                                             &CGUISubSkinLightWidget::SetFileSource, &subSkin->GetSourceChangedEvent());
            object->GetWritableInfo().CopyFrom(Obj::CStringInfo(subId.c_str(), nullptr, src));
            result = model.AddObject(subId.c_str(), static_cast<Obj::ICaptureString*>(object), required, 1) && result;
        }
        if (const std::string subId = ReferencedSubId(attributes, "innerOVML"); !subId.empty())
        {
            auto* object = new CSourceObject(subSkin, &CGUISubSkinLightWidget::GetInlineSource,
                                             &CGUISubSkinLightWidget::SetInlineSource,
                                             &subSkin->GetInlineTextChangedEvent());
            object->GetWritableInfo().CopyFrom(Obj::CStringInfo(subId.c_str(), nullptr, inner));
            result = model.AddObject(subId.c_str(), static_cast<Obj::ICaptureString*>(object), required, 1) && result;
        }
        if (const std::string subId = ReferencedSubId(attributes, "load_enabled"); !subId.empty())
        {
            auto* object = new CLoadEnabledObject(subSkin, &CGUISubSkinLightWidget::IsLoadEnabled,
                                                  &CGUISubSkinLightWidget::SetLoadEnabled);
            object->GetWritableInfo().CopyFrom(Obj::CParamInfo(0, 0.0, 1.0, 0.0, "Load Enabled", nullptr, nullptr,
                                                               new Obj::CEnumToText("Disabled;Enabled", 0, false)));
            result = model.AddObject(subId.c_str(), static_cast<Obj::ICaptureParam*>(object), required, 1) && result;
        }
        if (const std::string subId = ReferencedSubId(attributes, "loaded"); !subId.empty())
        {
            const Obj::CParamInfo info(0, 0.0, 1.0, 0.0, "Loaded", nullptr, nullptr,
                                       new Obj::CEnumToText("Not loaded;Loaded", 0, false));
            auto* object = CreateConstValueWrapper(static_cast<ISkinWidget*>(subSkin), &ISkinWidget::IsLoaded,
                                                   &subSkin->GetLoadedChangedEvent(), nullptr, info);
            result =
                model.AddObject(subId.c_str(), static_cast<Obj::IConstCaptureParam*>(object), required, 1) && result;
        }
        if (Skin::GetBoolAttribute(attributes, "persistent"))
        {
            // Presets and undo steps of this skin hold the sub-skin's source and state.
            const std::string subId = std::string(id) + ".persistent_data";
            auto* property = new CSubSkinPersistentWrapper(*subSkin);
            const bool described = m_modelFactory.ReadObjectInfoAttributes(property->GetWritableInfo(), attributes, nullptr);
            result = model.AddObject(subId.c_str(), static_cast<Obj::ICaptureCustomProperty*>(property), nullptr, 1) &&
                     model.AddPersistentObject(subId.c_str(), nullptr) && described && result;
        }
    }
    m_skinUI.AddLightWidget(subSkin);
    return result;
}

} // namespace Orvel::AppEngine
