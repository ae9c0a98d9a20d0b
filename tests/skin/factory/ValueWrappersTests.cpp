/*
 * Checks the wrappers that present a getter of some object as a read only parameter. Each is built
 * from an owner, a member function of it, an optional change event, an optional capture and a
 * description. The value is read from the owner on each call and converted to double, so it
 * follows the owner without being told of changes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/Collections.h"
#include "datamodel/capture/gestures/Capture.h"
#include "datamodel/description/ParamInfo.h"
#include "skin/factory/ValueWrappers.h"
#include "skin/model/SkinCollection.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using DataModel::Objects::CParamInfo;

TEST(ConstValueWrapper, CaptureStateReadsAsABooleanParameterWithTheGivenDescription)
{
    DataModel::CCapture ui;
    const CParamInfo info(3, 0.0, 1.0, 0.0, "capturing", "");
    // The same object is passed as the value's owner and as the capture, so both GetValue and
    // IsCaptured follow ui.
    const std::unique_ptr<TConstParamWrapper<Core::IConstCapture, bool>> capturing(
        CreateConstValueWrapper<Core::IConstCapture>(&ui, &Core::IConstCapture::IsCaptured,
                                                     &ui.GetCaptureEvent(), &ui, info));
    EXPECT_STREQ(capturing->GetInfo().GetName(), "capturing");
    EXPECT_EQ(capturing->GetInfo().GetMax(), 1.0);
    EXPECT_EQ(capturing->GetValue(), 0.0);
    ui.Capture();
    EXPECT_EQ(capturing->GetValue(), 1.0);
    EXPECT_TRUE(capturing->IsCaptured()) << "the gesture state is the given capture's";
    // The wrapper hands out the given event itself, not one of its own that passes the signal on.
    EXPECT_EQ(&capturing->GetValueChangedEvent(), &ui.GetCaptureEvent());
    ui.Release();
    EXPECT_EQ(capturing->GetValue(), 0.0);
}

TEST(ConstValueWrapper, CountFollowsTheCollectionAndWithoutOwnerReadsTheDefault)
{
    CSkinCollection voices("voices");
    // The default 5 differs from the count of 4 set below, so the two sources cannot be confused.
    const CParamInfo info(1, 0.0, 2147483647.0, 5.0, "voices.count", "");
    const std::unique_ptr<TConstParamWrapper<Core::IConstCount, int>> count(
        CreateConstValueWrapper<Core::IConstCount>(&voices, &Core::IConstCount::GetCount, nullptr, nullptr,
                                                   info));
    voices.SetCount(4);
    EXPECT_EQ(count->GetValue(), 4.0);
    // No capture was given, and this reads as not captured.
    EXPECT_FALSE(count->IsCaptured());

    const std::unique_ptr<TConstParamWrapper<Core::IConstCount, int>> orphan(
        CreateConstValueWrapper<Core::IConstCount>(nullptr, &Core::IConstCount::GetCount, nullptr, nullptr,
                                                   info));
    // Without an owner the getter cannot be called, so the description's default is the value.
    EXPECT_EQ(orphan->GetValue(), 5.0);
}

} // namespace
