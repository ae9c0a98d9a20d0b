// A ".vstpreset" file (any bytes) loaded into a hosted VST 3 component: loading
// may only fail by its result. The component must only ever see the bytes of
// one chunk of the file, never more than the file holds, and a file that parses
// must build again into one that parses with the same component state.

#include "hosting/vst3/VST3PresetFile.h"
#include "platform/vst3/VST3Processing.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
using namespace Orvel::Platform::VST3;

// The class the fuzzed files are loaded for; the seeds name it.
const CVST3ClassID kFuzzVST3PresetClass = CVST3ClassID::FromWords(0x4F52564C, 0x54563301, 0x00000001, 0x00000001);

// A component that reads whatever stream it is given to the end.
class CFuzzVST3Component final : public IComponent
{
public:
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override { return kResultOk; }
    tresult getControllerClassId(TUID) override { return kResultFalse; }
    tresult setIoMode(IoMode) override { return kResultOk; }
    int32 getBusCount(MediaType, BusDirection) override { return 0; }
    tresult getBusInfo(MediaType, BusDirection, int32, BusInfo&) override { return kResultFalse; }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kResultFalse; }
    tresult activateBus(MediaType, BusDirection, int32, TBool) override { return kResultOk; }
    tresult setActive(TBool) override { return kResultOk; }
    tresult setState(IBStream* state) override
    {
        seen.clear();
        unsigned char buffer[4096];
        int32 read = 0;
        do
        {
            if (state->read(buffer, sizeof(buffer), &read) != kResultOk)
                return kResultFalse;
            seen.insert(seen.end(), buffer, buffer + read);
        } while (read > 0);
        return kResultOk;
    }
    tresult getState(IBStream* state) override
    {
        int32 written = 0;
        return state->write(seen.data(), int32(seen.size()), &written);
    }

    std::vector<unsigned char> seen;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Orvel::Audio::VST3Host;
    // The data in a buffer of exactly its size, so the sanitizer sees any read past it.
    std::vector<unsigned char> copy(data, data + size);
    CFuzzVST3Component component;
    CVST3PresetFile file(kFuzzVST3PresetClass);
    file.SetPlugin(&component, nullptr);
    const bool loaded = file.LoadData(copy.data(), copy.size());
    if (component.seen.size() > size)
        __builtin_trap();

    SVST3PresetContents contents;
    if (!ParseVST3PresetFile(copy.data(), copy.size(), contents))
    {
        if (loaded)
            __builtin_trap();
        return 0;
    }
    for (const SVST3PresetChunk& chunk : contents.chunks)
        if (chunk.offset > size || chunk.size > size - chunk.offset)
            __builtin_trap();
    if (!loaded)
        return 0;
    // What was applied saves again and reads back the same.
    std::vector<unsigned char> saved;
    if (!file.BuildData(saved))
        __builtin_trap();
    SVST3PresetContents again;
    if (!ParseVST3PresetFile(saved.data(), saved.size(), again) || again.classId != kFuzzVST3PresetClass)
        __builtin_trap();
    const SVST3PresetChunk* state = again.Find("Comp");
    if (state == nullptr || state->size != component.seen.size() ||
        (state->size > 0 && std::memcmp(saved.data() + state->offset, component.seen.data(), state->size) != 0))
        __builtin_trap();
    return 0;
}
