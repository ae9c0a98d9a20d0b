// The elements of a MODEL section that tie existing objects together: the
// single links, the animated and text links, the two-way parameter connection
// and the multi-links. Each creates its link at once, hands it to the model
// (which pauses it with itself and owns it) and queues the bindings of its
// ends, which are looked up once every object of the section exists.

#include <memory>
#include <string>

#include "core/MessageLog.h"
#include "datamodel/capture/links/CaptureObjectLink.h"
#include "datamodel/capture/links/CaptureParamConnection.h"
#include "datamodel/capture/links/CaptureParamTimeLink.h"
#include "datamodel/capture/links/CaptureParamToStringLink.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "math/FormulaBuilder.h"
#include "math/FunctionsOperation.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/factory/ConnectCommands.h"
#include "skin/factory/LinkElements.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"
#include "skin/factory/FactoryWrapperInstances.h"

namespace Orvel::AppEngine
{

// Shared readers -----------------------------------------------------------------------------------

DataModel::Objects::MuxFunction GetParamMuxFunction(const Core::IConstNamedAttributes& attributes)
{
    return DataModel::Objects::GetMuxFunction(attributes.GetValue("mux_function"));
}

Math::TNFunctionsAggregate<Math::IFunction>*
CreateCurveMuxFunction(const Core::IConstNamedAttributes& attributes)
{
    using namespace Math;
    const char* name = attributes.GetValue("mux_function");
    if (name == nullptr)
        return nullptr;
    const std::string text(name);
    if (text == "+")
        return new TFunctionsOperation<&FunctionsLibrary::Sum>();
    if (text == "-")
        return new TFunctionsOperation<&FunctionsLibrary::Difference>();
    if (text == "/")
        return new TFunctionsOperation<&FunctionsLibrary::Division>();
    if (text == "*")
        return new TFunctionsOperation<&FunctionsLibrary::Product>();
    return nullptr;
}

std::vector<std::string> SplitIdentifierList(const char* identifiers)
{
    std::vector<std::string> entries;
    if (identifiers == nullptr || identifiers[0] == '\0')
        return entries;
    const std::string text(identifiers);
    std::string::size_type start = 0;
    while (true)
    {
        const std::string::size_type end = text.find(';', start);
        // A separator at the end leaves start equal to the text's length, where substr is still
        // valid and gives an empty string. So "a;" becomes "a" and "", and "a;;b" becomes "a", ""
        // and "b".
        entries.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return entries;
}

namespace
{

bool IsEmpty(const char* text)
{
    return text == nullptr || text[0] == '\0';
}

// Both ends named, else one line: "<element>: invalid <what>, missing
// <attribute> attribute.", naming `first` when `second` is present.
bool CheckEnds(CSkinModelFactory& factory, const Core::IConstNamedAttributes& attributes, const char* first,
               const char* second, const char* what)
{
    // Null and "" both count as missing. When both ends are missing the single line names
    // `second`: a link with neither attribute reports "to", and "from" is reported only when "to"
    // is there.
    const bool hasFirst = !IsEmpty(attributes.GetValue(first));
    const bool hasSecond = !IsEmpty(attributes.GetValue(second));
    if (hasFirst && hasSecond)
        return true;
    // Without a log the message is dropped, yet the caller still gets false.
    if (Core::IMessageLog* log = factory.GetMessageLog())
    {
        const std::string text = std::string(factory.GetParser().GetMessagePrefix()) + ": invalid " + what +
                                 ", missing " + (hasSecond ? first : second) + " attribute.";
        log->LogMessage(0, text.c_str(), 0);
    }
    return false;
}

bool CheckLinkEnds(CSkinModelFactory& factory, const Core::IConstNamedAttributes& attributes)
{
    return CheckEnds(factory, attributes, "from", "to", "link");
}

void LogError(CSkinModelFactory& factory, const char* text)
{
    if (Core::IMessageLog* log = factory.GetMessageLog())
        log->LogMessage(0, text, 0);
}

// Hands the link to the model and queues its two ends: `first` bound through
// `bindFirst`, then `second` through `bindSecond`.
template <class Source, class Target, class Link, class C1, class C2, class R1, class R2>
void BindEnds(CSkinModelFactory& factory, Link* link, const Core::IConstNamedAttributes& attributes,
              R1 (C1::*bindFirst)(Source*), const char* first, R2 (C2::*bindSecond)(Target*),
              const char* second)
{
    // Callers run CheckEnds first, so neither attribute value is null or empty here. The model
    // gets the link before the two commands that point to it are queued, and the link stays
    // without ends until those commands run.
    factory.GetModel().AddPausableConnection(link, 1);
    factory.AddLinkCommand(new TConnectCommand<Link, Source>(factory.GetLookupDictionary(), link, bindFirst,
                                                             attributes.GetValue(first)));
    factory.AddLinkCommand(new TConnectCommand<Link, Target>(factory.GetLookupDictionary(), link, bindSecond,
                                                             attributes.GetValue(second)));
}

// "trigger_condition" exactly "modify": only real source changes propagate.
// "capture_enabled" cleared only by "false" or "0".
template <class Link>
void ReadTriggerAndCapture(Link& link, const Core::IConstNamedAttributes& attributes)
{
    const char* trigger = attributes.GetValue("trigger_condition");
    link.SetModifyOnly(trigger != nullptr && std::string(trigger) == "modify");
    link.SetForwardCapture(!Skin::IsValueFalse(attributes, "capture_enabled"));
}

bool IsDiffMode(const Core::IConstNamedAttributes& attributes)
{
    // Exact match: absent, "Diff" or any other text means normal mode.
    const char* mode = attributes.GetValue("mode");
    return mode != nullptr && std::string(mode) == "diff";
}

// A "formula" of "variable" (default "x") as the link's response function,
// else the "response_curve" keyword. False (logged) for a formula that does
// not compile; the link keeps its response then.
template <class Link>
bool ReadResponse(CSkinModelFactory& factory, Link& link, const Core::IConstNamedAttributes& attributes)
{
    // A formula takes precedence: when the attribute is present, even empty, "response_curve" is
    // not read, also not as a fallback for a formula that fails.
    const char* formula = attributes.GetValue("formula");
    if (formula == nullptr)
    {
        link.SetResponseCurve(
            static_cast<int>(Skin::GetResponseCurveAttribute(attributes, "response_curve")));
        return true;
    }
    const char* variable = attributes.GetValue("variable");
    Math::IFunction* function =
        Math::CreateFunctionFromFormula(formula, variable != nullptr ? variable : "x");
    if (function == nullptr)
    {
        LogError(factory, "Cannot create curve for link, invalid formula.");
        return false;
    }
    link.SetFunction(function, true);
    return true;
}

// The link's mode as the parameter "<id>.mode" (0 normal, 1 diff), made only
// when some element or widget names it.
template <class Link>
bool ExposeMode(CSkinModelFactory& factory, Link& link, const Core::IConstNamedAttributes& attributes)
{
    // The parameter needs a name derived from the element's id, so an element without one, or
    // whose "<id>.mode" nobody requires, succeeds without making anything.
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
        return true;
    const std::string subId = std::string(id) + ".mode";
    if (!factory.IsRequired(subId.c_str()))
        return true;
    using CModeParam =
        DataModel::TCaptureValueWrapper<Link, Obj::IConstParamInfo, Obj::CParamInfo, bool, bool>;
    // The default comes from the link's current mode, so SetRelative must run before this helper,
    // as BeginParamLink and BeginParamConnection do. For id "gain" in diff mode the parameter is
    // "gain.mode" with range 0 to 1 and default 1, shown as "diff".
    Obj::CParamInfo info(0, 0.0, 1.0, link.IsRelative() ? 1.0 : 0.0, subId.c_str(), nullptr, nullptr,
                         new Obj::CEnumToText("normal;diff", 0, false));
    // Reads the attributes that start with "mode.", such as "mode.name". The outcome is kept in a
    // variable so that the parameter is still registered when the description fails.
    const bool described = factory.ReadObjectInfoAttributesBelow(info, attributes, "mode");
    auto* wrapper = new CModeParam(&link, &Link::IsRelative, &Link::SetRelative);
    wrapper->GetWritableInfo().CopyFrom(info);
    const bool registered = factory.GetModel().AddObject(
        subId.c_str(), static_cast<Obj::ICaptureParam*>(wrapper), &factory.GetRequiredObjects(), 1);
    return described && registered;
}

// A link of one source and one target with nothing but the common switches.
template <class Link, class Source, class Target>
bool BeginPlainLink(CSkinModelFactory& factory, const Core::IConstNamedAttributes& attributes)
{
    // The check comes before the allocation, so an element with a missing end creates no link at
    // all. Multi-links differ: BeginMultiLink receives a link that already exists.
    if (!CheckLinkEnds(factory, attributes))
        return false;
    auto* link = new Link();
    BindEnds<Source, Target>(factory, link, attributes, &Link::SetSource, "from", &Link::SetTarget, "to");
    ReadTriggerAndCapture(*link, attributes);
    return factory.ExposeEnabled(*link, attributes, nullptr);
}

// The part that every multi-link shares. The link is the model's from the
// start, so missing ends leave it created but unbound.
template <class Link, class Source, class Target>
bool BeginMultiLink(CSkinModelFactory& factory, Link* link, const Core::IConstNamedAttributes& attributes)
{
    factory.GetModel().AddPausableConnection(link, 1);
    ReadTriggerAndCapture(*link, attributes);
    // Failing here leaves the switches set but skips the bindings and the "enabled" handling of
    // ExposeEnabled, so no "<id>.enabled" parameter appears.
    if (!CheckLinkEnds(factory, attributes))
        return false;
    // Each entry becomes its own command: from="a;b" queues two AddSource calls in that order.
    // Entries are not filtered, so "a;" also queues a lookup for an empty identifier.
    for (const std::string& id : SplitIdentifierList(attributes.GetValue("from")))
        factory.AddLinkCommand(new TConnectCommand<Link, Source>(factory.GetLookupDictionary(), link,
                                                                 &Link::AddSource, id.c_str()));
    for (const std::string& id : SplitIdentifierList(attributes.GetValue("to")))
        factory.AddLinkCommand(new TConnectCommand<Link, Target>(factory.GetLookupDictionary(), link,
                                                                 &Link::AddTarget, id.c_str()));
    return factory.ExposeEnabled(*link, attributes, nullptr);
}

} // namespace

// Pre-parse ----------------------------------------------------------------------------------------

bool CSkinModelFactory::PreParseLink(const Core::IConstNamedAttributes& attributes)
{
    // A missing end is logged but does not fail the pre-parse; the Begin method of the element
    // repeats the check and returns false for it. Only complete links add names, so AddName never
    // gets null or an empty text from here.
    if (CheckLinkEnds(*this, attributes))
    {
        // Each attribute is one whole name here, without splitting at ';', because a single link
        // binds exactly one object at each end.
        m_requiredObjects->AddName(attributes.GetValue("from"));
        m_requiredObjects->AddName(attributes.GetValue("to"));
    }
    return true;
}

bool CSkinModelFactory::PreParseMultiLink(const Core::IConstNamedAttributes& attributes)
{
    if (CheckLinkEnds(*this, attributes))
    {
        // Both lists go to AddIdentifiers as whole texts, since a multi-link may name several
        // objects per end.
        AddIdentifiers(attributes.GetValue("from"));
        AddIdentifiers(attributes.GetValue("to"));
    }
    return true;
}

bool CSkinModelFactory::PreParseConnection(const Core::IConstNamedAttributes& attributes)
{
    // The ends of a connection are "id1" and "id2"; both objects have to be made, as for a link,
    // before the lookups queued by BeginParamConnection can find them.
    if (CheckEnds(*this, attributes, "id1", "id2", "connection"))
    {
        m_requiredObjects->AddName(attributes.GetValue("id1"));
        m_requiredObjects->AddName(attributes.GetValue("id2"));
    }
    return true;
}

// Single links -------------------------------------------------------------------------------------

bool CSkinModelFactory::BeginParamLink(const Core::IConstNamedAttributes& attributes)
{
    using Obj::CCaptureParamLink;
    if (!CheckLinkEnds(*this, attributes))
        return false;
    auto* link = new CCaptureParamLink();
    BindEnds<Obj::IConstCaptureParam, Obj::ICaptureParam>(
        *this, link, attributes, &CCaptureParamLink::SetSource, "from", &CCaptureParamLink::SetTarget, "to");
    ReadTriggerAndCapture(*link, attributes);
    link->SetRelative(IsDiffMode(attributes));
    // The three steps store their results instead of being chained with &&, so a bad formula does
    // not keep "reverse" and "enabled" from being applied and exposed.
    const bool response = ReadResponse(*this, *link, attributes);
    const bool reverse = ExposeReverse(*link, attributes, nullptr);
    const bool enabled = ExposeEnabled(*link, attributes, nullptr);
    link->SetNormalized(Skin::GetBoolAttribute(attributes, "normalized"));
    const bool result = response && reverse && enabled;
    // ExposeMode runs only after those steps have succeeded: with an invalid formula the link
    // exists and its bindings are queued, but "<id>.mode" is not made.
    return result && ExposeMode(*this, *link, attributes);
}

bool CSkinModelFactory::BeginParamToStringLink(const Core::IConstNamedAttributes& attributes)
{
    using Obj::CCaptureParamToStringLink;
    if (!CheckLinkEnds(*this, attributes))
        return false;
    // The ends start as null and are filled in by the commands that BindEnds queues. The thread
    // invoker comes from the model.
    auto* link = new CCaptureParamToStringLink(nullptr, nullptr, m_model.GetThreadInvoker());
    BindEnds<Obj::IConstCaptureParam, Obj::ICaptureString>(*this, link, attributes,
                                                           &CCaptureParamToStringLink::SetSource, "from",
                                                           &CCaptureParamToStringLink::SetTarget, "to");
    ReadTriggerAndCapture(*link, attributes);
    const bool enabled = ExposeEnabled(*link, attributes, nullptr);
    // A null prefix means the text attributes, such as "content" and "value_format", stand on the
    // link element itself.
    const bool text = ReadParamDataToTextAttributes(link->GetText(), attributes, nullptr);
    return enabled && text;
}

bool CSkinModelFactory::BeginParamAnimatedLink(const Core::IConstNamedAttributes& attributes)
{
    using Obj::CCaptureParamTimeLink;
    if (!CheckLinkEnds(*this, attributes))
        return false;
    auto* link = new CCaptureParamTimeLink(m_model.GetTimerProvider(), nullptr, nullptr);
    BindEnds<Obj::IConstCaptureParam, Obj::ICaptureParam>(*this, link, attributes,
                                                          &CCaptureParamTimeLink::SetSource, "from",
                                                          &CCaptureParamTimeLink::SetTarget, "to");
    ReadTriggerAndCapture(*link, attributes);
    // The attribute name also forms the parameter's identifier, so id "fade" can expose
    // "fade.refresh_time_ms".
    const bool refresh = ExposeRefreshTime(*link, attributes, "refresh_time_ms");
    // -1 stands for "not given" and leaves the link's own duration in place; writing -1 in the
    // skin has the same effect. Other values, 0 included, are passed on.
    const int duration = Skin::GetIntAttribute(attributes, "duration_ms", -1);
    if (duration != -1)
        link->SetDuration(duration);
    const bool enabled = ExposeEnabled(*link, attributes, nullptr);
    return refresh && enabled;
}

bool CSkinModelFactory::BeginCurveLink(const Core::IConstNamedAttributes& attributes)
{
    // The curve, surface, string and property links differ only in their types: the source is the
    // read-only interface, the target the writable one, and BeginPlainLink does the rest.
    return BeginPlainLink<Obj::CCaptureCurveLink, Obj::IConstCaptureCurve, Obj::ICaptureCurve>(*this,
                                                                                               attributes);
}

bool CSkinModelFactory::BeginSurfaceLink(const Core::IConstNamedAttributes& attributes)
{
    return BeginPlainLink<Obj::CCaptureSurfaceLink, Obj::IConstCaptureSurface, Obj::ICaptureSurface>(
        *this, attributes);
}

bool CSkinModelFactory::BeginStringLink(const Core::IConstNamedAttributes& attributes)
{
    return BeginPlainLink<Obj::CCaptureStringLink, Obj::IConstCaptureString, Obj::ICaptureString>(*this,
                                                                                                  attributes);
}

bool CSkinModelFactory::BeginPropertyLink(const Core::IConstNamedAttributes& attributes)
{
    return BeginPlainLink<Obj::CCaptureCustomPropertyLink, Obj::IConstCaptureCustomProperty,
                          Obj::ICaptureCustomProperty>(*this, attributes);
}

// The two-way connection ----------------------------------------------------------------------------

bool CSkinModelFactory::BeginParamConnection(const Core::IConstNamedAttributes& attributes)
{
    using Obj::CCaptureParamConnection;
    if (!CheckEnds(*this, attributes, "id1", "id2", "connection"))
        return false;
    auto* connection = new CCaptureParamConnection();
    // Both ends use the writable parameter interface, since either may have to follow the other; a
    // one-way link takes its source as IConstCaptureParam.
    BindEnds<Obj::ICaptureParam, Obj::ICaptureParam>(*this, connection, attributes,
                                                     &CCaptureParamConnection::SetFirst, "id1",
                                                     &CCaptureParamConnection::SetSecond, "id2");
    // Only the keyword is read here: unlike the links served by ReadResponse, a connection has no
    // "formula", and it does not read "trigger_condition" or "capture_enabled" either.
    connection->SetResponseCurve(
        static_cast<int>(Skin::GetResponseCurveAttribute(attributes, "response_curve")));
    connection->SetRelative(IsDiffMode(attributes));
    // On by default: only an explicit false value turns the constraint off.
    connection->SetConstraint(!Skin::IsValueFalse(attributes, "constraint"));
    const bool reverse = ExposeReverse(*connection, attributes, nullptr);
    const bool enabled = ExposeEnabled(*connection, attributes, nullptr);
    connection->SetNormalized(Skin::GetBoolAttribute(attributes, "normalized"));
    const bool result = reverse && enabled;
    return result && ExposeMode(*this, *connection, attributes);
}

// Multi-links ---------------------------------------------------------------------------------------

bool CSkinModelFactory::BeginParamMultiLink(const Core::IConstNamedAttributes& attributes)
{
    auto* link = new Obj::CMultipleCaptureParamLink();
    // The result is kept and the method goes on: with a missing end the link already belongs to
    // the model, so it is still configured while the element reports failure.
    const bool common =
        BeginMultiLink<Obj::CMultipleCaptureParamLink, Obj::IConstCaptureParam, Obj::ICaptureParam>(
            *this, link, attributes);
    const bool response = ReadResponse(*this, *link, attributes);
    // GetParamMuxFunction gives the mean for an absent or unknown name, so some reduction is set
    // in each case.
    link->SetMuxFunction(GetParamMuxFunction(attributes));
    link->SetNormalized(Skin::GetBoolAttribute(attributes, "normalized"));
    const bool reverse = ExposeReverse(*link, attributes, nullptr);
    // The window is held in single precision, as skins have always had it.
    if (attributes.GetValue("trigger_min") != nullptr)
    {
        // Presence of the attribute, not its value, switches a bound on, so trigger_min="0" gives
        // a lower bound of 0. The two bounds are independent: with trigger_min alone nothing is
        // done to the upper one.
        link->SetTriggerMinEnabled(true);
        // Going through float rounds the number: 0.1 arrives as about 0.100000001490116. Reading
        // it as a double would slightly move the bounds that existing skins get.
        link->SetTriggerMin(static_cast<double>(Skin::GetFloatValue(attributes, "trigger_min", 0.0F)));
    }
    if (attributes.GetValue("trigger_max") != nullptr)
    {
        link->SetTriggerMaxEnabled(true);
        link->SetTriggerMax(static_cast<double>(Skin::GetFloatValue(attributes, "trigger_max", 0.0F)));
    }
    return common && response && reverse;
}

bool CSkinModelFactory::BeginCurveMultiLink(const Core::IConstNamedAttributes& attributes)
{
    auto* link = new Obj::CMultipleCaptureCurveLink();
    const bool common =
        BeginMultiLink<Obj::CMultipleCaptureCurveLink, Obj::IConstCaptureCurve, Obj::ICaptureCurve>(
            *this, link, attributes);
    // CreateCurveMuxFunction hands over ownership, so the unique_ptr deletes the operation when
    // this method returns; the link receives a reference only.
    const std::unique_ptr<Math::TNFunctionsAggregate<Math::IFunction>> operation(
        CreateCurveMuxFunction(attributes));
    // An absent or unknown "mux_function" gives null here, and the link keeps the operation it was
    // constructed with.
    if (operation != nullptr)
        link->SetOperation(*operation);
    return common;
}

bool CSkinModelFactory::BeginStringMultiLink(const Core::IConstNamedAttributes& attributes)
{
    auto* link = new Obj::CMultipleCaptureStringLink();
    const bool common =
        BeginMultiLink<Obj::CMultipleCaptureStringLink, Obj::IConstCaptureString, Obj::ICaptureString>(
            *this, link, attributes);
    link->SetSeparator(attributes.GetValue("separator"));
    return common;
}

} // namespace Orvel::AppEngine
