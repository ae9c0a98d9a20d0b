// XML presets: a preset of 500 values saved and loaded through the XML data
// object, beside a raw tinyxml2 parse of the same file, which shows how much of
// a load is the parser's and how much the stream's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <tinyxml2.h>
#include <unistd.h>

#include "serialization/XmlDataObject.h"

namespace
{

using Orvel::Serialization::CXmlDataObject;
using Orvel::Serialization::IReadDataStream;
using Orvel::Serialization::IWriteDataStream;

// 450 plain values on the root and 5 nested objects of 10 values: 500 values.
constexpr int kRootValues = 450;
constexpr int kGroups = 5;
constexpr int kGroupValues = 10;

std::string ValueName(int index)
{
    return "p" + std::to_string(index);
}

// Writes values of the kinds a preset holds: mostly doubles, some floats, ints,
// bools and names.
void WriteValues(IWriteDataStream& out, int count, int seed)
{
    for (int i = 0; i < count; ++i)
    {
        const std::string name = ValueName(i);
        switch ((i + seed) % 5)
        {
        case 0: out.WriteDouble(name.c_str(), 0.001 * (i + seed) + 1.0 / 3.0); break;
        case 1: out.WriteFloat(name.c_str(), 0.5f * static_cast<float>(i) - 12.25f); break;
        case 2: out.WriteInt(name.c_str(), i * 37 - seed); break;
        case 3: out.WriteBool(name.c_str(), (i & 1) != 0); break;
        default: out.WriteString(name.c_str(), "Preset value & <name>"); break;
        }
    }
}

// Reads every value back with the read of its kind; the sum keeps the reads alive.
double ReadValues(const IReadDataStream& in, int count, int seed)
{
    double sum = 0;
    for (int i = 0; i < count; ++i)
    {
        const std::string name = ValueName(i);
        switch ((i + seed) % 5)
        {
        case 0:
        {
            double value = 0;
            in.ReadDouble(name.c_str(), value);
            sum += value;
            break;
        }
        case 1:
        {
            float value = 0;
            in.ReadFloat(name.c_str(), value);
            sum += value;
            break;
        }
        case 2:
        {
            int value = 0;
            in.ReadInt(name.c_str(), value);
            sum += value;
            break;
        }
        case 3:
        {
            bool value = false;
            in.ReadBool(name.c_str(), value);
            sum += value ? 1 : 0;
            break;
        }
        default:
        {
            char* text = nullptr;
            if (in.ReadString(name.c_str(), text))
                sum += static_cast<double>(text[0]);
            delete[] text;
            break;
        }
        }
    }
    return sum;
}

class CGroup : public virtual Orvel::Serialization::ISerializable
{
public:
    explicit CGroup(int seed) : m_seed(seed) {}

    bool Serialize(IWriteDataStream& out) const override
    {
        WriteValues(out, kGroupValues, m_seed);
        return true;
    }
    bool DeSerialize(const IReadDataStream& in) override
    {
        sum = ReadValues(in, kGroupValues, m_seed);
        return true;
    }

    double sum = 0;

private:
    int m_seed;
};

void WritePreset(CXmlDataObject& preset)
{
    WriteValues(preset, kRootValues, 0);
    for (int g = 0; g < kGroups; ++g)
        preset.WriteObject(("group" + std::to_string(g)).c_str(), CGroup(g + 1));
}

double ReadPreset(const CXmlDataObject& preset)
{
    double sum = ReadValues(preset, kRootValues, 0);
    for (int g = 0; g < kGroups; ++g)
    {
        CGroup group(g + 1);
        preset.ReadObject(("group" + std::to_string(g)).c_str(), group);
        sum += group.sum;
    }
    return sum;
}

std::string PresetPath()
{
    return (std::filesystem::temp_directory_path() / ("orvel-xml-bench-" + std::to_string(::getpid()) + ".xml"))
        .string();
}

// The preset file that the load benchmarks read: written on first use, removed
// when the program ends.
class CPresetFile
{
public:
    CPresetFile() : m_path(PresetPath())
    {
        CXmlDataObject preset("Preset");
        WritePreset(preset);
        preset.SaveFile(m_path.c_str());
    }
    ~CPresetFile() { std::remove(m_path.c_str()); }

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

const std::string& SavedPreset()
{
    static const CPresetFile file;
    return file.Path();
}

void BM_XmlPresetSave(benchmark::State& state)
{
    const std::string path = PresetPath() + ".save";
    for (auto _ : state)
    {
        CXmlDataObject preset("Preset");
        WritePreset(preset);
        if (!preset.SaveFile(path.c_str()))
            state.SkipWithError("save failed");
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_XmlPresetSave)->Unit(benchmark::kMicrosecond);

void BM_XmlPresetLoad(benchmark::State& state)
{
    const std::string& path = SavedPreset();
    for (auto _ : state)
    {
        CXmlDataObject preset("Preset");
        if (!preset.LoadFile(path.c_str()))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(ReadPreset(preset));
    }
}
BENCHMARK(BM_XmlPresetLoad)->Unit(benchmark::kMicrosecond);

void BM_RawTinyxml2Parse(benchmark::State& state)
{
    const std::string& path = SavedPreset();
    for (auto _ : state)
    {
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document.RootElement());
    }
}
BENCHMARK(BM_RawTinyxml2Parse)->Unit(benchmark::kMicrosecond);

} // namespace
