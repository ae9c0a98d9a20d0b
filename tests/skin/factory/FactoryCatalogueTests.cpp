// The values that collection, selector, link and recorder elements publish
// below their identifiers, each checked against its catalogue entry. A link
// is no object of the model, so its mode switch is checked through what it
// reads at the build and what a write does to the link.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "datamodel/capture/objects/CaptureObjectSelector.h"
#include "datamodel/capture/links/CaptureValuesOverTime.h"
#include "skin/model/SkinCollection.h"
#include "skin/model/SkinModel.h"
#include "tests/datamodel/capture/wrappers/WrapperCatalogueCheck.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
namespace Obj = DataModel::Objects;
using DataModel::Testing::EWrapperKind;
using DataModel::Testing::EWrapperProvider;
using DataModel::Testing::SCatalogueEntry;

// Adds access to the implementing classes, whose setters and getters the catalogue entries call
// directly.
struct CFactoryCatalogueModel : CModelSectionHost
{
    // The object registered under `id` as `Face`, as its class.
    template <class T, class Face>
    T* Owner(const char* id)
    {
        // Null when the identifier is unknown, lacks the interface, or belongs to an object of
        // another class. Callers have to check the result.
        return dynamic_cast<T*>(Get<Face>(id));
    }
};

TEST(FactoryCatalogue, PublishedCountsSelectionsAndPausesMatchTheirEntries)
{
    CFactoryCatalogueModel loaded;
    // The first argument names the wanted identifiers, published values such as "v.count" next to
    // the elements themselves. The collection allows up to 4 items, which leaves room for the
    // counts of 3 and 2 set below.
    ASSERT_TRUE(loaded.LoadUsing(
        "v;f;v.count;f.count;ps;wps;ss;wss;prs;wprs;rec;srf;ps.selected_index;ps.is_target_valid;"
        "wps.selected_index;ss.selected_index;wss.selected_index;prs.selected_index;wprs.selected_index;"
        "rec.paused;srf.paused",
        "<PARAM id='a' max='10'/><PARAM id='b' max='10'/><STRING id='x'/><STRING id='y'/>"
        "<PROPERTY id='p1'/><PROPERTY id='p2'/><CURVE id='shape'/>"
        "<COLLECTION id='v' count='1' max_count='4' exposed='true'>"
        "<PARAM id='$item_id$.gain' max='10'/></COLLECTION>"
        "<FOREACH id='f' collection_id='v' exposed='true'/>"
        "<CONST_PARAM_SELECTOR id='ps' param_ids='a;b'/><PARAM_SELECTOR id='wps' param_ids='a;b'/>"
        "<CONST_STRING_SELECTOR id='ss' string_ids='x;y'/><STRING_SELECTOR id='wss' string_ids='x;y'/>"
        "<CONST_PROPERTY_SELECTOR id='prs' object_ids='p1;p2'/>"
        "<PROPERTY_SELECTOR id='wprs' object_ids='p1;p2'/>"
        "<CURVE_FROM_PARAM_OVER_TIME id='rec' param_id='a'/>"
        "<SURFACE_FROM_CURVE_OVER_TIME id='srf' curve_id='shape'/>"))
        << ::testing::PrintToString(loaded.Problems());

    auto* collection = loaded.Owner<CSkinCollection, ICollection>("v");
    auto* forEach = loaded.Owner<CForEachSkinCollection, IConstCollection>("f");
    auto* paramSelector = loaded.Owner<Obj::CConstParamSelector, Obj::IConstCaptureParam>("ps");
    auto* writableParamSelector = loaded.Owner<Obj::CParamSelector, Obj::ICaptureParam>("wps");
    auto* stringSelector = loaded.Owner<Obj::CConstStringSelector, Obj::IConstCaptureString>("ss");
    auto* writableStringSelector = loaded.Owner<Obj::CStringSelector, Obj::ICaptureString>("wss");
    auto* propertySelector =
        loaded.Owner<Obj::CConstPropertySelector, Obj::IConstCaptureCustomProperty>("prs");
    auto* writablePropertySelector =
        loaded.Owner<Obj::CPropertySelector, Obj::ICaptureCustomProperty>("wprs");
    auto* curveRecorder = loaded.Owner<Obj::CCurveFromParamOverTime, Obj::IConstCaptureCurve>("rec");
    auto* surfaceRecorder =
        loaded.Owner<Obj::CCaptureSurfaceFromCurveOverTime, Obj::IConstCaptureSurface>("srf");
    // Fetched separately because the entry for "ps.is_target_valid" needs it twice: to move the
    // selection and as the object whose gesture it borrows.
    auto* index = loaded.Get<Obj::ICaptureParam>("ps.selected_index");
    // The callbacks below use these pointers without a check, so a single missing object has to
    // end the test here.
    ASSERT_TRUE(collection && forEach && paramSelector && writableParamSelector && stringSelector &&
                writableStringSelector && propertySelector && writablePropertySelector && curveRecorder &&
                surfaceRecorder && index);

    // Generic so that one lambda serves the six selector classes. The inner lambda copies the
    // pointer, because the parameter is gone by the time the returned function is called.
    const auto selection = [](auto* selector) -> std::function<void()>
    { return [selector] { selector->SetSelectedIndex(1); }; };
    // Reads the selection from the selector's class, not from the published value, so the check
    // has a second, independent source to compare with.
    const auto selected = [](auto* selector) -> std::function<double()>
    { return [selector] { return double(selector->GetSelectedIndex()); }; };

    // Each entry carries one callback that changes the owner and one that reads the state back
    // from it. "f.count" also drives `collection`, since the FOREACH takes its count from there;
    // it uses 2 where the entry before used 3, so there is a real change to observe.
    const SCatalogueEntry entries[] = {
        // The collections' counts follow the count-changed event of their collection.
        {"v.count", EWrapperKind::Param, true, EWrapperProvider::Owners, [&] { collection->SetCount(3); },
         [&] { return double(collection->GetCount()); }},
        {"f.count", EWrapperKind::Param, false, EWrapperProvider::Owners, [&] { collection->SetCount(2); },
         [&] { return double(forEach->GetCount()); }},
        // The selectors have no event of their own for the selection.
        {"ps.selected_index", EWrapperKind::Param, true, EWrapperProvider::Own, selection(paramSelector),
         selected(paramSelector)},
        {"wps.selected_index", EWrapperKind::Param, true, EWrapperProvider::Own,
         selection(writableParamSelector), selected(writableParamSelector)},
        {"ss.selected_index", EWrapperKind::Param, true, EWrapperProvider::Own, selection(stringSelector),
         selected(stringSelector)},
        {"wss.selected_index", EWrapperKind::Param, true, EWrapperProvider::Own,
         selection(writableStringSelector), selected(writableStringSelector)},
        {"prs.selected_index", EWrapperKind::Param, true, EWrapperProvider::Own, selection(propertySelector),
         selected(propertySelector)},
        {"wprs.selected_index", EWrapperKind::Param, true, EWrapperProvider::Own,
         selection(writablePropertySelector), selected(writablePropertySelector)},
        // Validity moves with the selection index, whose event and gesture it borrows.
        {"ps.is_target_valid", EWrapperKind::Param, false, EWrapperProvider::Owners,
         [&] { index->SetValue(-1); }, [&] { return paramSelector->IsTargetValid() ? 1.0 : 0.0; }, index},
        {"rec.paused", EWrapperKind::Param, true, EWrapperProvider::Own,
         [&] { curveRecorder->SetPaused(true); }, [&] { return curveRecorder->IsPaused() ? 1.0 : 0.0; }},
        {"srf.paused", EWrapperKind::Param, true, EWrapperProvider::Own,
         [&] { surfaceRecorder->SetPaused(true); }, [&] { return surfaceRecorder->IsPaused() ? 1.0 : 0.0; }},
    };
    // Index 8 is the "ps.is_target_valid" entry, the only one that fills the last field. The
    // number depends on the position, so inserting or removing an entry above it means adjusting
    // it.
    ASSERT_NE(entries[8].ownerCapture, nullptr);
    // The published object is looked up by the entry's own identifier, so that text must also be
    // in the wanted list of the load above.
    for (const SCatalogueEntry& entry : entries)
        DataModel::Testing::CheckCatalogueEntry(loaded.model.GetObjects()->GetObject(entry.id), entry);
    // 2 is the value set by the "f.count" entry, the last one to touch the collection. Both counts
    // must agree, as the FOREACH mirrors its source.
    EXPECT_EQ(collection->GetCount(), 2);
    EXPECT_EQ(forEach->GetCount(), 2);
    loaded.model.Disconnect();
}

// Both link kinds start in the mode their element names ("diff": 1) and a
// write of 1 makes the link carry changes instead of values; the switch has
// only its own event, since a link announces no mode change.
TEST(FactoryCatalogue, LinkModeSwitchesReadAndWriteTheirLink)
{
    // The %s is a plain marker replaced below, not a printf format. Two elements and two modes
    // give four models.
    for (const char* link : {"<PARAM_LINK id='L' from='a' to='b' mode='%s'/>",
                             "<PARAM_CONNECTION id='L' id1='a' id2='b' mode='%s'/>"})
    {
        for (const bool diff : {false, true})
        {
            std::string element(link);
            // The 2 is the length of the marker. With diff true, mode='%s' becomes mode='diff'.
            element.replace(element.find("%s"), 2, diff ? "diff" : "normal");
            // Adds the finished element to each failure message, which shows the combination that
            // broke.
            SCOPED_TRACE(element);
            // A fresh model for each combination, because the starting mode is read from the
            // element when the model is built.
            CFactoryCatalogueModel loaded;
            // Both parameters start at 2, so source and target agree from the outset in either
            // mode. Only "L.mode" is asked for, yet `a` and `b` are expected as well, because the
            // link names them.
            ASSERT_TRUE(loaded.LoadUsing("L.mode", "<PARAM id='a' max='10' default='2'/>"
                                                   "<PARAM id='b' max='10' default='2'/>" +
                                                       element))
                << ::testing::PrintToString(loaded.Problems());
            auto* mode = loaded.Get<Obj::ICaptureParam>("L.mode");
            auto* a = loaded.Get<Obj::ICaptureParam>("a");
            auto* b = loaded.Get<Obj::ICaptureParam>("b");
            ASSERT_TRUE(mode != nullptr && a != nullptr && b != nullptr);
            // The attribute is a word, but the published mode is a number, 0 or 1, and must not be
            // offered as a string.
            EXPECT_EQ(
                Runtime::GetInterfaceAs<Obj::ICaptureString>(loaded.model.GetObjects()->GetObject("L.mode")),
                nullptr);
            EXPECT_EQ(mode->GetValue(), diff ? 1.0 : 0.0);
            EXPECT_FALSE(mode->IsCaptured());
            // Writing 1 and then 0 forces a real change whichever mode the element started in: a
            // normal link goes 0, 1, 0 and a diff link 1, 1, 0.
            mode->SetValue(1.0);
            EXPECT_EQ(mode->GetValue(), 1.0);
            mode->SetValue(0.0);
            EXPECT_EQ(mode->GetValue(), 0.0);
            // rfind with position 0 tests whether the text starts with the given prefix.
            // PARAM_CONNECTION stops here, after its switch has been read and written; the
            // behaviour below is checked for PARAM_LINK only.
            if (std::string(link).rfind("<PARAM_LINK", 0) != 0)
            {
                // The continue skips the Disconnect at the end of the loop body, so it is done
                // here as well.
                loaded.model.Disconnect();
                continue;
            }
            // The wrapper keeps no value: the link's behaviour shows the mode it wrote.
            mode->SetValue(1.0);
            // Moves the target away from the source so that the two modes give different results.
            // When `a` goes from 2 to 3, a diff link adds 1 to 5 and gives 6, while a copy would
            // give 3.
            b->SetValue(5.0);
            a->SetValue(3.0);
            EXPECT_DOUBLE_EQ(b->GetValue(), 6.0) << "a diff link adds the source's change";
            mode->SetValue(0.0);
            // Again the number tells the modes apart: copying gives 4, while adding the change of
            // 1 to the 6 already in `b` would give 7.
            a->SetValue(4.0);
            EXPECT_DOUBLE_EQ(b->GetValue(), 4.0) << "a normal link copies the value";
            loaded.model.Disconnect();
        }
    }
}

} // namespace
