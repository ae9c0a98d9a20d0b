// The attribute vocabulary of model elements as PARAM, PARAM_ANIMATOR, STRING
// and PROPERTY use it: ranges, enumerations, number formats, derived
// sub-objects, metadata and file loaders.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/MessageLog.h"
#include "core/objects/StaticFactory.h"
#include "datamodel/capture/links/CaptureParamAnimation.h"
#include "datamodel/capture/links/CaptureParamConnection.h"
#include "datamodel/persistence/PropertyValueFiles.h"
#include "skin/factory/SkinModelFactory.h"
#include "datamodel/description/ParamValueToText.h"
#include "skin/model/SkinModel.h"
#include "tests/datamodel/capture/wrappers/WrapperCatalogueCheck.h"
#include "tests/skin/SkinTestSupport.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace Orvel::AppEngine::Testing
{
// A loader class known to the run-time class registry.
class CTestFileLoader : public virtual DataModel::IDynamicPropertyValueLoader
{
public:
    // Returns null because no test loads a file through it. The class exists so that the tests can
    // recognise it when it is created by its type id.
    DataModel::Objects::IDynamicPropertyValue* Load(const char*) override { return nullptr; }
};
} // namespace Orvel::AppEngine::Testing

// Gives the class the type id that the file loader test writes into its attributes. The macros
// stand at global scope and therefore use fully qualified names.
ORVEL_DECLARE_TYPE_INFO(Orvel::AppEngine::Testing::CTestFileLoader, "CTestFileLoader",
                        "{5E0F39C1-7D0B-4E55-9A43-2F1B6C8D0A11}");
// Registers the class under the loader interface, so that an instance can be created from the type
// id alone.
ORVEL_REGISTER_CLASS(Orvel::AppEngine::Testing::CTestFileLoader,
                     Orvel::DataModel::IDynamicPropertyValueLoader);

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using DataModel::Objects::ICaptureCustomProperty;
using DataModel::Objects::ICaptureParam;
using DataModel::Objects::ICaptureString;
using Lines = std::vector<std::string>;

// One model loaded from a MODEL section body.
struct CAttributesModel : CModelSectionHost
{
    // Writes the value before reading the text, so the call changes the parameter and anything
    // connected to it; several tests rely on that. The allocated text is copied into the returned
    // string before the smart pointer frees it.
    std::string Text(ICaptureParam& param, double value)
    {
        param.SetValue(value);
        const std::unique_ptr<const char[]> text(param.GetValueText());
        return text.get();
    }
};

// Each row gives the attributes of one PARAM and the description expected from them. An
// enumeration counts its values up from min, so three items from 1 give a range of 1 to 3; a max
// of 5 that disagrees is replaced by 3 and reported.
TEST(ModelAttributes, ParameterDescriptionsFollowTheirAttributes)
{
    const struct
    {
        const char* attributes;
        // 0 is boolean, 1 is integer or enumeration, and 2 is float, which is also the result when
        // the type attribute is absent.
        int type;
        // The default is stored as declared, even outside the range: without a default attribute
        // it is 0 although min is 1. For an enumeration it may name an item, so 'mid' with min 1
        // becomes 2, while the unknown 'zz' gives 0.
        double min, max, defaultValue;
        // Values to write and the texts they must give. Without a usable format one decimal is
        // printed, and 1.25 becomes "1.2" because an exact tie goes to the even digit. The format
        // '+05.2' turns 1.5 into "+1.50", five characters wide with its sign.
        std::vector<std::pair<double, std::string>> texts;
        // Messages with the prefix 1 do not fail the load: each row has to load successfully, even
        // those with a rejected format or a mismatched range.
        Lines problems;
    } cases[] = {
        {"type='enumeration' min='1' enum_values='lo;mid;hi'",
         1,
         1,
         3,
         0,
         {{1, "lo"}, {2, "mid"}, {3, "hi"}},
         {}},
        {"type='enumeration' min='1' max='5' enum_values='lo;mid;hi'",
         1,
         1,
         3,
         0,
         {{3, "hi"}},
         {"1:the number of values in the enumeration list is different from specified min/max range"}},
        {"type='enumeration' min='1' default='mid' enum_values='lo;mid;hi'", 1, 1, 3, 2, {{2, "mid"}}, {}},
        {"type='enumeration' default='zz' enum_values='lo;mid;hi'", 1, 0, 2, 0, {{0, "lo"}}, {}},
        {"type='boolean'", 0, 0, 1, 0, {}, {}},
        {"type='integer' min='-4' max='4' default='2' unit='dB'", 1, -4, 4, 2, {{1, "1.0 dB"}}, {}},
        {"type='float' max='10'", 2, 0, 10, 0, {{2.5, "2.5"}}, {}},
        {"max='10' value_format='.3'", 2, 0, 10, 0, {{1.23456, "1.235"}}, {}},
        {"max='10' value_format='+05.2'", 2, 0, 10, 0, {{1.5, "+1.50"}}, {}},
        {"max='10' value_format='abc'",
         2,
         0,
         10,
         0,
         {{1.25, "1.2"}},
         {"1:PARAM, 'abc' : Invalid value format. Using default."}},
        {"max='10' value_format='1s%n'",
         2,
         0,
         10,
         0,
         {{1.25, "1.2"}},
         {"1:PARAM, '1s%n' : Invalid value format. Using default."}},
        {"max='10' value_format='999.1'",
         2,
         0,
         10,
         0,
         {{1.25, "1.2"}},
         {"1:PARAM, '999.1' : Invalid value format. Using default."}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CAttributesModel loaded;
        ASSERT_TRUE(loaded.Load(std::string("<PARAM id='p' ") + c.attributes + "/>"));
        ICaptureParam* param = loaded.Get<ICaptureParam>("p");
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->GetInfo().GetType(), c.type);
        EXPECT_EQ(param->GetInfo().GetMin(), c.min);
        EXPECT_EQ(param->GetInfo().GetMax(), c.max);
        EXPECT_EQ(param->GetInfo().GetDefault(), c.defaultValue);
        EXPECT_EQ(param->GetValue(), std::clamp(c.defaultValue, c.min, c.max))
            << "a parameter starts at its default, clipped";
        // Runs after the check of the starting value, because reading a text first writes the
        // parameter.
        for (const auto& [value, text] : c.texts)
            EXPECT_EQ(loaded.Text(*param, value), text);
        EXPECT_EQ(loaded.Problems(), c.problems);
    }
}

// A format holds optional flags, then a width, then a point with a precision, and no conversion
// letter. Width and precision take at most two digits each: '12.10' passes, while '123' and '.123'
// do not.
TEST(ModelAttributes, ValueFormatsAcceptOnlyFlagsWidthAndPrecision)
{
    // Every part may be absent, so the empty string and a lone point are accepted. Flags may be
    // combined freely in front of the width, as in '-+ #0'.
    for (const char* safe : {"", ".3", "5", "12.10", "-+ #0", "08.2", ".", "-5."})
        EXPECT_TRUE(CSkinModelFactory::IsSafeValueFormat(safe)) << safe;
    // Covers letters and percent signs, a second point, a flag after the width and the star, which
    // printf would replace by an extra argument.
    for (const char* unsafe : {"abc", "1s%n", "%n", ".2f%s", "123", ".123", "5.2.1", "5-", "*", " 1e"})
        EXPECT_FALSE(CSkinModelFactory::IsSafeValueFormat(unsafe)) << unsafe;
    // A null pointer is rejected, unlike the empty string.
    EXPECT_FALSE(CSkinModelFactory::IsSafeValueFormat(nullptr));
}

// Only the word 'false' turns clipping off. The attribute value '0' leaves it on, so 5 is cut to
// the maximum of 1 for a, whereas b keeps 5.
TEST(ModelAttributes, ClippingIsOffOnlyForFalse)
{
    CAttributesModel loaded;
    ASSERT_TRUE(
        loaded.Load("<PARAM id='a' max='1' clip_value='0'/><PARAM id='b' max='1' clip_value='false'/>"));
    ICaptureParam* a = loaded.Get<ICaptureParam>("a");
    ICaptureParam* b = loaded.Get<ICaptureParam>("b");
    ASSERT_TRUE(a != nullptr && b != nullptr);
    a->SetValue(5.0);
    b->SetValue(5.0);
    EXPECT_EQ(a->GetValue(), 1.0);
    EXPECT_EQ(b->GetValue(), 5.0);
}

TEST(ModelAttributes, DerivedTextObjectsExistOnlyWhenRequired)
{
    // One element text serves both models, which differ only in the identifiers listed in
    // TEST_USES.
    const std::string param = "<PARAM id='p' value_format='.2' type='enumeration' "
                              "enum_values='a;b' value_format.name='Format'/>";
    CAttributesModel plain;
    ASSERT_TRUE(plain.Load("<TEST_USES ids='p'/>" + param, true));
    ASSERT_NE(plain.Get<ICaptureParam>("p"), nullptr);
    EXPECT_EQ(plain.Get<ICaptureString>("p.value_format"), nullptr);
    EXPECT_EQ(plain.Get<ICaptureString>("p.enum_values"), nullptr);

    CAttributesModel derived;
    // Each derived string has to be named by its full identifier; requiring p alone does not
    // create it, as the first model shows.
    ASSERT_TRUE(derived.Load("<TEST_USES ids='p;p.value_format;p.enum_values'/>" + param, true));
    ICaptureParam* p = derived.Get<ICaptureParam>("p");
    ICaptureString* format = derived.Get<ICaptureString>("p.value_format");
    ICaptureString* items = derived.Get<ICaptureString>("p.enum_values");
    ASSERT_TRUE(p != nullptr && format != nullptr && items != nullptr);
    EXPECT_STREQ(format->GetValue(), ".2");
    // An attribute suffix such as value_format.name describes the derived object and not the
    // parameter it belongs to.
    EXPECT_STREQ(format->GetInfo().GetName(), "Format");
    EXPECT_STREQ(items->GetValue(), "a;b");
    // Two items counted from 0 give a maximum of 1.
    EXPECT_EQ(p->GetInfo().GetMax(), 1.0);
    EXPECT_EQ(derived.Text(*p, 1), "b");

    // The derived string stays connected to the parameter: three items raise the maximum to 2, and
    // the texts follow the new list.
    items->SetValue("x;y;z");
    EXPECT_EQ(p->GetInfo().GetMax(), 2.0) << "the list rebuilds the range";
    EXPECT_EQ(derived.Text(*p, 2), "z");
    items->SetValue("");
    // The number format '.2' from the element was kept while the list was in use, so 1.5 reads
    // "1.50" again once the list is empty.
    EXPECT_EQ(derived.Text(*p, 1.5), "1.50") << "an empty list brings the number format back";
    // A write to the format string takes effect at the next text: 1.25 with one decimal gives
    // "1.2".
    format->SetValue(".1");
    EXPECT_EQ(derived.Text(*p, 1.25), "1.2");
    EXPECT_EQ(derived.Problems(), Lines{});
}

// The fuzzed section "<PARAM id='k2'/><PARAM id='k2'/><GROUP object_ids='k*'/>":
// the pattern requires every derived object of k2, so each PARAM makes its
// texts helper before the parameter. The second one's identifiers are taken:
// it is reported as any duplicate, the first keeps its texts, and the model
// tears down without the helper touching the parameter deleted before it.
TEST(ModelAttributes, ASecondParameterUnderATakenIdentifierLeavesTheFirstAsItWas)
{
    // Held on the heap so that the test can destroy the model at a chosen point, as its last step.
    auto loaded = std::make_unique<CAttributesModel>();
    EXPECT_FALSE(loaded->Load("<PARAM id='k2' type='enumeration' enum_values='a;b'/>"
                              "<PARAM id='k2' type='enumeration' enum_values='x;y;z'/>"
                              "<GROUP id='g' object_ids='k*'/>",
                              true));
    const char* const taken = " : this object identifier already exists, use another identifier.";
    // The messages follow the order of registration: the two derived strings come first and the
    // parameter itself last.
    EXPECT_EQ(loaded->Problems(), (Lines{std::string("0:'k2.enum_values'") + taken,
                                         std::string("0:'k2.value_format'") + taken, std::string("0:'k2'") + taken,
                                         "0:Fatal error: model parsing failed"}));
    ICaptureParam* k2 = loaded->Get<ICaptureParam>("k2");
    ICaptureString* texts = loaded->Get<ICaptureString>("k2.enum_values");
    ASSERT_TRUE(k2 != nullptr && texts != nullptr);
    // The first element's list, maximum and texts are all intact: the items 'x;y;z' of the
    // rejected element have not reached it.
    EXPECT_STREQ(texts->GetValue(), "a;b");
    EXPECT_EQ(k2->GetInfo().GetMax(), 1.0);
    EXPECT_EQ(loaded->Text(*k2, 1), "b");
    // The teardown runs inside the test body, after the checks, so a failure in it is attributed
    // to this test.
    loaded.reset();
}

// The attributes of an animator always set its switches, but the matching sub-parameters appear
// only when their identifiers are required. The first model checks the settings alone, the second
// the sub-parameters as well.
TEST(ModelAttributes, SwitchesAreSetAndExposedOnDemand)
{
    const std::string elements = "<PARAM id='p' max='10'/>"
                                 "<PARAM_ANIMATOR id='a' param_id='p' enabled='false' refresh_time_ms='20' "
                                 "refresh_time_ms.max='500' duration_ms='100'/>";
    CAttributesModel plain;
    ASSERT_TRUE(plain.Load("<TEST_USES ids='a'/>" + elements, true));
    auto* animator = plain.Get<ICaptureParam>("a");
    ASSERT_NE(animator, nullptr);
    // The enable state and the refresh time are read from the animation class itself, since the
    // parameter interface does not give access to them.
    auto* animation = dynamic_cast<DataModel::Objects::CCaptureParamAnimation*>(animator);
    ASSERT_NE(animation, nullptr);
    EXPECT_FALSE(animation->IsEnabled());
    EXPECT_EQ(animation->GetRefreshTime(), 20);
    EXPECT_NE(animation->GetParameter(), nullptr) << "the pre-parse required the animated parameter";
    EXPECT_EQ(plain.Get<ICaptureParam>("a.enabled"), nullptr);
    EXPECT_EQ(plain.Get<ICaptureParam>("a.refresh_time_ms"), nullptr);

    CAttributesModel exposed;
    ASSERT_TRUE(exposed.Load("<TEST_USES ids='a;a.enabled;a.refresh_time_ms'/>" + elements, true));
    // The pointer is reused and from here on refers to the animator of the second model.
    animation = dynamic_cast<DataModel::Objects::CCaptureParamAnimation*>(exposed.Get<ICaptureParam>("a"));
    ICaptureParam* enabled = exposed.Get<ICaptureParam>("a.enabled");
    ICaptureParam* refresh = exposed.Get<ICaptureParam>("a.refresh_time_ms");
    ASSERT_TRUE(animation != nullptr && enabled != nullptr && refresh != nullptr);
    EXPECT_EQ(enabled->GetValue(), 0.0);
    // The default of the enable switch is the attribute's value, here 0. The refresh time below
    // differs: its default is 50, while the attribute's 20 is its current value.
    EXPECT_EQ(enabled->GetInfo().GetDefault(), 0.0);
    // Reading the text of value 1 also writes 1 into the sub-parameter, and that write is what
    // enables the animation for the next check.
    EXPECT_EQ(exposed.Text(*enabled, 1), "enabled");
    EXPECT_TRUE(animation->IsEnabled()) << "the sub-parameter writes the switch";
    EXPECT_EQ(refresh->GetValue(), 20.0);
    EXPECT_EQ(refresh->GetInfo().GetDefault(), 50.0) << "the refresh time from before the attribute";
    // The maximum comes from the attribute refresh_time_ms.max on the animator element.
    EXPECT_EQ(refresh->GetInfo().GetMax(), 500.0);
    EXPECT_STREQ(refresh->GetInfo().GetUnit(), "ms");
    refresh->SetValue(35);
    EXPECT_EQ(animation->GetRefreshTime(), 35);
}

// Calls ExposeReverse directly on a connection instead of loading a section. The attribute is
// applied in any case, but the sub-parameter is created only if its exact identifier is required.
TEST(ModelAttributes, ReverseSwitchIsExposedBelowItsPrefix)
{
    const struct
    {
        // Placed before "reverse" both in the attribute name and in the identifier, so 'x_' gives
        // the attribute x_reverse and the object c.x_reverse. Null means no prefix.
        const char* prefix;
        // Both 'true' and '1' reverse the connection; 'yes' does not.
        const char* value;
        // The identifiers announced as required. In the last row c.reverse is announced although
        // the prefix leads to c.x_reverse, so nothing is exposed.
        const char* required;
        bool reversed;
        // The identifier of the sub-parameter, or null when none may be created.
        const char* subId;
    } cases[] = {
        {nullptr, "true", "", true, nullptr},
        {nullptr, "1", "c.reverse", true, "c.reverse"},
        {"x_", "yes", "c.x_reverse", false, "c.x_reverse"},
        {"x_", "true", "c.reverse", true, nullptr},
    };
    for (const auto& c : cases)
    {
        const std::string attribute = std::string(c.prefix != nullptr ? c.prefix : "") + "reverse";
        SCOPED_TRACE(attribute + "=" + c.value + ", required " + c.required);
        // Declared before the model, so it is destroyed after it and outlives the sub-parameter
        // that refers to it.
        DataModel::Objects::CCaptureParamConnection connection;
        CAttributesModel loaded;
        // Does by hand what TEST_USES and the pre-parse do for a loaded section, and has to come
        // before the switch is exposed.
        loaded.factory.AddIdentifiers(c.required);
        Core::CNamedAttributes attributes;
        attributes.SetValue("id", "c");
        attributes.SetValue(attribute.c_str(), c.value);
        attributes.SetValue((attribute + ".name").c_str(), "Flip");
        EXPECT_TRUE(loaded.factory.ExposeReverse(connection, attributes, c.prefix));
        EXPECT_EQ(connection.IsReversed(), c.reversed);
        // Rows that expect no sub-parameter look up c.reverse to prove that it is absent.
        ICaptureParam* sub = loaded.Get<ICaptureParam>(c.subId != nullptr ? c.subId : "c.reverse");
        ASSERT_EQ(sub != nullptr, c.subId != nullptr);
        if (sub == nullptr)
            continue;
        EXPECT_STREQ(sub->GetInfo().GetName(), "Flip");
        EXPECT_EQ(sub->GetInfo().GetType(), 0);
        // The default records the state set by the attribute, so it is 0 for the row with 'yes'.
        EXPECT_EQ(sub->GetInfo().GetDefault(), c.reversed ? 1.0 : 0.0);
        // Text writes 1 into the switch, so the connection is reversed from here on whatever the
        // row began with. That makes the later SetReverse(false) a real change in each row.
        EXPECT_EQ(loaded.Text(*sub, 1), "reverse");
        EXPECT_TRUE(connection.IsReversed()) << "the sub-parameter writes the switch";
        struct SChanges
        {
            void Add() { ++count; }
            int count = 0;
        } changes;
        // The command calls Add on the local counter through its address, so it has to be
        // disconnected before either goes out of scope.
        Core::TCommand<SChanges> counter(&changes, &SChanges::Add);
        sub->GetValueChangedEvent().Connect(&counter);
        connection.SetReverse(false);
        EXPECT_EQ(changes.count, 1) << "the object's own event is the sub-parameter's";
        EXPECT_EQ(sub->GetValue(), 0.0);
        sub->GetValueChangedEvent().Disconnect(&counter);
        // The model lets go of its objects while the connection they refer to still exists.
        loaded.model.Disconnect();
    }
}

// The switches and texts that model elements publish below their identifiers,
// as their catalogue entries: an enable switch (IEnable bool) and a reverse
// switch (IReverse bool) with their owners' change events, a refresh time
// (IRefreshTime int) and a value format (CParamValueToText text) with the
// wrapper's own event (their owners have none); all writable, each followed
// after its owner changed directly.
TEST(ModelAttributes, PublishedSwitchesAndTextsMatchTheirCatalogueEntries)
{
    using DataModel::Testing::EWrapperKind;
    using DataModel::Testing::EWrapperProvider;
    CAttributesModel loaded;
    ASSERT_TRUE(loaded.Load("<TEST_USES ids='a;a.enabled;a.refresh_time_ms;p.value_format'/>"
                            "<PARAM id='p' max='10' value_format='.2'/>"
                            "<PARAM_ANIMATOR id='a' param_id='p' refresh_time_ms='20' duration_ms='100'/>",
                            true));
    // Declared after the model and therefore destroyed before it, which is why the test
    // disconnects the model explicitly at its end.
    DataModel::Objects::CCaptureParamConnection connection;
    // The connection is not part of the loaded section, so its identifier is announced separately
    // before the switch is exposed.
    loaded.factory.AddIdentifiers("c.reverse");
    Core::CNamedAttributes attributes;
    attributes.SetValue("id", "c");
    attributes.SetValue("reverse", "false");
    ASSERT_TRUE(loaded.factory.ExposeReverse(connection, attributes, nullptr));
    auto* animation = dynamic_cast<DataModel::Objects::CCaptureParamAnimation*>(loaded.Get<ICaptureParam>("a"));
    ICaptureParam* p = loaded.Get<ICaptureParam>("p");
    ASSERT_TRUE(animation != nullptr && p != nullptr);
    // The parameter's info hands out its converter as a const reference. The cast back to the
    // class, and the const_cast below, let the test change the format on the owner, without going
    // through the published string.
    auto* converter = dynamic_cast<const DataModel::Objects::CParamValueToText*>(&p->GetInfo().GetValueToText());
    ASSERT_NE(converter, nullptr);
    auto& format = const_cast<DataModel::Objects::CParamValueToText&>(*converter);
    // Each entry holds the identifier, the kind of object, whether it is writable, whose change
    // event it uses, a function that changes the owner directly and one that reads the owner back
    // as a number. For the format, that number is the length of its text.
    const DataModel::Testing::SCatalogueEntry entries[] = {
        {"a.enabled", EWrapperKind::Param, true, EWrapperProvider::Owners, [&] { animation->SetEnabled(false); },
         [&] { return animation->IsEnabled() ? 1.0 : 0.0; }},
        {"a.refresh_time_ms", EWrapperKind::Param, true, EWrapperProvider::Own,
         [&] { animation->SetRefreshTime(35); }, [&] { return double(animation->GetRefreshTime()); }},
        {"c.reverse", EWrapperKind::Param, true, EWrapperProvider::Owners, [&] { connection.SetReverse(true); },
         [&] { return connection.IsReversed() ? 1.0 : 0.0; }},
        {"p.value_format", EWrapperKind::String, true, EWrapperProvider::Own, [&] { format.SetValueFormat(".3"); },
         [&] { return double(std::string(format.GetValueFormat()).size()); }},
    };
    // The objects are looked up by identifier in the model, so the check also covers that each one
    // was really published.
    for (const DataModel::Testing::SCatalogueEntry& entry : entries)
        DataModel::Testing::CheckCatalogueEntry(loaded.model.GetObjects()->GetObject(entry.id), entry);
    // The check leaves the owner at the 35 written by the entry's change function, not at the 20
    // from the element.
    EXPECT_EQ(animation->GetRefreshTime(), 35);
    loaded.model.Disconnect();
}

// Metadata depends on the attribute's value as well as its presence. locked='never',
// persistent_when_default='true' and an empty persistence_context attach nothing.
TEST(ModelAttributes, MetadataItemsAreAttachedOnlyWhenGiven)
{
    CAttributesModel loaded;
    ASSERT_TRUE(loaded.Load("<STRING id='never' locked='never' persistent_when_default='true'/>"
                            "<STRING id='maybe' locked='yes' lock_context='presets' persistence_context=''/>"
                            "<STRING id='always' locked='always' persistent_when_default='0' "
                            "persistence_context='ui' name='Always' comment='kept' default='hello'/>"));
    // Collects the names of the attached items in the iterator's order, which the expected lists
    // rely on. A string without any metadata has a null container, and this is returned as an
    // empty list.
    const auto items = [&](const char* id)
    {
        Lines names;
        const auto* metadata = loaded.Get<ICaptureString>(id)->GetInfo().GetUserData();
        if (metadata == nullptr)
            return names;
        // The iterator is created for the caller, who has to delete it.
        const std::unique_ptr<Core::IConstValueIterator<const char*>> it(metadata->CreateNamesIterator());
        for (it->First(); !it->IsEnd(); it->Next())
            names.push_back(it->GetCurrent());
        return names;
    };
    EXPECT_EQ(items("never"), Lines{});
    EXPECT_EQ(items("maybe"), (Lines{"locked", "lock_context"}));
    // Here persistent_when_default is '0', which differs from the value 'true' in the first
    // element, and so it is attached.
    EXPECT_EQ(items("always"), (Lines{"locked", "persistence_context", "persistent_when_default"}));
    ICaptureString* always = loaded.Get<ICaptureString>("always");
    EXPECT_STREQ(always->GetInfo().GetName(), "Always");
    EXPECT_STREQ(always->GetInfo().GetDescription(), "kept");
    EXPECT_STREQ(always->GetValue(), "hello");
    // A string without a default attribute starts as an empty text, not as null.
    EXPECT_STREQ(loaded.Get<ICaptureString>("never")->GetValue(), "");
}

// Each entry of load_file_types needs a loader attribute named after its extension: '*.wav' and
// 'wav' lead to wav_file_loader, and '*.*' leads to ANY_file_loader.
TEST(ModelAttributes, FileLoadersAreCheckedAndAttached)
{
    // The attributes name a loader class by its type id, taken here from the class registered
    // above.
    const std::string loaderId = Runtime::TypeIdOf<CTestFileLoader>();
    const struct
    {
        std::string attributes;
        Lines problems;
        // The names under which loaders are found in the metadata afterwards. In the last row the
        // wav loader is attached although the aif loader is missing, so one bad entry does not
        // undo another.
        Lines loaders;
    } cases[] = {
        {"load_file_types='*.*'", {"0:missing ANY_file_loader attribute"}, {}},
        {"load_file_types='wav' wav_file_loader='{0}'", {"0:{0}: invalid file loader type"}, {}},
        {"load_file_types='*.wav;*.*' wav_file_loader='" + loaderId + "' ANY_file_loader='" + loaderId + "'",
         {},
         {"wav_file_loader", "ANY_file_loader"}},
        {"load_file_types='*.wav;aif' wav_file_loader='" + loaderId + "' locked='1'",
         {"0:missing aif_file_loader attribute"},
         {"wav_file_loader"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CAttributesModel loaded;
        const bool parsed = loaded.Load("<PROPERTY id='f' " + c.attributes + "/>");
        // A missing or unknown loader fails the load, so parsing succeeds exactly in the rows
        // without messages.
        EXPECT_EQ(parsed, c.problems.empty());
        ICaptureCustomProperty* property = loaded.Get<ICaptureCustomProperty>("f");
        ASSERT_NE(property, nullptr) << "the property is registered whatever its loaders";
        Lines problems = loaded.Problems();
        // The closing line is removed, so that the table needs to list only the messages about the
        // loaders.
        problems.erase(std::remove(problems.begin(), problems.end(), "0:Fatal error: model parsing failed"),
                       problems.end());
        EXPECT_EQ(problems, c.problems);
        const auto* metadata = property->GetInfo().GetUserData();
        // Without a usable loader no metadata container is created at all, so the pointer is null.
        ASSERT_EQ(metadata != nullptr, !c.loaders.empty());
        for (const std::string& name : c.loaders)
        {
            // The metadata yields a loader object that the caller owns, and the smart pointer
            // frees it after the type check.
            std::unique_ptr<DataModel::IDynamicPropertyValueLoader> loader(
                Runtime::GetNamedObject<DataModel::IDynamicPropertyValueLoader>(*metadata, name.c_str()));
            EXPECT_NE(dynamic_cast<CTestFileLoader*>(loader.get()), nullptr) << name;
        }
        if (metadata != nullptr)
        {
            // Asking for a type that was not listed gives null; it does not fall back to the ANY
            // loader.
            EXPECT_EQ(
                Runtime::GetNamedObject<DataModel::IDynamicPropertyValueLoader>(*metadata, "mp3_file_loader"),
                nullptr);
        }
    }
}

// The pre-parse keeps an object for any one of three reasons: something refers to it, it is
// persistent, or it is exposed. The elements unused and lost have none of these and are skipped
// without an error.
TEST(ModelAttributes, DeclaredObjectsAreMadeWhenReferencedPersistentOrExposed)
{
    CAttributesModel loaded;
    ASSERT_TRUE(loaded.Load("<TEST_USES ids='used'/><PARAM id='used'/><PARAM id='unused'/>"
                            "<STRING id='kept' persistent='true'/><PROPERTY id='shown' exposed='1'/>"
                            "<STRING id='lost'/>",
                            true));
    EXPECT_NE(loaded.Get<ICaptureParam>("used"), nullptr);
    EXPECT_EQ(loaded.Get<ICaptureParam>("unused"), nullptr);
    EXPECT_NE(loaded.Get<ICaptureString>("kept"), nullptr);
    EXPECT_NE(loaded.Get<ICaptureCustomProperty>("shown"), nullptr);
    EXPECT_EQ(loaded.Get<ICaptureString>("lost"), nullptr);
    // The marks do more than keep the objects alive: shown is also listed among the exposed
    // objects, and kept among the persistent ones.
    EXPECT_TRUE(loaded.factory.GetExposedObjects().IsExposed("shown"));
    EXPECT_NE(loaded.model.GetPersistentObjects()->GetObject("kept"), nullptr);

    // The same kind of unreferenced elements, now loaded without the second argument and so
    // without the pre-parse.
    CAttributesModel everything;
    ASSERT_TRUE(everything.Load("<PARAM id='unused'/><STRING id='lost'/>"));
    EXPECT_NE(everything.Get<ICaptureParam>("unused"), nullptr) << "without a pre-parse everything is made";
    EXPECT_NE(everything.Get<ICaptureString>("lost"), nullptr);
}

// An absent id and an empty one are treated alike. The animator needs two identifiers, so giving
// only its own id still fails.
TEST(ModelAttributes, MissingIdentifiersFailTheirElement)
{
    const struct
    {
        const char* element;
        const char* message;
    } cases[] = {
        {"<PARAM/>", "0:Cannot create parameter, id field is empty."},
        {"<STRING id=''/>", "0:Cannot create string, id field is empty."},
        {"<PROPERTY/>", "0:Cannot create property, id field is empty."},
        {"<PARAM_ANIMATOR id='a'/>", "0:Cannot create parameter animator, id or param_id field is empty."},
    };
    for (const auto& c : cases)
    {
        CAttributesModel loaded;
        EXPECT_FALSE(loaded.Load(c.element)) << c.element;
        EXPECT_EQ(loaded.Problems(), (Lines{c.message, "0:Fatal error: model parsing failed"})) << c.element;
    }
}

// An empty type keeps the type of the animated parameter, and a known name replaces it. The
// unknown 'anything' gives 2, the float type, even over a boolean parameter.
TEST(ModelAttributes, AnimatorTypeReplacesTheAnimatedParametersType)
{
    const struct
    {
        const char* paramType;
        const char* animatorType;
        // The same codes as in the parameter descriptions: 0 boolean, 1 integer or enumeration, 2
        // float.
        int expected;
    } cases[] = {
        {"integer", "", 1},          {"integer", "float", 2}, {"integer", "boolean", 0},
        {"float", "enumeration", 1}, {"float", "integer", 1}, {"boolean", "anything", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.paramType) + " animated as '" + c.animatorType + "'");
        CAttributesModel loaded;
        ASSERT_TRUE(loaded.Load(std::string("<PARAM id='p' max='4' type='") + c.paramType + "'/>" +
                                "<PARAM_ANIMATOR id='a' param_id='p' type='" + c.animatorType + "'/>"));
        ICaptureParam* animator = loaded.Get<ICaptureParam>("a");
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->GetInfo().GetType(), c.expected);
    }
}

TEST(ModelAttributes, AnimatorOfAReadOnlyParameterFailsAtTheLinkStage)
{
    CAttributesModel loaded;
    // The object is added before the load so that the animator can find it. The cast registers it
    // under the read-only interface; the class itself could be written, but the link stage judges
    // by the interface it was registered with.
    loaded.model.AddObject(
        "ro", static_cast<DataModel::Objects::IConstCaptureParam*>(new DataModel::Objects::CCaptureParam()),
        nullptr, 1);
    EXPECT_FALSE(loaded.Load("<PARAM_ANIMATOR id='a' param_id='ro' type='float'/>"));
    // The identifier is known, so the message concerns the object's type and not a missing object.
    EXPECT_EQ(loaded.Problems(), (Lines{"0:ro: Unknown parameter identifier (wrong object type).",
                                        "0:Fatal error: model parsing failed"}));
    // The animator is registered before its parameter is bound, so it remains in the model
    // although the load failed.
    EXPECT_NE(loaded.Get<ICaptureParam>("a"), nullptr);
}

} // namespace
