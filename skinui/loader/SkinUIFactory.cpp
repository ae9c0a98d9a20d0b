/*
 * Turns a skin document, given as a file or as text, into a built skin by parsing it twice with
 * one shared parser. The first pass collects what the second needs, such as defines and
 * identifiers; the second builds the root as SKIN opens and finishes the skin as it closes. The
 * element handler, with its model factory and skin UI, is shared by both passes, while the host
 * receives the header texts, the background and the window settings. A successful first pass is
 * remembered for one load, so a caller that turns to another document in between must reset first.
 */
#include "skinui/loader/SkinUIFactory.h"

#include <cmath>
#include <cstring>

#include "core/strings/CharString.h"
#include "core/objects/DynamicObject.h"
#include "core/objects/MessageLog.h"
#include "core/files/Paths.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamValueToText.h"
#include "graphics/drawers/ColorDrawer.h"
#include "graphics/drawers/GraphicsBase.h"
#include "graphics/drawers/ImageGraphics.h"
#include "graphics/resources/ImageResources.h"
#include "gui/core/light/LightWidget.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "gui/layout/LayoutCell.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/factory/ConnectCommands.h"
#include "skin/factory/ValueWrappers.h"
#include "skin/model/SkinModel.h"
#include "skinui/common/SkinUI.h"
#include "skinui/common/SkinWidget.h"
#include "skinui/common/SkinWidgetOpenList.h"
#include "skinui/loader/SkinUIWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

using CSkinBegin = Core::TArgReturnCommand<CSkinUIFactory, bool, const Core::IConstNamedAttributes&>;

} // namespace

// The host is asked for its skin UI while this object is still being constructed, so the host must
// already have it. CGUISkinWidget meets this by declaring m_skinData and m_parser before m_loader.
CSkinUIFactory::CSkinUIFactory(Core::IMessageLog* log, Skin::CSkinParser& parser, ISkinWidget& host,
                               Graphics::CResourcesManagerProxy* resourceProvider, ISkinUI* parentSkinUI)
    : m_log(log), m_parser(parser), m_host(host),
      m_handler(log, parser, host.GetSkinUI(), resourceProvider, parentSkinUI)
{
    Reset();
    // Load registers the same pair again, because it resets the parser's handlers before the
    // second pass.
    m_handler.RegisterBuildElement(
        "SKIN", new CSkinBegin(this, &CSkinUIFactory::BeginSkin),
        new Core::TReturnCommand<CSkinUIFactory, bool>(this, &CSkinUIFactory::EndSkin));
    // This goes to the model factory, not to the parser; both passes call ApplyDefinesToParser
    // before they parse.
    m_handler.GetModelFactory().SetDefine("_blend_mode_requires_buffering_", "false");
}

CSkinUIFactory::~CSkinUIFactory()
{
    Reset();
}

// Without a log the message is dropped. Progress is logged at level 2 here and the fatal error at
// level 0.
void CSkinUIFactory::Log(int level, const char* text) const
{
    if (m_log != nullptr)
        m_log->LogMessage(level, text, 0);
}

void CSkinUIFactory::Reset()
{
    // A pre-parse that no load followed must not make a later load of another
    // document skip its own.
    m_preParsed = false;
    m_handler.Reset();
}

bool CSkinUIFactory::LoadFromFile(const char* path, const CModelState* initialState)
{
    return Load(path, true, initialState);
}

bool CSkinUIFactory::LoadFromText(const char* text, const CModelState* initialState)
{
    return Load(text, false, initialState);
}

// On success the next load skips its own first pass without comparing its source with this one.
// The caller must therefore load the same document next, or call Reset.
bool CSkinUIFactory::PreParseFile(const char* path)
{
    return PreParse(path, true);
}

bool CSkinUIFactory::PreParseText(const char* text)
{
    return PreParse(text, false);
}

// Gives the handler the absolute, normalized path of the document. A relative path is resolved
// against the parser's current directory; a text or a null source gives an empty path.
void CSkinUIFactory::NoteDocument(const char* source, bool isFile)
{
    std::string path;
    if (isFile && source != nullptr)
    {
        Core::TDynamicVector<char> text;
        text = source;
        Core::MakePathAbsolute(text, m_parser.GetCurrentDirectory());
        Core::NormalizePath(text);
        // Copied out because the buffer ends with this block, while the path is used after it.
        path = text.GetString();
    }
    m_handler.SetDocumentPath(path.c_str());
}

// Pass 1: runs the light handlers over the whole document and builds no root. Handlers and root
// name are set anew, since the parser may still carry those of an earlier build pass.
bool CSkinUIFactory::PreParse(const char* source, bool isFile)
{
    NoteDocument(source, isFile);
    m_parser.ResetHandlers();
    m_parser.SetRootElementName("SKIN");
    Log(2, isFile ? "Pre-Parsing the model..." : "Pre-Parsing the skin...");
    m_parser.RegisterBeginHandler("SKIN", new CSkinBegin(this, &CSkinUIFactory::PreParseSkin));
    m_handler.RegisterPreParseHandlers();
    m_handler.GetModelFactory().ApplyDefinesToParser();
    // A failed pass also overwrites the flag, so the next load tries pass 1 again instead of
    // relying on an older success.
    m_preParsed = isFile ? m_parser.ParseFile(source) : m_parser.ParseText(source);
    return m_preParsed;
}

// Pass 2, preceded by pass 1 unless one has just succeeded. For example, PreParseFile followed by
// LoadFromFile parses the file twice in all, and a second LoadFromFile parses it twice more,
// because the flag is used up by the first.
bool CSkinUIFactory::Load(const char* source, bool isFile, const CModelState* initialState)
{
    bool result = m_preParsed || PreParse(source, isFile);
    if (result)
    {
        NoteDocument(source, isFile);
        Log(2, isFile ? "Parsing the skin..." : "Parsing the string...");
        m_parser.ResetHandlers();
        m_parser.SetRootElementName("SKIN");
        // EndSkin pops one extra level for each of these flags, so they must not carry over from
        // an earlier load.
        m_innerCell = false;
        m_innerWidget = false;
        m_handler.RegisterBuildElement(
            "SKIN", new CSkinBegin(this, &CSkinUIFactory::BeginSkin),
            new Core::TReturnCommand<CSkinUIFactory, bool>(this, &CSkinUIFactory::EndSkin));
        m_handler.RegisterBuildHandlers();
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        factory.ApplyDefinesToParser();
        // The factory holds the caller's state only while the document is parsed. It is taken back
        // below whether parsing succeeds or not, so no pointer to it stays behind.
        factory.SetRestoreState(initialState);
        result = isFile ? m_parser.ParseFile(source) : m_parser.ParseText(source);
        factory.SetRestoreState(nullptr);
    }
    // Cleared after a failure too: a pre-parse serves one load at most.
    m_preParsed = false;
    // Logged for a failure of either pass, after whatever the handlers have logged themselves.
    if (!result)
        Log(0, kFatalError);
    return result;
}

// The SKIN element ---------------------------------------------------------------------------

bool CSkinUIFactory::PreParseSkin(const Core::IConstNamedAttributes& attributes)
{
    // Seventeen significant digits let a double be read back unchanged: 1.5 is written as 1.5, and
    // 1.1 as 1.1000000000000001.
    Core::CCharString factor;
    factor.Format("%.17g", m_handler.GetPixelScaleFactor());
    // Defined while SKIN opens, so it is in place before the child elements are parsed.
    m_parser.SetDefine("PIXEL_SCALE_FACTOR", factor.GetString());
    m_handler.GetSkinUI().GetSkinModel().SetName(attributes.GetValue("id"));
    // The right-click action may be one that a widget publishes.
    if (const char* id = attributes.GetValue("right_click_action"); id != nullptr && id[0] != '\0')
        m_handler.GetModelFactory().AddIdentifiers(id);
    return true;
}

bool CSkinUIFactory::BeginSkin(const Core::IConstNamedAttributes& attributes)
{
    // A skin is top-level when no enclosing layout cell was given. This must be settled before
    // AttachRoot and the window step below, which both depend on it.
    m_handler.SetTopLevelSkin(m_handler.GetRootState().layoutCell == nullptr);
    ISkinModel& model = m_handler.GetSkinUI().GetSkinModel();
    if (const char* id = attributes.GetValue("id"))
        model.SetName(id);
    m_handler.SetHostWidget(
        Runtime::GetInterfaceAs<GUI::IWidget>(model.GetObjects()->GetObject("orvelUI.widget")));

    // The model side of the root: script options, refresh times and the
    // model's built-in objects ("alive", the GUI capture objects), which a
    // skin without a MODEL element needs as well.
    CSkinModelFactory& factory = m_handler.GetModelFactory();
    // A failure is kept in the result while the rest of the root is still built. For the same
    // reason the later calls stand to the left of the && operator: on the right, an earlier
    // failure would skip them.
    bool result = factory.BeginModel(attributes, false);
    // Nothing opens while the skin is built: the host (or the enclosing list)
    // arms the list, and only then are the native windows made, in document order.
    m_handler.GetSkinUI().GetOpenList().SetArmed(false);
    if (!m_handler.IsModelOnly())
        m_handler.PushOpenList(&m_handler.GetSkinUI().GetOpenList());
    // The parent's priority is taken over before ApplyHeader, so that a refresh_priority of this
    // skin is applied after it.
    if (ISkinUI* parent = m_handler.GetParentSkinUI())
        m_handler.GetSkinUI().SetRefreshPriority(parent->GetRefreshPriority());

    ApplyHeader(attributes);
    m_handler.PushTextStyle(attributes, true);
    result = AttachRoot(attributes) && result;

    if (const char* text = attributes.GetValue("window.opacity"); text != nullptr && text[0] != '\0')
    {
        // Set before the window objects are published, because the opacity parameter is described
        // with the host's current opacity.
        m_host.SetSkinOpacity(CSkinUIElementsHandler::ReadOpacity(attributes, "window.opacity"));
    }
    // The window belongs to the top-level skin: a sub-skin has none of its own.
    if (m_handler.GetParentSkinUI() != nullptr || !m_handler.IsTopLevelSkin())
        return result;
    return PublishWindowObjects(attributes) && result;
}

void CSkinUIFactory::ApplyHeader(const Core::IConstNamedAttributes& attributes)
{
    // The header texts are set also when absent, so that a reused host does
    // not show the previous skin's name or author.
    m_host.SetSkinAuthor(attributes.GetValue("author"));
    m_host.SetSkinName(attributes.GetValue("name"));
    m_host.SetSkinComment(attributes.GetValue("comment"));
    m_host.SetSkinLanguageVersion(attributes.GetValue("language_version"));
    m_host.SetSkinEngineVersion("2.7.4");
    // Unlike the texts, these three switches are touched only when their attribute is present;
    // otherwise the host's values stay.
    if (attributes.GetValue("show_warnings") != nullptr)
        m_host.SetShowWarnings(Skin::GetBoolAttribute(attributes, "show_warnings"));
    if (attributes.GetValue("show_info") != nullptr)
        m_host.SetShowInfo(Skin::GetBoolAttribute(attributes, "show_info"));
    if (attributes.GetValue("show_messages") != nullptr)
        m_host.SetShowMessages(Skin::GetBoolAttribute(attributes, "show_messages"));
    if (const char* path = m_parser.GetFileAttribute(attributes, "log_file_path"))
    {
        // The path is an array owned by this block and freed right after the call, so the pointer
        // is not valid beyond it.
        m_host.SetLogFilePath(path);
        delete[] path;
    }
    // Without the attribute the host keeps its own priority.
    if (attributes.GetValue("refresh_priority") != nullptr)
    {
        // Any value other than the two below, an empty one included, gives 0.
        int priority = 0;
        if (Skin::IsValueEqual(attributes, "refresh_priority", "normal"))
            priority = 1;
        else if (Skin::IsValueEqual(attributes, "refresh_priority", "high"))
            priority = 2;
        m_host.SetRefreshPriority(priority);
    }
}

// Applies right_click_action and answers whether the root must take mouse input. Absent clears the
// host's command, empty installs an action that does nothing, and a name is connected later, when
// the skin is linked.
bool CSkinUIFactory::ApplyRightClick(const Core::IConstNamedAttributes& attributes)
{
    // Read before the command is cleared below, so a command the host had until now still counts
    // in the answer.
    bool mouseSensitive = m_host.GetRightClickCommand() != nullptr;
    const char* id = attributes.GetValue("right_click_action");
    // Until linking sets the named action (or when it names none), the host has none.
    if (id == nullptr || id[0] != '\0')
        m_host.SetRightClickCommand(nullptr, false);
    if (id == nullptr)
        return mouseSensitive;
    if (id[0] == '\0')
    {
        // Right clicks on the skin do nothing: no default behaviour of the host runs.
        m_host.SetRightClickCommand(new DataModel::Objects::CAction(nullptr, false), true);
    }
    else
    {
        // SKIN opens before its children are parsed, so the named action may not exist yet and its
        // lookup waits for linking. The root counts as mouse sensitive already.
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        factory.AddLinkCommand(new TConnectCommand<ISkinWidget, DataModel::Objects::IConstAction>(
            factory.GetLookupDictionary(), &m_host, &ISkinWidget::SetRightClickAction, id));
        mouseSensitive = true;
    }
    // Disconnecting the skin leaves the host without its right-click command.
    using CSetter = Core::TArgCommand<ISkinWidget, DataModel::Objects::IConstAction*>;
    m_handler.GetSkinUI().AddConnection(
        new Core::TArgCommandWrapper<CSetter>(CSetter(&m_host, &ISkinWidget::SetRightClickAction), nullptr, 0));
    return mouseSensitive;
}

// Gives the host its background, works out the root's size and attaches the root to the native
// widget or, for a sub-skin without one, to the enclosing light container. With neither, nothing
// is attached and the result stays true.
bool CSkinUIFactory::AttachRoot(const Core::IConstNamedAttributes& attributes)
{
    const bool topLevel = m_handler.IsTopLevelSkin();
    const bool mouseSensitive = ApplyRightClick(attributes);

    // The background: an image as it is, tiled or stretched; else a colour (black
    // without one), or nothing at all for an embedded skin without colour and for
    // a transparent one.
    const char* colour = attributes.GetValue("background_color");
    Graphics::I2DGraphics* drawer = nullptr;
    bool autoSize = true;
    Graphics::ISharedImageResource* image = nullptr;
    Graphics::ISharedImageResource* mouseMask = nullptr;
    const bool hasImage = m_handler.LoadImageSource(attributes, {"background_image"}, image, mouseMask);
    // Without an image no drawer takes the mask, so it is deleted here; deleting null does
    // nothing.
    if (!hasImage)
        delete mouseMask;
    if (hasImage)
    {
        auto* imageDrawer = new Graphics::CImageGraphics;
        imageDrawer->SetImage(image, mouseMask);
        imageDrawer->SizeToImage();
        const bool repeat = Skin::GetBoolAttribute(attributes, "repeat");
        const bool stretch = Skin::GetBoolAttribute(attributes, "stretch");
        // With both attributes set, stretch wins because it is applied last.
        if (repeat)
            imageDrawer->SetFillMode(Graphics::CImageGraphics::kFillRepeat);
        if (stretch)
            imageDrawer->SetFillMode(Graphics::CImageGraphics::kFillStretch);
        // Only an image drawn as it is turns this off; a tiled or stretched image, a colour and an
        // empty background leave it on.
        autoSize = repeat || stretch;
        drawer = imageDrawer;
    }
    else if ((colour == nullptr || colour[0] == '\0') &&
             (!topLevel || Skin::IsValueEqual(attributes, "transparent", "true")))
    {
        // A colour wins over transparent: a skin with both attributes gets the colour drawer
        // below.
        drawer = new Graphics::C2DEmptyGraphics(true, true);
    }
    else
    {
        Skin::CColor value;
        Skin::GetColorAttribute(value, attributes, "background_color", Skin::CColor{});
        drawer = new Graphics::CColorDrawer(Graphics::CColor{value.red, value.green, value.blue}, true);
    }
    // Set before the root's size is read, as the root can take its size from its drawing.
    m_host.SetGraphics(drawer);

    GUI::ILightWidget& root = m_host.GetRootLightWidget();
    const double scale = m_handler.GetPixelScaleFactor();
    // The root's own size at this scale; a given dimension replaces its own,
    // and then the other one keeps the root's size as it is.
    Core::C2DSize size = root.GetSize();
    // -1 stands for an absent dimension. At scale 1.5 a root of 400 by 300 becomes 600 by 450 with
    // neither given, but 750 by 300 with only a width of 500. Halves round away from zero, so a
    // width of 101 gives 152.
    const double width = Skin::GetAttributeStrictNumber(attributes, "width", -1.0);
    const double height = Skin::GetAttributeStrictNumber(attributes, "height", -1.0);
    if (width == -1.0 && height == -1.0)
    {
        size.width = static_cast<int>(std::lround(size.width * scale));
        size.height = static_cast<int>(std::lround(size.height * scale));
    }
    if (width != -1.0)
        size.width = static_cast<int>(std::lround(width * scale));
    if (height != -1.0)
        size.height = static_cast<int>(std::lround(height * scale));

    // A top-level skin is in light mode unless the attribute is false; an embedded one takes the
    // mode from the root state and its own attribute is not read.
    m_handler.SetRootLightMode(topLevel ? !Skin::IsValueFalse(attributes, "light_mode")
                                        : m_handler.GetRootState().lightMode);
    bool result = true;
    bool attached = false;
    if (GUI::IWidget* widget = m_host.GetWidget())
    {
        widget->SetSize(size);
        result = m_handler.ApplyNativeWidgetAttributes(*widget, attributes, mouseSensitive);
        result =
            m_handler.AddLightWidgetHost(widget, &root, attributes, autoSize, true, true, false, false) && result;
        attached = true;
    }
    else if (m_handler.GetCurrentLightContainer() != nullptr)
    {
        // A sub-skin: its root joins the enclosing skin's light container.
        root.SetSize(size);
        result = m_handler.AddLightWidget(&root, attributes, mouseSensitive, autoSize, true, true, false);
        attached = true;
    }
    if (attached && topLevel)
    {
        // Finish shows the root cell once the whole skin is built.
        Layout::ILayoutCell* cell = m_handler.GetCurrentLayoutCell();
        if (cell != nullptr)
            cell->SetDisplay(false);
        m_handler.SetRootLayoutCell(cell);
    }
    return result;
}

// Adds the window's objects to the model, each only when the factory reports its name as required.
// An opacity object that the model already has is left in place.
bool CSkinUIFactory::PublishWindowObjects(const Core::IConstNamedAttributes& attributes)
{
    namespace Obj = DataModel::Objects;
    CSkinModelFactory& factory = m_handler.GetModelFactory();
    ISkinModel& model = m_handler.GetSkinUI().GetSkinModel();
    bool result = true;
    if (factory.IsRequired("window.opacity") && model.GetObjects()->GetObject("window.opacity") == nullptr)
    {
        Obj::CParamInfo info(2, 0.0, 1.0, m_host.GetSkinOpacity(), "Window Opacity", nullptr, nullptr,
                             new Obj::CParamValueToText("%.2f", false, "{value}"));
        // The attributes may change the description, so they are read before it is copied into the
        // wrapper. A failure here still lets the object be added, and only the result becomes
        // false.
        const bool described = factory.ReadObjectInfoAttributesBelow(info, attributes, "window.opacity");
        using COpacity = DataModel::TCaptureValueWrapper<ISkinWidget, Obj::IConstParamInfo, Obj::CParamInfo,
                                                         double, double>;
        // The value itself stays in the host: the wrapper reads and writes it through the host's
        // getter and setter.
        auto* wrapper = new COpacity(&m_host, &ISkinWidget::GetSkinOpacity, &ISkinWidget::SetSkinOpacity);
        wrapper->GetWritableInfo().CopyFrom(info);
        result = model.AddObject("window.opacity", static_cast<Obj::ICaptureParam*>(wrapper),
                                 &factory.GetRequiredObjects(), 1) &&
                 described;
    }
    if (factory.IsRequired("window.loaded"))
    {
        const Obj::CParamInfo info(0, 0.0, 1.0, 0.0, "Window Loaded", nullptr, nullptr,
                                   new Obj::CEnumToText("Not loaded;Loaded", 0, false));
        // A read-only value taken from the host, which announces changes through its
        // loaded-changed event.
        auto* loaded = CreateConstValueWrapper(&m_host, &ISkinWidget::IsLoaded,
                                               &m_host.GetLoadedChangedEvent(), nullptr, info);
        result = model.AddObject("window.loaded", static_cast<Obj::IConstCaptureParam*>(loaded),
                                 &factory.GetRequiredObjects(), 1) &&
                 result;
    }
    return result;
}

// Leaves the levels that the root entered, widget levels before layout levels, and only then
// finishes the skin. The answer of Finish becomes the result of the SKIN element.
bool CSkinUIFactory::EndSkin()
{
    m_handler.PopWidgetLevel();
    if (m_innerWidget)
        m_handler.PopWidgetLevel();
    if (m_innerCell)
        m_handler.PopLayoutLevel();
    m_handler.PopLayoutLevel();
    return m_handler.Finish();
}

} // namespace Orvel::AppEngine
