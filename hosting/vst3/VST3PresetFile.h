#pragma once

// A hosted VST 3 plug-in's state as ".vstpreset" files: the component state
// ("Comp" chunk) and, with a separate or own controller, the controller state
// ("Cont"), behind the 48-byte header that names the class.
//
// Reading checks the header ("VST3", a format version of at least 1, the class
// identifier as 32 hex digits equal to the plug-in's, a chunk list that lies
// inside the file) and every chunk's place before a byte of it reaches the
// plug-in; a file of another class is refused untouched. Each chunk goes to the
// plug-in in a stream of its own bytes only. Saving asks the plug-in first and
// writes through a temporary file renamed into place, so a refused state or a
// failed write keeps the old file. A controller that keeps no state of its own
// (it answers kNotImplemented) gets no "Cont" chunk and is no refusal. Loading
// and saving make no gesture, lock or processor call: callers bracket them;
// after a load reached the plug-in the restored command runs (the adapter
// takes the plug-in's new values into its parameters).

#include "datamodel/persistence/PropertyValueFiles.h"
#include "platform/vst3/VST3ClassID.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Orvel::Platform::VST3
{
class IComponent;
class IEditController;
} // namespace Orvel::Platform::VST3

namespace Orvel::Core
{
class ICommand;
}

namespace Orvel::Audio::VST3Host
{

// The chunks of a preset file, found by ParseVST3PresetFile.
struct SVST3PresetChunk
{
    char id[4] = {};
    std::size_t offset = 0;
    std::size_t size = 0;
};

struct SVST3PresetContents
{
    Platform::VST3::CVST3ClassID classId;
    std::vector<SVST3PresetChunk> chunks;
    // The first chunk with that ID, null when there is none.
    const SVST3PresetChunk* Find(const char id[4]) const;
};

// False for anything but a well-formed file: the header, the class identifier
// text, the chunk list and every chunk inside the data.
bool ParseVST3PresetFile(const unsigned char* data, std::size_t size, SVST3PresetContents& contents);
// A file of that class with the component chunk and, when not null, the
// controller chunk.
std::vector<unsigned char> BuildVST3PresetFile(const Platform::VST3::CVST3ClassID& classId,
                                               const std::vector<unsigned char>& componentState,
                                               const std::vector<unsigned char>* controllerState);

// A controller's answer to getState: its bytes, no state of its own
// (kNotImplemented), or a refusal (any other failure).
enum class EVST3ControllerState
{
    Taken,
    NoneOfItsOwn,
    Refused
};
EVST3ControllerState TakeVST3ControllerState(Platform::VST3::IEditController* controller,
                                             std::vector<unsigned char>& bytes);

class CVST3PresetFile : public virtual DataModel::IFileLoader, public virtual DataModel::IFileSaver,
                        public virtual DataModel::IFileDialogHints
{
public:
    explicit CVST3PresetFile(const Platform::VST3::CVST3ClassID& classId);

    // Not counted: the plug-in adapter sets them after it connected the plug-in
    // and resets them before it lets them go. The controller may be null.
    void SetPlugin(Platform::VST3::IComponent* component, Platform::VST3::IEditController* controller);
    void ResetPlugin() { SetPlugin(nullptr, nullptr); }
    // Not owned; run after a load gave the plug-in a state (null: nothing).
    void SetRestoredCommand(Core::ICommand* command) { m_restored = command; }

    const char* GetFileFilter() const override { return "*.vstpreset"; }
    // "VST3 Presets" in the user's documents folder (created when missing) when
    // that folder exists, else the documents folder; computed at construction.
    const char* GetDefaultFolder() const override { return m_defaultFolder.c_str(); }

    // False without a component, for an unreadable or malformed file, one of
    // another class, one without component state, or a state the plug-in
    // refuses (the plug-in then holds whatever it took before refusing).
    bool LoadFile(const char* path) override;
    // False, and no file touched, without a component or when the component or
    // the controller refuses its state (a controller without state of its own
    // does not refuse).
    bool SaveFile(const char* path) override;

    // The same on bytes in memory.
    bool LoadData(const unsigned char* data, std::size_t size);
    bool BuildData(std::vector<unsigned char>& bytes);

private:
    bool ApplyChunks(const unsigned char* data, const SVST3PresetContents& contents,
                     const SVST3PresetChunk& component);

    Platform::VST3::CVST3ClassID m_classId;
    Platform::VST3::IComponent* m_component = nullptr;
    Platform::VST3::IEditController* m_controller = nullptr;
    std::string m_defaultFolder;
    Core::ICommand* m_restored = nullptr;
};

} // namespace Orvel::Audio::VST3Host
