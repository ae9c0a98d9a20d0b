// The factory presets the build stages in "<Program> data", read back by each
// program's own plug-in: "Default", which the program loads at every start while the
// user keeps no "Default" of their own, must hold every parameter at its default;
// every other one must load and set something; the other program's must not load.

#include <gtest/gtest.h>

#include "programs/gritbox/GritboxProduct.h"
#include "tests/programs/ProgramProcessSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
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

extern const SFactoryCase kFactoryCases[2];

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

// Each preset file's text with its program's mark taken out: the file as the programs
// wrote it before they marked their presets.
std::string Unmarked(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t mark = text.find(" program=\"");
    if (mark != std::string::npos)
        text.erase(mark, text.find('"', mark + 10) + 1 - mark);
    return text;
}

std::vector<double> Values(Audio::Plugin::CParamObjects& params)
{
    std::vector<double> values;
    for (int i = 0; i < params.GetCount(); ++i)
        values.push_back(params.GetAt(i).GetValue());
    return values;
}

// The other program's presets, its factory ones and one its own save wrote here, are
// refused whether they carry its mark (named in the message) or were written before it
// (then "not a <program> preset"), and change no value; the program's own preset without
// the mark loads as before.
TEST_P(FactoryPresets, TheOtherProgramsPresetsAreRefusedAndOwnUnmarkedOnesLoad)
{
    const SFactoryCase& c = GetParam();
    const SFactoryCase& other = std::string(c.program) == "Gritbox" ? kFactoryCases[1] : kFactoryCases[0];
    const auto plugin = MakeProgramPlugin(c.setup());
    const auto otherPlugin = MakeProgramPlugin(other.setup());
    Audio::Plugin::IPresetsManager& presets = *plugin->GetPresetsManager();
    std::filesystem::create_directories(m_folder);
    const std::filesystem::path saved = m_folder / "saved by the other.preset";
    ASSERT_TRUE(otherPlugin->GetPresetsManager()->SavePreset(saved.c_str(), nullptr));
    const std::filesystem::path own = m_folder / "own.preset";
    ASSERT_TRUE(presets.SavePreset(own.c_str(), nullptr));

    struct SRefusal
    {
        std::filesystem::path file;
        std::string why;
    };
    std::vector<SRefusal> refusals = {{saved, "it is a " + std::string(other.program) + " preset"}};
    const std::filesystem::path factory = std::filesystem::path(ORVEL_PROGRAMS_DIR) /
                                          (std::string(other.program) + " data") / "Presets" /
                                          "Factory Presets";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(factory))
        if (entry.path().extension() == ".preset")
            refusals.push_back({entry.path(), "it is a " + std::string(other.program) + " preset"});
    const std::size_t marked = refusals.size();
    for (std::size_t i = 0; i < marked; ++i)
    {
        const std::filesystem::path copy = m_folder / ("unmarked " + std::to_string(i) + ".preset");
        std::ofstream(copy) << Unmarked(refusals[i].file);
        refusals.push_back({copy, "it is not a " + std::string(c.program) + " preset"});
    }

    Audio::Plugin::CParamObjects& params = plugin->GetInputParams();
    // Values no preset holds: a load that takes anything shows.
    for (int i = 0; i < params.GetCount(); ++i)
        params.GetAt(i).SetValue(params.GetAt(i).GetInfo().GetMax());
    const std::vector<double> before = Values(params);
    for (const SRefusal& refusal : refusals)
    {
        EXPECT_FALSE(presets.LoadPreset(refusal.file.c_str(), nullptr)) << refusal.file;
        EXPECT_EQ(Values(params), before) << refusal.file;
        char* text = presets.GetLoadErrorText(refusal.file.c_str());
        EXPECT_EQ(std::string(text), "Could not load the preset file \"" + refusal.file.string() +
                                         "\": " + refusal.why + ". The current preset stays.");
        delete[] text;
    }

    const std::filesystem::path ownUnmarked = m_folder / "own unmarked.preset";
    std::ofstream(ownUnmarked) << Unmarked(own);
    ASSERT_EQ(Unmarked(own).find("program="), std::string::npos);
    EXPECT_TRUE(presets.LoadPreset(ownUnmarked.c_str(), nullptr));
    EXPECT_NE(Values(params), before) << "the program's own preset from before the mark did not load";
}

const SFactoryCase kFactoryCases[2] = {
    {"Gritbox", &MakeGritboxSetup},
    {"Tidewell", &MakeTidewellSetup},
};

INSTANTIATE_TEST_SUITE_P(Programs, FactoryPresets, testing::ValuesIn(kFactoryCases),
                         [](const testing::TestParamInfo<SFactoryCase>& info) { return info.param.program; });

} // namespace
} // namespace Orvel::Tests
