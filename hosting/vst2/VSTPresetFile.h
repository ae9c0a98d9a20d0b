#pragma once

// A VST 2 effect's programs and banks as ".fxp" and ".fxb" files: program
// images with parameter values ("FxCk"), program chunks ("FPCh"), banks of
// images ("FxBk") and bank chunks ("FBCh"), numbers big-endian, tags read in
// either byte order. Files of format version 1 and 2 are read (a version-2
// bank names its current program, which becomes current after the load);
// every header written carries its byte size (the bytes after that field).
//
// Reading checks every offset against the data before it reads it: counts
// that are negative or larger than the effect's are refused, nothing past the
// end is read and no parameter or program index at or above the effect's
// count is ever set. Saving writes a temporary file next to the target and
// renames it into place only when every write and the close succeeded, so a
// failed save keeps the old file.
//
// Every change of the effect goes through the changes object (the effect's
// processor), a whole file's load as one group; so does a bank saved from
// parameter values, which makes every other program current in turn and ends
// on the current one with exactly its name and values: no block hears the
// walk. Without a changes object the effect is called directly (an effect
// record that no processor runs).

#include "datamodel/persistence/PropertyValueFiles.h"
#include "hosting/vst2/VSTEffectChanges.h"
#include "platform/vst2/VST2Interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvel::Audio::VSTHost
{

class CVSTPresetFile : public virtual DataModel::IFileLoader, public virtual DataModel::IFileSaver,
                       public virtual DataModel::IFileDialogHints
{
public:
    explicit CVSTPresetFile(Platform::VST2::AEffect* effect, IVSTEffectChanges* changes = nullptr);
    CVSTPresetFile(const CVSTPresetFile&) = delete;
    CVSTPresetFile& operator=(const CVSTPresetFile&) = delete;

    const char* GetFileFilter() const override { return "*.fxp;*.fxb"; }
    // The user's documents folder (created when missing), or its parent when it does not exist.
    const char* GetDefaultFolder() const override { return m_defaultFolder.c_str(); }

    // Reads the whole file and applies it; false for unreadable, empty,
    // truncated or foreign files (the effect then stays untouched, except for
    // the programs of a bank applied before its first bad image).
    bool LoadFile(const char* path) override;
    // A bank when the name ends exactly in ".fxb", else the current program.
    bool SaveFile(const char* path) override;

    // The same on bytes in memory.
    bool LoadData(const unsigned char* data, std::size_t size);
    std::vector<unsigned char> BuildProgramFile();
    std::vector<unsigned char> BuildBankFile();

private:
    // The file's content by its kind tag, the version checked.
    bool LoadKnownData(const unsigned char* kind, const unsigned char* data, std::size_t size);
    bool ApplyProgramImage(const unsigned char* image, std::size_t available);
    void AppendProgramImage(std::vector<unsigned char>& out);
    void AppendHeader(std::vector<unsigned char>& out, const char* tag, int count);
    int ProgramCount() const;
    int ParamCount() const;

    Platform::VST2::AEffect* m_effect;
    CVSTDirectEffectChanges m_direct;
    IVSTEffectChanges& m_changes;
    std::string m_defaultFolder;
};

} // namespace Orvel::Audio::VSTHost
