#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "skin/model/SkinModelExposure.h"

namespace
{

using Orvel::AppEngine::CSkinModelExposure;

struct SExposureCase
{
    const char* label;
    bool expand;
    std::vector<const char*> added;
    std::vector<const char*> exposed;
    std::vector<const char*> hidden;
};

class ExposureTable : public ::testing::TestWithParam<SExposureCase>
{
};

TEST_P(ExposureTable, ListsExactlyTheExpectedIdentifiers)
{
    const SExposureCase& c = GetParam();
    CSkinModelExposure list(c.expand);
    for (const char* name : c.added)
        list.AddName(name);
    for (const char* name : c.exposed)
        EXPECT_TRUE(list.IsExposed(name)) << c.label << ": " << name;
    for (const char* name : c.hidden)
        EXPECT_FALSE(list.IsExposed(name)) << c.label << ": " << name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExposureTable,
    ::testing::Values(
        SExposureCase{"prefixes", true, {"a.b.c"}, {"a", "a.b", "a.b.c"}, {"a.x", "b", "a.b.c.d", "a.bc"}},
        SExposureCase{"no expansion", false, {"a.b.c"}, {"a.b.c"}, {"a", "a.b"}},
        SExposureCase{
            "bracket prefixes", true, {"a[].b[].c"}, {"a", "a[].b", "a[3].b", "a[3].b[12].c"}, {"a[3].c"}},
        SExposureCase{"case-sensitive pattern",
                      true,
                      {"*_level"},
                      {"in_level", "out_level", "x.y_level"},
                      {"IN_LEVEL", "in_levels"}},
        SExposureCase{"upper-case pattern", true, {"IN_*"}, {"IN_LEVEL"}, {"in_level"}},
        SExposureCase{"any index", true, {"list[*].x"}, {"list[5].x", "list[17].x", "list"}, {"list[5].y"}},
        SExposureCase{
            "items of a collection", true, {"items[*].gain"}, {"items[0].gain", "items"}, {"items[0].pan"}},
        SExposureCase{"question mark", false, {"p?"}, {"p1", "pa"}, {"p", "p12"}},
        SExposureCase{"unmatched bracket", false, {"a[3"}, {"a[3"}, {"a[", "a[4"}},
        SExposureCase{"empty and null", true, {"", nullptr}, {}, {"", nullptr}}),
    [](const ::testing::TestParamInfo<SExposureCase>& info)
    {
        std::string name;
        for (const char* at = info.param.label; *at != 0; ++at)
            name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
        return name;
    });

TEST(SkinModelExposure, CopyWithPrefixChangeMovesOnlyTheNamesUnderThePrefix)
{
    CSkinModelExposure source(false);
    for (const char* name : {"main.gain", "other.gain", "maingain", "main.v*"})
        source.AddName(name);

    struct SCopy
    {
        const char* replacement;
        std::vector<const char*> exposed;
        std::vector<const char*> hidden;
    };
    const SCopy copies[] = {
        {nullptr, {"gain", "other.gain", "maingain", "volume"}, {"main.gain"}},
        {"sub", {"sub.gain", "other.gain", "maingain", "sub.vol"}, {"gain", "main.gain", "subgain"}},
    };
    for (const SCopy& copy : copies)
    {
        CSkinModelExposure target(false);
        source.CopyNamesTo(target, "main", copy.replacement);
        for (const char* name : copy.exposed)
            EXPECT_TRUE(target.IsExposed(name)) << name;
        for (const char* name : copy.hidden)
            EXPECT_FALSE(target.IsExposed(name)) << name;
    }

    CSkinModelExposure unchanged(false);
    source.CopyNamesTo(unchanged, nullptr, "ignored");
    EXPECT_TRUE(unchanged.IsExposed("main.gain"));
}

TEST(SkinModelExposure, TargetExpandsCopiedNamesWithItsOwnSetting)
{
    CSkinModelExposure source(false);
    source.AddName("main.a.b");
    CSkinModelExposure target(true);
    source.CopyNamesTo(target, "main", nullptr);
    EXPECT_TRUE(target.IsExposed("a"));
    EXPECT_TRUE(target.IsExposed("a.b"));
    EXPECT_FALSE(source.IsExposed("main"));

    target.Clear();
    EXPECT_FALSE(target.IsExposed("a.b"));
    EXPECT_TRUE(target.IsEmpty());
}

} // namespace
