// The link, connection and multi-link elements of a model section.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/MessageLog.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "math/FunctionsOperation.h"
#include "skin/factory/LinkElements.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"
#include "tests/skin/SkinTestSupport.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using DataModel::Objects::ICaptureCurve;
using DataModel::Objects::ICaptureParam;
using Lines = std::vector<std::string>;

using CLoadedModel = CModelSectionHost;

// A link or connection without one of its ends is found by the pre-parse and again by the parse
// proper, so the same line stands twice at the head of the log.
TEST(LinkElements, MissingEndsAreReportedInBothPasses)
{
    struct SCase
    {
        const char* element;
        // Where both ends are missing, the message names the to attribute for a link and id2 for a
        // connection. An empty attribute counts as missing, as the STRING_MULTI_LINK row shows.
        const char* line;
    };
    const SCase cases[] = {
        {"<PARAM_LINK from='a'/>", "0:PARAM_LINK: invalid link, missing to attribute."},
        {"<PARAM_LINK to='a'/>", "0:PARAM_LINK: invalid link, missing from attribute."},
        {"<PARAM_LINK/>", "0:PARAM_LINK: invalid link, missing to attribute."},
        {"<STRING_MULTI_LINK from='a' to=''/>", "0:STRING_MULTI_LINK: invalid link, missing to attribute."},
        {"<PARAM_CONNECTION id2='a'/>", "0:PARAM_CONNECTION: invalid connection, missing id1 attribute."},
        {"<PARAM_CONNECTION/>", "0:PARAM_CONNECTION: invalid connection, missing id2 attribute."},
    };
    for (const SCase& c : cases)
    {
        CLoadedModel loaded;
        EXPECT_FALSE(loaded.Load(c.element, true)) << c.element;
        const Lines problems = loaded.Problems();
        // Stops the test before the two index accesses below if the log is shorter than expected.
        ASSERT_GE(problems.size(), 2U) << c.element;
        EXPECT_EQ(problems[0], c.line);
        EXPECT_EQ(problems[1], c.line);
    }
}

// The lists are split at each semicolon and the pieces are used exactly as they stand. In 'e; f'
// the second id keeps its leading space, and 'g;' yields g followed by an empty id.
TEST(LinkElements, MultiLinkBindsEveryEntryInOrderUntrimmed)
{
    CLoadedModel loaded;
    EXPECT_FALSE(loaded.Load("<PARAM_MULTI_LINK from='a;b;c' to='d'/>"
                             "<PARAM_MULTI_LINK from='e; f' to='g;'/>"));
    // One unknown id does not stop the others from being looked up. Within each link all sources
    // are reported before the targets, and the links follow in document order.
    EXPECT_EQ(loaded.Problems(), (Lines{"0:a: Unknown identifier (object does not exist).",
                                        "0:b: Unknown identifier (object does not exist).",
                                        "0:c: Unknown identifier (object does not exist).",
                                        "0:d: Unknown identifier (object does not exist).",
                                        "0:e: Unknown identifier (object does not exist).",
                                        "0: f: Unknown identifier (object does not exist).",
                                        "0:g: Unknown identifier (object does not exist).",
                                        "0:: Unknown identifier (object does not exist).",
                                        "0:Fatal error: model parsing failed"}));
}

// The target exists but cannot be written, so the message is "wrong object type" and not "does not
// exist". The fault shows up only when the ends are bound, because each element is valid by
// itself.
TEST(LinkElements, LinkToAReadOnlyParameterFailsAtTheLinkStage)
{
    CLoadedModel loaded;
    EXPECT_FALSE(loaded.Load("<PARAM id='a' max='10' default='3'/><FORMULA_PARAM id='f' formula='2'/>"
                             "<PARAM_LINK from='a' to='f'/>"));
    EXPECT_EQ(loaded.Problems(), (Lines{"0:f: Unknown parameter identifier (wrong object type).",
                                        "0:Fatal error: model parsing failed"}));
}

TEST(LinkElements, ParamLinkMapsThroughItsFormulaAndExposesItsSwitchesOnDemand)
{
    CLoadedModel loaded;
    // The link stands before the parameters it names, so its ends are resolved after all elements
    // have been read. TEST_USES lists only the link's switches; a and b are created because the
    // link refers to them.
    ASSERT_TRUE(loaded.Load("<TEST_USES ids='L.mode;L.enabled'/>"
                            "<PARAM_LINK id='L' from='a' to='b' formula='2*x'/>"
                            "<PARAM id='a' max='10' default='2'/><PARAM id='b' max='100'/>",
                            true));
    auto* a = loaded.Get<ICaptureParam>("a");
    auto* b = loaded.Get<ICaptureParam>("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The formula is applied as soon as the link is bound: a starts at 2, so b receives 2*2 = 4
    // without any write.
    EXPECT_DOUBLE_EQ(4.0, b->GetValue());
    a->SetValue(3.0);
    EXPECT_DOUBLE_EQ(6.0, b->GetValue());

    auto* mode = loaded.Get<ICaptureParam>("L.mode");
    auto* enabled = loaded.Get<ICaptureParam>("L.enabled");
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(loaded.Get<ICaptureParam>("L.reverse"), nullptr) << "nobody names it";
    // The link gives no trigger attribute, and its mode reads 0.
    EXPECT_DOUBLE_EQ(0.0, mode->GetValue());
    // Switching the link off through its sub-parameter stops the transfer. With the link active,
    // a=1 would give b=2; instead b keeps the 6 from before.
    enabled->SetValue(0.0);
    a->SetValue(1.0);
    EXPECT_DOUBLE_EQ(6.0, b->GetValue());
}

// Builds the same four objects for each row and adds one link, then reads the target's text
// straight after the load. No source is written, so the result shows what the link transfers when
// it is bound.
TEST(LinkElements, EachLinkKindBindsItsEndsTheRightWayRound)
{
    struct SCase
    {
        // The link element of the row, appended after the shared objects it refers to.
        const char* link;
        const char* target;   // the object to read
        const char* expected; // its value text after the build
    };
    // The two connection rows show that id1 supplies the initial value: with a first, b becomes 2;
    // with b first, a becomes 0. The last two rows differ only in the case of 'Modify', which is
    // significant: the lower-case form does not pass the value on at binding.
    const SCase cases[] = {
        {"<PARAM_TO_STRING_LINK from='a' to='t' content='{value} Hz' value_format='.0'/>", "t", "2 Hz"},
        {"<STRING_LINK from='s' to='t'/>", "t", "text"},
        {"<PARAM_ANIMATED_LINK from='a' to='b' duration_ms='0'/>", "b", "2"},
        {"<PARAM_CONNECTION id1='a' id2='b'/>", "b", "2"},
        {"<PARAM_CONNECTION id1='b' id2='a'/>", "a", "0"},
        {"<STRING_MULTI_LINK from='s;s' to='t' separator='+'/>", "t", "text+text"},
        {"<PARAM_LINK from='a' to='b' trigger_condition='Modify'/>", "b", "2"},
        {"<PARAM_LINK from='a' to='b' trigger_condition='modify'/>", "b", "0"},
    };
    for (const SCase& c : cases)
    {
        CLoadedModel loaded;
        // The format '.0' on a and b removes the decimals, so a parameter target reads "2" and not
        // "2.0".
        ASSERT_TRUE(loaded.Load(std::string("<PARAM id='a' max='10' default='2' value_format='.0'/>"
                                            "<PARAM id='b' max='10' value_format='.0'/>"
                                            "<STRING id='s' default='text'/><STRING id='t'/>") +
                                c.link))
            << c.link;
        // A target is either a string or a parameter. The string interface is tried first, and
        // null means that the object has to be read as a parameter.
        auto* target = Runtime::GetInterfaceAs<DataModel::Objects::IConstCaptureString>(
            loaded.model.GetObjects()->GetObject(c.target));
        const char* text = nullptr;
        if (target != nullptr)
            text = target->GetValue();
        // Owns the text allocated by a parameter and must live until the comparison below, because
        // text points into it. The text of a string target is only borrowed and is not released
        // here.
        std::unique_ptr<const char[]> owned;
        if (target == nullptr)
        {
            owned.reset(loaded.Get<ICaptureParam>(c.target)->GetValueText());
            text = owned.get();
        }
        EXPECT_STREQ(c.expected, text) << c.link;
    }
}

// The formula '2*' fails the load, but the link is still bound and works without a mapping, so b
// receives a's value of 2 unchanged.
TEST(LinkElements, InvalidFormulaFailsTheElementButKeepsTheBinding)
{
    CLoadedModel loaded;
    EXPECT_FALSE(loaded.Load("<PARAM id='a' max='10' default='2'/><PARAM id='b' max='10'/>"
                             "<PARAM_LINK from='a' to='b' formula='2*'/>"));
    EXPECT_EQ(loaded.Problems()[0], "0:Cannot create curve for link, invalid formula.");
    EXPECT_DOUBLE_EQ(2.0, loaded.Get<ICaptureParam>("b")->GetValue());
}

// Three sources feed one target through a function chosen by name. The comparison names test the
// list as a whole: '<' gives 1 for 1,2,3 but 0 for 1,3,2, and '=' gives 0 for 2,2,3.
TEST(LinkElements, ParamMultiLinkCombinesItsSourcesByTheMuxFunction)
{
    struct SCase
    {
        const char* mux; // null: no attribute
        double a, b, c;
        // Without the attribute the mean is used: (1+2+3)/3 = 2. The name is case-sensitive and an
        // unknown one falls back to the mean, so 'MAX' over 1,2,6 gives 3 where 'max' gives 6. A
        // leading minus negates: '-min' over -1,2,6 gives 1.
        double expected;
    };
    const SCase cases[] = {
        {"<", 1, 2, 3, 1},   {"<", 1, 3, 2, 0},     {nullptr, 1, 2, 3, 2}, {"MAX", 1, 2, 6, 3},
        {"max", 1, 2, 6, 6}, {"-min", -1, 2, 6, 1}, {"<=", 2, 2, 3, 1},    {"=", 2, 2, 3, 0},
    };
    for (const SCase& c : cases)
    {
        std::string mux = c.mux != nullptr ? std::string(" mux_function='") + c.mux + "'" : "";
        // A raw '<' is not allowed inside an XML attribute value, so it is replaced by its entity
        // before the section is put together.
        if (const auto less = mux.find('<'); less != std::string::npos)
            mux.replace(less, 1, "&lt;");
        CLoadedModel loaded;
        // Both a and d reach down to -10 so that negative values fit. The target starts at 9, a
        // value no row expects, so a link that did nothing would be noticed.
        ASSERT_TRUE(loaded.Load("<PARAM id='a' min='-10' max='10' default='" + std::to_string(c.a) +
                                "'/><PARAM id='b' max='10' default='" + std::to_string(c.b) +
                                "'/><PARAM id='c' max='10' default='" + std::to_string(c.c) +
                                "'/><PARAM id='d' min='-10' max='10' default='9'/>"
                                "<PARAM_MULTI_LINK from='a;b;c' to='d'" +
                                mux + "/>"))
            << mux;
        EXPECT_DOUBLE_EQ(c.expected, loaded.Get<ICaptureParam>("d")->GetValue()) << mux << " " << c.a;
    }
}

// The threshold given as '0.1' is stored as a float, and the float nearest 0.1 is slightly larger
// than the double 0.1. A value of exactly 0.1 therefore stays below the threshold.
TEST(LinkElements, TriggerMinIsHeldInSinglePrecision)
{
    CLoadedModel loaded;
    ASSERT_TRUE(loaded.Load("<PARAM id='a' max='1'/><PARAM id='d' max='1'/>"
                            "<PARAM_MULTI_LINK from='a' to='d' trigger_min='0.1' mux_function='max'/>"));
    auto* a = loaded.Get<ICaptureParam>("a");
    auto* d = loaded.Get<ICaptureParam>("d");
    a->SetValue(0.1); // below the float nearest 0.1
    EXPECT_DOUBLE_EQ(0.0, d->GetValue());
    // Widening the float to double is exact, so this value equals the stored threshold. It is
    // passed on, which means that the comparison includes the threshold itself.
    const double nearest = static_cast<double>(0.1F);
    a->SetValue(nearest);
    EXPECT_DOUBLE_EQ(nearest, d->GetValue());
}

// First checks which operation object each name yields, then uses the same names in real curve
// links. Parameter and curve links differ: an unknown name falls back to the mean for parameters
// but yields no operation for curves.
TEST(LinkElements, CurveMuxFunctionNamesTheOperation)
{
    const Core::CNamedAttributes none;
    EXPECT_EQ(GetParamMuxFunction(none), DataModel::Objects::GetMuxFunction("mean"));
    Core::CNamedAttributes attributes;
    using namespace Math;
    struct SCase
    {
        const char* mux;
        const char* type; // null: no operation
    };
    const SCase cases[] = {{"+", Runtime::TypeIdOf<TFunctionsOperation<&FunctionsLibrary::Sum>>()},
                           {"-", Runtime::TypeIdOf<TFunctionsOperation<&FunctionsLibrary::Difference>>()},
                           {"*", Runtime::TypeIdOf<TFunctionsOperation<&FunctionsLibrary::Product>>()},
                           {"/", Runtime::TypeIdOf<TFunctionsOperation<&FunctionsLibrary::Division>>()},
                           {"x", nullptr},
                           {"", nullptr}};
    for (const SCase& c : cases)
    {
        // The same attribute set is reused, so each pass replaces the name left by the previous
        // one.
        attributes.SetValue("mux_function", c.mux);
        // The created operation belongs to the caller; the smart pointer frees it at the end of
        // each pass and also on the early continue.
        std::unique_ptr<TNFunctionsAggregate<IFunction>> operation(CreateCurveMuxFunction(attributes));
        if (c.type == nullptr)
        {
            EXPECT_EQ(operation, nullptr) << c.mux;
            continue;
        }
        ASSERT_NE(operation, nullptr) << c.mux;
        // Type ids are strings here, and they are compared by content, not by address.
        EXPECT_STREQ(c.type, operation->GetTypeId()) << c.mux;
    }

    CLoadedModel loaded;
    ASSERT_TRUE(loaded.Load("<FORMULA_CURVE id='f' formula='x+1'/><FORMULA_CURVE id='g' formula='2*x'/>"
                            "<CURVE id='p'/><CURVE id='q'/>"
                            "<CURVE_MULTI_LINK from='f;g' to='p' mux_function='*'/>"
                            "<CURVE_MULTI_LINK from='f;g' to='q' mux_function='x'/>"));
    // At x=3 the sources give 3+1 = 4 and 2*3 = 6, and their product is 24.
    EXPECT_DOUBLE_EQ(24.0, loaded.Get<ICaptureCurve>("p")->GetValue().Evaluate(3.0));
    // A second model with an unlinked curve supplies the reference value. The link with the
    // unknown operation 'x' must leave q just as an untouched curve would be, and its section
    // still loads.
    CLoadedModel plain;
    ASSERT_TRUE(plain.Load("<CURVE id='q'/>"));
    EXPECT_DOUBLE_EQ(plain.Get<ICaptureCurve>("q")->GetValue().Evaluate(3.0),
                     loaded.Get<ICaptureCurve>("q")->GetValue().Evaluate(3.0));
}

// Members that are both sources and targets keep each other in step.
struct CLinkedMembers
{
    // The extra text is inserted into the link element as it stands, so it must begin with a space
    // to stay apart from the attribute before it. EXPECT is used because the fatal ASSERT macros
    // return from the function, which a constructor does not allow.
    explicit CLinkedMembers(const char* extra = "")
    {
        EXPECT_TRUE(loaded.Load(std::string("<PARAM id='a' max='10'/><PARAM id='b' max='10'/>"
                                            "<PARAM id='c' max='10'/>"
                                            "<PARAM_MULTI_LINK from='a;b;c' to='a;b;c' mux_function='max'") +
                                extra + "/>"));
        for (const char* id : {"a", "b", "c"})
            members.push_back(loaded.Get<ICaptureParam>(id));
    }
    CLoadedModel loaded;
    // Borrowed pointers in the order a, b, c, valid as long as the loaded model above exists.
    std::vector<ICaptureParam*> members;
};

TEST(LinkElements, MultiLinkMembersShareGesturesAndValuesWithoutEcho)
{
    CLinkedMembers linked;
    auto& m = linked.members;
    // Each counter is held by pointer, so growing the vector moves only the pointers and the
    // counters stay where they are.
    std::vector<std::unique_ptr<CEventCounter>> captures;
    std::vector<std::unique_ptr<CEventCounter>> releases;
    for (ICaptureParam* member : m)
    {
        captures.push_back(std::make_unique<CEventCounter>(member->GetCaptureEvent()));
        releases.push_back(std::make_unique<CEventCounter>(member->GetReleaseEvent()));
    }
    // Each member begins and ends one gesture: the idle ones join, nobody twice.
    m[1]->Capture();
    // Capturing and releasing b alone has to take a and c through a full gesture, and the links
    // back to b must not start a second one there.
    m[1]->Release();
    for (std::size_t i = 0; i < m.size(); ++i)
    {
        EXPECT_EQ(1, captures[i]->count) << i;
        EXPECT_EQ(1, releases[i]->count) << i;
        EXPECT_FALSE(m[i]->IsCaptured()) << i;
    }

    CEventCounter changes(m[0]->GetValueChangedEvent());
    // The others are at 0, so the maximum of 5, 0 and 0 is 5, which goes to b and c. Their changes
    // come back through the links, but a still reports its own write only once.
    m[0]->SetValue(5.0);
    EXPECT_DOUBLE_EQ(5.0, m[1]->GetValue());
    EXPECT_DOUBLE_EQ(5.0, m[2]->GetValue());
    EXPECT_EQ(1, changes.count) << "the written members do not echo back";

    // A disabled model suspends its links.
    linked.loaded.model.SetEnabled(false);
    m[0]->SetValue(2.0);
    // With the model disabled, the gesture of a stays with a and the other members are not
    // captured.
    m[0]->Capture();
    EXPECT_DOUBLE_EQ(5.0, m[1]->GetValue());
    EXPECT_FALSE(m[1]->IsCaptured());
    // Closes the gesture opened on a, so nothing is left captured when the model is torn down.
    m[0]->Release();
}

// With capture_enabled='false' a gesture on one member does not capture the other two.
TEST(LinkElements, CaptureForwardingOffOnlyTracksTheGesture)
{
    CLinkedMembers linked(" capture_enabled='false'");
    linked.members[0]->Capture();
    EXPECT_FALSE(linked.members[1]->IsCaptured());
    EXPECT_FALSE(linked.members[2]->IsCaptured());
    linked.members[0]->Release();
}

} // namespace
