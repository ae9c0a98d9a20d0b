// The plug-in slot's attributes as a skin writes them: the readers' rules, the
// defaults an absent or empty attribute keeps, and a connection that cannot
// find what every slot needs.

#include "tests/hosting/slot/SlotTestSupport.h"

#include "core/objects/MessageLog.h"
#include "core/objects/NamedAttributes.h"
#include "hosting/slot/LoadAudioPluginAction.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Orvel::Tests
{
namespace
{

using namespace Orvel;
using namespace Orvel::Audio::PluginHost;

TEST(SlotConfig, AttributeReaders)
{
    struct SBoolCase
    {
        const char* text;
        bool fallback;
        bool result;
    };
    // Only a missing text takes the fallback, and only exactly "false" and "0" are false. An empty
    // text, "FALSE" and "00" all count as true. Each row with a text has a fallback opposite to
    // its result, so a reader that just returned the fallback would fail.
    const SBoolCase bools[] = {
        {nullptr, true, true}, {nullptr, false, false}, {"false", true, false}, {"0", true, false},
        {"", false, true},     {"no", false, true},     {"FALSE", false, true}, {"00", false, true},
    };
    for (const SBoolCase& c : bools)
        EXPECT_EQ(ReadSlotBool(c.text, c.fallback), c.result) << (c.text != nullptr ? c.text : "(missing)");

    struct SIntCase
    {
        const char* text;
        int result;
    };
    // A leading number is enough, so "4x" gives 4, and blanks before it are skipped. The words
    // "true" and "false" give 1 and 0. Text with no number gives the fallback -7, which no other
    // row expects.
    const SIntCase ints[] = {
        {nullptr, -7}, {"12", 12}, {" -3", -3}, {"4x", 4}, {"true", 1}, {"false", 0}, {"yes", -7}, {"", -7},
    };
    for (const SIntCase& c : ints)
        EXPECT_EQ(ReadSlotInt(c.text, -7), c.result) << (c.text != nullptr ? c.text : "(missing)");

    using Lines = std::vector<std::string>;
    // No text gives no entries, not a single empty one. Within a text each separator counts:
    // "a;;b" has an empty middle, " a ;b;" an empty end, and blanks are kept.
    EXPECT_EQ(SplitSlotList(nullptr), Lines{});
    EXPECT_EQ(SplitSlotList(""), Lines{});
    EXPECT_EQ(SplitSlotList("a;;b"), (Lines{"a", "", "b"}));
    EXPECT_EQ(SplitSlotList(" a ;b;"), (Lines{" a ", "b", ""}));

    // The number after the last "dsp.input_property" counts, and a suffix such as ".rw" is
    // ignored: the id with the prefix twice gives 5. Without digits the index is -1, while a bare
    // "7" is taken as it is.
    const std::pair<const char*, int> indexes[] = {
        {"dsp.input_property3", 3},  {"dsp.input_property12.rw", 12}, {"dsp.input_propertydsp.input_property5", 5},
        {"dsp.input_property", -1}, {"slot.plugin", -1},              {"7", 7},
    };
    for (const auto& [id, index] : indexes)
        EXPECT_EQ(DeriveSlotMappingIndex(id), index) << id;
}

TEST(SlotConfig, AbsentAndEmptyAttributesKeepTheirDefaults)
{
    Core::CNamedAttributes attributes;
    attributes.SetValue("sample_rate_param_id", "");
    attributes.SetValue("max_block_size_param_id", "");
    attributes.SetValue("track_plugin_undo", "0");
    // The empty entry has to stay in the list. Dropping it would move "k3" from the third control
    // to the second.
    attributes.SetValue("mapping_parameters_ids", "k1;;k3");
    // Read by the rule for whole numbers, where the word "true" stands for 1.
    attributes.SetValue("plugin_param_mapping_index", "true");
    CLoadAudioPluginConfig config;
    config.Read(attributes);
    EXPECT_EQ(config.sampleRateParamId, "dsp.sample_rate") << "an empty attribute keeps the default";
    EXPECT_EQ(config.maxBlockSizeParamId, "dsp.max_block_size");
    EXPECT_EQ(config.noPluginString, "No Plug-in") << "missing: the default text";
    EXPECT_FALSE(config.trackUndo);
    EXPECT_TRUE(config.enableCopyPaste);
    EXPECT_EQ(config.mappingIndex, 1);
    EXPECT_EQ(config.mappingParametersIds, (std::vector<std::string>{"k1", "", "k3"}));
    // Depends on whether the attribute is there, not on its text: absent here it is false, and
    // with an empty text below it is true.
    EXPECT_FALSE(config.hasLoadSave);

    // An empty text is the skin's choice for the empty slot's name, not a missing one.
    attributes.SetValue("no_plugin_string", "");
    attributes.SetValue("sample_rate_param_id", "engine.rate");
    attributes.SetValue("load_save_object_id", "");
    // A fresh config, so that no value can be left over from the first read.
    CLoadAudioPluginConfig chosen;
    chosen.Read(attributes);
    EXPECT_EQ(chosen.noPluginString, "");
    EXPECT_EQ(chosen.sampleRateParamId, "engine.rate");
    EXPECT_TRUE(chosen.hasLoadSave);
}

// The test model without the "alive" flag every slot needs.
class CSlotModelWithoutAlive : public CSlotTestModel
{
public:
    Runtime::IDynamicObject* GetObject(const char* identifier) override
    {
        // A null identifier is turned into an empty text before the comparison. Each name other
        // than "alive" goes on to the full test model.
        return std::string(identifier != nullptr ? identifier : "") == "alive" ? nullptr
                                                                                : CSlotTestModel::GetObject(identifier);
    }
};

TEST(SlotConfig, AConnectionWithoutTheAliveFlagFailsAndSaysWhichObjectIsMissing)
{
    WinUi::Testing::UseMemoryBackend();
    CoreUtilities::CMemMessageLog log;
    // Builds a slot, tries the connection and undoes it. Disconnect runs after a failed Connect
    // too, and the slot is gone before the result is returned, so the model can end afterwards.
    const auto connectWith = [&log](AppEngine::IAppModelConnect& model)
    {
        CLoadAudioPluginAction slot(nullptr, nullptr);
        slot.SetMessageLog(&log);
        CLoadAudioPluginConfig config;
        config.pluginPropertyId = "slot.plugin";
        slot.Configure(config);
        const bool connected = slot.Connect(model);
        slot.Disconnect();
        return connected;
    };

    CSlotModelWithoutAlive withoutAlive;
    EXPECT_FALSE(connectWith(withoutAlive));
    // The message is looked for among all that were logged, because a failed connection may report
    // other things as well.
    bool named = false;
    for (int i = 0; i < log.GetCount(); ++i)
        named = named || std::string(log.GetText(i)) == "alive: Unknown identifier (object does not exist).";
    EXPECT_TRUE(named);

    // Without this the "alive" message of the first model would fail the check below.
    log.Clear();
    CSlotTestModel complete;
    EXPECT_TRUE(connectWith(complete));
    // Only messages that begin with "alive" are ruled out. Others may appear, since the small
    // config leaves many objects unnamed.
    for (int i = 0; i < log.GetCount(); ++i)
        EXPECT_EQ(std::string(log.GetText(i)).rfind("alive", 0), std::string::npos) << log.GetText(i);
}

} // namespace
} // namespace Orvel::Tests
