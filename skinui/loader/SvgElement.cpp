// The svg element: its begin handler records the inline markup, its end
// handler shows it in a CSvgLightWidget and publishes the markup and the
// current colour when the skin refers to them.

#include "skinui/loader/SvgElement.h"

#include <memory>
#include <string>

#include "core/objects/MessageLog.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParserToXmlString.h"
#include "skin/TemplateParser.h"
#include "skin/model/SkinModel.h"
#include "skinui/common/ColorChannels.h"
#include "skinui/handler/SkinUIElementsHandler.h"
#include "skinui/loader/SkinUIWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

namespace Obj = DataModel::Objects;
using CSvgText = DataModel::TCaptureValueWrapper<CSvgLightWidget, Obj::IConstStringInfo, Obj::CStringInfo,
                                                 const char*, const char*>;

// The recorded markup written back as XML text; false when the writing
// logged an error (its lines go on to `log`).
bool WriteSvgMarkup(Skin::CSkinParser& parser, Skin::IParsedTemplate& content, Core::IMessageLog* log,
                    std::string& markup)
{
    // The writer works on a copy of the parser's context, so variables, definitions and templates
    // used inside the markup resolve as they would in the skin.
    const std::unique_ptr<Skin::CSkinParserContext> context(
        parser.CopyContext(Skin::CSkinParser::kCopyFilePath | Skin::CSkinParser::kCopyVariables |
                           Skin::CSkinParser::kCopyDefinitions | Skin::CSkinParser::kCopyTemplates));
    // A log of its own lets the last line count the errors of this writing alone; the lines are
    // passed on afterwards.
    CoreUtilities::CMemMessageLog writerLog;
    Skin::CSkinParserToXmlString writer(&writerLog);
    // The content is SVG, so elements the skin does not know are expected here.
    writer.reportUnknownElements = false;
    writer.Reset();
    writer.SetContext(*context);
    const std::unique_ptr<Skin::IParsedTemplateInstance> instance(
        content.CreateInstance(Core::CNamedAttributes(), writer));
    if (instance)
        instance->Process();
    for (int i = 0; log != nullptr && i < writerLog.GetCount(); ++i)
        log->LogMessage(writerLog.GetLevel(i), writerLog.GetText(i), 0);
    const char* text = writer.GetOutput().GetString();
    markup = text != nullptr ? text : "";
    // Level 0 is the error level; lines of other levels are passed on but do not make the result
    // false.
    return instance != nullptr && writerLog.GetLevelCount(0) == 0;
}

} // namespace

// The base class gets the pointer and m_drawer refers to the same object, so the drawer must not
// be null.
CSvgLightWidget::CSvgLightWidget(Graphics::CSVGSourceGraphics* drawer)
    : CGraphicsLightWidget(drawer, true), m_drawer(*drawer)
{
}

void CSvgLightWidget::SetInnerSVG(const char* text)
{
    // Copied first, because the text may point into the drawer's own string, as the result of
    // GetInnerSVG does, and that string is about to be replaced.
    const std::string markup = text != nullptr ? text : "";
    if (markup == m_drawer.GetInnerSVG())
        return;
    m_drawer.SetInnerSVG(markup.c_str());
    Invalidate();
}

void CSvgLightWidget::SetCurrentColour(const Graphics::CColor& colour)
{
    // An unchanged colour causes no redraw.
    if (colour == m_drawer.GetCurrentColour())
        return;
    m_drawer.SetCurrentColour(colour);
    Invalidate();
}

bool CSkinUIElementsHandler::BeginSvg(const Core::IConstNamedAttributes& attributes)
{
    // The parser keeps the copy of the attributes and hands it back with the content.
    m_parser.StartRecording(attributes);
    return true;
}

// Builds the widget from the recorded content. Once the widget is made, a failing step lowers the
// result but does not stop the later ones.
bool CSkinUIElementsHandler::EndSvg()
{
    std::unique_ptr<Core::CNamedAttributes> kept;
    const std::unique_ptr<Skin::IParsedTemplate> content(m_parser.StopRecording(&kept));
    const Core::CNamedAttributes attributes = kept ? Core::CNamedAttributes(*kept) : Core::CNamedAttributes();
    std::string markup;
    // The order matters: the content is tested before it is used, and the markup is looked at
    // after it was written. Leaving here is before any style or widget level is pushed, so nothing
    // has to be popped.
    if (!content || !WriteSvgMarkup(m_parser, *content, m_log, markup) || markup.empty())
    {
        Log(0, "svg: the element has no content that can be written as SVG markup");
        return false;
    }

    Core::CNamedAttributes svgAttributes(attributes);
    // Size attributes are taken out of the drawer's copy only; the full set still goes to
    // ApplyWidgetSize and AddLightWidget below.
    svgAttributes.RemoveValue("height");
    svgAttributes.RemoveValue("width");
    PushTextStyle(svgAttributes, false);
    const double scale = GetPixelScaleFactor();
    auto* drawer = new Graphics::CSVGSourceGraphics();
    drawer->SetMessageLog(m_log);
    drawer->SetSource(markup.c_str(), &svgAttributes);
    drawer->SetScaleFactor(scale);
    const Graphics::CColor text = GetCurrentTextColor();
    Skin::CColor current{text.red, text.green, text.blue};
    // The text colour is both the starting value and the fallback, so it stays when there is no
    // "currentcolor" attribute.
    Skin::GetColorAttribute(current, attributes, "currentcolor", current);
    drawer->SetCurrentColour(Graphics::CColor{current.red, current.green, current.blue});
    // The common margin is the default of the two single ones. With margin='4', h_margin='10' and
    // a scale of 2, the horizontal margin is 20 and the vertical one 8.
    const double margin = Skin::GetDoubleValue(attributes, "margin", 0.0);
    drawer->SetHorizontalMargin(Skin::GetDoubleValue(attributes, "h_margin", margin) * scale);
    drawer->SetVerticalMargin(Skin::GetDoubleValue(attributes, "v_margin", margin) * scale);
    // Comes after the markup, scale and margins, since the size depends on them.
    drawer->SizeToContent();

    auto* widget = new CSvgLightWidget(drawer);
    ApplyWidgetSize(*drawer, attributes);
    bool result = AddLightWidget(widget, attributes, false, false, true, true, true);
    // Both levels are popped whether or not the widget could be added, which keeps the nesting
    // balanced for the next elements.
    PopWidgetLevel();
    PopLayoutLevel();

    const char* id = attributes.GetValue("id");
    if (id == nullptr || id[0] == '\0')
        return result;
    ISkinModel& model = m_modelFactory.GetModel();
    if (const std::string inner = ReferencedSubId(attributes, "innerSVG"); !inner.empty())
    {
        // Reads and writes of the published string go straight to the widget, so setting it
        // redraws the picture.
        auto* wrapper = new CSvgText(widget, &CSvgLightWidget::GetInnerSVG, &CSvgLightWidget::SetInnerSVG);
        Obj::CStringInfo info(inner.c_str());
        const bool described = m_modelFactory.ReadObjectInfoAttributesBelow(info, attributes, "innerSVG");
        wrapper->GetWritableInfo().CopyFrom(info);
        // AddObject stands first in the chain, so it runs even when an earlier step has failed.
        result = model.AddObject(inner.c_str(), static_cast<Obj::ICaptureString*>(wrapper),
                                 &m_modelFactory.GetRequiredObjects(), 1) &&
                 described && result;
    }
    // An id of "logo" gives "logo.currentcolor", which is published only if something in the skin
    // requires it.
    const std::string colour = std::string(id) + ".currentcolor";
    if (m_modelFactory.IsRequired(colour.c_str()))
        result = PublishColorChannels(m_modelFactory, colour, attributes, *widget, &CSvgLightWidget::GetCurrentColour,
                                      &CSvgLightWidget::SetCurrentColour) &&
                 result;
    return result;
}

} // namespace Orvel::AppEngine
