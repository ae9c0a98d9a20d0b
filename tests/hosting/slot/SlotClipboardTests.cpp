// The plug-in slot's copy to the clipboard, read back format by format, and its paste
// across slots with the name and the parameter map.

#include "tests/hosting/slot/SlotMenuFixture.h"

namespace Orvel::Tests
{
namespace
{
using namespace SlotMenus;

class SlotClipboardTest : public SlotMenuTest
{
protected:
    // Slot A on "slot.plugin" (index 0) and slot B on "slot2.plugin" (index 1),
    // sharing the mapping table; each has its own custom name when asked.
    void MakeSlots(bool nameA)
    {
        // Declares what both slots refer to before they are made. "Old" and "extra of B" are there
        // to be replaced by a paste.
        model.Property("slot.map");
        model.String("slot.custom", "Lead");
        model.String("slot2.custom", "Old");
        model.String("slot.extra", "extra of A");
        model.String("slot2.extra", "extra of B");
        for (int i = 0; i < 8; ++i)
            model.Param("knob" + std::to_string(i));
        // The part both slots share: one table and the same eight knobs. The order of the ids is
        // the order of the controls, so "knob0" is row 0 of the map.
        auto common = [](CLoadAudioPluginConfig& config) {
            config.paramMappingPropertyId = "slot.map";
            for (int i = 0; i < 8; ++i)
                config.mappingParametersIds.push_back("knob" + std::to_string(i));
        };
        a = &MakeSlot([&](CLoadAudioPluginConfig& config) {
            common(config);
            config.copyPasteExtraObjectId = "slot.extra";
            // Without this id slot A has no name to copy, although "Lead" is still in the model.
            if (nameA)
                config.customNameStringId = "slot.custom";
        });
        model.Property("slot2.plugin");
        b = &MakeSlot(
            [&](CLoadAudioPluginConfig& config) {
                common(config);
                config.customNameStringId = "slot2.custom";
                config.copyPasteExtraObjectId = "slot2.extra";
            },
            1, "slot2.plugin");
    }
    // Sorted, so the result does not depend on the order in which the clipboard lists its formats.
    std::vector<std::string> Formats()
    {
        std::vector<std::string> formats;
        std::unique_ptr<Core::IConstValueIterator<const char*>> it(GUI::GetSystemClipboard().CreateTypesIterator());
        for (it->First(); !it->IsEnd(); it->Next())
            formats.emplace_back(it->GetCurrent());
        std::sort(formats.begin(), formats.end());
        return formats;
    }
    std::string Data(const std::string& format)
    {
        std::unique_ptr<Core::IConstBuffer> data(GUI::GetSystemClipboard().GetData(format.c_str()));
        return data != nullptr ? std::string(static_cast<const char*>(data->GetData()), size_t(data->GetSize()))
                               : std::string("<none>");
    }

    CLoadAudioPluginAction* a = nullptr;
    CLoadAudioPluginAction* b = nullptr;
};

TEST_F(SlotClipboardTest, ACopyHoldsTheValueTheNameAndTheMapInControlOrder)
{
    MakeSlots(true);
    SSlotPluginSpec spec;
    spec.params = 9;
    spec.presets = 3;
    Store(spec);
    // Each row is a control, each pair a slot index and a parameter. Slot A is index 0, so the
    // rows give 5, 2, nothing and 7. The third row belongs to slot B alone and is left out, which
    // makes the copied map {5, 2, 7}.
    StoreMap({{{0, 5}}, {{0, 2}, {1, 3}}, {{1, 8}}, {{0, 7}}});
    a->CopyPlugin();
    const std::string valueFormat = "_ZentrikAudio_-[]-{1CB9A905-C305-400d-8779-1D74B17255AB}";
    const std::string nameFormat = "_ZentrikAudio_-[PluginName]-{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}";
    const std::string mapFormat = "_ZentrikAudio_-[PluginParamsMap]-";
    const std::vector<std::string> formats = Formats();
    // Value, name, map and extra data, and nothing else.
    ASSERT_EQ(formats.size(), 4u);
    std::vector<std::string> named{valueFormat, nameFormat, mapFormat};
    for (const std::string& format : named)
        EXPECT_NE(std::find(formats.begin(), formats.end(), format), formats.end()) << format;
    // Searched by its beginning only, since the rest of this format's name is not fixed here.
    const auto extra = std::find_if(formats.begin(), formats.end(), [](const std::string& format) {
        return format.rfind("_ZentrikAudio_-[AudioPluginExtraData]-", 0) == 0;
    });
    ASSERT_NE(extra, formats.end());
    EXPECT_NE(Data(*extra).find("extra of A"), std::string::npos) << Data(*extra);
    const std::string value = Data(valueFormat);
    EXPECT_NE(value.find("ClipboardData"), std::string::npos) << value;
    EXPECT_NE(value.find(std::string("DataType=\"") + Runtime::TypeIdOf<CSlotTestValue>()), std::string::npos)
        << value;
    // Five characters, so that the closing zero after "Lead" is checked too. Whatever follows it
    // is not compared.
    EXPECT_EQ(Data(nameFormat).substr(0, 5), std::string("Lead\0", 5));
    std::vector<int> map;
    ASSERT_TRUE(Audio::PluginHost::ReadSlotClipboardParamsMap(GUI::GetSystemClipboard(), map));
    EXPECT_EQ(map, (std::vector<int>{5, 2, 7}));
}

TEST_F(SlotClipboardTest, AnEmptySlotLeavesTheClipboardAlone)
{
    MakeSlots(true);
    System::IClipboard& clipboard = GUI::GetSystemClipboard();
    ASSERT_TRUE(clipboard.SetData("keep", 5, "Orvel.Test.Keep"));
    const int sequence = clipboard.GetSequenceNumber();
    a->CopyPlugin();
    // An unchanged number shows that the copy did not touch the clipboard at all, not even to
    // empty it.
    EXPECT_EQ(clipboard.GetSequenceNumber(), sequence);
    EXPECT_EQ(Data("Orvel.Test.Keep").substr(0, 4), "keep");
    EXPECT_EQ(Menu(*b)[2], "Paste (off)");
}

TEST_F(SlotClipboardTest, PasteAcrossSlotsCarriesTheNameAndTheMap)
{
    struct Case
    {
        bool nameA;
        bool withMap;
        const char* nameB;
        std::vector<std::vector<std::pair<int, int>>> rows;
    };
    const std::vector<std::vector<std::pair<int, int>>> source = {{{0, 5}}, {{0, 2}}, {{0, 7}}};
    // With the map, A's parameters 5, 2 and 7 are added for slot index 1 on the next three free
    // controls, and A's own rows stay as they were. A plain paste leaves the table alone, and the
    // unnamed source replaces "Old" with an empty name.
    const Case cases[] = {
        {true, true, "Lead", {{{0, 5}}, {{0, 2}}, {{0, 7}}, {{1, 5}}, {{1, 2}}, {{1, 7}}}},
        {false, false, "", source},
    };
    for (const Case& c : cases)
    {
        MakeSlots(c.nameA);
        SSlotPluginSpec spec;
        spec.params = 9;
        spec.presets = 2;
        Store(spec);
        StoreMap(source);
        a->CopyPlugin();
        EXPECT_EQ(Menu(*b)[2], "Paste");
        EXPECT_EQ(Menu(*b)[3], "Paste with Map");
        if (c.withMap)
            b->OnPasteWithMap();
        else
            b->OnPaste();
        // The cast gives null if the property holds no test plug-in, so the assertion has to come
        // before the spec is read.
        const auto* pasted = dynamic_cast<const CSlotTestValue*>(&model.Property("slot2.plugin").GetValue());
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(pasted->Spec().params, 9);
        EXPECT_EQ(pasted->Spec().presets, 2);
        EXPECT_NE(b->GetPlugin(), nullptr);
        EXPECT_EQ(model.GetText("slot2.custom"), c.nameB);
        EXPECT_EQ(model.GetText("slot2.extra"), "extra of A");
        EXPECT_EQ(MapRows(), c.rows);
        // The slots are disconnected and dropped before the model they were connected to is
        // replaced. The next pass builds both anew through MakeSlots.
        for (auto& slot : slots)
            slot->Disconnect();
        slots.clear();
        model = CSlotTestModel();
    }
}

TEST_F(SlotClipboardTest, PasteWithAnEmptyMapChangesNoTable)
{
    MakeSlots(true);
    SSlotPluginSpec spec;
    spec.params = 3;
    Store(spec);
    StoreMap({{{0, 1}}});
    a->CopyPlugin();
    const std::vector<int> none;
    Serialization::CObjectClipboard clipboard(&GUI::GetSystemClipboard());
    Serialization::TStdContainerSerializer<std::vector<int>> writer(none, "item");
    // Replaces only the map on the clipboard with an empty list. The plug-in value from CopyPlugin
    // stays, so the paste still has something to load.
    ASSERT_TRUE(clipboard.CopyObject(writer, nullptr, Audio::PluginHost::kSlotParamsMapName));
    b->OnPasteWithMap();
    EXPECT_NE(dynamic_cast<const CSlotTestValue*>(&model.Property("slot2.plugin").GetValue()), nullptr);
    // Still just A's row: the empty list neither adds a row for B nor clears what is there.
    EXPECT_EQ(MapRows(), (std::vector<std::vector<std::pair<int, int>>>{{{0, 1}}}));
}

} // namespace
} // namespace Orvel::Tests
