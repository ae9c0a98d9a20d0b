// The distortion core's parameter, meter and curve descriptions.

#include "products/gritbox/FraymaxCore.h"

#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamPositionMapper.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "dsp/filters/FilterParamHelpers.h"
#include "dsp/tables/PositionMappers.h"
#include "math/functions/ScalarFunctions.h"

#include <string>

namespace Orvel::PluginsFilters
{

namespace
{

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CEnumToText;
using DataModel::Objects::CFunctionPositionMapper;
using DataModel::Objects::CLinearPositionMapper;
using DataModel::Objects::CLogPositionMapper;
using DataModel::Objects::CMTSharedMetadata;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;

// Returns a new formatter that every caller here hands straight to a CParamInfo constructor. The
// pattern is printf-style, so "%+.0f" shows 25 as "+25" while "%.0f" shows it as "25".
CParamValueToText* Format(const char* format)
{
    return new CParamValueToText(format, false, "{value}");
}

// `first` is the parameter value that the first item stands for. Bit Depth passes 1, so "1 bit"
// belongs to value 1; the other lists start at 0.
CEnumToText* Items(const char* items, int first)
{
    return new CEnumToText(items, first, false);
}

// Times over a geometric travel: position p gives max (1001^p - 1) / 1000.
CFunctionPositionMapper* TimeMapper(double max)
{
    // The exponential turns position into value and the logarithm turns value back into position,
    // so the two must stay inverses in this order. With max 500, position 0.5 gives 500 * (31.64 -
    // 1) / 1000, about 15.3 ms, which leaves much of the travel to short times.
    return new CFunctionPositionMapper(2, 0.0, max, Math::GetNormExp3Function()->Clone(),
                                       Math::GetNormLog3Function()->Clone());
}

// "1 bit;2 bits;...;31 bits;Off".
std::string BitDepthItems()
{
    // The first item is written apart because it is singular. The loop adds 30 more and "Off"
    // makes 32, which must match the Bit Depth range of 1 to 32; its default of 32 therefore reads
    // "Off".
    std::string items = "1 bit";
    for (int bits = 2; bits <= 31; ++bits)
        items += ";" + std::to_string(bits) + " bits";
    return items + ";Off";
}

// For values shown without unit, formatter or position mapper. The name may be null, as for the
// unnamed x axis of the value curves.
CParamInfo Plain(double min, double max, double defaultValue, const char* name)
{
    return CParamInfo(2, min, max, defaultValue, name, "", "");
}

} // namespace

// The list is built by the lambda on the first call and the same object is returned afterwards, so
// the reference stays usable for the life of the program. Entries are placed by enum index, not by
// the order of the statements, so a new parameter needs its own assignment here as well as its
// enum entry.
const Audio::DSP::CParamInfoList& CFraymaxCore::InputParamDescriptions()
{
    static const Audio::DSP::CParamInfoList params = []
    {
        Audio::DSP::CParamInfoList list;
        auto& p = list.GetVector();
        // The slots must exist before the indexed CopyFrom calls below can fill them.
        p.SetCount(kParamCount, true);
        p[kDynRange].CopyFrom(CParamInfo(2, 0, 100, 0, "Dyn Range", "%", "", Format("%.0f")));
        p[kDynAttack].CopyFrom(
            CParamInfo(2, 0, 500, 5, "Dyn Attack", "ms", "", Format("%.1f"), TimeMapper(500)));
        p[kDynRelease].CopyFrom(
            CParamInfo(2, 0, 5000, 1000, "Dyn Release", "ms", "", Format("%.1f"), TimeMapper(5000)));
        p[kDynAttackShape].CopyFrom(
            CParamInfo(2, -100, 100, 0, "Dyn Attack Shape", "%", "", Format("%+.0f")));
        p[kDynReleaseShape].CopyFrom(
            CParamInfo(2, -100, 100, 0, "Dyn Release Shape", "%", "", Format("%+.0f")));
        p[kDynThreshold].CopyFrom(CParamInfo(2, 0, 100, 0, "Dyn Threshold", "%", "", Format("%.0f")));
        p[kDynCeiling].CopyFrom(CParamInfo(2, 0, 100, 100, "Dyn Ceiling", "%", "", Format("%.0f")));
        // The number of items has to follow the range: five texts for the values 0 to 4.
        p[kOversample].CopyFrom(CParamInfo(1, 0, 4, 0, "Oversample", "", "", Items("None;2x;4x;8x;16x", 0)));
        // The mapper repeats the limits of the range, and both must change together. On a log
        // travel the middle position is the square root of 20 * 22000, about 663 Hz.
        p[kShiftFreq].CopyFrom(CParamInfo(2, 20, 22000, 20, "Shift Freq", "Hz", "",
                                          Audio::DSP::NewFrequencyValueText(),
                                          new CLogPositionMapper(2, 20, 22000)));
        // The metadata is a local passed by address, so it is declared in the lambda's own scope
        // and outlives the CopyFrom that uses it. The two null arguments stand in for formatter
        // and mapper to reach the metadata argument.
        CMTSharedMetadata metadata;
        metadata.AddParam("max_slope", CParamInfo(2, 0, 2000, 2000, "Max Parameter Slope"));
        p[kShiftAmount].CopyFrom(
            CParamInfo(1, 0, 100, 0, "Shift Amount", "", "", nullptr, nullptr, &metadata));
        // The plus points range over 0 to 1 and the minus points mirror them over -1 to 0. By
        // default the Down points sit at 0 and the Up and Max points at the far end, 1 or -1.
        p[kXPlusDown].CopyFrom(Plain(0, 1, 0, "X+ Down"));
        p[kYPlusDown].CopyFrom(Plain(0, 1, 0, "Y+ Down"));
        p[kXPlusUp].CopyFrom(Plain(0, 1, 1, "X+ Up"));
        p[kYPlusUp].CopyFrom(Plain(0, 1, 1, "Y+ Up"));
        p[kYPlusMax].CopyFrom(Plain(0, 1, 1, "Y+ Max"));
        p[kXMinusDown].CopyFrom(Plain(-1, 0, 0, "X- Down"));
        p[kYMinusDown].CopyFrom(Plain(-1, 0, 0, "Y- Down"));
        p[kXMinusUp].CopyFrom(Plain(-1, 0, -1, "X- Up"));
        p[kYMinusUp].CopyFrom(Plain(-1, 0, -1, "Y- Up"));
        p[kYMinusMax].CopyFrom(Plain(-1, 0, -1, "Y- Max"));
        p[kSymmetric].CopyFrom(CParamInfo(0, 0, 1, 1, "Symmetric", "", "", Items("No;Yes", 0)));
        p[kSmooth].CopyFrom(CParamInfo(2, 0, 100, 0, "Smooth", "%", "", Format("%.0f")));
        p[kRectify].CopyFrom(CParamInfo(2, 0, 100, 0, "Rectify", "%", "", Format("%.0f")));
        // The temporary string lasts until the end of this statement, so its pointer is valid
        // while the item list is constructed and the description copied.
        p[kBitDepth].CopyFrom(
            CParamInfo(1, 1, 32, 32, "Bit Depth", "", "", Items(BitDepthItems().c_str(), 1)));
        p[kShapeMix].CopyFrom(CParamInfo(2, 0, 100, 100, "Shape Mix", "%", "", Format("%.0f")));
        p[kDrive].CopyFrom(CParamInfo(2, 0, 11, 0, "Drive", "", "", Format("%.1f")));
        // Item k after "None" stands for a factor of 2^k, so the top value 8 reads 256x.
        p[kDecimation].CopyFrom(
            CParamInfo(1, 0, 8, 0, "Decimation", "", "", Items("None;2x;4x;8x;16x;32x;64x;128x;256x", 0)));
        p[kAntiAlias].CopyFrom(CParamInfo(1, 0, 6, 0, "Anti Alias", "", "",
                                          Items("None;Weak;Light;Normal;Medium;Strong;Full", 0)));
        p[kMix].CopyFrom(CParamInfo(2, 0, 100, 100, "Mix", "%", "", Format("%.0f")));
        p[kDriveRange].CopyFrom(CParamInfo(2, 0, 100, 100, "Drive Range", "%", "", Format("%.0f")));
        p[kDrvDynRedux].CopyFrom(CParamInfo(2, 0, 200, 0, "Drv Dyn Redux", "%", "", Format("%.0f")));
        // The travel covers 0 to -20 dB; values down to -24 dB lie past its end.
        p[kDrvVolRedux].CopyFrom(CParamInfo(2, -24, 0, 0, "Drv Vol Redux", "dB", "", Format("%.1f"),
                                            new CLinearPositionMapper(2, 0, -20)));
        return list;
    }();
    return params;
}

// Built once like the input list, with one percentage entry for each private output index.
const Audio::DSP::CParamInfoList& CFraymaxCore::PrivateOutputDescriptions()
{
    static const Audio::DSP::CParamInfoList outputs = []
    {
        Audio::DSP::CParamInfoList list;
        list.GetVector().SetCount(kOutputCount, true);
        list.GetVector()[kDynLevel].CopyFrom(CParamInfo(2, 0, 100, 0, "Dyn Level", "%", ""));
        list.GetVector()[kDistLevel].CopyFrom(CParamInfo(2, 0, 100, 0, "Dist Level", "%", ""));
        return list;
    }();
    return outputs;
}

// Also built once and indexed by enum. Each entry pairs an x-axis description with a y-axis one.
const Audio::DSP::CCurveInfoList& CFraymaxCore::OutputCurveDescriptions()
{
    static const Audio::DSP::CCurveInfoList curves = []
    {
        Audio::DSP::CCurveInfoList list;
        auto& c = list.GetVector();
        c.SetCount(kCurveCount, true);
        // These four descriptions are shared by several curves below, so a change to one alters
        // each curve that uses it: `in` and `out` serve both responses, `unitX` and `count` both
        // value curves.
        const CParamInfo unitX = Plain(-1, 1, 0, nullptr);
        const CParamInfo count = Plain(0, 1, 0, "count");
        const CParamInfo in = Plain(-1, 1, 0, "In");
        const CParamInfo out = Plain(-1, 1, 0, "Out");
        // The time axis runs from -0.2 to 0 s, a window of 200 ms that ends at 0.
        c[kInputWaveform].CopyFrom(CCurveInfo("Input Waveform", "",
                                              CParamInfo(2, -0.2, 0, 0, "time", "s", ""),
                                              Plain(-1, 1, 0, "value"), nullptr));
        c[kInputValues].CopyFrom(CCurveInfo("Input Values", "", unitX, count, nullptr));
        c[kResponse].CopyFrom(CCurveInfo("Response", "", in, out, nullptr));
        c[kFullResponse].CopyFrom(CCurveInfo("Full Response", "", in, out, nullptr));
        c[kOutputValues].CopyFrom(CCurveInfo("Output Values", "", unitX, count, nullptr));
        return list;
    }();
    return curves;
}

} // namespace Orvel::PluginsFilters
