// Operations that many element handlers share: the push state object, the viewer
// refresh action, the binding of a viewer to another parameter's description and
// the default tooltip font.

#include <memory>
#include <optional>
#include <string>

#include "core/base/Command.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/controls/ControlInterfaces.h"
#include "datamodel/controls/ParamViewerConfig.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "graphics/surface/FontManager.h"
#include "graphics/resources/ImageResources.h"
#include "gui/controls/images/PushableImageGraphics.h"
#include "gui/controls/input/WidgetStates.h"
#include "skin/SkinAttributes.h"
#include "skin/factory/ConnectCommands.h"
#include "skin/model/SkinModel.h"
#include "skinui/common/SkinUI.h"
#include "skinui/handler/SkinUIElementsHandler.h"

#include "skin/model/AppScriptEngine.h"
#include "skinui/loader/SkinUIWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

namespace Obj = DataModel::Objects;
using CPushedParam = DataModel::TCaptureValueWrapper<GUI::CPushableWidgetState, Obj::IConstParamInfo,
                                                     Obj::CParamInfo, bool, bool>;

// Binds a viewer configuration to the description of the parameter named by the
// element, once the model's objects exist. Without an identifier the viewer
// keeps its own settings.
class CParamInfoBinding : public virtual Core::TIReturnCommand<bool>
{
public:
    // The command runs later than the handler, so the id is copied into a string of its own
    // instead of keeping the attribute's pointer. The dictionary and the configuration are held by
    // reference and have to outlive the command.
    CParamInfoBinding(const Runtime::IConstAppObjectsDictionary& dictionary, DataModel::Controls::CParamViewerConfig& config,
                      const char* id)
        : m_dictionary(dictionary), m_config(config), m_id(id != nullptr ? std::make_optional<std::string>(id) : std::nullopt)
    {
    }
    bool Execute() override
    {
        // No id counts as success, while an id that is present but finds no description makes the
        // command return false.
        if (!m_id)
            return true;
        // A description object: the model publishes a parameter's as "<id>.info".
        auto* info = GetTypedObject<Obj::IConstParamInfo>(m_dictionary, m_id->c_str(), true);
        // A failed lookup leaves the configuration untouched rather than clearing it.
        if (info != nullptr)
            m_config.SetParamInfo(info);
        return info != nullptr;
    }

private:
    const Runtime::IConstAppObjectsDictionary& m_dictionary;
    DataModel::Controls::CParamViewerConfig& m_config;
    // Without a value there was no attribute. An empty text is still a value and goes through the
    // lookup.
    const std::optional<std::string> m_id;
};

} // namespace

bool CSkinUIElementsHandler::PublishPushState(GUI::CPushableWidgetState& state,
                                              const Core::IConstNamedAttributes& attributes)
{
    const std::string subId = ReferencedSubId(attributes, "pushed");
    // Publishing is optional: without a sub id there is nothing to do, and the handler's result is
    // not affected.
    if (subId.empty())
        return true;
    // Read-only for the skin: the wrapper is registered as a read-only parameter.
    auto* wrapper = new CPushedParam(&state, &GUI::CPushableWidgetState::IsPushed,
                                     &GUI::CPushableWidgetState::SetPushed, &state.GetPushedChangedEvent());
    // The default is the state at this moment, 1.0 if pushed. In the text list "up" stands for 0
    // and "down" for 1.
    wrapper->GetWritableInfo().CopyFrom(Obj::CParamInfo(0, 0.0, 1.0, state.IsPushed() ? 1.0 : 0.0, "Pushed", nullptr,
                                                        nullptr, new Obj::CEnumToText("up;down", 0, false)));
    // The const interface is what keeps the skin from writing, although the wrapper itself was
    // given a setter.
    return m_modelFactory.GetModel().AddObject(subId.c_str(), static_cast<Obj::IConstCaptureParam*>(wrapper),
                                               &m_modelFactory.GetRequiredObjects(), 1);
}

// Offers the viewer's Update method as an action object. The sub id is looked up under "Update",
// while the action carries the name "Invalidate".
bool CSkinUIElementsHandler::PublishViewerRefresh(DataModel::Controls::IUpdate& viewer,
                                                  const Core::IConstNamedAttributes& attributes)
{
    const std::string subId = ReferencedSubId(attributes, "Update");
    if (subId.empty())
        return true;
    // The command keeps a plain pointer to the viewer, so the viewer has to exist for as long as
    // the action can be triggered.
    auto* action = new Obj::CAction(new Core::TCommand<DataModel::Controls::IUpdate>(
                                        &viewer, &DataModel::Controls::IUpdate::Update),
                                    true);
    action->GetWritableActionInfo().SetName("Invalidate");
    m_modelFactory.GetModel().AddObject(subId.c_str(), static_cast<Obj::IConstAction*>(action),
                                        &m_modelFactory.GetRequiredObjects(), 1);
    return true;
}

// Nothing is looked up here. The link command does that later, when parameters declared after this
// element exist as well, so a wrong id shows up in the command's result and not in this method.
void CSkinUIElementsHandler::BindParamInfo(DataModel::Controls::CParamViewerConfig& config,
                                           const Core::IConstNamedAttributes& attributes, const char* prefix,
                                           bool missingFails)
{
    // With the prefix "x_" this gives "x_param_info_id"; a null prefix gives plain
    // "param_info_id".
    const std::string name = std::string(prefix != nullptr ? prefix : "") + "param_info_id";
    const char* id = attributes.GetValue(name.c_str());
    // Replacing the null keeps the command from taking its early successful return, so the lookup
    // is carried out.
    if (id == nullptr && missingFails)
        id = "";
    m_modelFactory.AddLinkCommand(new CParamInfoBinding(m_modelFactory.GetLookupDictionary(), config, id));
    // The matching disconnect is registered along with every binding, with or without an id. It
    // stores the configuration's address, which must stay valid until the connections are
    // released.
    m_skinUI.AddConnection(new Core::TCommand<DataModel::Controls::CParamViewerConfig>(
        &config, &DataModel::Controls::CParamViewerConfig::Disconnect));
}

bool CSkinUIElementsHandler::CompileRenderScript(IAppScriptEngine& engine, const char* source,
                                                 const Core::IConstNamedAttributes& attributes, const char* what,
                                                 Core::ICommand*& render)
{
    // Cleared first, so every early return leaves a null command behind. In model-only mode the
    // method returns true with a null command, so callers must test the pointer as well as the
    // result.
    render = nullptr;
    if (IsModelOnly())
        return true;
    // Compiling is an extra interface that an engine may lack. In that case the error is logged
    // and the element fails.
    auto* loader = dynamic_cast<IScriptLoader*>(&engine);
    if (loader == nullptr)
    {
        Log(0, (std::string("The script engine cannot compile a ") + what + ".").c_str());
        return false;
    }
    render = loader->CompileCommand(source, attributes.GetValue("id"), m_parser.GetCurrentFilePath(),
                                    m_parser.GetCurrentLineNumber() - 1);
    if (render == nullptr)
        return false;
    // The model takes over the compiled command, so the caller may use the pointer but must not
    // delete it.
    AdoptOwned(m_modelFactory.GetModel(), render);
    return true;
}

// The font is created on the first call and kept in the member, so later calls return the same
// description. The reference is valid only while that member holds the font.
const Graphics::IFontDescription& CSkinUIElementsHandler::GetDefaultTooltipFont()
{
    // The windowing layer has no tooltip control of its own whose font could be
    // asked for: the framework's default font is the tooltip font.
    if (m_tooltipFont == nullptr)
        m_tooltipFont = std::make_shared<Graphics::CSharedFont>(Graphics::GetFontManager(),
                                                                Graphics::GetDefaultSystemFont().GetDescription());
    return m_tooltipFont->GetDescription();
}

bool CSkinUIElementsHandler::LoadPushableStateImages(DataModel::GUIWidgets::CPushableImageWidgetGraphics& drawer,
                                                     const Core::IConstNamedAttributes& attributes)
{
    struct SStateImage
    {
        GUI::PushableWidget::EStateValue state;
        // Combined with "image" to name the attributes of one state; the normal state has no
        // suffix.
        const char* suffix;
    };
    // The normal image first: the other states fall back to its file.
    static constexpr SStateImage kStates[] = {
        {GUI::PushableWidget::kNormal, ""},         {GUI::PushableWidget::kDisabled, "_disabled"},
        {GUI::PushableWidget::kHover, "_hover"},    {GUI::PushableWidget::kFocus, "_focus"},
        {GUI::PushableWidget::kPushed, "_pushed"},
    };
    for (const SStateImage& entry : kStates)
    {
        Graphics::ISharedImageResource* image = nullptr;
        Graphics::ISharedImageResource* mouseMask = nullptr;
        // A state without an image is skipped and is no failure. The loader may have set a mouse
        // mask even though it returned false, so the mask is deleted here; on success both
        // pointers go to the drawer. Deleting a null mask does nothing.
        if (LoadImageSource(attributes, {"image", entry.suffix}, image, mouseMask))
            drawer.SetImage(entry.state, image, mouseMask);
        else
            delete mouseMask;
    }
    // Called once after the loop, when all the images that could be loaded are in place.
    drawer.UpdateSize();
    return true;
}

} // namespace Orvel::AppEngine
