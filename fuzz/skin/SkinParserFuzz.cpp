// Skins come from users and from skin authors: any text must parse to the end
// with logged errors at worst, through every directive, the replay of recorded
// content into the text writer and the attribute readers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/objects/MessageLog.h"
#include "core/objects/NamedAttributes.h"
#include "math/formula/FormulaParse.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/SkinParserToXmlString.h"

namespace
{

using Orvel::Core::CNamedAttributes;
using Orvel::Core::IConstNamedAttributes;
using namespace Orvel::Skin;

class CBegin : public CBeginHandler
{
public:
    using Body = bool (*)(CSkinParser&, const IConstNamedAttributes&);
    CBegin(CSkinParser& parser, Body body) : m_parser(parser), m_body(body) {}
    bool Execute(const IConstNamedAttributes& attributes) override { return m_body(m_parser, attributes); }

private:
    CSkinParser& m_parser;
    Body m_body;
};

class CEnd : public CEndHandler
{
public:
    using Body = bool (*)(CSkinParser&);
    CEnd(CSkinParser& parser, Body body) : m_parser(parser), m_body(body) {}
    bool Execute() override { return m_body(m_parser); }

private:
    CSkinParser& m_parser;
    Body m_body;
};

// Elements one input may go through, replays included. Under the sanitizers
// each element costs some 20 microseconds, so the inputs that expand up to the
// budget (a REPEAT or a collection of a huge count, which mutations find at
// once) set the pace of a run: at 20000 they took about 0.4 s each. 2000 still
// reaches the budget's stop in a few steps.
constexpr long long kElementBudget = 2000;

// Elements whose content is replayed later, as inline SVG is. A document cut
// short inside one leaves the recording to the parser, which drops it.
bool BeginRecording(CSkinParser& parser, const IConstNamedAttributes& attributes)
{
    parser.StartRecording(attributes);
    return true;
}

bool ReplayRecording(CSkinParser& parser)
{
    std::unique_ptr<CNamedAttributes> attributes;
    const std::unique_ptr<IParsedTemplate> recorded(parser.StopRecording(&attributes));
    if (!recorded)
        return false;
    const std::unique_ptr<CSkinParserContext> context(
        parser.CopyContext(CSkinParser::kCopyFilePath | CSkinParser::kCopyVariables |
                           CSkinParser::kCopyTemplates | CSkinParser::kCopyDefinitions));
    Orvel::CoreUtilities::CMemMessageLog log;
    CSkinParserToXmlString writer(&log);
    writer.SetElementBudget(kElementBudget);
    writer.Reset();
    writer.SetContext(*context);
    const std::unique_ptr<IParsedTemplateInstance> instance(
        recorded->CreateInstance(CNamedAttributes(), writer));
    // Recorded content has no placeholder: one call replays all of it.
    return instance->Process();
}

// The readers element handlers use.
bool ReadValues(CSkinParser& parser, const IConstNamedAttributes& attributes)
{
    double number = 0.0;
    int integer = 0;
    parser.GetNumberOrFormula(attributes, "v", number);
    parser.GetIntOrFormula(attributes, "n", integer);
    CColor colour;
    GetColorAttribute(colour, attributes, "color", CColor{});
    GetIntAttribute(attributes, "v", 0);
    GetAttributeStrictNumber(attributes, "v", 0.0);
    GetResponseCurveAttribute(attributes, "response_curve");
    const std::unique_ptr<char[]> mask(
        parser.FindFileAttributeWithSuffixes(attributes, {"image"}, {"_mouse", "_mask"}));
    char* expanded = nullptr;
    parser.ExpandText(attributes.GetValue("text"), expanded);
    delete[] expanded;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The parser reads a zero-terminated text: stop at the first zero byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    Orvel::CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    parser.SetElementBudget(kElementBudget);
    parser.SetRootElementName("SKIN");
    parser.RegisterBeginHandler("svg", new CBegin(parser, &BeginRecording));
    parser.RegisterEndHandler("svg", new CEnd(parser, &ReplayRecording));
    parser.RegisterBeginHandler("VALUES", new CBegin(parser, &ReadValues));
    parser.ParseText(text.c_str());
    // Each input frees what it allocated (the thread's formula recognizers and
    // readers hold on to what the last text made them allocate): libFuzzer
    // reruns an input that left more blocks than it freed and then searches
    // the whole heap for leaks.
    Orvel::Math::CFormulaParse::ReleaseThreadSet();
    Orvel::Skin::CSkinParser::ReleaseThreadReaders();
    return 0;
}
