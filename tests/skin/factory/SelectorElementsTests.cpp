// The selector elements of a model section.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MessageLog.h"
#include "datamodel/capture/objects/CaptureObjectSelector.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"
#include "tests/skin/SkinTestSupport.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using DataModel::Objects::ICaptureParam;
using DataModel::Objects::ICaptureString;
using DataModel::Objects::IConstCaptureParam;
using Lines = std::vector<std::string>;

// Load passes both strings on to LoadUsing and returns its result. In these tests uses lists,
// separated by semicolons, the identifiers a test fetches afterwards, selector members such as
// s.selected_index included.
struct CSelectorModel : CModelSectionHost
{
    // Pre-parsed: only what TEST_USES and the elements name is made.
    bool Load(const std::string& uses, const std::string& body) { return LoadUsing(uses, body); }
};

// The defaults 1, 2 and 3 differ, so the value read through a selector tells which parameter it
// points at. The name C on the third does the same for the description. A maximum of 10 leaves
// room for the 9.0 that a later test writes.
const char* const kParams = "<PARAM id='a' max='10' default='1'/><PARAM id='b' max='10' default='2'/>"
                            "<PARAM id='c' max='10' default='3' name='C'/>";

TEST(SelectorElements, SelectedIndexSpansTheListWhateverItBinds)
{
    struct SCase
    {
        const char* element;
        bool weak;
    };
    // With weak_link the unknown id is dropped and the load succeeds; without it the same list is
    // reported and the load fails. The weak column therefore doubles as the expected result of
    // Load.
    const SCase cases[] = {
        {"CONST_PARAM_SELECTOR", true}, {"CONST_PARAM_SELECTOR", false}, {"PARAM_SELECTOR", false}};
    for (const SCase& c : cases)
    {
        CSelectorModel loaded;
        const bool built =
            loaded.Load("s.selected_index;s.is_target_valid", std::string(kParams) + "<" + c.element +
                                                                  " id='s' param_ids='a;missing;c'" +
                                                                  (c.weak ? " weak_link='true'" : "") + "/>");
        EXPECT_EQ(c.weak, built) << c.element;
        EXPECT_EQ(loaded.Problems(), c.weak ? Lines{}
                                            : (Lines{"0:missing: Unknown identifier (object does not exist).",
                                                     "0:Fatal error: model parsing failed"}))
            << c.element;
        // The objects are fetched in the failing cases too: a failed load leaves the selector and
        // its index in the model.
        auto* index = loaded.Get<ICaptureParam>("s.selected_index");
        auto* selector = loaded.Get<IConstCaptureParam>("s");
        ASSERT_NE(index, nullptr) << c.element;
        ASSERT_NE(selector, nullptr) << c.element;
        EXPECT_DOUBLE_EQ(-1.0, index->GetInfo().GetMin());
        // The range comes from the three ids in the list, not from the two that were found, with
        // -1 below the first index. So 2 is an accepted index that has no target here.
        EXPECT_DOUBLE_EQ(2.0, index->GetInfo().GetMax());
        // The missing target is not appended: index 1 is c.
        index->SetValue(1.7);
        // 1.7 is cut down to index 1, which is c with its default 3. Rounding up to 2 would select
        // nothing.
        EXPECT_DOUBLE_EQ(3.0, selector->GetValue()) << c.element;
        // The selector shows the description of its current target, so its name changes with the
        // index.
        EXPECT_STREQ("C", selector->GetInfo().GetName()) << c.element;
        const bool constant = std::string(c.element) == "CONST_PARAM_SELECTOR";
        auto* valid = loaded.Get<IConstCaptureParam>("s.is_target_valid");
        // The uses string asks for s.is_target_valid in each case, but the writable selector does
        // not offer it, so null is expected there.
        EXPECT_EQ(constant, valid != nullptr) << c.element;
        if (valid != nullptr)
        {
            EXPECT_DOUBLE_EQ(1.0, valid->GetValue());
            // The counter is attached after the first index change, so it sees just the step from
            // 1 to 2, where the target is lost.
            CEventCounter changes(valid->GetValueChangedEvent());
            index->SetValue(2.0);
            EXPECT_DOUBLE_EQ(0.0, valid->GetValue());
            EXPECT_EQ(1, changes.count) << "the index parameter announces the change";
        }
    }
}

TEST(SelectorElements, WritableSelectorsWriteTheSelectedTargetAndNeedWritableTargets)
{
    CSelectorModel loaded;
    // The load is meant to fail: t lists cs, a read only selector, which cannot be a target of a
    // writable one. The objects made before the failure stay usable, and the rest of the test
    // works on them.
    EXPECT_FALSE(loaded.Load("p;t;t.selected_index", std::string(kParams) +
                                                         "<STRING id='x'/><STRING id='y'/>"
                                                         "<PARAM_SELECTOR id='p' param_ids='a;b'/>"
                                                         "<CONST_STRING_SELECTOR id='cs' string_ids='x'/>"
                                                         "<STRING_SELECTOR id='t' string_ids='y;cs'/>"
                                                         "<TEST_USES ids='cs'/>"));
    // The message differs from that for a missing id: cs was found, but it is not a writable
    // string.
    EXPECT_EQ(loaded.Problems(), (Lines{"0:cs: Unknown string identifier (wrong object type).",
                                        "0:Fatal error: model parsing failed"}));
    auto* p = loaded.Get<ICaptureParam>("p");
    ASSERT_NE(p, nullptr);
    p->SetValue(9.0); // nothing selected yet
    // The write of 9.0 went nowhere, so b still has its default 2.
    EXPECT_DOUBLE_EQ(2.0, loaded.Get<ICaptureParam>("b")->GetValue());
    // The uses string does not name p.selected_index, so the index is set on the concrete class.
    // The cast is to a reference, so a selector of another class would throw instead of giving
    // null.
    dynamic_cast<DataModel::Objects::CParamSelector&>(*p).SetSelectedIndex(1);
    p->SetValue(9.0);
    EXPECT_DOUBLE_EQ(9.0, loaded.Get<ICaptureParam>("b")->GetValue());

    auto* t = loaded.Get<ICaptureString>("t");
    ASSERT_NE(t, nullptr);
    // Index 0 is y, the one target of t that was accepted.
    loaded.Get<ICaptureParam>("t.selected_index")->SetValue(0.0);
    t->SetValue("hello");
    EXPECT_STREQ("hello", loaded.Get<ICaptureString>("y")->GetValue());
}

TEST(SelectorElements, ReportsAnEmptyIdOrListAndMakesNothingUnnamed)
{
    struct SCase
    {
        const char* element;
        const char* line; // null: no problem
    };
    // A missing attribute and an empty one give the same kind of message. The id is checked before
    // the list: the first property selector has no object_ids either, yet the id is what gets
    // reported.
    const SCase cases[] = {
        {"<PARAM_SELECTOR param_ids='a'/>", "0:Cannot create param selector, id field is empty."},
        {"<CONST_PARAM_SELECTOR id='s'/>", "0:Cannot create param selector, param_ids field is empty."},
        {"<STRING_SELECTOR id='' string_ids='a'/>", "0:Cannot create string selector, id field is empty."},
        {"<CONST_STRING_SELECTOR id='s' string_ids=''/>",
         "0:Cannot create string selector, string_ids field is empty."},
        {"<CONST_PROPERTY_SELECTOR string_ids='a'/>",
         "0:Cannot create property selector, id field is empty."},
        {"<PROPERTY_SELECTOR id='s'/>", "0:Cannot create property selector, object_ids field is empty."},
        {"<PARAM_SELECTOR id='unnamed' param_ids='nothing'/>", nullptr},
    };
    for (const SCase& c : cases)
    {
        CSelectorModel loaded;
        // A null line stands for a load that succeeds. In the last case nothing refers to the id
        // unnamed, so the element is skipped, and its unknown target is not reported either.
        EXPECT_EQ(c.line == nullptr, loaded.Load("s", c.element)) << c.element;
        EXPECT_EQ(loaded.Problems(),
                  c.line == nullptr ? Lines{} : (Lines{c.line, "0:Fatal error: model parsing failed"}))
            << c.element;
        EXPECT_EQ(nullptr, loaded.model.GetObjects()->GetObject("unnamed"));
    }
}

TEST(SelectorElements, ReleasingTheModelDisconnectsSelectorsBeforeTheirTargetsGo)
{
    CSelectorModel loaded;
    // The selector stands before the parameter it lists, which shows that a target may be declared
    // later in the section.
    ASSERT_TRUE(loaded.Load("s;s.selected_index", "<CONST_PARAM_SELECTOR id='s' param_ids='a'/>"
                                                  "<PARAM id='a' max='10' default='4' name='Gain'/>"));
    loaded.Get<ICaptureParam>("s.selected_index")->SetValue(0.0);
    auto* selector = loaded.Get<IConstCaptureParam>("s");
    // The name Gain can come from the parameter alone, so this proves the selector is connected
    // before the model is cleared.
    ASSERT_STREQ("Gain", selector->GetInfo().GetName());
    // No expectation follows. The test passes when Clear gets through with the connection still in
    // place, and the fetched pointers must not be used after it.
    loaded.model.Clear(); // the parameter, declared after the selector, goes first
}

} // namespace
