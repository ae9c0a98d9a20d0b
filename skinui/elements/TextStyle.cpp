// The text style of an element: the font attributes that change the font of
// a text style level, the text attributes of a text drawer, the size rules of
// text widgets and the style of native edit boxes.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/objects/MessageLog.h"
#include "graphics/surface/FontManager.h"
#include "gui/controls/text/TextDrawer.h"
#include "gui/widgets/TextEditBox.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skinui/common/ColorChannels.h"
#include "skinui/common/FontProperties.h"
#include "skinui/handler/SkinUIElementsHandler.h"

namespace Orvel::AppEngine
{

namespace
{

// Halves round away from zero: 9 at a scale of 1.5 is 13.5 and becomes 14, and -13.5 becomes -14.
int RoundTextSize(double value)
{
    return static_cast<int>(std::lround(value));
}

// The decimal integer that the text starts with (an optional sign, then at
// least one digit); false when it starts with anything else.
bool LeadingInteger(const char* text, long& value)
{
    if (text == nullptr)
        return false;
    // Steps over one sign at most, so "+-3" fails the digit test, as do leading spaces. Checking
    // for a digit first matters because strtol returns 0 for text without a number, which would
    // look like a real zero.
    const char* digits = text + ((text[0] == '+' || text[0] == '-') ? 1 : 0);
    if (*digits < '0' || *digits > '9')
        return false;
    // Parsing stops at the first character that is not a digit, so "120%" gives 120 and "12pt"
    // gives 12. On a false return the caller's value is left as it was.
    value = std::strtol(text, nullptr, 10);
    return true;
}

// The first matching word's code, else the fallback.
struct STextStyleWord
{
    const char* word;
    int code;
};

// The comparison is exact and case-sensitive, and an unknown word is treated like a missing
// attribute. Callers mostly pass the setting in force as the fallback, so "Bold" for font_weight
// keeps the current weight instead of failing.
template <size_t N>
int WordCode(const Core::IConstNamedAttributes& attributes, const char* name, const STextStyleWord (&words)[N],
             int fallback)
{
    const char* value = attributes.GetValue(name);
    if (value == nullptr)
        return fallback;
    for (const STextStyleWord& word : words)
    {
        if (std::strcmp(value, word.word) == 0)
            return word.code;
    }
    return fallback;
}

bool TextStyleHasText(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr && value[0] != '\0';
}

} // namespace

// Edits the entry's font description in place. What it holds on entry is the base for relative
// sizes and the fallback for each attribute that is missing or not understood.
void CSkinUIElementsHandler::ApplyFontAttributes(SFontEntry& entry, const Core::IConstNamedAttributes& attributes)
{
    Graphics::IFontDescription& description = entry.font->GetDescription();
    if (TextStyleHasText(attributes, "font_face"))
        description.SetFaceName(attributes.GetValue("font_face"));

    static constexpr STextStyleWord kModes[] = {{"character", 1}, {"cell", 0}};
    const int mode = WordCode(attributes, "font_size_mode", kModes, entry.sizeMode);

    // "font_size" is tried first, and "font_height" counts when the former does not start with an
    // integer: font_size="large" with font_height="14" gives 14. If neither does, the height stays
    // as it is.
    const char* sizeText = nullptr;
    long n = 0;
    for (const char* name : {"font_size", "font_height"})
    {
        if (LeadingInteger(attributes.GetValue(name), n))
        {
            sizeText = attributes.GetValue(name);
            break;
        }
    }
    if (sizeText != nullptr)
    {
        const double scale = GetPixelScaleFactor();
        const int current = description.GetHeight();
        // A number without sign or percent is absolute and replaces the height: "10" at a pixel
        // scale of 1.5 sets 15. The signs are searched for in the whole text, not just at its
        // start.
        if (std::strpbrk(sizeText, "+-") == nullptr && std::strchr(sizeText, '%') == nullptr)
            description.SetHeight(RoundTextSize(static_cast<double>(n) * scale), mode);
        else
        {
            // A signed number is scaled and added: a current height of 20 with "-4" at scale 1.5
            // gives 20 - 6 = 14, and a result below 1 becomes 0. A percentage is a ratio, so it is
            // not scaled: 15 with "110%" gives 16, as the division truncates. The product is
            // formed in long long to keep it from overflowing int. A sign takes precedence over a
            // percent.
            int size = 0;
            if (std::strpbrk(sizeText, "+-") != nullptr)
            {
                size = current + RoundTextSize(static_cast<double>(n) * scale);
                if (size < 1)
                    size = 0;
            }
            else
                size = static_cast<int>(static_cast<long long>(current) * n / 100);
            // Relative sizes start from a height that was set in the previous mode, so changing
            // the mode at the same time mixes two measures. That is reported but still applied. An
            // absolute size does not depend on the old height and needs no message.
            if (mode != entry.sizeMode && m_log != nullptr)
            {
                const std::string line = std::string(m_parser.GetMessagePrefix()) + " font_size=" + sizeText +
                                         ": mixing font size modes may result in unexpected font size";
                m_log->LogMessage(1, line.c_str(), 0);
            }
            description.SetHeight(size, mode);
        }
    }
    // Stored after the comparison above, which needs the old mode, and stored even when no size is
    // given. Later relative sizes on this entry are then compared with the new mode.
    entry.sizeMode = mode;

    static constexpr STextStyleWord kWeights[] = {{"bold", 700}, {"normal", 400}};
    // From here on each fallback is read back from the description, so an absent attribute keeps
    // the value in force. The underline and italic flags pass through int codes and return to bool
    // with the comparison to 0.
    description.SetWeight(WordCode(attributes, "font_weight", kWeights, description.GetWeight()));
    static constexpr STextStyleWord kDecorations[] = {{"underline", 1}, {"none", 0}};
    description.SetUnderline(WordCode(attributes, "text_decoration", kDecorations, description.IsUnderline()) != 0);
    static constexpr STextStyleWord kStyles[] = {{"italic", 1}, {"normal", 0}};
    description.SetItalic(WordCode(attributes, "font_style", kStyles, description.IsItalic()) != 0);
    static constexpr STextStyleWord kQualities[] = {{"cleartype", 2}, {"anti_alias", 1}, {"no_anti_alias", 3}, {"default", 0}};
    description.SetQuality(WordCode(attributes, "font_quality", kQualities, description.GetQuality()));
}

// Copies the current style level into the drawer, then applies the element's own attributes.
// Unknown words do not make it fail; false means that publishing a property failed. publishFont
// affects the font properties alone, and the colours are published independently of it.
bool CSkinUIElementsHandler::ApplyTextAttributes(Graphics::CTextDrawer& drawer,
                                                 const Core::IConstNamedAttributes& attributes, bool publishFont)
{
    // Automatic sizing is off for both sides here; ApplyTextSize decides the final flags.
    drawer.SetAutoSizeFlags(false, false);
    drawer.SetScale(GetCurrentTextScaleFactor());
    drawer.SetFont(*GetCurrentFont().font);
    drawer.SetTextColor(GetCurrentTextColor());

    // The same flag controls both the drawing and the publishing below: without a background
    // colour the background is transparent and its colour channels are not published.
    const bool background = TextStyleHasText(attributes, "background_color");
    drawer.SetTransparentBackground(!background);
    if (background)
    {
        Skin::CColor colour;
        Skin::GetColorAttribute(colour, attributes, "background_color", Skin::CColor{});
        drawer.SetBackgroundColor(Graphics::CColor{colour.red, colour.green, colour.blue});
    }

    static constexpr STextStyleWord kTransforms[] = {{"lowercase", Graphics::kTextTransformLowerCase},
                                            {"uppercase", Graphics::kTextTransformUpperCase}};
    drawer.SetTextTransform(
        static_cast<Graphics::ETextTransform>(WordCode(attributes, "text_transform", kTransforms, drawer.GetTextTransform())));
    static constexpr STextStyleWord kFits[] = {{"truncate", Graphics::kTextFitTruncate},
                                      {"ellipsis", Graphics::kTextFitEllipsis},
                                      {"abbreviate", Graphics::kTextFitAbbreviate}};
    drawer.SetFitText(static_cast<Graphics::ETextFitMode>(WordCode(attributes, "fit_text", kFits, drawer.GetFitText())));

    // The format is changed in a copy and set back as a whole, so fields not touched here keep the
    // drawer's values.
    Graphics::CTextFormat format = drawer.GetTextFormat();
    // The assignment drops all earlier flags. Bit 1 is set unless "multiline" is true, and bit 2
    // stands for word breaking: no attributes give 1, "multiline" with "word_break" gives 2, and
    // "word_break" alone gives 3.
    format.flags = Skin::GetBoolAttribute(attributes, "multiline") ? 0u : 1u;
    if (Skin::GetBoolAttribute(attributes, "word_break"))
        format.flags |= 2u;
    static constexpr STextStyleWord kHorizontal[] = {{"left", 0}, {"right", 2}};
    // Code 1 is centred, so a missing alignment and any word not in the table, "center" included,
    // mean centred. The vertical alignment works the same way.
    format.horizontalAlignment = WordCode(attributes, "text_h_align", kHorizontal, 1);
    static constexpr STextStyleWord kVertical[] = {{"top", 0}, {"bottom", 2}};
    format.verticalAlignment = WordCode(attributes, "text_v_align", kVertical, 1);
    format.angle = GetCurrentFontEscapement();
    drawer.SetTextFormat(format);

    const char* id = attributes.GetValue("id");
    // With publishFont false the || stops before the call and the result starts as true.
    bool result =
        !publishFont || PublishFontProperties(m_modelFactory, GetPixelScaleFactor(), id, attributes, drawer);
    // The check is needed before the names are built, because a std::string cannot be made from a
    // null pointer. For id="title" the names are "title.text_color" and "title.background_color".
    if (id != nullptr && id[0] != '\0')
    {
        using Graphics::CTextDrawer;
        const std::string textColour = std::string(id) + ".text_color";
        if (m_modelFactory.IsRequired(textColour.c_str()))
            result = PublishColorChannels(m_modelFactory, textColour, attributes, drawer, &CTextDrawer::GetTextColor,
                                          &CTextDrawer::SetTextColor) &&
                     result;
        const std::string backgroundColour = std::string(id) + ".background_color";
        if (background && m_modelFactory.IsRequired(backgroundColour.c_str()))
            result = PublishColorChannels(m_modelFactory, backgroundColour, attributes, drawer,
                                          &CTextDrawer::GetBackgroundColor, &CTextDrawer::SetBackgroundColor) &&
                     result;
    }
    return result;
}

// Must run after ApplyTextAttributes, since the measurement depends on the font and format. The
// two out parameters tell the caller which sides have a stated size, for use in the layout.
void CSkinUIElementsHandler::ApplyTextSize(Graphics::CTextDrawer& drawer, const Core::IConstNamedAttributes& attributes,
                                           bool& widthGiven, bool& heightGiven)
{
    // -1 stands for "not stated". Automatic sizing is decided separately, by whether the attribute
    // has text: width="-1" is neither given nor automatic, so the drawer takes the width measured
    // here without the automatic flag.
    const double width = Skin::GetAttributeStrictNumber(attributes, "width", -1);
    const double height = Skin::GetAttributeStrictNumber(attributes, "height", -1);
    const bool autoWidth = !TextStyleHasText(attributes, "width");
    const bool autoHeight = !TextStyleHasText(attributes, "height");
    // An automatic width follows the text and offers no edge to break lines at, so the word break
    // bit set by ApplyTextAttributes is taken out again.
    if (autoWidth)
    {
        Graphics::CTextFormat format = drawer.GetTextFormat();
        format.flags &= ~2u;
        drawer.SetTextFormat(format);
    }
    drawer.SetAutoSizeFlags(autoWidth, autoHeight);
    widthGiven = width != -1;
    heightGiven = height != -1;
    const double scale = GetPixelScaleFactor();
    // Passing the stated width lets the height be measured for text laid out in that width; 0 is
    // passed when there is none. Stated sides then replace the measured ones: width="100" at scale
    // 1.25 gives 125, with the height still taken from the text.
    Core::C2DSize size = drawer.ComputeTextSize(widthGiven ? RoundTextSize(width * scale) : 0);
    if (heightGiven)
        size.height = RoundTextSize(height * scale);
    if (widthGiven)
        size.width = RoundTextSize(width * scale);
    drawer.SetSize(size);
}

bool CSkinUIElementsHandler::ApplyEditBoxAttributes(GUI::Widgets::CTextEditBoxBase& box,
                                                    const Core::IConstNamedAttributes& attributes)
{
    const Graphics::CColor text = GetCurrentTextColor();
    box.SetTextColor({text.red, text.green, text.blue});
    // The box's own colour is the default for "background_color", and the resulting background is
    // in turn the default for the colour used while editing.
    const GUI::SWindowColour rest = box.GetBackgroundColor();
    Skin::CColor background;
    Skin::GetColorAttribute(background, attributes, "background_color", Skin::CColor{rest.red, rest.green, rest.blue});
    box.SetBackgroundColor({background.red, background.green, background.blue});
    // While edited: "background_edit_color" when given, else the background.
    Skin::CColor edited;
    Skin::GetColorAttribute(edited, attributes, "background_edit_color", background);
    box.SetTextBackgroundColor({edited.red, edited.green, edited.blue});
    box.SetShowEdges(!Skin::IsValueFalse(attributes, "show_edges"));
    // A missing attribute leaves the box's alignment alone, and an unknown word keeps it too. This
    // differs from ApplyTextAttributes, where both mean centred.
    if (attributes.GetValue("text_h_align") != nullptr)
    {
        static constexpr STextStyleWord kAlignments[] = {{"left", 0}, {"right", 2}, {"center", 1}};
        box.SetTextAlignment(WordCode(attributes, "text_h_align", kAlignments, box.GetTextAlignment()));
    }
    box.SetSelectOnFocus(Skin::GetBoolAttribute(attributes, "select_on_focus"));
    box.SetFont(*GetCurrentFont().font);
    box.SetChangeOnType(Skin::GetBoolAttribute(attributes, "change_on_type"));

    // The attributes and the size are applied before the box is added. Each step runs even if an
    // earlier one failed, and the failures are combined in the result.
    bool result = ApplyNativeWidgetAttributes(box, attributes, true);
    ApplyNativeWidgetSize(box, attributes);
    result = AddNativeWidget(&box, attributes, false, true, true, true, true) && result;
    // The box is used again after AddNativeWidget, so it must still exist here even when that call
    // reported a failure.
    return PublishFontProperties(m_modelFactory, GetPixelScaleFactor(), attributes.GetValue("id"), attributes, box) &&
           result;
}

} // namespace Orvel::AppEngine
