// "PCAnalyze" over preset files in a scratch folder, inside a loaded model section.

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <locale.h>
#include <sstream>
#include <string>
#include <vector>

#include "actions/PCADataPropertyValue.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CollectionInterfaces.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using Lines = std::vector<std::string>;
namespace Obj = DataModel::Objects;
namespace fs = std::filesystem;

// A section with one PCAnalyze action over three parameters of 0 to 10 and with all its outputs
// connected. The caller's attributes are added to the action and must bring param_paths.
struct CAnalyzeModel : CModelSectionHost
{
    explicit CAnalyzeModel(const std::string& attributes)
    {
        root = fs::path(folder.Path()) / "presets";
        fs::create_directories(root);
        // The outcome is only stored, because a fatal assertion cannot be used in a constructor;
        // each test asserts it first.
        loaded = LoadUsing("analyze",
                           "<PROPERTY id='map'/><STRING id='results'/><STRING id='current'/>"
                           "<PARAM id='a' max='10' default='5'/><PARAM id='b' max='10'/><PARAM id='c' max='10'/>"
                           "<PARAM id='accuracy' max='1'/>"
                           "<COLLECTION id='points'><STRING id='$item_id$.name'/><PARAM id='$item_id$.x' max='1'/>"
                           "<PARAM id='$item_id$.y' max='1'/></COLLECTION>"
                           "<ACTION type='PCAnalyze' id='analyze' property_id='map' param_ids='a;b;c' "
                           "root_path='" + root.string() + "' results_string_id='results' "
                           "results_collection_id='points' accuracy_param_id='accuracy' "
                           "current_file_path_string_id='current' " + attributes + "/>");
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the action runs.
    void Write(const std::string& name, const std::string& content) { std::ofstream(root / name) << content; }
    // The value is asked for its own type, and the cast is right only for that id. Check for null
    // before going on to the model.
    const CPCADataPropertyValue* Map()
    {
        return static_cast<const CPCADataPropertyValue*>(
            Get<Obj::IConstCaptureCustomProperty>("map")->GetValue().GetConstInterface(
                Runtime::TypeIdOf<CPCADataPropertyValue>()));
    }
    // The observations as rows, sorted (the walk's order is the file system's).
    std::vector<std::vector<double>> Rows()
    {
        std::vector<std::vector<double>> rows;
        // The matrix is stored row by row: with three columns, row 1 takes the values from index 3
        // up to, but not including, 6.
        const Math::SDenseMatrix& observations = Map()->GetModel().GetObservations();
        for (int row = 0; row < observations.rows; ++row)
            rows.emplace_back(observations.values.begin() + row * observations.columns,
                              observations.values.begin() + (row + 1) * observations.columns);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    fs::path root;
    bool loaded = false;
};

TEST(PCAnalyzeAction, ParameterPathsOfOneAndThreeComponentsWithDefaultsAndNonNumbers)
{
    CAnalyzeModel model("param_paths='a;;Section/Knob/value' wildcards='*.preset'");
    ASSERT_TRUE(model.loaded) << ::testing::PrintToString(model.Problems());
    // Gives {0.2, 0.8, 0.8}: b='9' plays no part, since b takes its value from the knob's path.
    model.Write("one.preset", "<Preset a='2' b='9'><Section><Knob value='8'/></Section></Preset>");
    model.Write("two.preset", "<Preset a='abc'><Section><Knob value='4'/></Section></Preset>");
    // Neither value is there: a falls back to its default 5, position 0.5, and b and c to 0.
    model.Write("three.preset", "<Preset><Section><Knob/></Section></Preset>");
    // The leading number counts and the rest is dropped: "+6e0 rest" is 6, position 0.6.
    model.Write("four.preset", "<Preset a='1'><Section><Knob value='+6e0 rest'/></Section></Preset>");
    // Does not match the wildcard, so its a='3' must not show up as 0.3.
    model.Write("skipped.txt", "<Preset a='3'/>");
    // Matches the wildcard but is cut off before the tag ends; it must be left out without
    // stopping the analysis.
    model.Write("broken.preset", "<Preset a='3'");
    model.Get<Obj::IConstAction>("analyze")->Execute();
    ASSERT_NE(model.Map(), nullptr);
    // a: "abc" counts 0; missing: the default 5. The empty middle token takes
    // the value of the next one (c's path). Positions of 0..10 parameters.
    EXPECT_EQ(model.Rows(), (std::vector<std::vector<double>>{
                                {0.0, 0.4, 0.4}, {0.1, 0.6, 0.6}, {0.2, 0.8, 0.8}, {0.5, 0.0, 0.0}}));
    // One point for each of the four presets that could be read.
    EXPECT_EQ(model.Get<ICollection>("points")->GetCount(), 4);
    const std::string current = model.Get<Obj::IConstCaptureString>("current")->GetValue();
    EXPECT_EQ(fs::path(current).parent_path(), model.root);
}

TEST(PCAnalyzeAction, ResultsUseSeventeenDecimalsAndAPointUnderACommaLocale)
{
    locale_t comma = newlocale(LC_ALL_MASK, "de_DE.utf8", nullptr);
    // The locale may not be installed; the test is then skipped rather than failed.
    if (comma == nullptr)
        GTEST_SKIP() << "no de_DE.utf8 locale";
    CAnalyzeModel model("param_paths='a;b;c'");
    ASSERT_TRUE(model.loaded);
    model.Write("p1.preset", "<P a='1' b='2' c='3'/>");
    model.Write("p2.preset", "<P a='9' b='2' c='5'/>");
    model.Write("p3.preset", "<P a='4' b='8' c='1'/>");
    // Changes the locale of this thread only, and just around the run, so the checks below work
    // under the former one.
    const locale_t previous = uselocale(comma);
    model.Get<Obj::IConstAction>("analyze")->Execute();
    // The former locale must be back before the other is freed, as a locale in use may not be
    // freed.
    uselocale(previous);
    freelocale(comma);
    std::istringstream text(model.Get<Obj::IConstCaptureString>("results")->GetValue());
    std::string line;
    int lines = 0;
    while (std::getline(text, line))
    {
        ++lines;
        // A line has three fields parted by semicolons; the last two are the numbers under test.
        const std::size_t first = line.find(';');
        const std::size_t second = line.find(';', first + 1);
        ASSERT_NE(second, std::string::npos) << line;
        for (const std::string& number : {line.substr(first + 1, second - first - 1), line.substr(second + 1)})
        {
            ASSERT_NE(number.find('.'), std::string::npos) << number;
            // Digits after the point: for "0.25" this is 4 - 1 - 1 = 2, and 17 are wanted here.
            EXPECT_EQ(number.size() - number.find('.') - 1, 17u) << number;
            EXPECT_EQ(number.find(','), std::string::npos) << number;
        }
    }
    EXPECT_EQ(lines, 3);
    const double accuracy = model.Get<Obj::IConstCaptureParam>("accuracy")->GetValue();
    EXPECT_GT(accuracy, 0.5);
    EXPECT_LE(accuracy, 1.0);
}

TEST(PCAnalyzeAction, NoFilesGiveAnEmptyMapAndEmptyResults)
{
    CAnalyzeModel model("param_paths='a;b;c'");
    ASSERT_TRUE(model.loaded);
    // Three items are put in beforehand, so the final count of 0 shows that the action emptied the
    // collection.
    model.Get<ICollection>("points")->SetCount(3);
    model.Get<Obj::IConstAction>("analyze")->Execute();
    // The map must still be a value of the right type, just with no observations.
    EXPECT_EQ(model.Map()->GetModel().GetObservationsCount(), 0);
    EXPECT_STREQ(model.Get<Obj::IConstCaptureString>("results")->GetValue(), "");
    EXPECT_EQ(model.Get<ICollection>("points")->GetCount(), 0);
}

} // namespace
