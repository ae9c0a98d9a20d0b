/*
 * Pins down the plain records and the interfaces used to set up and run audio processing.
 * Compile-time checks fix the shape of the types; the tests then fix the default values and the
 * field order that positional initialisation depends on. A change to a field's place or default
 * therefore fails here before it shifts a value at a caller.
 */
#include <gtest/gtest.h>

#include "datamodel/processing/MIDIEvent.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "plugin/interfaces/AudioProcessRecords.h"

#include <type_traits>

using namespace Orvel::Audio::Plugin;

namespace
{

// An aggregate can be filled with a braced list; giving the record a constructor or a private data
// member would take that away from its callers, and the build stops here.
static_assert(std::is_standard_layout_v<CAudioInitSettings> && std::is_aggregate_v<CAudioInitSettings>);
static_assert(std::is_standard_layout_v<CAudioProcessData> && std::is_aggregate_v<CAudioProcessData>);
static_assert(std::is_abstract_v<IAudioPlugin> && std::is_abstract_v<IAudioProcessor>);
// The virtual destructors allow an object to be deleted through either interface.
static_assert(std::has_virtual_destructor_v<IAudioProcessor> && std::has_virtual_destructor_v<IAudioPlugin>);
static_assert(std::is_base_of_v<Orvel::Serialization::ISerializable, IAudioPlugin>);
static_assert(std::is_base_of_v<Orvel::Core::ILock, IObjectStateLock>);

TEST(AudioProcessRecords, InitSettingsDefaultToTheConfigurationsOwnCounts)
{
    const CAudioInitSettings settings;
    EXPECT_FALSE(settings.loadInitialPreset);
    EXPECT_EQ(settings.maxBlockSize, -1);
    EXPECT_EQ(settings.inputSetSizing, 2);
    EXPECT_EQ(settings.ioConfigurationIndex, -1);
    EXPECT_EQ(settings.inputChannels, -1);
    EXPECT_EQ(settings.outputChannels, -1);
    EXPECT_FALSE(settings.offline);
}

TEST(AudioProcessRecords, FieldsKeepTheirOrder)
{
    // Callers fill the records positionally; a reordered field would move a value.
    const CAudioInitSettings settings{true, 512, 3, 1, 2, 4, true};
    EXPECT_TRUE(settings.loadInitialPreset);
    EXPECT_EQ(settings.maxBlockSize, 512);
    EXPECT_EQ(settings.inputSetSizing, 3);
    EXPECT_EQ(settings.ioConfigurationIndex, 1);
    EXPECT_EQ(settings.inputChannels, 2);
    EXPECT_EQ(settings.outputChannels, 4);
    EXPECT_TRUE(settings.offline);

    Orvel::Audio::MIDI::CDummyMidiTarget out;
    Orvel::Audio::MIDI::CDummyMidiTarget delayed;
    // The two MIDI targets are separate objects, so that exchanging midiOutput and
    // delayedMidiInput, the sixth and seventh fields, would show.
    const CAudioProcessData block{nullptr, nullptr, 64, nullptr, nullptr, &out, &delayed, nullptr, 1, 0, true};
    EXPECT_EQ(block.sampleCount, 64);
    EXPECT_EQ(block.midiOutput, &out);
    EXPECT_EQ(block.delayedMidiInput, &delayed);
    EXPECT_EQ(block.displayFlag, 1);
    EXPECT_TRUE(block.offline);

    const CAudioProcessData empty;
    EXPECT_EQ(empty.inputs, nullptr);
    EXPECT_EQ(empty.outputs, nullptr);
    EXPECT_EQ(empty.sampleCount, 0);
    EXPECT_EQ(empty.inputChanges, nullptr);
    EXPECT_EQ(empty.midiInput, nullptr);
    EXPECT_EQ(empty.transport, nullptr);
    EXPECT_EQ(empty.displayFlag, -1);
    EXPECT_EQ(empty.reserved, 0);
    EXPECT_FALSE(empty.offline);
}

} // namespace
