// The distortion filter as one processor: its golden parameter table (names,
// ranges, defaults, units, texts, lock and slope metadata), the objects it
// publishes, the stage bypass rules, the side-chain taps, meters built off,
// channel counts per stage and clones.

#include "tests/dsp/FilterTestRig.h"

#include "core/objects/NamedObjectsFactory.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/convolution/Convolver.h"
#include "products/gritbox/FraymaxCore.h"
#include "products/gritbox/FraymaxFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::Tests;
using Orvel::DataModel::Objects::IConstCaptureParam;
using Orvel::DataModel::Objects::IConstParamInfo;
using Orvel::PluginsFilters::CFraymax;

// The core's parameters follow the filter's own from here.
constexpr int kCoreFirst = CFraymax::kCoreFirst;

// Returns the display text the description's own converter gives for a value. Going through the
// converter keeps the golden texts tied to the real formatting: "G Ratio" at 30 must read "1:30.0"
// and "C Ratio" at 0 must read "oo:1".
std::string Text(const IConstParamInfo& info, double value)
{
    // Starts as null so that a converter that writes nothing ends up as an empty string here
    // instead of reading an unset pointer.
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, &text);
    // The characters are copied into the string before the buffer is released. The order matters
    // because the buffer belongs to this function from the call on and is gone after the array
    // delete, which is harmless on null.
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

// The metadata value `name` of a description, or NaN when it has none.
double Metadata(const Orvel::DataModel::IConstObjectInfo& info, const char* name)
{
    // A description may carry no user data at all. That counts the same as a missing entry, so
    // callers need one test, std::isnan, for both cases.
    if (info.GetUserData() == nullptr)
        return std::nan("");
    // The lookup hands over an object that this function must free, hence the unique_ptr. Calling
    // this in a loop over the whole table therefore leaves nothing behind.
    std::unique_ptr<IConstCaptureParam> item(
        Orvel::Runtime::GetNamedObject<IConstCaptureParam>(*info.GetUserData(), name));
    // NaN stands for "absent" because 0.0 is a real value here: "locked" set to 0 and no "locked"
    // at all are different expectations in the table.
    return item != nullptr ? item->GetValue() : std::nan("");
}

// The numbers are compared directly with what GetType() returns, so they must stay equal to the
// type codes of the parameter descriptions. Reordering the names without keeping the values would
// break the table check.
enum EKind
{
    kTwoState = 0,
    kInteger = 1,
    kContinuous = 2
};

// Selects which metadata checks a row gets in the table test. "persistent" is looked at for
// kNotSaved alone; the other three kinds make no statement about it.
enum ELock
{
    kLockedOn,  // "locked" metadata, on by default
    kLockedOff, // "locked" metadata, off by default
    kNoLock,    // no "locked" metadata
    kNotSaved   // "persistent" off, no "locked"
};

// One expected parameter. The numbers are compared exactly and the texts character by character,
// so a row has to repeat the declared value and even the trailing blank in texts such as "20.0 ",
// which the frequency rows show where others have a "k".
struct SParamRow
{
    int plugin; // the hosting plug-in's number: "Bypass" is 0
    int index;
    const char* name;
    EKind kind;
    double min, max, defaultValue;
    const char* unit;
    ELock lock;
    // Expected "max_slope" metadata. A zero here demands that the entry is absent, not that it is
    // present with the value 0.
    double maxSlope; // 0: none
    const char* minText;
    const char* maxText;
};

// clang-format off
const SParamRow kGoldenParams[] = {
    {1, 0, "In Gain", kContinuous, -40, 40, 0, "dB", kLockedOn, 0, "-40.0", "+40.0"},
    {2, 1, "Side Chain", kInteger, 0, 4, 0, "", kLockedOff, 0, "Input", "External"},
    {3, 2, "G Threshold", kContinuous, -80, 0, -60, "dB", kLockedOff, 0, "-80.0", "0.0"},
    {4, 3, "G Ratio", kContinuous, 1, 30, 1, "", kLockedOff, 0, "1:1", "1:30.0"},
    {5, 4, "G Attack", kContinuous, 0, 1000, 10, "ms", kLockedOff, 0, "0.0", "1000.0"},
    {6, 5, "G Release", kContinuous, 0, 1000, 400, "ms", kLockedOff, 0, "0.0", "1000.0"},
    {7, 6, "C Threshold", kContinuous, -60, 0, 0, "dB", kLockedOff, 0, "-60.0", "0.0"},
    {8, 7, "C Ratio", kContinuous, 0, 1, 1, "", kLockedOff, 0, "oo:1", "1:1"},
    {9, 8, "C Attack", kContinuous, 0, 1000, 10, "ms", kLockedOff, 0, "0.0", "1000.0"},
    {10, 9, "C Release", kContinuous, 0, 1000, 400, "ms", kLockedOff, 0, "0.0", "1000.0"},
    {11, 10, "Makeup Gain", kContinuous, -40, 40, 0, "dB", kLockedOff, 0, "-40.0", "+40.0"},
    {12, 11, "Pre Enable", kTwoState, 0, 1, 1, "", kLockedOff, 0, "Off", "On"},
    {13, 12, "Pre LC Frequency", kContinuous, 20, 22000, 20, "Hz", kLockedOff, 1e+06, "20.0 ", "22.0 k"},
    {14, 13, "Pre LC Slope", kInteger, 0, 20, 0, "dB/oct", kLockedOff, 210, "0", "120"},
    {15, 14, "Pre LS Frequency", kContinuous, 20, 22000, 125, "Hz", kLockedOff, 0, "20.0 ", "22.0 k"},
    {16, 15, "Pre LS Gain", kContinuous, -40, 40, 0, "dB", kLockedOff, 4000, "-40.0", "+40.0"},
    {17, 16, "Pre P1 Frequency", kContinuous, 20, 22000, 250, "Hz", kLockedOff, 0, "20.0 ", "22.0 k"},
    {18, 17, "Pre P1 Bandwidth", kContinuous, 0.01, 10, 1, "Oct", kLockedOff, 0, "0.01 ", "10.0 "},
    {19, 18, "Pre P1 Gain", kContinuous, -40, 40, 0, "dB", kLockedOff, 4000, "-40.0", "+40.0"},
    {20, 19, "Pre P2 Frequency", kContinuous, 20, 22000, 500, "Hz", kLockedOff, 0, "20.0 ", "22.0 k"},
    {21, 20, "Pre P2 Bandwidth", kContinuous, 0.01, 10, 1, "Oct", kLockedOff, 0, "0.01 ", "10.0 "},
    {22, 21, "Pre P2 Gain", kContinuous, -40, 40, 0, "dB", kLockedOff, 4000, "-40.0", "+40.0"},
    {23, 22, "Pre P3 Frequency", kContinuous, 20, 22000, 1000, "Hz", kLockedOff, 0, "20.0 ", "22.0 k"},
    {24, 23, "Pre P3 Bandwidth", kContinuous, 0.01, 10, 1, "Oct", kLockedOff, 0, "0.01 ", "10.0 "},
    {25, 24, "Pre P3 Gain", kContinuous, -40, 40, 0, "dB", kLockedOff, 4000, "-40.0", "+40.0"},
    {26, 25, "Pre HS Frequency", kContinuous, 20, 22000, 2000, "Hz", kLockedOff, 0, "20.0 ", "22.0 k"},
    {27, 26, "Pre HS Gain", kContinuous, -40, 40, 0, "dB", kLockedOff, 4000, "-40.0", "+40.0"},
    {28, 27, "Pre HC Frequency", kContinuous, 20, 22000, 22000, "Hz", kLockedOff, 1e+06, "20.0 ", "22.0 k"},
    {29, 28, "Pre HC Slope", kInteger, 0, 20, 0, "dB/oct", kLockedOff, 210, "0", "120"},
    {30, 29, "Pre Comb Frequency", kContinuous, 20, 22000, 4000, "Hz", kLockedOff, 0, "20.0 ", "22.0 k"},
    {31, 30, "Pre Comb Mix", kContinuous, -100, 100, 0, "%", kLockedOff, 10000, "-100", "+100"},
    {32, 31, "Pre Gain", kContinuous, -40, 40, 0, "dB", kLockedOff, 4000, "-40.0", "+40.0"},
    {33, 32, "Pre Analysis", kTwoState, 0, 1, 0, "", kLockedOff, 0, "Off", "On"},
    {34, 33, "Destruction", kTwoState, 0, 1, 1, "", kLockedOff, 0, "Off", "On"},
    {35, 34, "Dyn Range", kContinuous, 0, 100, 0, "%", kLockedOff, 0, "0", "100"},
    {36, 35, "Dyn Attack", kContinuous, 0, 500, 5, "ms", kLockedOff, 0, "0.0", "500.0"},
    {37, 36, "Dyn Release", kContinuous, 0, 5000, 1000, "ms", kLockedOff, 0, "0.0", "5000.0"},
    {38, 37, "Dyn Attack Shape", kContinuous, -100, 100, 0, "%", kLockedOff, 0, "-100", "+100"},
    {39, 38, "Dyn Release Shape", kContinuous, -100, 100, 0, "%", kLockedOff, 0, "-100", "+100"},
    {40, 39, "Dyn Threshold", kContinuous, 0, 100, 0, "%", kLockedOff, 0, "0", "100"},
    {41, 40, "Dyn Ceiling", kContinuous, 0, 100, 100, "%", kLockedOff, 0, "0", "100"},
    {42, 41, "Oversample", kInteger, 0, 4, 0, "", kLockedOff, 0, "None", "16x"},
    {43, 42, "Shift Freq", kContinuous, 20, 22000, 20, "Hz", kLockedOff, 0, "20.0 ", "22.0 k"},
    {44, 43, "Shift Amount", kInteger, 0, 100, 0, "", kLockedOff, 2000, "0", "100"},
    {45, 44, "X+ Down", kContinuous, 0, 1, 0, "", kLockedOff, 0, "0.00", "1.00"},
    {46, 45, "Y+ Down", kContinuous, 0, 1, 0, "", kLockedOff, 0, "0.00", "1.00"},
    {47, 46, "X+ Up", kContinuous, 0, 1, 1, "", kLockedOff, 0, "0.00", "1.00"},
    {48, 47, "Y+ Up", kContinuous, 0, 1, 1, "", kLockedOff, 0, "0.00", "1.00"},
    {49, 48, "Y+ Max", kContinuous, 0, 1, 1, "", kLockedOff, 0, "0.00", "1.00"},
    {50, 49, "X- Down", kContinuous, -1, 0, 0, "", kLockedOff, 0, "-1.00", "0.00"},
    {51, 50, "Y- Down", kContinuous, -1, 0, 0, "", kLockedOff, 0, "-1.00", "0.00"},
    {52, 51, "X- Up", kContinuous, -1, 0, -1, "", kLockedOff, 0, "-1.00", "0.00"},
    {53, 52, "Y- Up", kContinuous, -1, 0, -1, "", kLockedOff, 0, "-1.00", "0.00"},
    {54, 53, "Y- Max", kContinuous, -1, 0, -1, "", kLockedOff, 0, "-1.00", "0.00"},
    {55, 54, "Symmetric", kTwoState, 0, 1, 1, "", kLockedOff, 0, "No", "Yes"},
    {56, 55, "Smooth", kContinuous, 0, 100, 0, "%", kLockedOff, 0, "0", "100"},
    {57, 56, "Rectify", kContinuous, 0, 100, 0, "%", kLockedOff, 0, "0", "100"},
    {58, 57, "Bit Depth", kInteger, 1, 32, 32, "", kLockedOff, 0, "1 bit", "Off"},
    {59, 58, "Shape Mix", kContinuous, 0, 100, 100, "%", kLockedOff, 0, "0", "100"},
    {60, 59, "Drive", kContinuous, 0, 11, 0, "", kLockedOff, 0, "0.0", "11.0"},
    {61, 60, "Decimation", kInteger, 0, 8, 0, "", kLockedOff, 0, "None", "256x"},
    {62, 61, "Anti Alias", kInteger, 0, 6, 0, "", kLockedOff, 0, "None", "Full"},
    {63, 62, "Mix", kContinuous, 0, 100, 100, "%", kLockedOff, 0, "0", "100"},
    {64, 63, "Gain", kContinuous, -40, 40, 0, "dB", kLockedOff, 0, "-40.0", "+40.0"},
    {65, 64, "Post Enable", kTwoState, 0, 1, 1, "", kLockedOff, 0, "Off", "On"},
    {66, 65, "Post LC Frequency", kContinuous, 20, 22000, 20, "Hz", kLockedOff, 1e+06, "20.0 ", "22.0 k"},
    {67, 66, "Post LC Slope", kInteger, 0, 20, 0, "dB/oct", kLockedOff, 210, "0", "120"},
    {68, 67, "Post LS Frequency", kContinuous, 20, 22000, 125, "Hz", kLockedOff, 1e+06, "20.0 ", "22.0 k"},
    {69, 68, "Post LS Gain", kContinuous, -40, 40, 0, "dB", kLockedOff, 4000, "-40.0", "+40.0"},
    {70, 69, "Post P1 Frequency", kContinuous, 20, 22000, 250, "Hz", kLockedOff, 1e+06, "20.0 ", "22.0 k"},
    {71, 70, "Post P1 Bandwidth", kContinuous, 0.01, 10, 1, "Oct", kLockedOff, 250, "0.01 ", "10.0 "},
    {72, 71, "Post P1 Gain", kContinuous, -40, 40, 0, "dB", kLockedOff, 4000, "-40.0", "+40.0"},
    {73, 72, "Post P2 Frequency", kContinuous, 20, 22000, 500, "Hz", kLockedOff, 1e+06, "20.0 ", "22.0 k"},
    {74, 73, "Post P2 Bandwidth", kContinuous, 0.01, 10, 1, "Oct", kLockedOff, 250, "0.01 ", "10.0 "},
    {75, 74, "Post P2 Gain", kContinuous, -40, 40, 0, "dB", kLockedOff, 4000, "-40.0", "+40.0"},
    {76, 75, "Post P3 Frequency", kContinuous, 20, 22000, 1000, "Hz", kLockedOff, 1e+06, "20.0 ", "22.0 k"},
    {77, 76, "Post P3 Bandwidth", kContinuous, 0.01, 10, 1, "Oct", kLockedOff, 250, "0.01 ", "10.0 "},
    {78, 77, "Post P3 Gain", kContinuous, -40, 40, 0, "dB", kLockedOff, 4000, "-40.0", "+40.0"},
    {79, 78, "Post HS Frequency", kContinuous, 20, 22000, 2000, "Hz", kLockedOff, 1e+06, "20.0 ", "22.0 k"},
    {80, 79, "Post HS Gain", kContinuous, -40, 40, 0, "dB", kLockedOff, 4000, "-40.0", "+40.0"},
    {81, 80, "Post HC Frequency", kContinuous, 20, 22000, 22000, "Hz", kLockedOff, 1e+06, "20.0 ", "22.0 k"},
    {82, 81, "Post HC Slope", kInteger, 0, 20, 0, "dB/oct", kLockedOff, 210, "0", "120"},
    {83, 82, "Post Comb Frequency", kContinuous, 20, 22000, 4000, "Hz", kLockedOff, 1e+06, "20.0 ", "22.0 k"},
    {84, 83, "Post Comb Mix", kContinuous, -100, 100, 0, "%", kLockedOff, 10000, "-100", "+100"},
    {85, 84, "Post Gain", kContinuous, -40, 40, 0, "dB", kLockedOff, 4000, "-40.0", "+40.0"},
    {86, 85, "Post Analysis", kTwoState, 0, 1, 0, "", kLockedOff, 0, "Off", "On"},
    {87, 86, "Out Gain", kContinuous, -40, 40, 0, "dB", kLockedOn, 0, "-40.0", "+40.0"},
    {88, 87, "Limiter", kTwoState, 0, 1, 1, "", kLockedOn, 0, "Off", "On"},
    {89, 88, "Pre IR Mix", kContinuous, 0, 100, 100, "%", kLockedOff, 0, "0", "100"},
    {90, 89, "Pre IR Shift", kContinuous, -2, 2, 0, "Oct", kLockedOff, 0, "-2.00", "+2.00"},
    {91, 90, "Post IR Mix", kContinuous, 0, 100, 100, "%", kLockedOff, 0, "0", "100"},
    {92, 91, "Post IR Shift", kContinuous, -2, 2, 0, "Oct", kLockedOff, 0, "-2.00", "+2.00"},
    {93, 92, "Drive Range", kContinuous, 0, 100, 100, "%", kLockedOff, 0, "0", "100"},
    {94, 93, "Pre Comb2 Frequency", kContinuous, 20, 22000, 10000, "Hz", kLockedOff, 0, "20.0 ", "22.0 k"},
    {95, 94, "Pre Comb2 Mix", kContinuous, -100, 100, 0, "%", kLockedOff, 10000, "-100", "+100"},
    {96, 95, "Post Comb2 Frequency", kContinuous, 20, 22000, 10000, "Hz", kLockedOff, 1e+06, "20.0 ", "22.0 k"},
    {97, 96, "Post Comb2 Mix", kContinuous, -100, 100, 0, "%", kLockedOff, 10000, "-100", "+100"},
    {98, 97, "Pre P4 Frequency", kContinuous, 20, 22000, 6300, "Hz", kLockedOff, 0, "20.0 ", "22.0 k"},
    {99, 98, "Pre P4 Bandwidth", kContinuous, 0.01, 10, 1, "Oct", kLockedOff, 0, "0.01 ", "10.0 "},
    {100, 99, "Pre P4 Gain", kContinuous, -40, 40, 0, "dB", kLockedOff, 4000, "-40.0", "+40.0"},
    {101, 100, "Post P4 Frequency", kContinuous, 20, 22000, 6300, "Hz", kLockedOff, 1e+06, "20.0 ", "22.0 k"},
    {102, 101, "Post P4 Bandwidth", kContinuous, 0.01, 10, 1, "Oct", kLockedOff, 250, "0.01 ", "10.0 "},
    {103, 102, "Post P4 Gain", kContinuous, -40, 40, 0, "dB", kLockedOff, 4000, "-40.0", "+40.0"},
    {104, 103, "Drv Dyn Redux", kContinuous, 0, 200, 0, "%", kLockedOff, 0, "0", "200"},
    {105, 104, "Drv Vol Redux", kContinuous, -24, 0, 0, "dB", kLockedOff, 0, "-24.0", "0.0"},
    {106, 105, "EQ Control", kInteger, 0, 2, 2, "", kNoLock, 0, "None", "Post EQ"},
    {107, 106, "BASS", kContinuous, -40, 40, 0, "dB", kNotSaved, 0, "-40.0", "+40.0"},
    {108, 107, "MID", kContinuous, -40, 40, 0, "dB", kNotSaved, 0, "-40.0", "+40.0"},
    {109, 108, "TREBLE", kContinuous, -40, 40, 0, "dB", kNotSaved, 0, "-40.0", "+40.0"},
};
// clang-format on

TEST(Fraymax, GoldenParameterTable)
{
    // The filter is only constructed, not initialised, so the whole description table has to be
    // complete once the constructor returns.
    const CFraymax fraymax(2, false);
    const auto& params = fraymax.GetInputParams();
    // Both counts are asserted before the loop because the rows index into the parameter list.
    // With equal sizes, a parameter added to the filter without a golden row stops the test here
    // instead of passing unnoticed.
    ASSERT_EQ(params.GetCount(), CFraymax::kParamCount);
    ASSERT_EQ(std::size(kGoldenParams), static_cast<std::size_t>(CFraymax::kParamCount));
    for (const SParamRow& row : kGoldenParams)
    {
        // Adds the parameter's name to each failure in this iteration; without it a wrong minimum
        // would not tell which of the rows it came from.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.plugin, row.index + 1) << "plug-in numbering puts \"Bypass\" first";
        // Looked up by the row's index, not by the loop position, so the name check that follows
        // also pins the order of the parameters.
        const IConstParamInfo& info = params.GetAt(row.index);
        EXPECT_STREQ(info.GetName(), row.name);
        EXPECT_EQ(info.GetType(), row.kind);
        EXPECT_EQ(info.GetMin(), row.min);
        EXPECT_EQ(info.GetMax(), row.max);
        EXPECT_EQ(info.GetDefault(), row.defaultValue);
        EXPECT_STREQ(info.GetUnit(), row.unit);
        EXPECT_STREQ(info.GetDescription(), "");
        // The two ends of the range are formatted, which also covers special wordings at the
        // limits, such as "Off" for a "Bit Depth" of 32 and "None" for an "Oversample" of 0.
        EXPECT_EQ(Text(info, row.min), row.minText);
        EXPECT_EQ(Text(info, row.max), row.maxText);

        const double locked = Metadata(info, "locked");
        const double persistent = Metadata(info, "persistent");
        // The four cases separate three states of "locked": 1, 0 and absent. An absent entry
        // arrives as NaN, which compares unequal even to itself, so those cases have to use
        // std::isnan.
        switch (row.lock)
        {
        case kLockedOn:
            EXPECT_EQ(locked, 1.0);
            break;
        case kLockedOff:
            EXPECT_EQ(locked, 0.0);
            break;
        case kNoLock:
            EXPECT_TRUE(std::isnan(locked));
            break;
        case kNotSaved:
            EXPECT_TRUE(std::isnan(locked));
            // An absent "persistent" would be NaN and fail this comparison, so the entry must
            // exist and be switched off.
            EXPECT_EQ(persistent, 0.0);
            break;
        }
        // Checked in both directions: a row with a limit must publish that number, and a row with
        // 0 must publish none. A limit added by accident to "Pre P1 Frequency" would therefore
        // show up, while "Post P1 Frequency" is required to have 1e+06.
        const double slope = Metadata(info, "max_slope");
        if (row.maxSlope > 0.0)
            EXPECT_EQ(slope, row.maxSlope);
        else
            EXPECT_TRUE(std::isnan(slope)) << slope;
    }
    // Checks the offset arithmetic used by the later tests. "Drive" is the one row of the table
    // with a maximum of 11, so a wrong kCoreFirst or a shifted core index would land on a
    // parameter with another maximum.
    EXPECT_EQ(params.GetAt(kCoreFirst + Orvel::PluginsFilters::CFraymaxCore::kDrive).GetMax(), 11.0);
}

// Pins what a host sees before any audio runs: identity, channel layouts, input properties and the
// order of the private outputs. The expected indexes are those of a stereo instance.
TEST(Fraymax, ProductChannelsAndObjects)
{
    // Two main channels are the basis of the counts below: two main plus two side-chain inputs
    // make four, against two outputs.
    const CFraymax fraymax(2, false);
    const auto& product = fraymax.GetProductInfo();
    EXPECT_STREQ(product.GetManufacturer(), "Zentrik");
    EXPECT_STREQ(product.GetName(), "Fraymax");
    EXPECT_STREQ(product.GetVersion(), "2.0");
    EXPECT_STREQ(product.GetDescription(), "The distortion and amp sim plug-in that actually goes to 11");
    EXPECT_EQ(product.GetCategory(), 13);

    const IProcessInfo& info = fraymax.GetProcessInfo();
    EXPECT_EQ(info.GetInputs().GetCount(), 4);
    EXPECT_EQ(info.GetOutputs().GetCount(), 2);
    ASSERT_EQ(info.GetInputBuses().GetCount(), 2);
    EXPECT_STREQ(info.GetInputBuses().GetAt(1).GetName(), "Side Chain");
    ASSERT_EQ(info.GetAlternativeConfigurations().GetCount(), 2);
    // Alternative i - 1 is the layout for i main channels. With i = 1 that is two inputs (one
    // main, one side chain) and one output; with i = 2 it is four inputs and two outputs.
    for (int i = 1; i <= 2; ++i)
    {
        const auto& alternative = info.GetAlternativeConfigurations().GetAt(i - 1);
        EXPECT_EQ(alternative.GetInputs().GetCount(), 2 * i);
        EXPECT_EQ(alternative.GetOutputs().GetCount(), i);
        EXPECT_EQ(alternative.GetInputBuses().GetAt(0).GetChannelCount(), i);
    }

    // Input properties: the two impulse responses, then "Self" marked as the plug-in itself.
    const auto& properties = fraymax.GetInputProperties();
    // Asserted because the next lines read positions 0 to 2 without further checks.
    ASSERT_EQ(properties.GetCount(), 3);
    // Searching backwards from position 0 can match at the very start only, so this is a prefix
    // test: a name that merely contains "Pre " further in gives npos and fails.
    EXPECT_EQ(std::string(properties.GetAt(0).GetName()).rfind("Pre ", 0), 0u)
        << properties.GetAt(0).GetName();
    EXPECT_EQ(std::string(properties.GetAt(1).GetName()).rfind("Post ", 0), 0u)
        << properties.GetAt(1).GetName();
    EXPECT_STREQ(properties.GetAt(fraymax.GetSelfPropertyIndex()).GetName(), "Self");
    EXPECT_EQ(fraymax.GetSelfPropertyIndex(), 2);
    // The mark is read as metadata. Were it absent, the helper would return NaN and the comparison
    // with 1.0 would fail.
    EXPECT_EQ(Metadata(properties.GetAt(2), "self_plugin"), 1.0);

    // Private outputs: peak and hold per channel of input, makeup and "Pre" meters,
    // the core's two, the meter after the core, the "Post" meter, the limiter's, the output meter.
    const auto& outputs = fraymax.GetPrivateOutputParams();
    // Six stereo meters with four values each give 24, the core adds two and the limiter one, 27
    // in all. In order: input 0 to 3, makeup 4 to 7, "Pre" 8 to 11, core 12 and 13, the meter
    // after the core 14 to 17, "Post" 18 to 21, limiter 22, output 23 to 26.
    ASSERT_EQ(outputs.GetCount(), 6 * 4 + 2 + 1);
    // The named positions are the places where one group ends and the next begins, so a meter
    // inserted or dropped earlier in the chain moves at least one of them.
    EXPECT_STREQ(outputs.GetAt(8).GetName(), "Pre Peak(1)");
    EXPECT_STREQ(outputs.GetAt(12).GetName(), "Dyn Level");
    EXPECT_STREQ(outputs.GetAt(13).GetName(), "Dist Level");
    EXPECT_STREQ(outputs.GetAt(18).GetName(), "Post Peak(1)");
    EXPECT_STREQ(outputs.GetAt(22).GetName(), "Attenuation");
    // A lower bound: the core's curves plus one response per equaliser. The exact count and order
    // have their own test further down.
    EXPECT_GE(fraymax.GetOutputCurves().GetCount(),
              Orvel::PluginsFilters::CFraymaxCore::OutputCurveDescriptions().GetCount() + 2);
}

// Sets the given parameters, every other input (the impulse responses and
// "Self" included) at its default and unflagged.
void SetParams(IFilter& filter, std::initializer_list<std::pair<int, double>> values)
{
    // A new property set is built on each call, so values from an earlier call are not carried
    // along in it. Cases that need several parameters together must pass them in one list.
    CFilterProperties properties;
    properties.InitFromFilter(filter);
    // Done before the loop, so that afterwards just the listed parameters are flagged. Clearing
    // later would wipe out the flags set there as well.
    properties.ClearChangedFlags();
    for (const auto& [index, value] : values)
    {
        // Value and flag are set as a pair: the flag is what marks this entry as a change among
        // the other inputs of the set. The index is the filter's own numbering, so core parameters
        // need kCoreFirst added.
        properties.GetParamsValues().SetAt(index, value);
        properties.GetChanged(kInputParams).GetAt(index).SetDirty();
    }
    filter.UpdateInputs(properties);
}

// A filter initialised stereo with its default inputs pushed.
std::unique_ptr<CFraymax> Ready(bool meters)
{
    // The first argument is the number of main channels, the second decides whether the instance
    // is built with its meters. The latter cannot be changed through SetParams.
    auto fraymax = std::make_unique<CFraymax>(2, meters);
    // Four inputs go with two outputs because the side chain brings its own pair of channels
    // behind the main one.
    InitFilter(*fraymax, 48000.0, 4, 2, 512);
    return fraymax;
}

// Reaches into one of the two equalisers, kPreEQ or kPostEQ, to look at its inner stages. The
// reference belongs to the filter and ends with it. A stage that is no aggregate makes the cast
// throw std::bad_cast, which fails the test.
CAggregateFilter& Equaliser(CFraymax& fraymax, int stage)
{
    return dynamic_cast<CAggregateFilter&>(*fraymax.GetChild(stage));
}

// Whether a stage processes: neither switched off by its parameter nor held bypassed by its manager.
bool Runs(const CAggregateFilter& owner, int child)
{
    // A child may have no manager; null then means that nothing beyond the plain bypass state
    // holds it back. Both conditions are read because either one alone is enough to stop a stage.
    const auto* manager = owner.GetChildBypassManager(child);
    return !owner.IsChildBypassed(child) && (manager == nullptr || !manager->IsBypassed());
}

// Checks that a stage at its neutral setting is skipped and comes back once the setting moves
// away. The same filter goes through the cases one after another, so switching back on is tested
// as well as switching off.
TEST(Fraymax, StageBypassRules)
{
    // Top-level stages: the parameter, its value and whether the stage then runs.
    struct
    {
        int param;
        double value;
        int stage;
        // The neutral ratio is 1 for both dynamics stages: 1.0 must bypass, while 4.0 for the gate
        // and 0.5 for the compressor must run. "Destruction" appears several times because the one
        // switch controls the core, its gain and its meter together.
        bool runs;
    } const topCases[] = {
        {CFraymax::kGateRatio, 1.0, CFraymax::kGate, false},
        {CFraymax::kGateRatio, 4.0, CFraymax::kGate, true},
        {CFraymax::kCompRatio, 1.0, CFraymax::kCompressor, false},
        {CFraymax::kCompRatio, 0.5, CFraymax::kCompressor, true},
        {CFraymax::kPreEnable, 0.0, CFraymax::kPreEQ, false},
        {CFraymax::kPreEnable, 1.0, CFraymax::kPreEQ, true},
        {CFraymax::kDestruction, 0.0, CFraymax::kCore, false},
        {CFraymax::kDestruction, 0.0, CFraymax::kCoreGain, false},
        {CFraymax::kDestruction, 0.0, CFraymax::kCoreMeter, false},
        {CFraymax::kDestruction, 1.0, CFraymax::kCoreMeter, true},
        {CFraymax::kPostEnable, 0.0, CFraymax::kPostEQ, false},
        {CFraymax::kLimiter, 0.0, CFraymax::kLimiterStage, false},
        {CFraymax::kLimiter, 1.0, CFraymax::kLimiterStage, true},
    };
    // Built without meters, and still kCoreMeter is expected to run when "Destruction" is on.
    auto fraymax = Ready(false);
    for (const auto& c : topCases)
    {
        // One parameter per case; the check follows directly, since no audio has to be rendered
        // for the bypass state to change.
        SetParams(*fraymax, {{c.param, c.value}});
        EXPECT_EQ(Runs(*fraymax, c.stage), c.runs) << c.param << " = " << c.value << " stage " << c.stage;
    }

    // Equaliser stages, by the "Pre" parameter index, for both equalisers ("Post" = "Pre" + 53).
    struct
    {
        int param;
        double value;
        int stage;
        // The value that bypasses a stage is the one at which it would do nothing: slope 0 for the
        // cuts, 0 dB for shelves and peaks, 0 % for the comb. Negative values such as -3 dB or -50
        // % must run, so the test is for zero and not for "greater than zero".
        bool runs;
    } const eqCases[] = {
        {13, 0.0, CFraymax::kLowCut, false},   {13, 1.0, CFraymax::kLowCut, true},
        {15, 0.0, CFraymax::kLowShelf, false}, {15, -3.0, CFraymax::kLowShelf, true},
        {18, 2.0, CFraymax::kPeak1, true},     {21, 2.0, CFraymax::kPeak2, true},
        {24, 0.0, CFraymax::kPeak3, false},    {26, 6.0, CFraymax::kHighShelf, true},
        {28, 0.0, CFraymax::kHighCut, false},  {28, 4.0, CFraymax::kHighCut, true},
        {30, 0.0, CFraymax::kComb1, false},    {30, -50.0, CFraymax::kComb1, true},
        {32, 0.0, CFraymax::kAnalyser, false}, {32, 1.0, CFraymax::kAnalyser, true},
    };
    // Adding 53 turns a "Pre" index into its "Post" twin: 13, "Pre LC Slope", becomes 66, "Post LC
    // Slope", and 32 becomes 85. The rule holds for this original block of parameters and not for
    // the fourth peak and second comb at the end of the table.
    for (const int offset : {0, 53})
        for (const auto& c : eqCases)
        {
            SetParams(*fraymax, {{c.param + offset, c.value}});
            // The offset also chooses the equaliser to inspect. The stage numbers inside it are
            // the same for both.
            auto& eq = Equaliser(*fraymax, offset == 0 ? CFraymax::kPreEQ : CFraymax::kPostEQ);
            EXPECT_EQ(Runs(eq, c.stage), c.runs) << c.param + offset << " = " << c.value;
        }

    // The held-back parameters switch their stages too: fourth peak and second comb.
    struct
    {
        // These indexes have no fixed distance: the fourth peak's gain is 99 and 102, the second
        // comb's mix 94 and 96. Each case therefore names its parameter, equaliser and stage in
        // full.
        int param, eq, stage;
    } const lateCases[] = {{99, CFraymax::kPreEQ, CFraymax::kPeak4},
                           {102, CFraymax::kPostEQ, CFraymax::kPeak4},
                           {94, CFraymax::kPreEQ, CFraymax::kComb2},
                           {96, CFraymax::kPostEQ, CFraymax::kComb2}};
    for (const auto& c : lateCases)
    {
        // Holds because nothing above has touched these four parameters, so they still stand at 0.
        // It shows that the change below is what starts the stage.
        EXPECT_FALSE(Runs(Equaliser(*fraymax, c.eq), c.stage)) << c.param;
        // The 5.0 means 5 dB for the peaks and 5 % for the combs; what counts is that it is not 0.
        SetParams(*fraymax, {{c.param, 5.0}});
        EXPECT_TRUE(Runs(Equaliser(*fraymax, c.eq), c.stage)) << c.param;
    }
}

TEST(Fraymax, MetersRunOnlyWhenBuiltWithThem)
{
    // The same expectations run for both builds, with the flag itself as the expected value, so
    // meters that are wrongly on and meters that are wrongly off are both caught.
    for (const bool meters : {false, true})
    {
        auto fraymax = Ready(meters);
        for (const int stage : {CFraymax::kInMeter, CFraymax::kMakeupMeter, CFraymax::kOutMeter})
            EXPECT_EQ(Runs(*fraymax, stage), meters) << "stage " << stage;
        // Each equaliser holds a meter of its own one level further down, which has to follow the
        // same build choice as the top-level ones.
        for (const int eq : {CFraymax::kPreEQ, CFraymax::kPostEQ})
            EXPECT_EQ(Runs(Equaliser(*fraymax, eq), CFraymax::kEQMeter), meters);
        EXPECT_TRUE(Runs(*fraymax, CFraymax::kCoreMeter)) << "follows \"Destruction\" alone";
        // Switching "Destruction" off must stop this meter even in the build with meters.
        SetParams(*fraymax, {{CFraymax::kDestruction, 0.0}});
        EXPECT_FALSE(Runs(*fraymax, CFraymax::kCoreMeter));
        // Parameter changes elsewhere never wake a meter built off.
        SetParams(*fraymax, {{CFraymax::kInGain, 3.0}, {CFraymax::kLimiter, 1.0}});
        EXPECT_EQ(Runs(*fraymax, CFraymax::kOutMeter), meters);
    }
}

// The taps are alternatives: were two running, the later one would overwrite the side-chain
// channels of the earlier, and with none running a choice would have no source.
TEST(Fraymax, ExactlyOneSideChainTapRunsPerChoice)
{
    // The order is that of the "Side Chain" values, from 0, "Input", to 4, "External", because the
    // loop compares a position in this array with the chosen value.
    const int taps[5] = {CFraymax::kTapInput, CFraymax::kTapGate, CFraymax::kTapComp, CFraymax::kTapPreamp,
                         CFraymax::kTapExternal};
    auto fraymax = Ready(false);
    for (int choice = 0; choice < 5; ++choice)
    {
        SetParams(*fraymax, {{CFraymax::kSideChain, choice}});
        // All five taps are looked at for each choice, so the test sees the former tap stop as
        // well as the new one start.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(Runs(*fraymax, taps[k]), k == choice) << "choice " << choice << " tap " << k;
    }
}

// The side-chain pair travels beside the main pair through the taps up to the core, while stages
// that work on the sound itself must see the main pair alone.
TEST(Fraymax, ChannelCountsPerStage)
{
    auto fraymax = Ready(false);
    for (const int tap : {CFraymax::kTapInput, CFraymax::kTapExternal, CFraymax::kTapPreamp})
    {
        // In stereo, four means two main and two side-chain channels. A tap that gave out just two
        // would cut off the side chain for whatever follows it.
        EXPECT_EQ(fraymax->GetChildInputChannels(tap), 4);
        EXPECT_EQ(fraymax->GetChildOutputCount(tap), 4) << "the side-chain half travels on";
    }
    // The core needs the second pair too, as its dynamics are driven by the side chain.
    EXPECT_EQ(fraymax->GetChildInputChannels(CFraymax::kCore), 4);
    for (const int stage :
         {CFraymax::kInGainStage, CFraymax::kGate, CFraymax::kPreEQ, CFraymax::kLimiterStage})
        EXPECT_EQ(fraymax->GetChildInputChannels(stage), 2) << "main channels only, stage " << stage;
}

// Renders 0.5 s of a 220 Hz main signal with a side-chain signal of the given
// amplitude (a 3 kHz sine) through a fresh filter whose core clips at 0.05 as far
// as its side-chain envelope lets the shape in.
std::vector<std::vector<float>> RenderWithSideChain(int choice, double sideAmplitude, int inputs = 4)
{
    // Each call uses a new filter, so envelopes or filter memory left over from one run cannot
    // colour the comparison with the next.
    auto fraymax = Ready(false);
    using Core = Orvel::PluginsFilters::CFraymaxCore;
    // All five values go in with one call. The curve points are core indexes and need kCoreFirst
    // added; "Side Chain" is one of the filter's own and does not. "Dyn Range" has to leave its
    // default of 0 for the envelope to matter.
    SetParams(*fraymax, {{CFraymax::kSideChain, choice},
                         {kCoreFirst + Core::kDynRange, 100.0},
                         {kCoreFirst + Core::kXPlusUp, 0.05},
                         {kCoreFirst + Core::kYPlusUp, 0.05},
                         {kCoreFirst + Core::kYPlusMax, 0.05}});
    const int samples = 24000;
    std::vector<std::vector<float>> in;
    // The main amplitude of 0.1 is twice the 0.05 at which the shape clips, so the effect of the
    // core is clearly present in the output when the envelope lets it in.
    for (int c = 0; c < 2; ++c)
        in.push_back(Sine(220.0, 48000.0, samples, 0.1));
    // Channels from 2 on are the side chain. The different frequency keeps it distinct from the
    // 220 Hz main signal, and an amplitude of 0 gives a silent side chain with the same channel
    // count.
    for (int c = 2; c < inputs; ++c)
        in.push_back(Sine(3000.0, 48000.0, samples, sideAmplitude));
    return Render(*fraymax, in, 2, 128);
}

// Mean absolute difference per sample, summed in double. The second signal must be at least as
// long as the first. Two empty signals give 0 / 0, a NaN, which fails a "greater than" check
// instead of passing it.
double Difference(const std::vector<float>& a, const std::vector<float>& b)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < a.size(); ++k)
        sum += std::fabs(static_cast<double>(a[k]) - b[k]);
    return sum / static_cast<double>(a.size());
}

TEST(Fraymax, SideChainChoiceDecidesWhatDrivesTheDynamics)
{
    // The main signal is the same in every run; only the side-chain input changes.
    const auto externalQuiet = RenderWithSideChain(4, 0.0);
    // Choice 4 is the external input and choice 0 the main input. Each is rendered with a silent
    // and a loud side signal, which gives the four runs compared below.
    const auto externalLoud = RenderWithSideChain(4, 0.9);
    const auto inputQuiet = RenderWithSideChain(0, 0.0);
    const auto inputLoud = RenderWithSideChain(0, 0.9);
    for (int c = 0; c < 2; ++c)
    {
        // Pointers avoid copying the four renders. The limiter is on by default, so besides being
        // finite the samples have to stay within full scale.
        for (const auto* out : {&externalQuiet, &externalLoud, &inputQuiet, &inputLoud})
            for (const float x : (*out)[static_cast<std::size_t>(c)])
                ASSERT_TRUE(std::isfinite(x) && std::fabs(x) <= 1.0f);
        // The threshold of 1e-3 is an average over the whole render, so a few odd samples are not
        // enough to reach it.
        EXPECT_GT(Difference(externalQuiet[c], externalLoud[c]), 1e-3)
            << "external: the side input shapes the sound";
        // Exact equality is intended: if the tap really overwrites the side channels, both runs
        // process identical data, and even a tiny leak of the 0.9 sine would show.
        EXPECT_EQ(inputQuiet[c], inputLoud[c]) << "input tap: the side input is replaced by the main signal";
        EXPECT_GT(Difference(inputQuiet[c], externalQuiet[c]), 1e-3) << "main and side signals differ";
    }
}

// The copy is taken before initialisation, then both instances go through the same steps. Any
// difference in the output must therefore come from what Clone() carried over.
TEST(Fraymax, CloneRendersLikeTheOriginal)
{
    // Built with meters on purpose, so that the HasMeters() check below can tell a clone that kept
    // the choice from one that did not.
    CFraymax original(2, true);
    // Clone() returns an object the caller owns; the unique_ptr frees it at the end of the test.
    std::unique_ptr<IFilter> clone(original.Clone());
    ASSERT_EQ(clone->GetInputParams().GetCount(), CFraymax::kParamCount);
    for (int i = 0; i < CFraymax::kParamCount; ++i)
        EXPECT_STREQ(clone->GetInputParams().GetAt(i).GetName(),
                     original.GetInputParams().GetAt(i).GetName());
    EXPECT_TRUE(dynamic_cast<CFraymax&>(*clone).HasMeters());
    std::vector<std::vector<float>> in;
    // The four inputs get 110, 220, 330 and 440 Hz, so a clone that routed its channels
    // differently would give another output.
    for (int c = 0; c < 4; ++c)
        in.push_back(Sine(110.0 * (c + 1), 48000.0, 4800, 0.4));
    // The cast gives both list elements the type IFilter*, which the braced list needs to work out
    // its element type.
    for (IFilter* filter : {static_cast<IFilter*>(&original), clone.get()})
    {
        InitFilter(*filter, 48000.0, 4, 2, 256);
        // Moves away from the defaults so that more of the chain takes part: drive in the core,
        // and a gate that a ratio of 1 would have left bypassed.
        SetParams(*filter, {{kCoreFirst + Orvel::PluginsFilters::CFraymaxCore::kDrive, 6.0},
                            {CFraymax::kGateRatio, 2.0}});
    }
    const auto a = Render(original, in, 2, 256);
    const auto b = Render(*clone, in, 2, 256);
    // Sample-exact comparison; the next check makes sure that the match is not merely one of two
    // silent outputs.
    EXPECT_EQ(a, b);
    EXPECT_GT(Rms(a[0], 0), 0.01);
}

// Covers the path from a parameter through the stage to the equaliser's overall response, and the
// change flag that tells a display to redraw. Moving one equaliser must leave the other's curve
// and flag alone.
TEST(Fraymax, EqualiserResponsesFollowTheirStagesAndFlagOnlyTheOneThatChanged)
{
    // One stage moved per case: where its equaliser's response shows it, and
    // where the response stays flat.
    struct
    {
        const char* what;
        int param;
        double value;
        int equaliser;
        double at;
        double expectedDb;
        // A frequency far from the moved stage, where the response has to stay at 0 dB. A negative
        // value skips the check: "Post Gain" lifts the whole curve, so there is no such place.
        double flatAt;
    } const cases[] = {
        {"Pre low shelf", CFraymax::kPreLSGain, 12.0, 0, 25.0, 12.0, 15000.0},
        {"Pre peak 2", CFraymax::kPreP2Gain, -8.0, 0, 500.0, -8.0, 15000.0},
        {"Post high shelf", CFraymax::kPostHSGain, -9.0, 1, 20000.0, -9.0, 40.0},
        {"Post gain", 84 /* "Post Gain" */, 6.0, 1, 1000.0, 6.0, -1.0},
    };
    for (const auto& c : cases)
    {
        // A new filter for each case, so the moved stage is the sole departure from a flat
        // response.
        CFraymax fraymax(2, false);
        // The positions are asked for because the names do not help: both overall responses are
        // called "Input EQ".
        const int slots[2] = {fraymax.GetResponseCurveIndex(0), fraymax.GetResponseCurveIndex(1)};
        ASSERT_GE(slots[0], 0);
        ASSERT_GT(slots[1], slots[0]);
        EXPECT_STREQ("Input EQ", fraymax.GetOutputCurves().GetAt(slots[1]).GetName());
        // The convolution stages publish their spectra from a worker; offline
        // (from Init on), each hand-over is waited for, so a late spectrum
        // cannot flag the equaliser that did not move.
        InitFilter(fraymax, 48000.0, 4, 2, 256, true);
        // The first update brings the curves to their starting state. It has to come before the
        // flags are cleared, or its own flags would be mistaken for the effect of the parameter
        // change.
        fraymax.UpdateOutputObjects();
        auto db = [&](int slot, double hz)
        { return fraymax.GetOutputCurvesValues().GetAt(slot).Evaluate(hz); };
        for (int slot : slots)
        {
            // The flat start is verified first; otherwise a deviation already present could pass
            // as the effect of the change.
            EXPECT_NEAR(0.0, db(slot, 1000.0), 0.01) << c.what << ": flat at defaults";
            // Clearing here means that a flag seen after the second update was raised by it.
            fraymax.GetOutputCurvesChanged().GetAt(slot).Clear();
        }

        SetParams(fraymax, {{c.param, c.value}});
        fraymax.UpdateOutputObjects();
        const int moved = slots[c.equaliser];
        // With two equalisers, 1 minus the index is the other one: 0 gives 1 and 1 gives 0.
        const int other = slots[1 - c.equaliser];
        // The shelves are read well beyond their corner, for example the low shelf at 25 Hz with
        // its corner at 125 Hz, where the curve has nearly reached its full gain. The 0.5 dB
        // tolerance covers the remainder.
        EXPECT_NEAR(c.expectedDb, db(moved, c.at), 0.5) << c.what;
        if (c.flatAt > 0.0)
        {
            EXPECT_NEAR(0.0, db(moved, c.flatAt), 0.5) << c.what;
        }
        // Much tighter than above, since the untouched equaliser should not have moved at all.
        EXPECT_NEAR(0.0, db(other, c.at), 0.01) << c.what;
        EXPECT_TRUE(fraymax.GetOutputCurvesChanged().GetAt(moved).IsDirty()) << c.what;
        EXPECT_FALSE(fraymax.GetOutputCurvesChanged().GetAt(other).IsDirty()) << c.what;

        // The clone gets neither an initialisation nor an update, so its curve has to be right as
        // soon as it is made, with the changed setting already in it.
        std::unique_ptr<IFilter> clone(fraymax.Clone());
        EXPECT_NEAR(db(moved, c.at), clone->GetOutputCurvesValues().GetAt(moved).Evaluate(c.at), 1e-9)
            << c.what << ": a clone starts from the same stages";
    }
}

// The published output curves in order: each equaliser's overall response,
// then its stages' dB responses under the stage prefixes and its analyser's
// spectrum; the core's five curves sit between the two equalisers.
TEST(Fraymax, OutputCurvesInOrderWithTheirNames)
{
    // A selection of positions, not the full list. Both equalisers use the same layout of twelve
    // curves, so a "Post" curve sits 17 above its "Pre" twin: the low shelf is 2 and 19, the
    // second comb 10 and 27.
    struct
    {
        int index;
        const char* name;
    } const rows[] = {
        {0, "Input EQ"},
        {1, "Pre LC Frequency Response (Gain dB)"},
        {2, "Pre LS Frequency Response (Gain dB)"},
        {3, "Pre P1 Frequency Response (Gain dB)"},
        {4, "Pre P2 Frequency Response (Gain dB)"},
        {5, "Pre P3 Frequency Response (Gain dB)"},
        {6, "Pre P4 Frequency Response (Gain dB)"},
        {7, "Pre HS Frequency Response (Gain dB)"},
        {8, "Pre HC Frequency Response (Gain dB)"},
        {9, "Pre Comb Frequency Response (Gain dB)"},
        {10, "Pre Comb2 Frequency Response (Gain dB)"},
        {11, "Pre Instant Spectrum"},
        {12, "Input Waveform"},
        {16, "Output Values"},
        {17, "Input EQ"},
        {18, "Post LC Frequency Response (Gain dB)"},
        {19, "Post LS Frequency Response (Gain dB)"},
        {23, "Post P4 Frequency Response (Gain dB)"},
        {25, "Post HC Frequency Response (Gain dB)"},
        {27, "Post Comb2 Frequency Response (Gain dB)"},
        {28, "Post Instant Spectrum"},
    };
    CFraymax fraymax(2, false);
    const auto& curves = fraymax.GetOutputCurves();
    // Twelve curves per equaliser (one response, ten stages, one analyser) and the core's five
    // make 29. Asserted because the rows index up to 28.
    ASSERT_EQ(curves.GetCount(), 29);
    for (const auto& row : rows)
        EXPECT_STREQ(curves.GetAt(row.index).GetName(), row.name) << row.index;
    EXPECT_EQ(fraymax.GetResponseCurveIndex(0), 0);
    EXPECT_EQ(fraymax.GetResponseCurveIndex(1), 17);
    // A stage curve shows the stage's own dB response, not a copy made at construction.
    const auto& lowShelf =
        Equaliser(fraymax, CFraymax::kPostEQ).GetChild(CFraymax::kLowShelf)->GetOutputCurvesValues();
    // Compares addresses, not values: the published curve must be the very object the stage writes
    // to. An equal copy would pass a value check now and go stale at the next change. Index 1 is
    // the stage's dB response.
    EXPECT_EQ(&fraymax.GetOutputCurvesValues().GetAt(19), &lowShelf.GetAt(1));
}

// A stage parameter change flags its equaliser's overall response and that
// stage's published curve, both showing the stage's response, and nothing of
// the other equaliser; a second change after the flags were taken flags both
// again, so rebuilding the response never swallows the stage curve's change.
TEST(Fraymax, StageChangeFlagsItsResponseAndItsPublishedCurveOnly)
{
    // Each case names two different settings for one stage, both away from neutral, and a
    // frequency at which that stage has a clear effect.
    struct
    {
        const char* what;
        int param;
        double first, second;
        int curve; // the stage's published curve
        int equaliser;
        double at;
    } const cases[] = {
        {"Pre peak 2", CFraymax::kPreP2Gain, -8.0, 5.0, 4, 0, 500.0},
        {"Pre peak 4", 99 /* "Pre P4 Gain" */, 6.0, -3.0, 6, 0, 6300.0},
        {"Post low shelf", CFraymax::kPostLSGain, 10.0, -4.0, 19, 1, 40.0},
        {"Post high cut", 81 /* "Post HC Slope" */, 4.0, 8.0, 25, 1, 22000.0},
        {"Post comb 2", 96 /* "Post Comb2 Mix" */, 50.0, -30.0, 27, 1, 1000.0},
    };
    for (const auto& c : cases)
    {
        CFraymax fraymax(2, false);
        InitFilter(fraymax, 48000.0, 4, 2, 256, true);
        // A reference to the filter's live flags, so both helpers below see what later updates
        // raise.
        auto& flags = fraymax.GetOutputCurvesChanged();
        // The flagged curves of both equalisers (each a response, ten stages and
        // an analyser); the core's curves between them follow its own rules.
        auto dirty = [&]
        {
            std::vector<int> set;
            // Covers twelve positions from each response on, 0 to 11 and 17 to 28, and so leaves
            // out the core's 12 to 16. The result is in ascending order, which the comparison with
            // {response, curve} relies on.
            for (int e = 0; e < 2; ++e)
                for (int i = fraymax.GetResponseCurveIndex(e); i <= fraymax.GetResponseCurveIndex(e) + 11;
                     ++i)
                    if (flags.GetAt(i).IsDirty())
                        set.push_back(i);
            return set;
        };
        auto clear = [&]
        {
            // Clears the core's flags too, not just those that dirty() collects.
            for (int i = 0; i < flags.GetCount(); ++i)
                flags.GetAt(i).Clear();
        };
        fraymax.UpdateOutputObjects();
        clear();
        // The second update follows no change. It must raise nothing, which shows that flags come
        // from real changes and not from the update itself.
        fraymax.UpdateOutputObjects();
        EXPECT_EQ(dirty(), std::vector<int>{}) << c.what << ": nothing moved";

        const int response = fraymax.GetResponseCurveIndex(c.equaliser);
        // Two rounds on the same filter. The second shows that the flags can be raised again after
        // being taken, not just the first time.
        for (double value : {c.first, c.second})
        {
            SetParams(fraymax, {{c.param, value}});
            fraymax.UpdateOutputObjects();
            // Compares the whole set, so a missing flag and a surplus one both fail. For "Post low
            // shelf" the expected set is 17 and 19.
            EXPECT_EQ(dirty(), (std::vector<int>{response, c.curve})) << c.what << " = " << value;
            const auto& values = fraymax.GetOutputCurvesValues();
            const double stageDb = values.GetAt(c.curve).Evaluate(c.at);
            // Guards the next comparison: with a stage that stayed flat, both curves would be 0 dB
            // and agree without proving anything.
            EXPECT_GT(std::abs(stageDb), 0.5) << c.what << " = " << value;
            // The other stages are neutral, so the overall response has to equal the one stage
            // that moved. This also shows that both curves were brought up to date in the same
            // update.
            EXPECT_NEAR(stageDb, values.GetAt(response).Evaluate(c.at), 0.01) << c.what << " = " << value;
            // Without this the flags of the first value would still be set in the second round and
            // would hide a change that was not flagged.
            clear();
        }
    }
}

} // namespace
