#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/description/PackageInfo.h"
#include "datamodel/description/ProductIdentity.h"

#include "core/base/Command.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Orvel::Audio::DSP;
using Orvel::Audio::Plugin::CPackageInfo;

struct CProductInfoCounter : Orvel::Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

TEST(FilterProductInfo, DefaultedDescriptionReadsEmptyTextsAndNotSpecified)
{
    const CFilterProductInfo info;
    for (const char* text : {info.GetManufacturer(), info.GetName(), info.GetShortName(), info.GetVersion(),
                             info.GetCopyright(), info.GetDescription()})
        EXPECT_STREQ(text, "");
    EXPECT_EQ(info.GetCategory(), 13);
}

TEST(FilterProductInfo, ShortNameFallsBackToNameAndSurvivesCopy)
{
    CFilterProductInfo gain("Zentrik", "Gain", "2.0");
    EXPECT_STREQ(gain.GetShortName(), "Gain");

    CFilterProductInfo copy;
    copy.CopyFrom(gain);
    copy.SetName("Renamed");
    EXPECT_STREQ(copy.GetShortName(), "Gain");

    const CFilterProductInfo constructed(gain);
    gain.SetName("Other");
    EXPECT_STREQ(constructed.GetShortName(), "Gain");
    EXPECT_STREQ(gain.GetShortName(), "Other");
}

TEST(FilterProductInfo, SettersNotifyTheProductEventOnlyOnChange)
{
    CFilterProductInfo info("Zentrik", "Gain", "1.0");
    CProductInfoCounter counter;
    info.GetChangedEvent().AddListener(&counter);

    info.SetVersion("1.0");
    info.SetCategory(13);
    info.SetManufacturer("Zentrik");
    EXPECT_EQ(counter.count, 0);

    info.SetVersion("1.1");
    EXPECT_EQ(counter.count, 1);
    info.SetCopyright(nullptr); // "" already
    EXPECT_EQ(counter.count, 1);
    info.SetCategory(7);
    EXPECT_EQ(counter.count, 2);

    // Renaming goes to the object-description base's own event.
    info.SetName("Renamed");
    EXPECT_EQ(counter.count, 2);
    info.GetChangedEvent().Disconnect(&counter);
}

TEST(FilterProductInfo, CopyFromNotifiesPerChangedFieldPlusOnce)
{
    const CFilterProductInfo source("Zentrik", "Gain", "2.0", "(c)", "desc", 7, "G");
    CFilterProductInfo same(source);
    CProductInfoCounter counter;
    same.GetChangedEvent().AddListener(&counter);
    same.CopyFrom(source);
    EXPECT_EQ(counter.count, 1);

    CFilterProductInfo target;
    target.GetChangedEvent().AddListener(&counter);
    counter.count = 0;
    target.CopyFrom(source); // copyright, manufacturer, short name, version, category differ
    EXPECT_EQ(counter.count, 6);
    EXPECT_STREQ(target.GetName(), "Gain");
    EXPECT_STREQ(target.GetDescription(), "desc");
    EXPECT_STREQ(target.GetShortName(), "G");
    EXPECT_EQ(target.GetCategory(), 7);
    same.GetChangedEvent().Disconnect(&counter);
    target.GetChangedEvent().Disconnect(&counter);
}

TEST(FilterProductInfo, VST3SubCategoryTable)
{
    const struct
    {
        const char* text;
        int category;
    } cases[] = {
        {"Fx|Analyzer", 3},     {"Fx|Dynamics|Limiter", 4}, {"Fx|Filter", 6},     {"Fx|Distortion", 7},
        {"Fx|Delay", 8},        {"Fx|Reverb", 9},           {"Fx|Modulation", 10}, {"Instrument|Synth", 1},
        {"Fx|Generator", 12},   {"Fx|EQ", 0},               {"Fx", 0},             {"Spatial", 14},
        {"", 14},               {nullptr, 14},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCategoryFromVST3SubCategories(c.text), c.category) << (c.text ? c.text : "(null)");
}

TEST(FilterProductInfo, VST2CategoryTable)
{
    const struct
    {
        int vst2;
        int flags;
        int category;
    } cases[] = {
        {0, 0, 13}, {1, 0, 0},  {2, 0, 1},      {3, 0, 3}, {4, 0, 4}, {6, 0, 9},
        {11, 0, 12}, {5, 0, 14}, {7, 0, 14}, {1, 0x100, 1}, {9, 0x100, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCategoryFromVST2Category(c.vst2, c.flags), c.category) << c.vst2 << " flags " << c.flags;
}

TEST(PackageInfo, NullsReadEmptyAndCopyTakesAllThree)
{
    const CPackageInfo empty(nullptr, nullptr, nullptr);
    EXPECT_STREQ(empty.GetManufacturer(), "");
    EXPECT_STREQ(empty.GetPackageName(), "");
    EXPECT_STREQ(empty.GetProductName(), "");

    CPackageInfo copy;
    copy.CopyFrom(CPackageInfo("Zentrik", "Gritbox", "Reverb"));
    EXPECT_STREQ(copy.GetManufacturer(), "Zentrik");
    EXPECT_STREQ(copy.GetPackageName(), "Gritbox");
    EXPECT_STREQ(copy.GetProductName(), "Reverb");
}

TEST(ProductIdentity, BothProgramsRecords)
{
    const struct
    {
        const CProductIdentity& identity;
        const char* name;
        const char* version;
        int category;
        const char* shortName;
    } cases[] = {
        {GetGritboxIdentity(), "Gritbox", "2.0", 7, "ZT Gritbox"},
        {GetTidewellIdentity(), "Tidewell", "1.31", 1, "ZT Tidewell"},
    };
    for (const auto& c : cases)
    {
        const CFilterProductInfo product = MakeProductInfo(c.identity);
        EXPECT_STREQ(product.GetManufacturer(), "Zentrik");
        EXPECT_STREQ(product.GetName(), c.name);
        EXPECT_STREQ(product.GetVersion(), c.version);
        EXPECT_STREQ(product.GetDescription(), "");
        EXPECT_EQ(product.GetCategory(), c.category);
        EXPECT_STREQ(product.GetShortName(), c.shortName);
        const std::string copyright = product.GetCopyright();
        EXPECT_NE(copyright.find("Zentrik"), std::string::npos);
        EXPECT_NE(copyright.find("20"), std::string::npos);

        const CPackageInfo package = MakePackageInfo(c.identity);
        EXPECT_STREQ(package.GetManufacturer(), "Zentrik");
        EXPECT_STREQ(package.GetPackageName(), c.name);
        EXPECT_STREQ(package.GetProductName(), "");
    }
}

} // namespace
