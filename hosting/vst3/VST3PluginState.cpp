// The state record of a hosted VST 3 plug-in.

#include "hosting/vst3/VST3PluginAdapter.h"

#include "platform/vst3/VST3MemoryStream.h"

#include <memory>
#include <vector>

namespace Orvel::Audio::VST3Host
{

using namespace Platform::VST3;

namespace
{

struct SVST3ReadArrayDeleter
{
    // The stream returns its bytes as a bare void pointer; deleting through void is undefined, so
    // the array is cast back to char before delete[].
    void operator()(void* p) const { delete[] static_cast<char*>(p); }
};
using CVST3ReadArray = std::unique_ptr<void, SVST3ReadArrayDeleter>;

} // namespace

bool CVST3PluginAdapter::Serialize(Serialization::IWriteDataStream& out) const
{
    bool ok = out.WriteInt("version", 1);
    // The write stands before the test of ok, so it still happens after an earlier failure; the
    // other order would skip it.
    ok = out.WriteBool("bypassed", m_processor->IsBypassed()) && ok;
    auto chunk = TVST3Ptr<CVST3MemoryStream>::Adopt(new CVST3MemoryStream);
    // A refused component state ends the record early: version and bypass are already written, so
    // the caller must heed the false.
    if (m_component->getState(chunk.Get()) != kResultOk)
        return false;
    ok = out.WriteData("chunk", chunk->GetData(), chunk->GetSize()) && ok;
    if (m_controller)
    {
        // A controller that keeps no state of its own writes no "controllerChunk" and fails nothing.
        std::vector<unsigned char> controllerChunk;
        switch (TakeVST3ControllerState(m_controller.Get(), controllerChunk))
        {
        case EVST3ControllerState::Taken:
            ok = out.WriteData("controllerChunk", controllerChunk.data(), controllerChunk.size()) && ok;
            break;
        case EVST3ControllerState::NoneOfItsOwn:
            break;
        case EVST3ControllerState::Refused:
            ok = false;
            break;
        }
    }
    return ok;
}

bool CVST3PluginAdapter::DeSerialize(const Serialization::IReadDataStream& in)
{
    int version = 0;
    const bool hasVersion = in.ReadInt("version", version);
    // The gesture spans the whole restore, until the restored parameter values are taken, and no
    // return lies between begin and end.
    m_gestures.BeginGesture();
    bool bypassed = m_processor->IsBypassed();
    const bool hasBypassed = in.ReadBool("bypassed", bypassed);
    if (hasBypassed)
        m_processor->SetBypass(bypassed);

    void* data = nullptr;
    std::size_t size = 0;
    const bool hasChunk = in.ReadData("chunk", data, size);
    {
        // Ownership is taken before any test, so an array that came with size 0 is freed too.
        CVST3ReadArray owned(data);
        if (hasChunk && data != nullptr && size > 0)
        {
            auto stream = TVST3Ptr<CVST3MemoryStream>::Adopt(new CVST3MemoryStream(data, size));
            m_component->setState(stream.Get());
            // The component's setState may have moved the read position; without the rewind the
            // controller would start where the component stopped.
            if (m_controller && stream->seek(0, IBStream::kIBSeekSet, nullptr) == kResultOk)
                m_controller->setComponentState(stream.Get());
        }
    }
    // Comes after setComponentState, so the controller's own state has the last word. A missing
    // controllerChunk does not affect the result.
    if (m_controller)
    {
        void* controllerData = nullptr;
        std::size_t controllerSize = 0;
        const bool hasControllerChunk = in.ReadData("controllerChunk", controllerData, controllerSize);
        CVST3ReadArray owned(controllerData);
        if (hasControllerChunk && controllerData != nullptr && controllerSize > 0)
        {
            auto stream = TVST3Ptr<CVST3MemoryStream>::Adopt(new CVST3MemoryStream(controllerData, controllerSize));
            m_controller->setState(stream.Get());
        }
    }
    // The plug-in's values are the restored ones now: the host's follow, so that
    // a later value (the one from before the restore, say) reaches the sound.
    m_processor->TakeRestoredValues();
    m_gestures.EndGesture();
    // A complete record lacking version, bypass or chunk gives false, though the values it did
    // have are already applied.
    return (hasVersion && hasBypassed && hasChunk) || in.IsPartial();
}

} // namespace Orvel::Audio::VST3Host
