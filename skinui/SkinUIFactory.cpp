/*
 * Turns a skin document into a running user interface in two passes over the same source. The
 * first pass registers pre-parse handlers and collects what the second needs, such as the name and
 * the defines; the second registers build handlers that fill the skin UI through the elements
 * handler. Both passes share one parser, so its handlers are cleared and registered anew before
 * each. The SKIN element frames the build: its begin handler passes header attributes to the host
 * and opens the outer levels, its end handler closes them and finishes.
 */
#include "skinui/SkinUIFactory.h"

#include "core/CharString.h"
#include "core/DynamicObject.h"
#include "core/MessageLog.h"
#include "gui/core/WidgetInterfaces.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinModel.h"
#include "skinui/SkinUI.h"
#include "skinui/SkinWidget.h"

namespace Orvel::AppEngine
{

namespace
{

using CSkinBegin = Core::TArgReturnCommand<CSkinUIFactory, bool, const Core::IConstNamedAttributes&>;

} // namespace

CSkinUIFactory::CSkinUIFactory(Core::IMessageLog* log, Skin::CSkinParser& parser, ISkinWidget& host,
                               Graphics::CResourcesManagerProxy* resourceProvider, ISkinUI* parentSkinUI)
    : m_log(log), m_parser(parser), m_host(host),
      m_handler(log, parser, host.GetSkinUI(), resourceProvider, parentSkinUI)
{
    // Runs before the SKIN handlers are registered, so the registration below is made on a handler
    // that has just been reset.
    Reset();
    m_handler.RegisterBuildElement("SKIN", new CSkinBegin(this, &CSkinUIFactory::BeginSkin),
                                   new Core::TReturnCommand<CSkinUIFactory, bool>(this, &CSkinUIFactory::EndSkin));
    m_handler.GetModelFactory().SetDefine("_blend_mode_requires_buffering_", "false");
}

CSkinUIFactory::~CSkinUIFactory()
{
    Reset();
}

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

bool CSkinUIFactory::PreParseFile(const char* path)
{
    return PreParse(path, true);
}

bool CSkinUIFactory::PreParseText(const char* text)
{
    return PreParse(text, false);
}

bool CSkinUIFactory::PreParse(const char* source, bool isFile)
{
    // Handlers of an earlier pass would otherwise still be on the shared parser and run during
    // this one.
    m_parser.ResetHandlers();
    m_parser.SetRootElementName("SKIN");
    Log(2, isFile ? "Pre-Parsing the model..." : "Pre-Parsing the skin...");
    m_parser.RegisterBeginHandler("SKIN", new CSkinBegin(this, &CSkinUIFactory::PreParseSkin));
    m_handler.RegisterPreParseHandlers();
    m_handler.GetModelFactory().ApplyDefinesToParser();
    m_preParsed = isFile ? m_parser.ParseFile(source) : m_parser.ParseText(source);
    return m_preParsed;
}

bool CSkinUIFactory::Load(const char* source, bool isFile, const CModelState* initialState)
{
    // A successful pre-parse is taken to be of this same source; the two are not compared. If the
    // pre-parse made here fails, the build pass is skipped and only the error at the end is
    // logged.
    bool result = m_preParsed || PreParse(source, isFile);
    if (result)
    {
        Log(2, isFile ? "Parsing the skin..." : "Parsing the string...");
        m_parser.ResetHandlers();
        m_parser.SetRootElementName("SKIN");
        m_innerCell = false;
        m_innerWidget = false;
        m_handler.RegisterBuildElement(
            "SKIN", new CSkinBegin(this, &CSkinUIFactory::BeginSkin),
            new Core::TReturnCommand<CSkinUIFactory, bool>(this, &CSkinUIFactory::EndSkin));
        m_handler.RegisterBuildHandlers();
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        factory.ApplyDefinesToParser();
        factory.SetRestoreState(initialState);
        result = isFile ? m_parser.ParseFile(source) : m_parser.ParseText(source);
        // The saved state is the caller's and serves one parse only, so the pointer is dropped
        // whether or not the parse succeeded.
        factory.SetRestoreState(nullptr);
    }
    // One pre-parse serves one load: the next call parses twice again, even after a failure.
    m_preParsed = false;
    if (!result)
        Log(0, kFatalError);
    return result;
}

// The SKIN element ---------------------------------------------------------------------------

bool CSkinUIFactory::PreParseSkin(const Core::IConstNamedAttributes& attributes)
{
    // Seventeen significant digits carry a double through text without loss; 1.1 becomes
    // 1.1000000000000001 and reads back as the same value.
    Core::CCharString factor;
    factor.Format("%.17g", m_handler.GetPixelScaleFactor());
    m_parser.SetDefine("PIXEL_SCALE_FACTOR", factor.GetString());
    m_handler.GetSkinUI().GetSkinModel().SetName(attributes.GetValue("id"));
    return true;
}

bool CSkinUIFactory::BeginSkin(const Core::IConstNamedAttributes& attributes)
{
    m_handler.SetTopLevelSkin(m_handler.GetRootState().layoutCell == nullptr);
    ISkinModel& model = m_handler.GetSkinUI().GetSkinModel();
    if (const char* id = attributes.GetValue("id"))
        model.SetName(id);
    m_handler.SetHostWidget(Runtime::GetInterfaceAs<GUI::IWidget>(model.GetObjects()->GetObject("orvelUI.widget")));

    // The header of the skin and how its load is reported.
    if (const char* text = attributes.GetValue("author"))
        m_host.SetSkinAuthor(text);
    if (const char* text = attributes.GetValue("name"))
        m_host.SetSkinName(text);
    if (const char* text = attributes.GetValue("comment"))
        m_host.SetSkinComment(text);
    if (const char* text = attributes.GetValue("language_version"))
        m_host.SetSkinLanguageVersion(text);
    m_host.SetSkinEngineVersion("2.7.4");
    // The flags are passed on only when the attribute is present, so an absent one leaves the
    // host's setting alone.
    if (attributes.GetValue("show_warnings") != nullptr)
        m_host.SetShowWarnings(Skin::GetBoolAttribute(attributes, "show_warnings"));
    if (attributes.GetValue("show_info") != nullptr)
        m_host.SetShowInfo(Skin::GetBoolAttribute(attributes, "show_info"));
    if (attributes.GetValue("show_messages") != nullptr)
        m_host.SetShowMessages(Skin::GetBoolAttribute(attributes, "show_messages"));
    if (const char* path = m_parser.GetFileAttribute(attributes, "log_file_path"))
    {
        m_host.SetLogFilePath(path);
        // The path is an array handed over to this method, unlike the values from GetValue, which
        // are not freed here.
        delete[] path;
    }
    // A parent's priority wins over the attribute: with a parent at 2, a skin that asks for
    // "normal" still gets 2. Without a parent, a value other than "normal" or "high" leaves 0.
    int priority = 0;
    if (ISkinUI* parent = m_handler.GetParentSkinUI())
        priority = parent->GetRefreshPriority();
    else if (Skin::IsValueEqual(attributes, "refresh_priority", "normal"))
        priority = 1;
    else if (Skin::IsValueEqual(attributes, "refresh_priority", "high"))
        priority = 2;
    m_host.SetRefreshPriority(priority);

    if (!m_handler.IsModelOnly())
        m_handler.PushOpenList(&m_handler.GetSkinUI().GetOpenList());
    m_handler.PushTextStyle(attributes, true);
    return true;
}

bool CSkinUIFactory::EndSkin()
{
    // Widget levels are closed before layout levels. The inner flags add a second pop of their
    // kind, so with both set two widget levels and two layout levels are closed before the handler
    // finishes.
    m_handler.PopWidgetLevel();
    if (m_innerWidget)
        m_handler.PopWidgetLevel();
    if (m_innerCell)
        m_handler.PopLayoutLevel();
    m_handler.PopLayoutLevel();
    return m_handler.Finish();
}

} // namespace Orvel::AppEngine
