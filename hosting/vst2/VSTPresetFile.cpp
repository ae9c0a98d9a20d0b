#include "hosting/vst2/VSTPresetFile.h"

#include "core/files/FileSystem.h"
#include "core/files/ShellFolders.h"


#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace Orvel::Audio::VSTHost
{

using namespace Platform::VST2;

namespace
{

constexpr std::size_t kFxpImageHeader = 56;
constexpr std::size_t kFxpChunkHeader = 60;
constexpr std::size_t kFxbHeader = 156;
constexpr std::size_t kFxbChunkHeader = 160;
constexpr std::size_t kFxNameSize = 28;
constexpr std::size_t kFxMinimumSize = 28;
// Version 2 banks (the VST 2.4 layout) name their current program at offset 28.
constexpr int kFxNewestVersion = 2;
constexpr std::size_t kFxbCurrentProgram = 28;

std::int32_t ReadBigEndian32(const unsigned char* p)
{
    const std::uint32_t value = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
                                (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
    return static_cast<std::int32_t>(value);
}

float ReadBigEndianFloat(const unsigned char* p)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(ReadBigEndian32(p));
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void AppendBigEndian32(std::vector<unsigned char>& out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    out.push_back(static_cast<unsigned char>(bits >> 24));
    out.push_back(static_cast<unsigned char>(bits >> 16));
    out.push_back(static_cast<unsigned char>(bits >> 8));
    out.push_back(static_cast<unsigned char>(bits));
}

void AppendBigEndianFloat(std::vector<unsigned char>& out, float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    AppendBigEndian32(out, static_cast<std::int32_t>(bits));
}

void AppendTag(std::vector<unsigned char>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// The byte size field of the header at `start`: the bytes after the field's
// own, up to the end of what was built.
void PatchFxByteSize(std::vector<unsigned char>& out, std::size_t start)
{
    const std::size_t size = out.size() - start - 8;
    const auto value = static_cast<std::uint32_t>(std::min<std::size_t>(size, INT32_MAX));
    for (int i = 0; i < 4; ++i)
        out[start + 4 + std::size_t(i)] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// A tag in the file's byte order or reversed.
bool FxTagIs(const unsigned char* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0 ||
           (p[0] == tag[3] && p[1] == tag[2] && p[2] == tag[1] && p[3] == tag[0]);
}

// The name field as a terminated text.
std::string FxName(const unsigned char* field)
{
    const char* text = reinterpret_cast<const char*>(field);
    const void* end = std::memchr(text, 0, kFxNameSize);
    return std::string(text, end != nullptr ? static_cast<const char*>(end) - text : kFxNameSize);
}

std::string DefaultPresetFolder()
{
    char* path = nullptr;
    System::GetDocumentsFolderPath(&path);
    std::unique_ptr<char[]> owned(path);
    std::string folder = path != nullptr ? path : "";
    std::error_code error;
    if (!folder.empty() && !std::filesystem::exists(folder, error))
        folder = std::filesystem::path(folder).parent_path().string();
    return folder;
}

} // namespace

CVSTPresetFile::CVSTPresetFile(AEffect* effect, IVSTEffectChanges* changes)
    : m_effect(effect), m_direct(effect), m_changes(changes != nullptr ? *changes : m_direct),
      m_defaultFolder(DefaultPresetFolder())
{
}

int CVSTPresetFile::ProgramCount() const
{
    return std::max(m_effect->numPrograms, 0);
}

int CVSTPresetFile::ParamCount() const
{
    return std::max(m_effect->numParams, 0);
}

bool CVSTPresetFile::LoadFile(const char* path)
{
    if (path == nullptr)
        return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    std::vector<unsigned char> data;
    unsigned char buffer[65536];
    bool failed = false;
    for (;;)
    {
        const std::size_t read = std::fread(buffer, 1, sizeof(buffer), file);
        data.insert(data.end(), buffer, buffer + read);
        if (read < sizeof(buffer))
        {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    std::fclose(file);
    if (failed || data.empty())
        return false;
    return LoadData(data.data(), data.size());
}

bool CVSTPresetFile::ApplyProgramImage(const unsigned char* image, std::size_t available)
{
    if (available < kFxpImageHeader || !FxTagIs(image, "CcnK") || !FxTagIs(image + 8, "FxCk"))
        return false;
    const std::int32_t count = ReadBigEndian32(image + 24);
    if (count < 0 || static_cast<std::uint64_t>(count) * 4 > available - kFxpImageHeader)
        return false;
    std::string name = FxName(image + 28);
    const CVSTEffectChangeScope change(m_changes);
    m_changes.SetProgramName(name.data());
    // Values past the effect's own parameters are not set.
    const int applied = std::min(count, ParamCount());
    for (int i = 0; i < applied; ++i)
        m_changes.SetParameter(i, ReadBigEndianFloat(image + kFxpImageHeader + 4 * std::size_t(i)));
    return true;
}

bool CVSTPresetFile::LoadData(const unsigned char* data, std::size_t size)
{
    if (data == nullptr || size < kFxMinimumSize)
        return false;
    const std::int32_t version = ReadBigEndian32(data + 12);
    if (!FxTagIs(data, "CcnK") || version > kFxNewestVersion)
        return false;
    const unsigned char* kind = data + 8;
    const CVSTEffectChangeScope change(m_changes);
    if (!LoadKnownData(kind, data, size))
        return false;
    // A version-2 bank ends on the program it names as current.
    if (version >= 2 && (FxTagIs(kind, "FxBk") || FxTagIs(kind, "FBCh")))
    {
        const std::int32_t current = ReadBigEndian32(data + kFxbCurrentProgram);
        if (current >= 0 && current < ProgramCount())
            m_changes.SetProgram(current);
    }
    return true;
}

bool CVSTPresetFile::LoadKnownData(const unsigned char* kind, const unsigned char* data, std::size_t size)
{
    if (FxTagIs(kind, "FxCk"))
        return ApplyProgramImage(data, size);
    if (FxTagIs(kind, "FPCh") || FxTagIs(kind, "FBCh"))
    {
        const bool program = FxTagIs(kind, "FPCh");
        const std::size_t header = program ? kFxpChunkHeader : kFxbChunkHeader;
        if (size < header)
            return false;
        const std::int32_t chunkSize = ReadBigEndian32(data + header - 4);
        if (chunkSize < 0 || static_cast<std::uint64_t>(chunkSize) > size - header)
            return false;
        m_changes.SetChunk(program, const_cast<unsigned char*>(data + header), chunkSize);
        if (program)
        {
            std::string name = FxName(data + 28);
            m_changes.SetProgramName(name.data());
        }
        return true;
    }
    if (!FxTagIs(kind, "FxBk"))
        return false;

    if (size < kFxbHeader)
        return false;
    const std::int32_t programs = ReadBigEndian32(data + 24);
    if (programs < 0 || programs > ProgramCount())
        return false;
    if (programs == 0)
        return true;
    if (size < kFxbHeader + kFxpImageHeader)
        return false;
    const std::int32_t params = ReadBigEndian32(data + kFxbHeader + 24);
    if (params < 0)
        return false;
    const std::uint64_t imageSize = kFxpImageHeader + 4 * static_cast<std::uint64_t>(params);
    const auto imageAt = [&](std::int64_t index) -> const unsigned char* {
        const std::uint64_t offset = kFxbHeader + static_cast<std::uint64_t>(index) * imageSize;
        return offset < size ? data + offset : nullptr;
    };
    const auto available = [&](const unsigned char* image) { return size - std::size_t(image - data); };
    const intptr_t current = m_effect->dispatcher(m_effect, effGetProgram, 0, 0, nullptr, 0.0f);
    for (std::int32_t l = 0; l < programs; ++l)
    {
        if (l == current)
            continue;
        const unsigned char* image = imageAt(l);
        if (image == nullptr)
            return false;
        m_changes.SetProgram(l);
        if (!ApplyProgramImage(image, available(image)))
            return false;
    }
    m_changes.SetProgram(static_cast<int>(current));
    if (current >= 0 && current < programs)
        if (const unsigned char* image = imageAt(current))
            ApplyProgramImage(image, available(image));
    return true;
}

void CVSTPresetFile::AppendHeader(std::vector<unsigned char>& out, const char* tag, int count)
{
    AppendTag(out, "CcnK");
    AppendBigEndian32(out, 0);
    AppendTag(out, tag);
    AppendBigEndian32(out, 1);
    AppendBigEndian32(out, m_effect->uniqueID);
    AppendBigEndian32(out, m_effect->version);
    AppendBigEndian32(out, count);
}

void CVSTPresetFile::AppendProgramImage(std::vector<unsigned char>& out)
{
    const std::size_t start = out.size();
    const int params = ParamCount();
    AppendHeader(out, "FxCk", params);
    char name[97] = {};
    m_effect->dispatcher(m_effect, effGetProgramName, 0, 0, name, 0.0f);
    name[27] = 0;
    const std::size_t nameAt = out.size();
    out.resize(nameAt + kFxNameSize, 0);
    std::memcpy(out.data() + nameAt, name, std::strlen(name));
    for (int i = 0; i < params; ++i)
        AppendBigEndianFloat(out, m_effect->getParameter(m_effect, i));
    PatchFxByteSize(out, start);
}

std::vector<unsigned char> CVSTPresetFile::BuildProgramFile()
{
    std::vector<unsigned char> out;
    if ((m_effect->flags & effFlagsProgramChunks) == 0)
    {
        AppendProgramImage(out);
        return out;
    }
    void* chunk = nullptr;
    const intptr_t chunkSize = m_effect->dispatcher(m_effect, effGetChunk, 1, 0, &chunk, 0.0f);
    AppendHeader(out, "FPCh", ParamCount());
    char name[97] = {};
    m_effect->dispatcher(m_effect, effGetProgramName, 0, 0, name, 0.0f);
    name[27] = 0;
    const std::size_t nameAt = out.size();
    out.resize(nameAt + kFxNameSize, 0);
    std::memcpy(out.data() + nameAt, name, std::strlen(name));
    const bool hasChunk = chunk != nullptr && chunkSize > 0 && chunkSize <= INT32_MAX;
    AppendBigEndian32(out, hasChunk ? static_cast<std::int32_t>(chunkSize) : 0);
    if (hasChunk)
        out.insert(out.end(), static_cast<unsigned char*>(chunk), static_cast<unsigned char*>(chunk) + chunkSize);
    PatchFxByteSize(out, 0);
    return out;
}

std::vector<unsigned char> CVSTPresetFile::BuildBankFile()
{
    std::vector<unsigned char> out;
    const int programs = ProgramCount();
    if ((m_effect->flags & effFlagsProgramChunks) != 0)
    {
        void* chunk = nullptr;
        const intptr_t chunkSize = m_effect->dispatcher(m_effect, effGetChunk, 0, 0, &chunk, 0.0f);
        AppendHeader(out, "FBCh", programs);
        out.resize(kFxbHeader, 0);
        const bool hasChunk = chunk != nullptr && chunkSize > 0 && chunkSize <= INT32_MAX;
        AppendBigEndian32(out, hasChunk ? static_cast<std::int32_t>(chunkSize) : 0);
        if (hasChunk)
            out.insert(out.end(), static_cast<unsigned char*>(chunk), static_cast<unsigned char*>(chunk) + chunkSize);
        PatchFxByteSize(out, 0);
        return out;
    }
    AppendHeader(out, "FxBk", programs);
    out.resize(kFxbHeader, 0);
    // The walk over the programs as one change: blocks hear the current program only.
    const CVSTEffectChangeScope change(m_changes);
    std::vector<unsigned char> snapshot;
    AppendProgramImage(snapshot);
    const intptr_t current = m_effect->dispatcher(m_effect, effGetProgram, 0, 0, nullptr, 0.0f);
    for (int m = 0; m < programs; ++m)
    {
        if (m == current)
        {
            out.insert(out.end(), snapshot.begin(), snapshot.end());
            continue;
        }
        m_changes.SetProgram(m);
        AppendProgramImage(out);
    }
    if (current >= 0)
    {
        // Back on the current program with exactly its name and values.
        m_changes.SetProgram(static_cast<int>(current));
        ApplyProgramImage(snapshot.data(), snapshot.size());
    }
    PatchFxByteSize(out, 0);
    return out;
}

bool CVSTPresetFile::SaveFile(const char* path)
{
    if (path == nullptr)
        return false;
    const char* dot = std::strrchr(path, '.');
    const bool bank = dot != nullptr && std::strcmp(dot, ".fxb") == 0;
    const std::vector<unsigned char> bytes = bank ? BuildBankFile() : BuildProgramFile();
    return System::ReplaceFileContent(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace Orvel::Audio::VSTHost
