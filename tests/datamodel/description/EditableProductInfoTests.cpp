/*
 * Exercises product descriptions through construction, copying from another kind of product
 * description, and change notification. Copies are filled from what the source's getters answer,
 * so a fallback in the source turns into a plain text in the copy. User data is duplicated, and a
 * counting listener shows how many notifications each change raises.
 */
#include "datamodel/description/ProductInfo.h"

#include "core/base/Command.h"
#include "tests/datamodel/FakeMetadata.h"

#include <gtest/gtest.h>

namespace
{

using Orvel::Audio::DSP::CFilterProductInfo;
using Orvel::DataModel::Objects::CProductInfo;

// Counts the event's notifications; the tests reset count to measure one operation at a time.
struct CCounter : Orvel::Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

TEST(EditableProductInfoTests, EmptyRecordAnswersEmptyTextsAndNoVersion)
{
    const CProductInfo empty;
    EXPECT_STREQ(empty.GetVendor(), "");
    EXPECT_STREQ(empty.GetName(), "");
    EXPECT_STREQ(empty.GetShortName(), "");
    EXPECT_EQ(empty.GetVersion(), nullptr);
    EXPECT_EQ(empty.GetCopyright(), nullptr);

    const CProductInfo filled("Zentrik", "Gritbox", "2.0", "(c) 2024-2026 Zentrik", "Guitar amplifier");
    EXPECT_STREQ(filled.GetVendor(), "Zentrik");
    EXPECT_STREQ(filled.GetShortName(), "Gritbox");
    EXPECT_STREQ(filled.GetVersion(), "2.0");
    EXPECT_STREQ(filled.GetCopyright(), "(c) 2024-2026 Zentrik");
    EXPECT_STREQ(filled.GetDescription(), "Guitar amplifier");
}

TEST(EditableProductInfoTests, CopiesTakeTheShortNameAsTheOtherAnswersIt)
{
    const struct
    {
        const char* shortName;
        // With a null short name the product answers its name, so the copy is expected to read
        // "Gritbox"; a given short name is passed through unchanged.
        const char* expected;
    } cases[] = {{"ZT Gritbox", "ZT Gritbox"}, {nullptr, "Gritbox"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        Orvel::Tests::CFakeMetadata metadata(5);
        CFilterProductInfo product("Zentrik", "Gritbox", "2.0", "(c) Zentrik", "Amp", 0, c.shortName);
        product.SetUserData(&metadata);
        const CProductInfo copy(product);
        EXPECT_STREQ(copy.GetShortName(), c.expected);
        EXPECT_STREQ(copy.GetVendor(), "Zentrik");
        EXPECT_STREQ(copy.GetName(), "Gritbox");
        EXPECT_STREQ(copy.GetVersion(), "2.0");
        EXPECT_EQ(Orvel::Tests::TagOf(copy.GetUserData()), 5);
        // Tag 5 with a different address shows that the copy holds its own duplicate of the
        // metadata.
        EXPECT_NE(copy.GetUserData(), product.GetUserData());

        CProductInfo dialog;
        // Filling an existing empty record must give the same texts as constructing from the
        // product.
        dialog.CopyFrom(product);
        EXPECT_STREQ(dialog.GetShortName(), c.expected);
        EXPECT_STREQ(dialog.GetCopyright(), "(c) Zentrik");
    }
}

TEST(EditableProductInfoTests, ChangesFireTheDescriptionsEvent)
{
    CProductInfo info("Zentrik", "Gritbox", "2.0", "(c) Zentrik");
    CCounter changed;
    info.GetChangedEvent().AddListener(&changed);
    // Null is a valid new value: it clears the version and still notifies once.
    info.SetVersion(nullptr);
    EXPECT_EQ(info.GetVersion(), nullptr);
    EXPECT_EQ(changed.count, 1);
    info.SetCopyright("(c) 2026 Zentrik");
    EXPECT_STREQ(info.GetCopyright(), "(c) 2026 Zentrik");
    EXPECT_EQ(changed.count, 2);

    // Copying an equal record fires once; each differing part adds one. The
    // copy reads the unset description as "", which differs from unset, so
    // the first copy adds one for it and a second one does not.
    const CProductInfo same(info);
    changed.count = 0;
    info.CopyFrom(same);
    EXPECT_EQ(changed.count, 2);
    changed.count = 0;
    info.CopyFrom(same);
    EXPECT_EQ(changed.count, 1);
    CProductInfo other("Tidewell Audio", "Gritbox", "3.1", "(c) 2026 Zentrik");
    changed.count = 0;
    info.CopyFrom(other);
    EXPECT_EQ(changed.count, 3);
    EXPECT_STREQ(info.GetVendor(), "Tidewell Audio");
    EXPECT_STREQ(info.GetVersion(), "3.1");
}

} // namespace
