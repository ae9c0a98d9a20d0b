/*
 * Converts between a plug-in's component and controller states and the bytes of one preset file.
 * Loading parses the whole buffer into offsets and sizes, compares the class, then hands slices of
 * that buffer to the component first and the controller second, so the buffer has to stay alive
 * until the states are applied. Saving collects the states before it lays out any bytes. The file
 * and memory entry points share these paths and need a component set beforehand.
 */
#include "hosting/vst3/VST3PresetFile.h"

#include "core/base/Command.h"
#include "core/strings/CharString.h"
#include "core/files/FileSystem.h"
#include "core/files/Paths.h"
#include "core/files/ShellFolders.h"
#include "platform/vst3/VST3Controller.h"
#include "platform/vst3/VST3MemoryStream.h"
#include "platform/vst3/VST3PresetLayout.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace Orvel::Audio::VST3Host
{

using namespace Platform::VST3;
namespace Layout = Platform::VST3::PresetLayout;

namespace
{

// A preset larger than this is not a preset: it is refused before it is read.
constexpr std::size_t kMaxVST3PresetFileSize = std::size_t(1) << 30;

// Built from single bytes, so neither the alignment of p nor the machine's byte order matters: 30
// 00 00 00 in hex gives 48. The caller guarantees four readable bytes.
std::uint32_t ReadPresetLE32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

std::uint64_t ReadPresetLE64(const unsigned char* p)
{
    return std::uint64_t(ReadPresetLE32(p)) | (std::uint64_t(ReadPresetLE32(p + 4)) << 32);
}

// Least significant byte first: 0x1234 with bytes = 4 appends 34 12 00 00. Parts of value beyond
// that count are dropped.
void AppendPresetLE(std::vector<unsigned char>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}

// Overwrites in place and never grows the vector, so at + 8 must not pass its size.
void PatchPresetLE64(std::vector<unsigned char>& out, std::size_t at, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out[at + std::size_t(i)] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

std::string DefaultVST3PresetFolder()
{
    char* documents = nullptr;
    System::GetDocumentsFolderPath(&documents);
    std::unique_ptr<char[]> owned(documents);
    Core::TDynamicVector<char> folder(documents != nullptr ? documents : "");
    Core::AppendPathComponent(folder, "VST3 Presets");
    if (System::IsDirectoryPath(folder.GetString()))
        return folder.GetString();
    return documents != nullptr ? documents : "";
}

bool ReadWholePresetFile(const char* path, std::vector<unsigned char>& data)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    unsigned char buffer[65536];
    bool ok = true;
    for (;;)
    {
        const std::size_t read = std::fread(buffer, 1, sizeof(buffer), file);
        // The size is tested before each block is appended, so data stays within 2^30 bytes; a
        // file of exactly that size still passes.
        if (data.size() + read > kMaxVST3PresetFileSize)
        {
            ok = false;
            break;
        }
        data.insert(data.end(), buffer, buffer + read);
        // A short read means end of file or an error, and ferror tells which. A file of exactly
        // 65536 bytes takes a second read of 0 bytes to end.
        if (read < sizeof(buffer))
        {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    return ok;
}

// The bytes a getState wrote; false when it refused.
template <class I>
bool TakePluginState(I* side, std::vector<unsigned char>& bytes)
{
    auto stream = TVST3Ptr<CVST3MemoryStream>::Adopt(new CVST3MemoryStream());
    if (side->getState(stream.Get()) != kResultOk)
        return false;
    bytes.assign(stream->GetData(), stream->GetData() + stream->GetSize());
    return true;
}

} // namespace

EVST3ControllerState TakeVST3ControllerState(IEditController* controller, std::vector<unsigned char>& bytes)
{
    auto stream = TVST3Ptr<CVST3MemoryStream>::Adopt(new CVST3MemoryStream());
    const tresult answer = controller->getState(stream.Get());
    // The vector is written only for Taken; the other two answers leave the caller's bytes as they
    // were.
    if (answer == kNotImplemented)
        return EVST3ControllerState::NoneOfItsOwn;
    if (answer != kResultOk)
        return EVST3ControllerState::Refused;
    bytes.assign(stream->GetData(), stream->GetData() + stream->GetSize());
    return EVST3ControllerState::Taken;
}

namespace
{

// A stream holding only the chunk's bytes: the plug-in cannot read past them.
TVST3Ptr<CVST3MemoryStream> ChunkStream(const unsigned char* data, const SVST3PresetChunk& chunk)
{
    // Does no range check itself; it relies on offset and size having passed the parser for this
    // same data.
    return TVST3Ptr<CVST3MemoryStream>::Adopt(new CVST3MemoryStream(data + chunk.offset, chunk.size));
}

} // namespace

const SVST3PresetChunk* SVST3PresetContents::Find(const char id[4]) const
{
    for (const SVST3PresetChunk& chunk : chunks)
        if (std::memcmp(chunk.id, id, 4) == 0)
            return &chunk;
    return nullptr;
}

// The result is filled along the way, so after false it may hold the class identifier and some of
// the chunks and must not be used.
bool ParseVST3PresetFile(const unsigned char* data, std::size_t size, SVST3PresetContents& contents)
{
    if (data == nullptr || size < std::size_t(Layout::kHeaderSize) ||
        std::memcmp(data, Layout::kHeaderID, 4) != 0)
        return false;
    // Read as signed, so a field of FF FF FF FF counts as -1 and is refused.
    const auto version = static_cast<std::int32_t>(ReadPresetLE32(data + Layout::kVersionOffset));
    if (version < Layout::kFormatVersion)
        return false;
    char classText[Layout::kClassIDSize + 1] = {};
    std::memcpy(classText, data + Layout::kClassIDOffset, Layout::kClassIDSize);
    if (!CVST3ClassID::FromString(classText, contents.classId))
        return false;

    // The list: its header and every entry inside the data, after the file header.
    const std::uint64_t listOffset = ReadPresetLE64(data + Layout::kListOffsetOffset);
    // The subtraction cannot wrap, because size was found to be at least the file header's length.
    if (listOffset < std::uint64_t(Layout::kHeaderSize) || listOffset > size - Layout::kListHeaderSize)
        return false;
    const unsigned char* list = data + listOffset;
    if (std::memcmp(list, Layout::kListID, 4) != 0)
        return false;
    const auto count = static_cast<std::int32_t>(ReadPresetLE32(list + 4));
    // Whole entries that fit behind the list header: 50 bytes left at 20 per entry give room 2, so
    // a count of 3 is refused. This also bounds the reserve below by the data's real size.
    const std::uint64_t room = (size - listOffset - Layout::kListHeaderSize) / Layout::kListEntrySize;
    if (count < 0 || std::uint64_t(count) > room)
        return false;
    contents.chunks.clear();
    contents.chunks.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i)
    {
        const unsigned char* entry = list + Layout::kListHeaderSize + std::size_t(i) * Layout::kListEntrySize;
        const std::uint64_t offset = ReadPresetLE64(entry + 4);
        const std::uint64_t length = ReadPresetLE64(entry + 12);
        // Compared by subtraction because offset + length could wrap around in 64 bits. With size
        // 100 and offset 90, a length of 20 exceeds the remaining 10 and fails; an empty chunk at
        // offset 100 passes.
        if (offset > size || length > size - offset)
            return false;
        SVST3PresetChunk chunk;
        std::memcpy(chunk.id, entry, 4);
        chunk.offset = std::size_t(offset);
        chunk.size = std::size_t(length);
        contents.chunks.push_back(chunk);
    }
    return true;
}

// The layout is header, component state, optional controller state, list. With 100 and 20 bytes of
// state the chunks start at 48 and 148, the list at 168, and the file ends at 216.
std::vector<unsigned char> BuildVST3PresetFile(const CVST3ClassID& classId,
                                               const std::vector<unsigned char>& componentState,
                                               const std::vector<unsigned char>* controllerState)
{
    std::vector<unsigned char> out(Layout::kHeaderID, Layout::kHeaderID + 4);
    AppendPresetLE(out, std::uint32_t(Layout::kFormatVersion), 4);
    char classText[33];
    classId.ToString(classText);
    out.insert(out.end(), classText, classText + Layout::kClassIDSize);
    AppendPresetLE(out, 0, 8); // the list's offset, known at the end

    struct SWritten
    {
        const char* id;
        std::size_t offset;
        std::size_t size;
    };
    std::vector<SWritten> written;
    // The size of out is noted before the insertion, as it is then the chunk's start.
    written.push_back({Layout::kComponentState, out.size(), componentState.size()});
    out.insert(out.end(), componentState.begin(), componentState.end());
    if (controllerState != nullptr)
    {
        written.push_back({Layout::kControllerState, out.size(), controllerState->size()});
        out.insert(out.end(), controllerState->begin(), controllerState->end());
    }

    // Must run before the list is appended, while out.size() is still the list's offset.
    PatchPresetLE64(out, Layout::kListOffsetOffset, out.size());
    out.insert(out.end(), Layout::kListID, Layout::kListID + 4);
    AppendPresetLE(out, written.size(), 4);
    for (const SWritten& chunk : written)
    {
        out.insert(out.end(), chunk.id, chunk.id + 4);
        AppendPresetLE(out, chunk.offset, 8);
        AppendPresetLE(out, chunk.size, 8);
    }
    return out;
}

CVST3PresetFile::CVST3PresetFile(const CVST3ClassID& classId)
    : m_classId(classId), m_defaultFolder(DefaultVST3PresetFolder())
{
}

void CVST3PresetFile::SetPlugin(IComponent* component, IEditController* controller)
{
    m_component = component;
    m_controller = controller;
}

bool CVST3PresetFile::LoadFile(const char* path)
{
    if (m_component == nullptr || path == nullptr)
        return false;
    std::vector<unsigned char> data;
    return ReadWholePresetFile(path, data) && LoadData(data.data(), data.size());
}

bool CVST3PresetFile::LoadData(const unsigned char* data, std::size_t size)
{
    if (m_component == nullptr)
        return false;
    SVST3PresetContents contents;
    if (!ParseVST3PresetFile(data, size, contents) || contents.classId != m_classId)
        return false;
    // The parser accepts a file without this chunk, so its presence is tested here, before the
    // plug-in is touched.
    const SVST3PresetChunk* component = contents.Find(Layout::kComponentState);
    if (component == nullptr)
        return false;
    // The result is kept rather than returned at once: the component may have accepted its state
    // before the controller refused, and the command below must run then too.
    const bool ok = ApplyChunks(data, contents, *component);
    // Whatever the plug-in took, the host's values follow it.
    if (m_restored != nullptr)
        m_restored->Execute();
    return ok;
}

bool CVST3PresetFile::ApplyChunks(const unsigned char* data, const SVST3PresetContents& contents,
                                  const SVST3PresetChunk& component)
{
    // Each call gets a fresh stream, so no rewind is needed between the component and the
    // controller. A refusal here keeps the controller from seeing any of the file.
    if (m_component->setState(ChunkStream(data, component).Get()) != kResultOk)
        return false;
    if (m_controller == nullptr)
        return true;
    // The controller follows the component's new state, then takes its own.
    m_controller->setComponentState(ChunkStream(data, component).Get());
    const SVST3PresetChunk* controller = contents.Find(Layout::kControllerState);
    if (controller == nullptr)
        return true;
    const tresult answer = m_controller->setState(ChunkStream(data, *controller).Get());
    // A controller without state of its own has nothing to take.
    return answer == kResultOk || answer == kNotImplemented;
}

bool CVST3PresetFile::BuildData(std::vector<unsigned char>& bytes)
{
    if (m_component == nullptr)
        return false;
    std::vector<unsigned char> componentState;
    if (!TakePluginState(m_component, componentState))
        return false;
    std::vector<unsigned char> controllerState;
    const EVST3ControllerState controller = m_controller != nullptr
                                                ? TakeVST3ControllerState(m_controller, controllerState)
                                                : EVST3ControllerState::NoneOfItsOwn;
    if (controller == EVST3ControllerState::Refused)
        return false;
    // Reached only when neither side refused, so a refusal leaves the caller's bytes unchanged.
    bytes = BuildVST3PresetFile(m_classId, componentState,
                                controller == EVST3ControllerState::Taken ? &controllerState : nullptr);
    return true;
}

bool CVST3PresetFile::SaveFile(const char* path)
{
    std::vector<unsigned char> bytes;
    if (path == nullptr || !BuildData(bytes))
        return false;
    return System::ReplaceFileContent(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace Orvel::Audio::VST3Host
