/*
 * Checks how plug-in internals share one configuration under a key made of package and component
 * name. Each instance adds one to the key's use count and takes it away when destroyed; at zero
 * the next instance starts from a fresh configuration read from disk.
 */
#include "datamodel/description/PackageInfo.h"
#include "plugin/builtin/SharedAudioPluginInternals.h"
#include "tests/datamodel/TestFilters.h"
#include "tests/plugin/TempUserFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Orvel::Audio::Plugin;

namespace
{

class SharedInternalsTest : public Orvel::Tests::TempUserFolders
{
protected:
    // The record keeps the package's address, so the tests declare their packages before the
    // instances and thereby let them live longer.
    std::unique_ptr<CSharedAudioPluginInternals> Make(const IPackageInfo& package, int flags = 0)
    {
        auto core = std::make_unique<Orvel::Tests::CTestFilter>(2, 2);
        core->AddInputParam("Gain", 0.0, 10.0, 1.0);
        PluginFromCoreSettings record;
        record.core = core.release();
        record.packageInfo = &package;
        return std::make_unique<CSharedAudioPluginInternals>(record, "Builtin", flags);
    }
};

TEST_F(SharedInternalsTest, InstancesShareUntilTheLastGoesAndALaterOneReloadsGlobalSettings)
{
    const CPackageInfo package("Maker", "Pack", "Amp");
    auto first = Make(package);
    auto second = Make(package);
    EXPECT_EQ("Pack/Amp", first->GetConfigKey());
    EXPECT_EQ(&first->GetStaticSettings(), &second->GetStaticSettings());
    EXPECT_EQ(2, CSharedAudioPluginConfigHolder::GetUseCount("Pack/Amp"));

    CAudioPluginDefaultSettings& shared = first->GetStaticSettings().GetDefaultSettings();
    const double fallback = shared.GetDefaultOutputRefreshRate();
    // Moved away from the default, so that a configuration which merely fell back to it would be
    // noticed.
    shared.SetOutputRefreshRate(fallback + 7.0);
    ASSERT_TRUE(shared.Save());
    EXPECT_NE(nullptr, std::strstr(first->GetStaticSettings().GetDataPath().GetGlobalModelFile(), "Amp"));

    // The second instance still holds the configuration, so the count drops to 1 and the changed
    // rate stays readable.
    first.reset();
    EXPECT_EQ(1, CSharedAudioPluginConfigHolder::GetUseCount("Pack/Amp"));
    EXPECT_EQ(fallback + 7.0, second->GetStaticSettings().GetDefaultSettings().GetOutputRefreshRate());
    second.reset();
    EXPECT_EQ(0, CSharedAudioPluginConfigHolder::GetUseCount("Pack/Amp"));

    // A fresh configuration: its value can only come from "global.pref" on disk.
    auto third = Make(package);
    EXPECT_EQ(1, CSharedAudioPluginConfigHolder::GetUseCount("Pack/Amp"));
    EXPECT_EQ(fallback + 7.0, third->GetStaticSettings().GetDefaultSettings().GetOutputRefreshRate());
}

TEST_F(SharedInternalsTest, TheKeyIsPackageAndComponentWhateverTheFlags)
{
    // `sameNames` differs from `amp` in the maker alone, which is not part of the key.
    const CPackageInfo amp("Maker", "Pack", "Amp"), sameNames("Other", "Pack", "Amp"),
        cab("Maker", "Pack", "Cab"), noComponent("Maker", "Pack", "");
    auto first = Make(amp, 0);
    auto external = Make(sameNames, kSharedConfigExternal);
    auto noFolders = Make(sameNames, kSharedConfigNoUserFolders);
    auto other = Make(cab);
    auto bare = Make(noComponent);
    EXPECT_EQ(&first->GetStaticSettings(), &external->GetStaticSettings());
    EXPECT_EQ(&first->GetStaticSettings(), &noFolders->GetStaticSettings());
    EXPECT_NE(&first->GetStaticSettings(), &other->GetStaticSettings());
    // `first`, `external` and `noFolders` make three users; the one for "Cab" counts under its own
    // key.
    EXPECT_EQ(3, CSharedAudioPluginConfigHolder::GetUseCount("Pack/Amp"));
    // An empty component keeps the separator, so the key "Pack/" stays distinct from "Pack/Amp"
    // and has its own count.
    EXPECT_EQ("Pack/", bare->GetConfigKey());
    EXPECT_EQ(1, CSharedAudioPluginConfigHolder::GetUseCount("Pack/"));
}

} // namespace
