#pragma once

// Presets of a plug-in model: XML files (root element "Preset", extension
// ".preset") that hold the model's state written in the context "Preset" (or
// "Init" for the user default). Factory presets are found once under the
// factory presets folder, user presets again at every refresh under the user
// presets folder; both as a flat list and as a folder tree.
//
// Global index: a factory preset's position in the factory list; a user
// preset's, the number of factory presets plus its position in the user list.
// Banks: bank 0 is the factory list; at the top of the user presets folder
// every sub-folder starts a bank (its presets and its sub-folders' presets)
// and the loose files form one more bank after them.
//
// A file that cannot be read, is not well-formed, whose root element is not
// "Preset", or that is another program's preset loads nothing and leaves the state and
// the current preset as they were. Every preset written carries the mark of the model's
// program on its root element (program="Gritbox"): the program's preset mark
// (SPresetProgram::mark, datamodel/description/PresetPrograms.h), a fixed identifier
// that never changes, not the program's display name, so that a renamed program still
// takes every preset it wrote. A file is the model's own when its mark, if it has one, is
// the model's and its blocks hold the model's counts; a file written before the mark is
// told by the counts alone. Saving writes a temporary file and renames it into place;
// the current preset's name and path change only when the file was written.

#include "core/threads/CriticalSection.h"
#include "core/threads/EventProvider.h"
#include "core/files/Folder.h"
#include "plugin/interfaces/PresetsManager.h"
#include "plugin/model/AudioPluginInternals.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvel::Serialization
{
class CXmlDataObject;
} // namespace Orvel::Serialization

namespace Orvel::Audio::Plugin
{

// The preset roots: the factory presets folder (0) and the user presets
// folder (1). A path under one of them is stored relative to it, with its
// root; the state writes both and resolves them again when read. -1: under
// neither (the path is left as it was).
int FindPresetRoot(const CAudioPluginInternalsBase& model, std::string& path);
// An absolute path as it is; a relative one under the preferred root, then
// the other, the first where the file exists, else under the preferred (or
// first usable) root; "" when no root is usable.
std::string ResolvePresetPath(const CAudioPluginInternalsBase& model, const std::string& path,
                              int preferredRoot);

class CPresetsManager;

// One preset file of a list.
class CXMLPresetFile : public virtual IPreset
{
public:
    CXMLPresetFile(CPresetsManager& owner, std::string path, int index);

    const char* GetName() const override { return m_name.c_str(); }
    bool Load() override { return LoadWithContext(nullptr); }
    const char* GetFilePath() const override { return m_path.c_str(); }
    bool LoadWithContext(const char* context);
    const std::string& GetPath() const { return m_path; }
    int GetIndex() const { return m_index; }

private:
    CPresetsManager& m_owner;
    std::string m_path;
    std::string m_name;
    int m_index;
};

class CPresetsManager : public virtual IPresetsManager
{
public:
    // Scans the factory presets once, settles the default-preset mode (option
    // 4: 2 becomes 1 when the factory "Default" lies in a "Factory..." folder,
    // else 0) and scans the user presets. Every model builds its own while it
    // is built and answers for it through its IPresetsManager face.
    explicit CPresetsManager(CAudioPluginInternalsBase& model);
    CPresetsManager(const CPresetsManager&) = delete;
    CPresetsManager& operator=(const CPresetsManager&) = delete;
    ~CPresetsManager() override;

    // IPresetsManager
    const Core::IConstVector<IPreset>& GetFactoryPresets() const override;
    const Core::IFolder<int>& GetFactoryPresetsFolder() const override { return m_factoryTree; }
    const Core::IConstVector<IPreset>& GetUserPresets() const override;
    const Core::IFolder<int>& GetUserPresetsFolder() const override { return m_userTree; }
    void RefreshPresets() override;
    char* GetCurrentPresetName() const override;
    char* GetCurrentPresetPath() const override;
    int GetCurrentPresetIndex() const override { return m_currentIndex.load(std::memory_order_acquire); }
    void LoadPreviousPreset() override { StepPresets(-1); }
    void LoadNextPreset() override { StepPresets(1); }
    Core::IEventProvider& GetPresetsEvent() override { return m_model.GetPresetsEvent(); }
    void SetCurrentPresetPath(const char* path) override;
    bool SavePreset(const char* path, const char* context) override;
    bool LoadPreset(const char* path, const char* context) override { return LoadFile(path, context, -1); }
    bool TryLoadPreset(const char* path, const char* context, char** refusal) override;
    bool SaveAsUserDefault() override;
    bool LoadInitialPreset() override;
    void ClearUserDefault() override;

    // Takes the MIDI controller's pending program change, bank steps and
    // preset steps, in that order (the model's 50 ms timer runs it).
    void RunPendingProgramChanges();

    // Loads a file, read once; `index` (or -1) is its known global index. When it does not
    // load, `refusal` (when not null) receives what a box and stderr say of it: the file's
    // full path, why ("the file was not found", "it is not a preset file, or it is
    // damaged", "it is a Tidewell preset", "it is not a Gritbox preset") and the name of
    // the current preset, which stays.
    bool LoadFile(const char* path, const char* context, int index, std::string* refusal = nullptr);
    void StepPresets(int delta);
    void StepBanks(int delta);
    // Loads the preset at a global index (out of range wraps to the first or the
    // last); -1 when it loaded or there was none to load, else the index whose file
    // did not load.
    int LoadByIndex(int index);
    // Loads the preset `program` of `bank`; for channels 1..16 both are
    // remembered for that channel. True when a preset was selected.
    bool SelectProgram(int bank, int program, int channel);
    // The bank of a global index (-1: none) and the bank starts of the user presets.
    int GetBankOfIndex(int index) const;
    std::vector<int> GetBankStarts() const;
    // 0 or 1 (1: states naming missing factory presets look under "Factory Presets").
    int GetDefaultPresetMode() const { return m_defaultPresetMode; }
    // The "Default" preset (null: none); valid until the next refresh.
    const IPreset* GetDefaultPreset() const;
    // The remembered program and bank of a MIDI channel (1..16); -1 when none.
    int GetChannelProgram(int channel) const;
    int GetChannelBank(int channel) const;

private:
    class CPresetList;
    using CFolder = Core::Folder<int, int>;

    // Why a read preset file is not the model's own, in the words of the refusal ("it is a
    // Tidewell preset"); "" when it is.
    std::string Refusal(const Serialization::CXmlDataObject& data);

    int Scan(const std::string& folder, CFolder& node, std::vector<std::unique_ptr<CXMLPresetFile>>& list,
             int baseIndex, std::vector<int>* bankStarts);
    void FindDefaultPreset();
    void FindCurrentFromPath();
    void SetCurrentIndex(int index);
    void Restore(int index);
    std::string UserDefaultPath() const;

    CAudioPluginInternalsBase& m_model;
    mutable System::CCriticalSection m_lock;
    std::vector<std::unique_ptr<CXMLPresetFile>> m_factory;
    std::vector<std::unique_ptr<CXMLPresetFile>> m_user;
    std::unique_ptr<CPresetList> m_factoryView;
    std::unique_ptr<CPresetList> m_userView;
    CFolder m_factoryTree{"Factory Presets"};
    CFolder m_userTree{"User Presets"};
    std::vector<int> m_bankStarts;
    const CXMLPresetFile* m_defaultPreset = nullptr;
    int m_defaultPresetMode = 0;
    std::atomic<int> m_currentIndex{-1};
    int m_channelPrograms[16];
    int m_channelBanks[16];
};

} // namespace Orvel::Audio::Plugin
