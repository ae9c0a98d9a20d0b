// The factory presets the build stages in "<Program> data", read back by each
// program's own plug-in: "Default", which the program loads at every start while the
// user keeps no "Default" of their own, must hold every parameter at its default;
// every other one must load and set something; the other program's must not load.

#include <gtest/gtest.h>

#include "datamodel/description/FilterProductInfo.h"
#include "programs/gritbox/GritboxProduct.h"
#include "tests/programs/PresetTexts.h"
#include "tests/programs/ProgramProcessSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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

std::vector<double> Values(Audio::Plugin::CParamObjects& params)
{
    std::vector<double> values;
    for (int i = 0; i < params.GetCount(); ++i)
        values.push_back(params.GetAt(i).GetValue());
    return values;
}

// Values no preset holds: a load that takes anything shows.
std::vector<double> SetNoPresetsValues(Audio::Plugin::CParamObjects& params)
{
    for (int i = 0; i < params.GetCount(); ++i)
        params.GetAt(i).SetValue(params.GetAt(i).GetInfo().GetMax());
    return Values(params);
}

std::vector<std::filesystem::path> FactoryPresetFiles(const char* program)
{
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder = std::filesystem::path(ORVEL_PROGRAMS_DIR) /
                                         (std::string(program) + " data") / "Presets" / "Factory Presets";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".preset")
            files.push_back(entry.path());
    return files;
}

// A preset file as a writer other than the program's own save may leave it.
struct SPresetVariant
{
    const char* name;
    std::string (*make)(const std::string& text, const std::string& reader);
};

const SPresetVariant kVariants[] = {
    {"as written", [](const std::string& text, const std::string&) { return text; }},
    {"without the mark (before there was one)",
     [](const std::string& text, const std::string&) { return UnmarkedPresetText(text); }},
    {"with the mark last on the root element",
     [](const std::string& text, const std::string&) { return ReorderedPresetText(text); }},
    {"marked as the reader's",
     [](const std::string& text, const std::string& reader) { return RemarkedPresetText(text, reader); }},
};

// The other program's presets, its factory ones and one its own save wrote here, are
// refused however they are marked: with its mark wherever it stands on the root element,
// without a mark (its counts tell), or re-marked as the reader's; each is named for the
// other program, with the reader's current preset that stays, and none changes a value.
// The reader's own presets load without the mark or with it moved; one whose counts are
// no program's is "not a <program> preset".
TEST_P(FactoryPresets, TheOtherProgramsPresetsAreRefusedHoweverMarkedAndOwnOnesLoad)
{
    const SFactoryCase& c = GetParam();
    const SFactoryCase& other = std::string(c.program) == "Gritbox" ? kFactoryCases[1] : kFactoryCases[0];
    const auto plugin = MakeProgramPlugin(c.setup());
    const auto otherPlugin = MakeProgramPlugin(other.setup());
    Audio::Plugin::IPresetsManager& presets = *plugin->GetPresetsManager();
    std::filesystem::create_directories(m_folder);
    const std::filesystem::path saved = m_folder / "saved by the other.preset";
    ASSERT_TRUE(otherPlugin->GetPresetsManager()->SavePreset(saved.c_str(), nullptr));
    // Saved, the reader's own preset is its current one.
    const std::filesystem::path own = m_folder / "own.preset";
    ASSERT_TRUE(presets.SavePreset(own.c_str(), nullptr));
    Audio::Plugin::CParamObjects& params = plugin->GetInputParams();
    const auto refusalOf = [&](const std::filesystem::path& file, std::vector<double>& values) -> std::string
    {
        values = SetNoPresetsValues(params);
        char* text = nullptr;
        const bool loaded = presets.TryLoadPreset(file.c_str(), nullptr, &text);
        const std::string said = text != nullptr ? text : "";
        delete[] text;
        EXPECT_EQ(said.empty(), loaded) << file;
        return loaded ? "" : said;
    };

    std::vector<std::filesystem::path> others = FactoryPresetFiles(other.program);
    others.push_back(saved);
    int copies = 0;
    for (const std::filesystem::path& file : others)
        for (const SPresetVariant& variant : kVariants)
        {
            SCOPED_TRACE(file.string() + " " + variant.name);
            const std::filesystem::path copy = m_folder / ("copy " + std::to_string(copies++) + ".preset");
            WritePresetText(copy, variant.make(ReadPresetText(file), c.program));
            std::vector<double> before;
            EXPECT_EQ(refusalOf(copy, before), "Could not load the preset file \"" + copy.string() +
                                                   "\": it is a " + other.program +
                                                   " preset. The current preset \"own\" stays.");
            EXPECT_EQ(Values(params), before);
        }

    // Loaded, each copy of the program's own is the current preset.
    const std::string ownText = ReadPresetText(own);
    for (const SPresetVariant& variant : {kVariants[1], kVariants[2]})
    {
        SCOPED_TRACE(variant.name);
        const std::filesystem::path copy = m_folder / "own copy.preset";
        WritePresetText(copy, variant.make(ownText, c.program));
        std::vector<double> before;
        EXPECT_EQ(refusalOf(copy, before), "");
        EXPECT_NE(Values(params), before) << "the program's own preset did not load";
    }
    // One more parameter than the program has: no program's list.
    const std::string count = "<inputParams count=\"" + std::to_string(params.GetCount()) + "\"";
    ASSERT_NE(ownText.find(count), std::string::npos) << ownText;
    const std::filesystem::path longer = m_folder / "longer.preset";
    std::string longerText = UnmarkedPresetText(ownText);
    longerText.replace(longerText.find(count), count.size(),
                       "<inputParams count=\"" + std::to_string(params.GetCount() + 1) + "\"");
    WritePresetText(longer, longerText);
    std::vector<double> before;
    EXPECT_EQ(refusalOf(longer, before), "Could not load the preset file \"" + longer.string() +
                                             "\": it is not a " + c.program +
                                             " preset. The current preset \"own copy\" stays.");
    EXPECT_EQ(Values(params), before);
}

// The mark is the program's fixed preset mark, not its name: renamed, the program still
// writes the mark its presets carried so far (program="Gritbox", as every file written
// before says) and loads them, the factory presets among them.
TEST_P(FactoryPresets, ARenamedProgramKeepsItsMarkAndLoadsThePresetsWrittenBefore)
{
    const SFactoryCase& c = GetParam();
    App::SProgramSetup setup = c.setup();
    const Audio::DSP::IConstFilterProductInfo& named = *setup.product.getGlobalProductInfo();
    static std::optional<Audio::DSP::CFilterProductInfo> s_renamed;
    s_renamed.emplace(named.GetManufacturer(), (std::string(c.program) + " Studio").c_str(),
                      named.GetVersion(), named.GetCopyright(), named.GetDescription(), named.GetCategory(),
                      named.GetShortName());
    setup.product.getGlobalProductInfo = []() -> const Audio::DSP::IConstFilterProductInfo*
    { return &*s_renamed; };
    const auto plugin = MakeProgramPlugin(setup);
    ASSERT_EQ(std::string(plugin->GetProductInfo().GetName()), std::string(c.program) + " Studio");
    Audio::Plugin::IPresetsManager& presets = *plugin->GetPresetsManager();
    Audio::Plugin::CParamObjects& params = plugin->GetInputParams();

    std::filesystem::create_directories(m_folder);
    const std::filesystem::path saved = m_folder / "renamed.preset";
    ASSERT_TRUE(presets.SavePreset(saved.c_str(), nullptr));
    EXPECT_EQ(PresetMarkOf(ReadPresetText(saved)), std::string(" program=\"") + c.program + "\"");
    for (const std::filesystem::path& file : FactoryPresetFiles(c.program))
    {
        SetNoPresetsValues(params);
        char* refusal = nullptr;
        EXPECT_TRUE(presets.TryLoadPreset(file.c_str(), nullptr, &refusal))
            << (refusal != nullptr ? refusal : "");
        delete[] refusal;
    }
}

const SFactoryCase kFactoryCases[2] = {
    {"Gritbox", &MakeGritboxSetup},
    {"Tidewell", &MakeTidewellSetup},
};

INSTANTIATE_TEST_SUITE_P(Programs, FactoryPresets, testing::ValuesIn(kFactoryCases),
                         [](const testing::TestParamInfo<SFactoryCase>& info) { return info.param.program; });

} // namespace
} // namespace Orvel::Tests
