#pragma once

// The receiver of files dropped on a skin widget: one file-accepting entry of
// a drop target ("drop_file_types", "dropped_file_root_paths" and the dropped
// file strings). It loads the first dropped file into a model object through
// the object file loader and writes its path and name into strings.
//
// A path inside one of the root folders (whole components: /r/b does not hold
// /r/bc/x.wav) is written relative to the first such folder, and a file is
// always read from an absolute path: a root-relative path is joined with its
// root, never looked up in the working directory. With "system::filepath" the
// object (a writable string) receives the root-relative path itself.

#include <string>
#include <vector>

#include "actions/ObjectFileLoader.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "gui/core/DragDrop.h"

namespace Orvel::AppEngine
{

class CObjectFileDataReceiver : public virtual GUI::IClipboardDataReceiver, public virtual Core::IDisconnect
{
public:
    // The loader gets no context: "drop_context" is the object receivers'.
    explicit CObjectFileDataReceiver(std::string applicativeType);

    // Not owned; null forgets.
    void SetObject(Runtime::IDynamicObject* object) { m_loader.SetObject(object); }
    void SetAliveParam(DataModel::Objects::ICaptureParam* alive) { m_loader.SetAliveParam(alive); }
    void SetFilePathString(DataModel::Objects::ICaptureString* string) { m_filePathString = string; }
    void SetFileNameString(DataModel::Objects::ICaptureString* string) { m_fileNameString = string; }
    // ','-separated "*.ext" patterns, compared exactly; "" and "*.*" accept every file.
    void SetFileTypes(const char* types) { m_fileTypes = types != nullptr ? types : ""; }
    // ','-separated folders, normalised.
    void SetRootPaths(const char* roots);

    // Over the file drop type only.
    Core::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override;
    // A dropped file whose extension (of its name, from the last '.') is one of the types.
    bool CanLoadData(GUI::IClipboard& clipboard) const override;
    // Loads the first dropped file, then sets the strings; false (strings
    // untouched) when there is no file or it does not load.
    bool LoadData(GUI::IClipboard& clipboard) override;
    void Disconnect() override;

private:
    const std::string m_applicativeType;
    GUIActions::CObjectFileLoader m_loader;
    std::string m_fileTypes;
    std::vector<std::string> m_roots;
    DataModel::Objects::ICaptureString* m_filePathString = nullptr;
    DataModel::Objects::ICaptureString* m_fileNameString = nullptr;
};

} // namespace Orvel::AppEngine
