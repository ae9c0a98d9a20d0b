// The factory presets the build stages in "<Program> data", read back by each
// program's own plug-in: "Default", which the program loads at every start while the
// user keeps no "Default" of their own, must hold every parameter at its default;
// every other one must load and set something.

#include <gtest/gtest.h>

#include "programs/gritbox/GritboxProduct.h"
#include "tests/programs/ProgramProcessSupport.h"

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace Orvel::Tests
{
namespace
{

struct SFactoryCase
{
    const char* program;
    App::SProgramSetup (*setup)();
};

void PrintTo(const SFactoryCase& c, std::ostream* out)
{
    *out << c.program;
}

class FactoryPresets : public testing::TestWithParam<SFactoryCase>
{
protected:
    void SetUp() override
    {
        // The plug-in model's user folders go below the test's folder, not the user's.
        m_folder = std::filesystem::temp_directory_path() / ("orvel-factory-" + std::to_string(getpid()));
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"})
        {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value != nullptr ? value : "");
        }
        setenv("HOME", m_folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (m_folder / "docs").c_str(), 1);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved)
            value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    std::filesystem::path m_folder;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_P(FactoryPresets, DefaultHoldsTheDefaultsAndEveryOtherPresetLoadsAndSetsSomething)
{
    const SFactoryCase& c = GetParam();
    const std::filesystem::path folder =
        std::filesystem::path(ORVEL_PROGRAMS_DIR) / (std::string(c.program) + " data") / "Presets" / "Factory Presets";
    ASSERT_TRUE(std::filesystem::is_regular_file(folder / "Default.preset")) << folder;
    const auto plugin = MakeProgramPlugin(c.setup());
    Audio::Plugin::IPresetsManager* presets = plugin->GetPresetsManager();
    ASSERT_NE(presets, nullptr);
    Audio::Plugin::CParamObjects& params = plugin->GetInputParams();

    int others = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (entry.path().extension() != ".preset")
            continue;
        for (int i = 0; i < params.GetCount(); ++i)
            params.GetAt(i).SetValue(params.GetAt(i).GetInfo().GetDefault());
        ASSERT_TRUE(presets->LoadPreset(entry.path().c_str(), "Preset")) << entry.path();
        std::vector<std::string> changed;
        for (int i = 0; i < params.GetCount(); ++i)
            if (params.GetAt(i).GetValue() != params.GetAt(i).GetInfo().GetDefault())
                changed.emplace_back(params.GetAt(i).GetInfo().GetName());
        if (entry.path().stem() == "Default")
            EXPECT_TRUE(changed.empty()) << entry.path() << " changes " << changed.front();
        else
        {
            ++others;
            EXPECT_FALSE(changed.empty()) << entry.path() << " sets nothing";
        }
    }
    EXPECT_GE(others, 1) << folder;
}

const SFactoryCase kFactoryCases[] = {
    {"Gritbox", &MakeGritboxSetup},
    {"Tidewell", &MakeTidewellSetup},
};

INSTANTIATE_TEST_SUITE_P(Programs, FactoryPresets, testing::ValuesIn(kFactoryCases),
                         [](const testing::TestParamInfo<SFactoryCase>& info) { return info.param.program; });

} // namespace
} // namespace Orvel::Tests
