/*
 * Connects plug-in slots to one shared test model and turns what they show or store into plain
 * vectors that a test can compare whole. A test creates the model objects it needs, calls
 * MakeSlot, puts a value or a mapping table into the model with Store and StoreMap, and reads the
 * outcome back with Menu and MapRows. The clipboard and the loader's list of paths are shared by
 * the whole process, so SetUp empties both before each test.
 */
#pragma once

// The slot menu tests' fixture: a plug-in slot of the test value on the memory backend,
// and its context menu read as lines (tests/common/MenuText.h).

#include "tests/hosting/slot/SlotTestSupport.h"

#include "core/objects/DynamicObject.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "gui/core/native/WidgetAdapter.h"
#include "tests/gui/MemoryHostFixture.h"

#include "gui/win32/dragdrop/Clipboard.h"

#include "hosting/common/PluginParamDescription.h"
#include "hosting/slot/LoadAudioPluginActionClipboard.h"
#include "hosting/slot/LoadAudioPluginActionMenu.h"
#include "platform/winui/queue/testing.h"
#include "serialization/ObjectClipboard.h"
#include "serialization/StdContainerSerializer.h"
#include "tests/common/MenuText.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

namespace Orvel::Tests
{
namespace SlotMenus
{

using namespace Orvel;
using Lines = std::vector<std::string>;
namespace T = WinUi::Testing;
namespace fs = std::filesystem;

inline constexpr char kVSTTypeId[] = "{37B3E375-2258-4189-8507-350088B68F4C}";

using Orvel::Tests::FindSubMenu;
using Orvel::Tests::MenuLines;
using Orvel::Tests::SubMenuAt;

class SlotMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        T::UseMemoryBackend();
        GUI::GetSystemClipboard().Clear();
        CSlotTestLoader::Paths().clear();
    }
    void TearDown() override
    {
        // Each slot lets go of the model here, while the model and its objects still exist.
        for (auto& slot : slots)
            slot->Disconnect();
        T::AttachTestDriver(false);
    }

    // A slot on "slot.plugin" (and the mapping property "slot.map" with that
    // many controls when `controls` >= 0), connected to the model.
    CLoadAudioPluginAction& MakeSlot(const std::function<void(CLoadAudioPluginConfig&)>& configure = {},
                                     int mappingIndex = 0, const std::string& property = "slot.plugin")
    {
        CLoadAudioPluginConfig config;
        config.pluginPropertyId = property;
        config.mappingIndex = mappingIndex;
        // Runs after the defaults, so a test can override them, and before Connect, so it can
        // still create model objects the slot will look for.
        if (configure)
            configure(config);
        // Held by pointer so that the reference returned below stays valid when a later call makes
        // the vector grow.
        slots.push_back(std::make_unique<CLoadAudioPluginAction>(nullptr, nullptr));
        slots.back()->Configure(config);
        slots.back()->Connect(model);
        return *slots.back();
    }
    // Stores a value of that spec into the property (as a load would).
    CSlotTestValue& Store(const SSlotPluginSpec& spec, const std::string& property = "slot.plugin",
                          const char* formatTypeId = "")
    {
        CSlotTestValue value(spec);
        value.formatTypeId = formatTypeId;
        model.Property(property).SetValue(value);
        // Returns the value inside the property, not the local one, so a test can still alter the
        // plug-in after storing it. A value of another type would throw std::bad_cast.
        return const_cast<CSlotTestValue&>(dynamic_cast<const CSlotTestValue&>(model.Property(property).GetValue()));
    }
    // Mapping rows: each row a list of (slot, parameter) records.
    void StoreMap(const std::vector<std::vector<std::pair<int, int>>>& rows)
    {
        // The row index is the index of the control: {{}, {{0, 1}}} maps parameter 1 of slot 0 to
        // control 1.
        Audio::PluginHost::CParamsMappingTable table(static_cast<int>(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r)
            for (auto [slot, param] : rows[r])
                table.GetMap()[r].AddParam(slot, param);
        model.Property("slot.map").SetValue(table);
    }
    std::vector<std::vector<std::pair<int, int>>> MapRows()
    {
        std::vector<std::vector<std::pair<int, int>>> rows;
        const auto* table = Runtime::GetConstInterfaceAs<Audio::PluginHost::CParamsMappingTable>(
            &model.Property("slot.map").GetValue());
        // A property that holds no mapping table reads as no rows at all, which differs from a
        // table of empty rows.
        if (table == nullptr)
            return rows;
        for (const auto& row : table->GetMap())
        {
            rows.emplace_back();
            for (const auto& record : row.params)
                rows.back().emplace_back(record.pluginPropIndex, record.paramIndex);
        }
        return rows;
    }
    Lines Menu(CLoadAudioPluginAction& slot, int depth = 0)
    {
        // Held in a local so that the popup still exists while its lines are read.
        auto run = slot.BuildContextMenu();
        return run != nullptr ? MenuLines(run->GetPopup().GetHandle(), depth) : Lines{"<none>"};
    }

    // Declared before the slots, so it is destroyed after them.
    CSlotTestModel model;
    std::vector<std::unique_ptr<CLoadAudioPluginAction>> slots;
};

} // namespace SlotMenus
} // namespace Orvel::Tests
