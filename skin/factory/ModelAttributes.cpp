// The attribute vocabulary shared by the elements of a MODEL section: object
// descriptions and their metadata, parameter descriptions, number formatting,
// switches exposed as sub-parameters, and the pre-parse and declaration rules.

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "core/Command.h"
#include "core/Enable.h"
#include "core/MessageLog.h"
#include "core/RefreshTime.h"
#include "core/StringFunctions.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/capture/links/ParamDataToText.h"
#include "datamodel/capture/objects/ParamTextEnumValueBuilderString.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/persistence/PropertyValueFiles.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/factory/ModelListeners.h"
#include "skin/factory/RuntimeObjectFactory.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/SkinModel.h"
#include "skin/factory/FactoryWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

using Obj::CParamInfo;
using Obj::CParamValueToText;
using Obj::IParamInfo;

constexpr const char* kEnumCountWarning =
    "the number of values in the enumeration list is different from specified min/max range";

std::string Prefixed(const char* prefix, const char* name)
{
    return std::string(prefix != nullptr ? prefix : "") + name;
}

// A switch of an object as a parameter: the wrapper reads and writes it
// through the object's own getter and setter.
using CEnableParam =
    DataModel::TCaptureValueWrapper<Core::IEnable, Obj::IConstParamInfo, CParamInfo, bool, bool>;
using CReverseParam =
    DataModel::TCaptureValueWrapper<DataModel::IReverse, Obj::IConstParamInfo, CParamInfo, bool, bool>;
using CRefreshTimeParam =
    DataModel::TCaptureValueWrapper<System::IRefreshTime, Obj::IConstParamInfo, CParamInfo, int, int>;
// The number format of a parameter's texts as a string of the model.
using CValueFormatString = DataModel::TCaptureValueWrapper<CParamValueToText, Obj::IConstStringInfo,
                                                           Obj::CStringInfo, const char*, const char*>;

// Makes the builder re-derive the parameter's texts (and notify the
// description's listeners) after the number format changed.
class CRebuildEnumTexts : public virtual Core::ICommand
{
public:
    CRebuildEnumTexts(Obj::CParamTextEnumValueBuilderString& builder, const char* outOfBoundsText)
        : m_builder(builder), m_outOfBoundsText(outOfBoundsText)
    {
    }
    void Execute() override { m_builder.SetOutOfBoundsText(m_outOfBoundsText.c_str()); }

private:
    Obj::CParamTextEnumValueBuilderString& m_builder;
    // An own copy, because the command runs whenever the format changes, long after the attributes
    // it was read from may be gone. The builder is held by reference and has to outlive the
    // command.
    const std::string m_outOfBoundsText;
};

int SaturatingRound(double value)
{
    // Shifting by half away from zero before the cast rounds both signs alike: 2.5 becomes 3 and
    // -2.5 becomes -3. Adding 0.5 throughout would turn -2.5 into -2.
    return Core::SaturatingCast<int>(value < 0.0 ? value - 0.5 : value + 0.5);
}

} // namespace

// Pre-parse and declaration rules ---------------------------------------------------------------

bool CSkinModelFactory::RequireDeclaredObject(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    // An element without an id cannot be looked up by name, so there is nothing to record and no
    // error.
    if (id == nullptr)
        return true;
    // An object that is exposed or persistent has to be made even when no element refers to it.
    // Exposed ones are recorded in both lists, if there is a list of exposed names; persistent
    // ones only as required, and their saving is arranged by ApplyDeclarationAttributes.
    const bool exposed = Skin::GetBoolAttribute(attributes, "exposed");
    if (exposed || Skin::GetBoolAttribute(attributes, "persistent"))
        m_requiredObjects->AddName(id);
    if (exposed && m_exposedObjects != nullptr)
        m_exposedObjects->AddName(id);
    return true;
}

bool CSkinModelFactory::ReportInvalidFormula(const char* identifier)
{
    const std::string text =
        std::string(identifier != nullptr ? identifier : "") + ": cannot create object (invalid formula)";
    Log(0, text.c_str());
    return false;
}

void CSkinModelFactory::RequireNames(Core::IConstValueIterator<const char*>* names)
{
    if (names == nullptr)
        return;
    for (names->First(); !names->IsEnd(); names->Next())
        m_requiredObjects->AddName(names->GetCurrent());
}

void CSkinModelFactory::ApplyDeclarationAttributes(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr)
        return;
    if (Skin::GetBoolAttribute(attributes, "persistent"))
        AddPersistentIdentifier(id);
    // RequireDeclaredObject has added the name already if a pre-parse took place; the m_preParsed
    // test avoids adding it a second time. The persistent case above has no such test, because the
    // pre-parse records those objects only as required.
    if (Skin::GetBoolAttribute(attributes, "exposed") && !m_preParsed && m_exposedObjects != nullptr)
        m_exposedObjects->AddName(id);
}

std::string CSkinModelFactory::RequiredSubId(const Core::IConstNamedAttributes& attributes,
                                             const std::string& name) const
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr || id[0] == '\0')
        return {};
    std::string subId = std::string(id) + "." + name;
    // The empty result means "do not expose" and covers both an element without an id and a
    // sub-object nobody asked for. For id "eq" and name "enabled" the result is "eq.enabled" if
    // that is required. Callers test it before building a wrapper.
    return IsRequired(subId.c_str()) ? subId : std::string();
}

// Object descriptions ------------------------------------------------------------------------------

bool CSkinModelFactory::ReadFileLoaders(Obj::CMTSharedMetadata& metadata, const char* types,
                                        const Core::IConstNamedAttributes& attributes,
                                        const std::string& prefix, bool& used)
{
    bool result = true;
    const std::string list(types);
    std::size_t start = 0;
    // The condition is <= so that an empty entry after a last ';' is still visited, as an
    // extension of no characters. The test at the bottom ends the loop once the entry reaching the
    // end of the list is done.
    while (start <= list.size())
    {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        std::string extension = list.substr(start, end - start);
        start = end + 1;
        // The "*." is removed before the test for a lone "*", so both "*" and "*.*" become "ANY".
        // The list "*.wav;*" thus needs the attributes "wav_file_loader" and "ANY_file_loader",
        // each with the prefix in front.
        if (extension.rfind("*.", 0) == 0)
            extension.erase(0, 2);
        if (extension == "*")
            extension = "ANY";
        const std::string loaderAttribute = prefix + extension + "_file_loader";
        const char* classId = attributes.GetValue(loaderAttribute.c_str());
        if (classId == nullptr || classId[0] == '\0')
        {
            // A bad entry fails the element but not the loop, so the remaining extensions are
            // still registered and each fault gets its own log line.
            Log(0, ("missing " + loaderAttribute + " attribute").c_str());
            result = false;
        }
        else if (Runtime::IsObjectFactoryRegistered(
                     classId, Runtime::TypeIdOf<DataModel::IDynamicPropertyValueLoader>()))
        {
            // The factory is named after the attribute, which keeps the loaders of different
            // extensions apart. The class id was just checked against the runtime registry, so an
            // id that is not registered for loaders is reported while the skin is read.
            metadata.AddNamedObjectsFactory(TRuntimeObjectFactory<DataModel::IDynamicPropertyValueLoader,
                                                                  DataModel::IDynamicPropertyValueLoader>(
                loaderAttribute.c_str(), classId));
            used = true;
        }
        else
        {
            Log(0, (std::string(classId) + ": invalid file loader type").c_str());
            result = false;
        }
        if (end == list.size())
            break;
    }
    return result;
}

bool CSkinModelFactory::ReadObjectInfoAttributes(DataModel::IObjectInfo& info,
                                                 const Core::IConstNamedAttributes& attributes,
                                                 const char* prefix)
{
    // The prefix is put in front as it stands, without a dot. ReadObjectInfoAttributesBelow adds
    // the dot for sub-objects: its prefix "mode" leads to "mode.name".
    const std::string p = prefix != nullptr ? prefix : "";
    const auto value = [&](const char* name) { return attributes.GetValue((p + name).c_str()); };

    if (const char* name = value("name"))
        info.SetName(name);
    if (const char* comment = value("comment"))
        info.SetDescription(comment);

    Obj::CMTSharedMetadata metadata;
    bool used = false;
    if (const char* locked = value("locked"))
    {
        // Three cases: "always" adds a lock without a default, "never" adds nothing, like an
        // absent attribute, and other text is read as a boolean that becomes the default of the
        // lock parameter, so even a false value adds one.
        if (std::strcmp(locked, "always") == 0)
        {
            metadata.AddLockedParam();
            used = true;
        }
        else if (std::strcmp(locked, "never") != 0)
        {
            metadata.AddLockedParamWithDefault(Skin::GetBoolAttribute(attributes, (p + "locked").c_str()));
            used = true;
        }
    }
    if (const char* context = value("lock_context"))
    {
        metadata.AddLockContextParam(context);
        used = true;
    }
    if (const char* context = value("persistence_context"); context != nullptr && context[0] != '\0')
    {
        metadata.AddPersistenceContextParam(context);
        used = true;
    }
    // Only a false value is recorded; absent or true adds no metadata.
    if (Skin::IsValueFalse(attributes, (p + "persistent_when_default").c_str()))
    {
        metadata.AddPersistentWhenDefaultParam(false);
        used = true;
    }
    bool result = true;
    if (const char* types = value("load_file_types"); types != nullptr && types[0] != '\0')
        result = ReadFileLoaders(metadata, types, attributes, p, used);
    // User data already on the description stays when the element brings no metadata; setting an
    // empty collection would replace it.
    if (used)
        info.SetUserData(&metadata);
    return result;
}

bool CSkinModelFactory::ReadObjectInfoAttributesBelow(DataModel::IObjectInfo& info,
                                                      const Core::IConstNamedAttributes& attributes,
                                                      const char* prefix)
{
    return ReadObjectInfoAttributes(info, attributes, Prefixed(prefix, ".").c_str());
}

bool CSkinModelFactory::ReadRangeAttributes(IParamInfo& info, const Core::IConstNamedAttributes& attributes,
                                            const char* prefix)
{
    const bool result = ReadObjectInfoAttributesBelow(info, attributes, prefix);
    const std::string p = Prefixed(prefix, ".");
    // Each bound falls back to what the description holds, so the caller's initial values act as
    // defaults. For prefix "refresh_time_ms" the names are "refresh_time_ms.max",
    // "refresh_time_ms.min" and "refresh_time_ms.default".
    info.SetMax(Skin::GetDoubleValue(attributes, (p + "max").c_str(), info.GetMax()));
    info.SetMin(Skin::GetDoubleValue(attributes, (p + "min").c_str(), info.GetMin()));
    info.SetDefault(Skin::GetDoubleValue(attributes, (p + "default").c_str(), info.GetDefault()));
    return result;
}

bool CSkinModelFactory::ReadStringInfoAttributes(Obj::IStringInfo& info,
                                                 const Core::IConstNamedAttributes& attributes)
{
    const bool result = ReadObjectInfoAttributes(info, attributes, nullptr);
    if (const char* text = attributes.GetValue("default"))
        info.SetDefault(text);
    return result;
}

// Number formatting ---------------------------------------------------------------------------------

bool CSkinModelFactory::IsSafeValueFormat(const char* spec)
{
    // Null is refused and "" accepted. "+08.3" passes: "+0" are flags, "8" the width, ".3" the
    // precision. "100" fails on three digits, and ".3f" fails because the "f" is left over at the
    // end.
    if (spec == nullptr)
        return false;
    const char* c = spec;
    // The check for the terminator is needed: strchr also finds the '\0' that ends its first
    // argument, so without it the loop would run past the end of spec.
    while (*c != '\0' && std::strchr("-+ #0", *c) != nullptr)
        ++c;
    int digits = 0;
    // isdigit is undefined for negative values other than EOF, which a plain char may hold, hence
    // the cast.
    while (std::isdigit(static_cast<unsigned char>(*c)) != 0)
        ++c, ++digits;
    if (digits > 2)
        return false;
    if (*c == '.')
    {
        ++c;
        digits = 0;
        while (std::isdigit(static_cast<unsigned char>(*c)) != 0)
            ++c, ++digits;
        if (digits > 2)
            return false;
    }
    return *c == '\0';
}

bool CSkinModelFactory::ReadValueToTextAttributes(CParamValueToText& converter,
                                                  const Core::IConstNamedAttributes& attributes,
                                                  const char* prefix)
{
    const std::string p = prefix != nullptr ? prefix : "";
    if (const char* format = attributes.GetValue((p + "value_format").c_str()))
    {
        // The text becomes part of a printf format: anything beyond flags, a
        // width and a precision is refused, so a skin cannot inject conversions.
        if (IsSafeValueFormat(format))
        {
            converter.SetValueFormat(format);
        }
        else
        {
            const std::string text = std::string(m_parser.GetMessagePrefix()) + ", '" + format +
                                     "' : Invalid value format. Using default.";
            // A refused format is only a warning: the converter keeps the format it had and the
            // method still returns true.
            Log(1, text.c_str());
        }
    }
    // The test for presence keeps the converter's own setting when the attribute is absent; the
    // boolean reader alone would turn absence into a value. The same holds for the attributes
    // below.
    if (attributes.GetValue((p + "value_suffix").c_str()) != nullptr)
        converter.SetValueSuffix(Skin::GetBoolAttribute(attributes, (p + "value_suffix").c_str()));
    if (attributes.GetValue((p + "drop_trailing_zeros").c_str()) != nullptr)
        converter.SetDropTrailingZeros(
            Skin::GetBoolAttribute(attributes, (p + "drop_trailing_zeros").c_str()));
    if (attributes.GetValue((p + "significant_digits").c_str()) != nullptr)
        converter.SetSignificantDigits(
            Skin::GetIntAttribute(attributes, (p + "significant_digits").c_str(), -1));
    if (attributes.GetValue((p + "add_space_after_value").c_str()) != nullptr)
        converter.SetAddSpaceAfterValue(
            Skin::GetBoolAttribute(attributes, (p + "add_space_after_value").c_str()));
    return true;
}

bool CSkinModelFactory::ReadParamDataToTextAttributes(Obj::CParamDataToText& converter,
                                                      const Core::IConstNamedAttributes& attributes,
                                                      const char* prefix)
{
    if (const char* content = attributes.GetValue(Prefixed(prefix, "content").c_str()))
        converter.SetTemplate(content);
    return ReadValueToTextAttributes(converter.GetNumberFormat(), attributes, prefix);
}

// Parameter descriptions -------------------------------------------------------------------------

bool CSkinModelFactory::ReadParamInfoAttributes(IParamInfo& info,
                                                const Core::IConstNamedAttributes& attributes,
                                                const char* prefix)
{
    const std::string p = prefix != nullptr ? prefix : "";
    const auto name = [&](const char* word) { return p + word; };
    const char* type = attributes.GetValue(name("type").c_str());
    const bool enumeration = type != nullptr && std::strcmp(type, "enumeration") == 0;

    // The description's own type stays unless the attribute names one. An enumeration is stored as
    // an integer, type 1.
    int paramType = info.GetType();
    if (type != nullptr && std::strcmp(type, "boolean") == 0)
        paramType = 0;
    else if (type != nullptr && (enumeration || std::strcmp(type, "integer") == 0))
        paramType = 1;
    info.SetType(paramType);
    // Types 0 and 3 start from the range 0 to 1, whatever the description held. This comes before
    // "min" and "max" are read, so explicit attributes still win.
    if (paramType == 0 || paramType == 3)
    {
        info.SetMin(0.0);
        info.SetMax(1.0);
    }
    // Remembered because info.GetMax() cannot tell later whether the number came from the skin.
    const bool maxGiven = attributes.GetValue(name("max").c_str()) != nullptr;
    info.SetMax(Skin::GetDoubleValue(attributes, name("max").c_str(), info.GetMax()));
    info.SetMin(Skin::GetDoubleValue(attributes, name("min").c_str(), info.GetMin()));
    info.SetDefault(Skin::GetDoubleValue(attributes, name("default").c_str(), info.GetDefault()));
    info.SetUnit(attributes.GetValue(name("unit").c_str()));

    bool result = ReadObjectInfoAttributes(info, attributes, prefix);

    const char* enumValues = attributes.GetValue(name("enum_values").c_str());
    const bool caseSensitive = Skin::GetBoolAttribute(attributes, name("case_sensitive").c_str());
    // The enumeration's range follows its item count.
    const auto fitRangeToItems = [&]()
    {
        // The separators are counted, which gives the number of items less one. "a;b;c" counts 2,
        // so with min 1 the maximum becomes 3. If the skin says max="4", 4 - 1 is not 2: the
        // warning is logged and the maximum still becomes 3.
        const int count = Core::CountChar(enumValues, ';');
        if (maxGiven && info.GetMax() - info.GetMin() != count)
            Log(1, kEnumCountWarning);
        info.SetMax(info.GetMin() + count);
    };

    const std::string enumValuesId = RequiredSubId(attributes, name("enum_values"));
    const std::string valueFormatId = RequiredSubId(attributes, name("value_format"));
    const std::string minId = RequiredSubId(attributes, name("min"));
    // The heavier builder path is taken only if some sub-object is required; otherwise a fixed
    // converter is enough. minId is used in this condition alone.
    if (!enumValuesId.empty() || !valueFormatId.empty() || !minId.empty())
    {
        auto* converter = new CParamValueToText("%.1f", false, "{value}");
        ReadValueToTextAttributes(*converter, attributes, prefix);
        auto* builder = new Obj::CParamTextEnumValueBuilderString(&info, converter);
        builder->SetCaseSensitive(caseSensitive);
        const char* outOfBounds = attributes.GetValue("out_of_bounds_value");
        if (outOfBounds != nullptr)
            builder->SetOutOfBoundsText(outOfBounds);
        if (enumeration && enumValues != nullptr)
        {
            // The range is fitted first, because the builder was given `info` and SetValue should
            // find the final limits there.
            fitRangeToItems();
            builder->GetWritableInfo().SetDefault(enumValues);
            builder->SetValue(enumValues);
        }
        // Set before the attributes are read, so "enum_values.name" can replace it.
        builder->GetWritableInfo().SetName("Enum Values");
        if (!enumValuesId.empty())
        {
            // The call stands left of && so that it runs even when an earlier step has failed;
            // with `result` first it would be skipped. The registrations below follow the same
            // pattern.
            result = ReadObjectInfoAttributesBelow(builder->GetWritableInfo(), attributes,
                                                   name("enum_values").c_str()) &&
                     result;
            result = m_model.AddObject(enumValuesId.c_str(),
                                       static_cast<TWrapper<const char*, Obj::IConstStringInfo>*>(builder),
                                       m_requiredObjects, 1) &&
                     result;
        }
        else
        {
            // Disconnected at teardown before anything is deleted, so it
            // never touches a description that went first.
            m_model.AddConnection(static_cast<Core::IDisconnect*>(builder), 1);
        }
        if (!valueFormatId.empty())
        {
            Obj::CStringInfo formatInfo(valueFormatId.c_str());
            result =
                ReadObjectInfoAttributesBelow(formatInfo, attributes, name("value_format").c_str()) && result;
            // Taken from the converter after ReadValueToTextAttributes, so the default is the
            // format in force, also when the skin's own was refused.
            formatInfo.SetDefault(converter->GetValueFormat());
            auto* format = new CValueFormatString(converter, &CParamValueToText::GetValueFormat,
                                                  &CParamValueToText::SetValueFormat);
            format->GetWritableInfo().CopyFrom(formatInfo);
            result = m_model.AddObject(valueFormatId.c_str(), static_cast<Obj::ICaptureString*>(format),
                                       m_requiredObjects, 1) &&
                     result;
            // Writing the format string only alters the converter. The connector runs this command
            // on the string's change event, and the command makes the builder derive its texts
            // anew.
            auto* rebuild =
                new CRebuildEnumTexts(*builder, outOfBounds != nullptr ? outOfBounds : "Out Of Bounds");
            AdoptOwned(m_model, rebuild);
            m_model.AddConnection(new CEventConnector(&format->GetValueChangedEvent(), rebuild), 1);
        }
    }
    else if (enumeration)
    {
        // The first item stands for the rounded minimum: min 1 and "a;b;c" give a = 1, b = 2, c =
        // 3, which agrees with the maximum from fitRangeToItems.
        auto* converter = new Obj::CEnumToText(enumValues, SaturatingRound(info.GetMin()), false);
        converter->SetCaseSensitive(caseSensitive);
        info.SetValueToText(converter, true);
        fitRangeToItems();
    }
    else
    {
        auto* converter = new CParamValueToText("%.1f", false, "{value}");
        ReadValueToTextAttributes(*converter, attributes, prefix);
        info.SetValueToText(converter, true);
    }

    // The default may be an item's text, which only the converter set up above can translate, so
    // this comes last: with "a;b;c" and min 0, "b" gives 1. If the text is unknown, the number
    // read earlier stays.
    const char* defaultText = attributes.GetValue(name("default").c_str());
    if (enumValues != nullptr && defaultText != nullptr)
    {
        double value = 0.0;
        if (info.GetValueToText().TextToValue(defaultText, &value))
            info.SetDefault(value);
    }
    return result;
}

// Switches exposed as parameters ------------------------------------------------------------------

bool CSkinModelFactory::ExposeEnabled(Core::IEnable& object, const Core::IConstNamedAttributes& attributes,
                                      const char* prefix)
{
    const std::string attribute = Prefixed(prefix, "enabled");
    // Applied whether or not the parameter is exposed. Objects are enabled unless the attribute is
    // false.
    object.SetEnabled(!Skin::IsValueFalse(attributes, attribute.c_str()));
    const std::string subId = RequiredSubId(attributes, attribute);
    if (subId.empty())
        return true;
    // The default repeats the state just applied, so it matches what the skin declared unless
    // "enabled.default" is handled elsewhere.
    CParamInfo info(0, 0.0, 1.0, object.IsEnabled() ? 1.0 : 0.0, subId.c_str(), nullptr, nullptr,
                    new Obj::CEnumToText("disabled;enabled", 0, false));
    const bool described = ReadObjectInfoAttributesBelow(info, attributes, attribute.c_str());
    // The wrapper is given the object's change event along with getter and setter, so that a
    // switch made on the object itself can reach the parameter's listeners.
    auto* wrapper = new CEnableParam(&object, &Core::IConstEnable::IsEnabled, &Core::IEnable::SetEnabled,
                                     &object.GetEnabledChangedEvent());
    wrapper->GetWritableInfo().CopyFrom(info);
    const bool registered =
        m_model.AddObject(subId.c_str(), static_cast<Obj::ICaptureParam*>(wrapper), m_requiredObjects, 1);
    return described && registered;
}

bool CSkinModelFactory::ExposeReverse(DataModel::IReverse& object,
                                      const Core::IConstNamedAttributes& attributes, const char* prefix)
{
    const std::string attribute = Prefixed(prefix, "reverse");
    object.SetReverse(Skin::GetBoolAttribute(attributes, attribute.c_str()));
    const std::string subId = RequiredSubId(attributes, attribute);
    if (subId.empty())
        return true;
    CParamInfo info(0, 0.0, 1.0, object.IsReversed() ? 1.0 : 0.0, subId.c_str(), nullptr, nullptr,
                    new Obj::CEnumToText("normal;reverse", 0, false));
    const bool described = ReadObjectInfoAttributesBelow(info, attributes, attribute.c_str());
    auto* wrapper = new CReverseParam(&object, &DataModel::IReverse::IsReversed,
                                      &DataModel::IReverse::SetReverse, &object.GetReverseChangedEvent());
    wrapper->GetWritableInfo().CopyFrom(info);
    const bool registered =
        m_model.AddObject(subId.c_str(), static_cast<Obj::ICaptureParam*>(wrapper), m_requiredObjects, 1);
    return described && registered;
}

bool CSkinModelFactory::ExposeRefreshTime(System::IRefreshTime& object,
                                          const Core::IConstNamedAttributes& attributes,
                                          const char* attributeName)
{
    const std::string attribute = attributeName != nullptr ? attributeName : "refresh_time_ms";
    // Read before the attribute is applied, because it serves twice: as the fallback when the
    // attribute is absent, and as the default of the exposed parameter unless the attribute's own
    // ".default" says otherwise.
    const int before = object.GetRefreshTime();
    object.SetRefreshTime(Skin::GetIntAttribute(attributes, attribute.c_str(), before));
    const std::string subId = RequiredSubId(attributes, attribute);
    if (subId.empty())
        return true;
    CParamInfo info(1, 0.0, 1000000.0, before, subId.c_str(), "ms");
    // A number rather than a switch, so the range can be changed with ".min" and ".max"
    // attributes; ReadRangeAttributes reads them along with the description.
    const bool described = ReadRangeAttributes(info, attributes, attribute.c_str());
    auto* wrapper = new CRefreshTimeParam(&object, &System::IRefreshTime::GetRefreshTime,
                                          &System::IRefreshTime::SetRefreshTime);
    wrapper->GetWritableInfo().CopyFrom(info);
    const bool registered =
        m_model.AddObject(subId.c_str(), static_cast<Obj::ICaptureParam*>(wrapper), m_requiredObjects, 1);
    return described && registered;
}

} // namespace Orvel::AppEngine
