/*
 * Keeps the lists of factory and user presets and moves the plug-in between them. Scan fills both
 * lists from the folders; a preset's global index counts the factory presets first and the user
 * presets after them, and bank 0 is the factory list while each higher bank starts at an entry of
 * m_bankStarts. Stepping, program changes and direct loads all end in LoadFile, which checks the
 * file before it changes the selection or the state. m_lock guards the lists and the selection
 * updates; it is taken again by methods called under it, so it must be re-entrant.
 */
#include "plugin/model/Presets.h"

#include "core/files/DirectoryWalker.h"
#include "core/files/FileMessages.h"
#include "core/objects/NamedAttributes.h"
#include "core/files/Paths.h"
#include "plugin/model/AudioPluginCoreWrapper.h"
#include "serialization/XmlDataObject.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace Orvel::Audio::Plugin
{

namespace
{

// A null path becomes an empty string. SavePreset compares paths through this function, because
// two spellings of one file are equal only after normalizing.
std::string Normalized(const char* path)
{
    Core::CCharString text(path != nullptr ? path : "");
    Core::NormalizePath(text);
    return text.GetString();
}

std::string FileTitle(const std::string& path)
{
    // GetPathFileTitle hands over an array that the caller must free, hence the
    // unique_ptr<char[]>. For "Default.preset" the title is "Default", the name the default preset
    // is searched by.
    const std::unique_ptr<char[]> title(Core::GetPathFileTitle(path.c_str()));
    return title.get();
}

// The terminator is copied too. The array passes to the caller, who must release it with delete[].
char* Duplicate(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The non-negative remainder.
int Modulo(int value, int span)
{
    // C++ gives the remainder the sign of the dividend: -1 % 5 is -1, which becomes 4 here. The
    // span must be above zero; StepPresets calls this only with such a span, and StepBanks passes
    // the bank count plus one.
    const int rest = value % span;
    return rest < 0 ? rest + span : rest;
}

// Which program a preset is for ----------------------------------------------------
//
// The state holds the parameters by position, not by name: a file of the other program
// would set this program's parameters from the other's values one by one (a receiver's
// port as an amplifier's gain). So every preset written carries the mark of its program
// on its root element ("program", an attribute that readers before it pass over), and a
// file naming another program is refused, with that program's name. Files written before
// the mark hold no parameter names either, only each block's count: a file whose counts
// are not this program's own holds another parameter list and is refused, named for the
// program whose counts it holds when exactly one does ("it is a Tidewell preset"), else
// as "not a <program> preset". A file marked as this program's is held to the counts as
// well (a mark can be edited), and an unmarked file whose counts fit loads as before.

constexpr char kProgramMark[] = "program";

// A state block's "count"; -1 when it has none.
class CCountReader : public virtual Serialization::IDeSerialize
{
public:
    bool DeSerialize(const Serialization::IReadDataStream& in) override
    {
        if (!in.ReadInt("count", count))
            count = -1;
        // A block without a count still counts as read, with -1 as its result, so BlockCount gives
        // the same answer for it as for a block that the file lacks.
        return true;
    }
    int count = -1;
};

// The count of the file's block; -1 when it has no such block or the block no count.
int BlockCount(const Serialization::CXmlDataObject& data, const char* block)
{
    CCountReader reader;
    return data.ReadObject(block, reader) ? reader.count : -1;
}

// Whether every block the file has holds the program's count (a program writes no empty
// block, so a block the file lacks says nothing against it).
bool CountsFit(const SPresetProgram& file, const SPresetProgram& program)
{
    // A negative count stands for "not in the file" and fits any program. A preset that holds only
    // its root element therefore has three counts of -1 and passes, which SavePreset relies on for
    // products that write no state.
    const auto fits = [](int count, int expected) { return count < 0 || count == expected; };
    return fits(file.inputParams, program.inputParams) &&
           fits(file.privateInputParams, program.privateInputParams) &&
           fits(file.inputStrings, program.inputStrings);
}

// Why a file could not be read as a preset.
std::string UnreadReason(const std::string& path)
{
    // The error_code overload keeps exists from throwing; a path that cannot be examined is then
    // reported as not found.
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error) ? "it is not a preset file, or it is damaged"
                                                                 : "the file was not found";
}

} // namespace

// A read-only view of a preset list.
class CPresetsManager::CPresetList : public virtual Core::IConstVector<IPreset>
{
public:
    // The view refers to the vector itself instead of copying it, so it follows each refresh
    // without being rebuilt. The vector must outlive the view, and a bad index makes GetAt throw
    // std::out_of_range.
    explicit CPresetList(const std::vector<std::unique_ptr<CXMLPresetFile>>& list) : m_list(list) {}
    int GetCount() const override { return static_cast<int>(m_list.size()); }
    const IPreset& GetAt(int index) const override { return *m_list.at(static_cast<std::size_t>(index)); }

private:
    const std::vector<std::unique_ptr<CXMLPresetFile>>& m_list;
};

// Preset roots -----------------------------------------------------------------------

int FindPresetRoot(const CAudioPluginInternalsBase& model, std::string& path)
{
    // Returns 0 for the factory folder, 1 for the user folder and -1 for neither. Each try works
    // on a copy, so the caller's path becomes relative only when a root matched and is otherwise
    // unchanged. The factory folder is tried first.
    const auto& settings = model.GetStaticSettings();
    const char* roots[] = {settings.GetDataPath().GetFactoryPresetsFolder(),
                           settings.GetDataPath().GetUserPresetsFolder()};
    for (int root = 0; root < 2; ++root)
    {
        Core::CCharString text(path.c_str());
        if (roots[root] != nullptr && roots[root][0] != '\0' && Core::MakePathRelative(text, roots[root]))
        {
            path = text.GetString();
            return root;
        }
    }
    return -1;
}

// An absolute path is returned normalized, without checking that the file exists. The result is
// empty when the path is relative and neither root is usable.
std::string ResolvePresetPath(const CAudioPluginInternalsBase& model, const std::string& path,
                              int preferredRoot)
{
    Core::CCharString text(path.c_str());
    Core::NormalizePath(text);
    if (Core::IsAbsolutePath(text))
        return text.GetString();
    const auto& settings = model.GetStaticSettings();
    const char* roots[] = {settings.GetDataPath().GetFactoryPresetsFolder(),
                           settings.GetDataPath().GetUserPresetsFolder()};
    // The preferred root first, then the others; the first whose file exists
    // wins, else the preferred (or first usable) root. An empty root (no
    // documents folder) never makes a relative path.
    std::vector<int> order;
    // Any value other than 0 or 1 means no preference: -1 gives the order factory, user, while 1
    // gives user, factory.
    if (preferredRoot == 0 || preferredRoot == 1)
        order.push_back(preferredRoot);
    for (int root = 0; root < 2; ++root)
        if (root != preferredRoot)
            order.push_back(root);
    std::string first;
    for (int root : order)
    {
        if (roots[root] == nullptr || roots[root][0] == '\0')
            continue;
        Core::CCharString joined(text);
        Core::MakePathAbsolute(joined, roots[root]);
        std::error_code error;
        if (std::filesystem::exists(joined.GetString(), error))
            return joined.GetString();
        if (first.empty())
            first = joined.GetString();
    }
    return first;
}

// CXMLPresetFile ---------------------------------------------------------------------

CXMLPresetFile::CXMLPresetFile(CPresetsManager& owner, std::string path, int index)
    : m_owner(owner), m_path(std::move(path)), m_name(FileTitle(m_path)), m_index(index)
{
}

bool CXMLPresetFile::LoadWithContext(const char* context)
{
    // Passing its own index spares LoadFile the search for the current preset by path.
    return m_owner.LoadFile(m_path.c_str(), context, m_index);
}

// Construction and lists -------------------------------------------------------------

CPresetsManager::CPresetsManager(CAudioPluginInternalsBase& model)
    : m_model(model), m_factoryView(std::make_unique<CPresetList>(m_factory)),
      m_userView(std::make_unique<CPresetList>(m_user))
{
    // -1 marks a channel for which no program change has been recorded yet.
    std::fill(std::begin(m_channelPrograms), std::end(m_channelPrograms), -1);
    std::fill(std::begin(m_channelBanks), std::end(m_channelBanks), -1);
    const char* factoryFolder = m_model.GetStaticSettings().GetDataPath().GetFactoryPresetsFolder();
    // The factory folder is read only here, and RefreshPresets leaves its list alone, so factory
    // indices stay fixed for the manager's lifetime. It passes no bank starts because all factory
    // presets together form bank 0.
    Scan(factoryFolder != nullptr ? factoryFolder : "", m_factoryTree, m_factory, 0, nullptr);

    m_defaultPresetMode = static_cast<int>(m_model.GetOptions().defaultPresetMode);
    if (m_defaultPresetMode == 2)
    {
        // Factory banks kept in a "Factory..." folder name their presets from
        // there; older states name them without it.
        m_defaultPresetMode = 0;
        // Scan lists a folder's own files after those of its subfolders, so searching from the end
        // meets a "Default" at the top level before one in a subfolder. FindDefaultPreset searches
        // the factory list in the same direction and so picks the same preset.
        for (auto it = m_factory.rbegin(); it != m_factory.rend(); ++it)
        {
            if (std::strcmp((*it)->GetName(), "Default") != 0)
                continue;
            Core::CCharString relative((*it)->GetPath().c_str());
            Core::MakePathRelative(relative, factoryFolder);
            m_defaultPresetMode = std::strncmp(relative.GetString(), "Factory", 7) == 0 ? 1 : 0;
            break;
        }
    }
    // Comes after the factory scan, because user indices start at the number of factory presets.
    RefreshPresets();
}

CPresetsManager::~CPresetsManager() = default;

const Core::IConstVector<IPreset>& CPresetsManager::GetFactoryPresets() const
{
    return *m_factoryView;
}

const Core::IConstVector<IPreset>& CPresetsManager::GetUserPresets() const
{
    return *m_userView;
}

// Walks the folder twice: subfolders first, each with everything below it, then the folder's own
// ".preset" files. Returns how many presets were added. Bank starts are recorded only at the level
// that receives the vector. With 10 factory presets and a user folder that holds A (3 presets), B
// (2) and 2 loose files, the starts are 10, 13 and 15, and the loose files form the last bank.
int CPresetsManager::Scan(const std::string& folder, CFolder& node,
                          std::vector<std::unique_ptr<CXMLPresetFile>>& list, int baseIndex,
                          std::vector<int>* bankStarts)
{
    if (folder.empty())
        return 0;
    int found = 0;
    System::CSortedDirectoryWalker walker(folder.c_str(), System::CSortedDirectoryWalker::kSortByName);
    for (walker.Rewind(); !walker.IsEnd(); walker.Next())
    {
        const char* name = walker.GetCurrentPath();
        if (!walker.IsCurrentFolder() || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        CFolder& child = node.AddFolder(name);
        Core::CCharString path(folder.c_str());
        Core::AppendPathComponent(path, name);
        const int inside = Scan(path.GetString(), child, list, baseIndex, nullptr);
        // Recorded before `found` grows by the subfolder's presets, so the value is the index of
        // its first one. A subfolder without presets is recorded too and shares its start with the
        // bank after it.
        if (bankStarts != nullptr)
            bankStarts->push_back(baseIndex + found);
        found += inside;
    }
    bool first = true;
    for (walker.Rewind(); !walker.IsEnd(); walker.Next())
    {
        const char* name = walker.GetCurrentPath();
        if (walker.IsCurrentFolder())
            continue;
        const std::unique_ptr<char[]> extension(Core::GetPathExtension(name));
        // The comparison is case-sensitive: a file ending in ".PRESET" is not listed.
        if (std::strcmp(extension.get(), ".preset") != 0)
            continue;
        if (first && bankStarts != nullptr)
            bankStarts->push_back(baseIndex + found);
        first = false;
        Core::CCharString path(folder.c_str());
        Core::AppendPathComponent(path, name);
        // The tree holds positions within the list, while the preset itself gets the global index,
        // which is larger by baseIndex. Both are taken before the list grows.
        node.AddItem(static_cast<int>(list.size()));
        list.push_back(std::make_unique<CXMLPresetFile>(*this, path.GetString(),
                                                        baseIndex + static_cast<int>(list.size())));
        ++found;
    }
    return found;
}

void CPresetsManager::RefreshPresets()
{
    {
        Core::CLockGuard guard(m_lock);
        // Reset before the list is cleared, because it may point to a user preset that the next
        // line destroys. Pointers to user presets handed out earlier end here as well.
        m_defaultPreset = nullptr;
        m_user.clear();
        m_userTree.GetFolderCollection().GetVector().SetCount(0, true);
        m_userTree.GetItemCollection().GetVector().SetCount(0, true);
        m_bankStarts.clear();
        const char* userFolder = m_model.GetStaticSettings().GetDataPath().GetUserPresetsFolder();
        Scan(userFolder != nullptr ? userFolder : "", m_userTree, m_user, static_cast<int>(m_factory.size()),
             &m_bankStarts);
        FindDefaultPreset();
    }
    // User indices shift when files come and go, so the current index is found again from the
    // stored path.
    FindCurrentFromPath();
}

void CPresetsManager::FindDefaultPreset()
{
    // A user "Default" counts only directly in the user folder and goes before a factory one. A
    // factory "Default" may lie in any folder; the last one listed wins.
    const auto& top = m_userTree.GetItems();
    for (int i = 0; i < top.GetCount(); ++i)
        if (std::strcmp(m_user[static_cast<std::size_t>(top.GetAt(i))]->GetName(), "Default") == 0)
        {
            m_defaultPreset = m_user[static_cast<std::size_t>(top.GetAt(i))].get();
            return;
        }
    for (auto it = m_factory.rbegin(); it != m_factory.rend(); ++it)
        if (std::strcmp((*it)->GetName(), "Default") == 0)
        {
            m_defaultPreset = it->get();
            return;
        }
}

const IPreset* CPresetsManager::GetDefaultPreset() const
{
    Core::CLockGuard guard(m_lock);
    return m_defaultPreset;
}

std::string CPresetsManager::UserDefaultPath() const
{
    const char* userFolder = m_model.GetStaticSettings().GetDataPath().GetUserPresetsFolder();
    if (userFolder == nullptr || userFolder[0] == '\0')
        return {}; // no documents folder: no user default, never a relative path
    Core::CCharString path(userFolder);
    Core::AppendPathComponent(path, "Default.preset");
    // Normalized like the path that SavePreset compares with it; otherwise saving to this file
    // could miss the "Init" context.
    Core::NormalizePath(path);
    return path.GetString();
}

// Current preset ---------------------------------------------------------------------

char* CPresetsManager::GetCurrentPresetName() const
{
    return Duplicate(m_model.GetPresetSelection().name);
}

char* CPresetsManager::GetCurrentPresetPath() const
{
    return Duplicate(m_model.GetPresetSelection().path);
}

void CPresetsManager::SetCurrentPresetPath(const char* path)
{
    {
        // Only the selection changes here; the file is not loaded. A null path clears the stored
        // path, which then leads to index -1.
        Core::CLockGuard guard(m_lock);
        CPresetSelection selection = m_model.GetPresetSelection();
        selection.path = path != nullptr ? path : "";
        m_model.SetPresetSelection(selection);
    }
    FindCurrentFromPath();
}

void CPresetsManager::FindCurrentFromPath()
{
    Core::CLockGuard guard(m_lock);
    const std::string path = m_model.GetPresetSelection().path;
    // FindPresetRoot rewrites its argument, so it gets a copy: the full path is still needed
    // below, where it must equal a preset's path character for character.
    std::string relative = path;
    const int root = path.empty() ? -1 : FindPresetRoot(m_model, relative);
    int index = -1;
    if (root >= 0)
    {
        const auto& list = root == 0 ? m_factory : m_user;
        for (const auto& preset : list)
            if (preset->GetPath() == path)
            {
                index = preset->GetIndex();
                break;
            }
    }
    SetCurrentIndex(index);
}

int CPresetsManager::GetBankOfIndex(int index) const
{
    Core::CLockGuard guard(m_lock);
    const int factory = static_cast<int>(m_factory.size());
    if (index < 0 || index >= factory + static_cast<int>(m_user.size()))
        return -1;
    if (index < factory)
        return 0;
    // The number of starts at or below the index is the bank number. With 10 factory presets and
    // starts 10, 13 and 15, index 14 lies past two of them and belongs to bank 2. Where an empty
    // bank shares its start with the next one, the index goes to the later bank, which holds the
    // preset.
    return static_cast<int>(std::upper_bound(m_bankStarts.begin(), m_bankStarts.end(), index) -
                            m_bankStarts.begin());
}

std::vector<int> CPresetsManager::GetBankStarts() const
{
    Core::CLockGuard guard(m_lock);
    return m_bankStarts;
}

void CPresetsManager::SetCurrentIndex(int index)
{
    Core::CLockGuard guard(m_lock);
    CPresetSelection selection = m_model.GetPresetSelection();
    const int factory = static_cast<int>(m_factory.size());
    const int total = factory + static_cast<int>(m_user.size());
    // -1 stands for a preset outside both lists, or none. Its name then comes from the file name,
    // or stays as it was when there is no path.
    if (index < 0)
    {
        selection.bank = -1;
        selection.indexInBank = index;
        if (!selection.path.empty())
            selection.name = FileTitle(selection.path);
    }
    else if (index < factory)
    {
        selection.bank = 0;
        selection.indexInBank = index;
        selection.name = m_factory[static_cast<std::size_t>(index)]->GetName();
    }
    else if (index < total)
    {
        selection.name = m_user[static_cast<std::size_t>(index - factory)]->GetName();
        selection.bank = GetBankOfIndex(index);
        // Bank b starts at entry b - 1, since the factory bank has no entry of its own: index 14
        // in the bank that starts at 13 is number 1 there.
        selection.indexInBank =
            selection.bank > 0 ? index - m_bankStarts[static_cast<std::size_t>(selection.bank - 1)] : -1;
    }
    else
    {
        // Reached when LoadByIndex finds both lists empty and passes 0; the name is left as it
        // was.
        selection.bank = 0;
        selection.indexInBank = -1;
    }
    selection.globalIndex = index;
    // Stored before the selection is handed to the model, so whatever that call notifies already
    // finds the new index.
    m_currentIndex.store(index, std::memory_order_release);
    m_model.SetPresetSelection(selection);
}

// Loading and saving ----------------------------------------------------------------

std::string CPresetsManager::Refusal(const Serialization::CXmlDataObject& data)
{
    // An empty result means that the file may be loaded. The mark is checked first, and only a
    // file with no mark or this program's own goes on to the counts.
    const SPresetProgram* program = m_model.GetOptions().presetProgram;
    const std::string own = program != nullptr ? program->mark : "";
    char* read = nullptr;
    std::string mark;
    if (data.ReadString(kProgramMark, read) && read != nullptr)
        mark = read;
    // ReadString allocates the text for the caller; delete[] on a null pointer does nothing.
    delete[] read;
    if (!mark.empty() && mark != own)
        return "it is a " + mark + " preset";

    // This program's counts come from the live objects, not from its entry in kPresetPrograms.
    const CParamObjects* params = m_model.GetInputParams();
    CCoreProcessingBridge& bridge = m_model.GetBridge();
    const SPresetProgram ours = {nullptr, params != nullptr ? params->GetCount() : 0,
                                 bridge.GetPrivateInputParams().GetCount(),
                                 bridge.GetInputStrings().GetCount()};
    const SPresetProgram file = {nullptr, BlockCount(data, "inputParams"),
                                 BlockCount(data, "privInputParams"), BlockCount(data, "inputStrings")};
    if (CountsFit(file, ours))
        return std::string();
    const SPresetProgram* holder = nullptr;
    int holders = 0;
    for (const SPresetProgram* other : kPresetPrograms)
        if (other->mark != own && CountsFit(file, *other))
        {
            holder = other;
            ++holders;
        }
    // When two or more programs share the file's counts, naming one would be a guess, so the
    // general message is used.
    if (holders == 1)
        return std::string("it is a ") + holder->mark + " preset";
    const char* name = m_model.GetProductInfo().GetName();
    return std::string("it is not a ") + (name != nullptr ? name : "") + " preset";
}

bool CPresetsManager::LoadFile(const char* path, const char* context, int index, std::string* refusal)
{
    const std::string file = path != nullptr ? path : "";
    Core::CNamedAttributes attributes;
    // No context means an ordinary load. The attributes are declared before `data`, which keeps a
    // pointer to them, so they are destroyed after it.
    attributes.SetValue("ApplicativeContext", context != nullptr ? context : "Preset");
    Serialization::CXmlDataObject data("Preset");
    data.SetContext(&attributes);
    // Any other XML file is not a preset: it must not reset the plug-in; nor may another
    // program's preset.
    const bool read = !file.empty() && data.LoadFile(file.c_str()) && data.GetRootName() != nullptr &&
                      std::strcmp(data.GetRootName(), "Preset") == 0;
    // Everything up to here only reads. A refused file therefore leaves both the selection and the
    // plug-in's state as they were.
    const std::string why = read ? Refusal(data) : UnreadReason(file);
    if (!why.empty())
    {
        if (refusal != nullptr)
        {
            const std::string current = m_model.GetPresetSelection().name;
            *refusal = Core::FileMessage("load the preset file", file, why,
                                         current.empty() ? "The current preset stays"
                                                         : "The current preset \"" + current + "\" stays");
        }
        return false;
    }

    {
        // The path must be stored before the index is set, because SetCurrentIndex takes the name
        // of an unlisted preset from it and FindCurrentFromPath searches by it. The "Init" path is
        // remembered so that a later save to the same file is written as "Init" again.
        Core::CLockGuard guard(m_lock);
        CPresetSelection selection = m_model.GetPresetSelection();
        selection.path = file;
        if (context != nullptr && std::strcmp(context, "Init") == 0)
            selection.initPath = file;
        m_model.SetPresetSelection(selection);
    }
    if (index >= 0)
        SetCurrentIndex(index);
    else
        FindCurrentFromPath();
    const bool result = m_model.DeSerialize(data);
    m_model.SetPresetSelection(m_model.GetPresetSelection()); // fires the presets event
    return result;
}

bool CPresetsManager::TryLoadPreset(const char* path, const char* context, char** refusal)
{
    std::string text;
    const bool loaded = LoadFile(path, context, -1, refusal != nullptr ? &text : nullptr);
    // The caller frees the message with delete[]; it is null after a successful load. An empty
    // message with a false result means that the file was accepted but its state could not be
    // restored.
    if (refusal != nullptr)
        *refusal = loaded ? nullptr : Duplicate(text);
    return loaded;
}

bool CPresetsManager::SavePreset(const char* path, const char* context)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    const std::string normalized = Normalized(path);
    const std::string userDefault = UserDefaultPath();
    if (context == nullptr && !userDefault.empty() && normalized == userDefault)
        context = "Init";

    // Kept both for its initPath and for putting the name and path back if writing fails.
    const CPresetSelection before = m_model.GetPresetSelection();
    if (context == nullptr && !before.initPath.empty() && normalized == Normalized(before.initPath.c_str()))
        context = "Init";

    // The state written carries the new name and path ("Init" writes them);
    // they stay only when the file was written.
    CPresetSelection selection = before;
    selection.name = FileTitle(normalized);
    selection.path = path;
    m_model.SetPresetSelection(selection);

    Core::CNamedAttributes attributes;
    attributes.SetValue("ApplicativeContext", context != nullptr ? context : "Preset");
    Serialization::CXmlDataObject data("Preset");
    data.SetContext(&attributes);
    // A product whose presets do not hold the plug-in state writes the root alone.
    const bool withState = m_model.GetOptions().flag1;
    if (const SPresetProgram* program = m_model.GetOptions().presetProgram)
        data.WriteString(kProgramMark, program->mark);
    // The file is written only after the state was serialized, so a failure there leaves an
    // existing preset file untouched.
    const bool written = (!withState || m_model.Serialize(data)) && data.SaveFile(path);
    if (!written)
    {
        // Starts from the present selection rather than from `before`, so that only the name and
        // path go back and other changes made meanwhile survive.
        CPresetSelection restored = m_model.GetPresetSelection();
        restored.name = before.name;
        restored.path = before.path;
        m_model.SetPresetSelection(restored);
    }
    // Reads the user folder again so that a newly written file gets its place in the list and the
    // current index follows it.
    RefreshPresets();
    return written;
}

bool CPresetsManager::SaveAsUserDefault()
{
    const std::string path = UserDefaultPath();
    return !path.empty() && SavePreset(path.c_str(), "Init");
}

void CPresetsManager::ClearUserDefault()
{
    const std::string path = UserDefaultPath();
    if (!path.empty())
    {
        // With the error_code overload, a file that does not exist is no exception. The refresh
        // then makes the factory "Default" the default preset again, if there is one.
        std::error_code error;
        std::filesystem::remove(path, error);
    }
    RefreshPresets();
}

bool CPresetsManager::LoadInitialPreset()
{
    // Copies: a refresh on another thread may replace the list meanwhile.
    std::string path;
    // -1 until a default is found; the index read with the path lets LoadFile select the preset
    // directly.
    int index = -1;
    {
        Core::CLockGuard guard(m_lock);
        if (m_defaultPreset != nullptr)
        {
            path = m_defaultPreset->GetPath();
            index = m_defaultPreset->GetIndex();
        }
    }
    if (!path.empty() && LoadFile(path.c_str(), "Init", index))
        return true;

    // No usable "Default": every input object goes back to its default. The
    // product's models sit out the reset, so they do not react to each of its
    // single changes.
    CAudioPluginModel& models = m_model.GetGlobalModel();
    // Models that were already disabled must stay so after the reset, hence the remembered state.
    // They are switched on again only after the state is unlocked and every object holds its
    // default.
    const bool modelsEnabled = models.IsEnabled();
    if (modelsEnabled)
        models.SetEnabled(false);
    m_model.LockState();
    if (CParamObjects* params = m_model.GetInputParams())
        for (int i = 0; i < params->GetCount(); ++i)
            params->GetAt(i).SetValue(params->GetAt(i).GetInfo().GetDefault());
    CCoreProcessingBridge& bridge = m_model.GetBridge();
    for (int i = 0; i < bridge.GetPrivateInputParams().GetCount(); ++i)
    {
        CParamObject& param = bridge.GetPrivateInputParams().GetAt(i);
        param.SetValue(param.GetInfo().GetDefault());
    }
    for (int i = 0; i < bridge.GetInputStrings().GetCount(); ++i)
    {
        auto& element = bridge.GetInputStrings().GetElement(i);
        element.SetValue(element.GetInfo().GetDefault());
    }
    for (int i = 0; i < bridge.GetInputCurves().GetCount(); ++i)
    {
        auto& element = bridge.GetInputCurves().GetElement(i);
        element.SetValue(element.GetInfo().GetDefaultCurve());
    }
    for (int i = 0; i < bridge.GetInputSurfaces().GetCount(); ++i)
    {
        auto& element = bridge.GetInputSurfaces().GetElement(i);
        element.SetValue(element.GetInfo().GetDefaultSurface());
    }
    for (int i = 0; i < bridge.GetInputProperties().GetCount(); ++i)
    {
        auto& element = bridge.GetInputProperties().GetElement(i);
        if (!IsSelfPluginProperty(element.GetInfo())) // the model itself has no default
            element.SetValue(element.GetInfo().GetDefaultValue());
    }
    m_model.UnlockState();
    if (modelsEnabled)
        models.SetEnabled(true);
    return true;
}

// Stepping ----------------------------------------------------------------------------

// A preset that does not load (damaged or replaced since the folders were read)
// is stepped over as if it were not listed, so that stepping never sticks on it:
// each try moves on by the same delta, and every preset is tried once at most.
void CPresetsManager::StepPresets(int delta)
{
    int current = -1;
    int start = 0;
    int span = 0;
    int tries = 1;
    {
        Core::CLockGuard guard(m_lock);
        current = GetCurrentPresetIndex();
        const int factory = static_cast<int>(m_factory.size());
        const int total = factory + static_cast<int>(m_user.size());
        // At least one try, so that empty lists still reach LoadByIndex, which sets the selection
        // for that case.
        tries = std::max(total, 1);
        if (m_model.GetCyclePresetsInBank().GetValue())
        {
            // With no listed preset current, the bank is -1 and the limits remain those of the
            // whole list. In a bank from 10 to 13, stepping by 1 from 12 gives 10 + Modulo(3, 3) =
            // 10, its first preset again.
            const int bank = GetBankOfIndex(current);
            int end = total;
            if (bank == 0)
                end = factory;
            else if (bank > 0)
            {
                start = m_bankStarts[static_cast<std::size_t>(bank - 1)];
                end = static_cast<std::size_t>(bank) < m_bankStarts.size()
                          ? m_bankStarts[static_cast<std::size_t>(bank)]
                          : total;
            }
            span = std::max(end - start, 0);
            if (span > 0)
                tries = span;
        }
    }
    // The bank's span wraps inside itself; without one, LoadByIndex wraps the list.
    const auto after = [&](int from) { return span > 0 ? start + Modulo(from + delta - start, span) : from + delta; };
    int index = after(current);
    for (int attempt = 0; attempt < tries; ++attempt)
    {
        const int failed = LoadByIndex(index);
        if (failed < 0)
            return;
        // Goes on from the index that LoadByIndex really tried, after its wrapping. With 17
        // presets, 17 wraps to 0; if that one fails, the next try is 1 and not 18.
        index = after(failed);
    }
}

void CPresetsManager::StepBanks(int delta)
{
    int index = 0;
    {
        Core::CLockGuard guard(m_lock);
        const int banks = static_cast<int>(m_bankStarts.size());
        const int current = GetCurrentPresetIndex();
        // One more than the user banks, for the factory bank. With three user banks, a step of 1
        // from bank 3 gives Modulo(4, 4) = 0, and the first factory preset is loaded.
        const int target = Modulo(GetBankOfIndex(current) + delta, banks + 1);
        if (target > 0)
        {
            int position = target - 1;
            const int step = delta < 0 ? -1 : 1;
            // Passes over a bank that starts at the current preset, which happens when an empty
            // bank shares its start with the next. With starts 10, 13, 13 and 15 and preset 13
            // current, one step back first meets the empty bank at 13 and goes on to 10. The
            // search stays within the user banks.
            while (m_bankStarts[static_cast<std::size_t>(position)] == current && position + step >= 0 &&
                   position + step < banks)
                position += step;
            index = m_bankStarts[static_cast<std::size_t>(position)];
        }
    }
    LoadByIndex(index);
}

int CPresetsManager::LoadByIndex(int index)
{
    std::string path; // a copy: a refresh on another thread may replace the list meanwhile
    {
        Core::CLockGuard guard(m_lock);
        const int factory = static_cast<int>(m_factory.size());
        const int total = factory + static_cast<int>(m_user.size());
        // Any index past the end becomes the first preset and any negative one the last, however
        // far out it is.
        if (index >= total)
            index = 0;
        else if (index < 0)
            index = total > 0 ? total - 1 : 0;
        if (index < total)
            path = index < factory ? m_factory[static_cast<std::size_t>(index)]->GetPath()
                                   : m_user[static_cast<std::size_t>(index - factory)]->GetPath();
    }
    if (path.empty())
    {
        SetCurrentIndex(index);
        // -1 means that there is nothing to step over: either the preset was loaded or, as here,
        // no preset exists. Otherwise the wrapped index of the failed preset is returned.
        return -1;
    }
    return LoadFile(path.c_str(), nullptr, index) ? -1 : index;
}

bool CPresetsManager::SelectProgram(int bank, int program, int channel)
{
    if (bank < 0 || program < 0)
        return false;
    int index = -1;
    {
        Core::CLockGuard guard(m_lock);
        const int factory = static_cast<int>(m_factory.size());
        const int total = factory + static_cast<int>(m_user.size());
        int start = 0;
        int end = factory;
        if (bank > 0)
        {
            // Bank b is entry b - 1, so a bank equal to the number of starts is still valid. An
            // unknown bank is turned down before the channel's values change.
            if (static_cast<std::size_t>(bank) > m_bankStarts.size())
                return false;
            start = m_bankStarts[static_cast<std::size_t>(bank - 1)];
            end = static_cast<std::size_t>(bank) < m_bankStarts.size()
                      ? m_bankStarts[static_cast<std::size_t>(bank)]
                      : total;
        }
        // Recorded even when the bank has no such program; only an unknown bank or a negative
        // number leaves the channel's last values alone.
        if (channel >= 1 && channel <= 16)
        {
            m_channelPrograms[channel - 1] = program;
            m_channelBanks[channel - 1] = bank;
        }
        // Programs count from the start of their bank. In a bank from 13 to 15, program 1 is index
        // 14 and program 2 is refused.
        if (start + program >= end)
            return false;
        index = start + program;
    }
    // Called after the lock is released, as it reads a file. True from this method means that the
    // program exists, not that its file was loaded.
    LoadByIndex(index);
    return true;
}

int CPresetsManager::GetChannelProgram(int channel) const
{
    Core::CLockGuard guard(m_lock);
    return channel >= 1 && channel <= 16 ? m_channelPrograms[channel - 1] : -1;
}

int CPresetsManager::GetChannelBank(int channel) const
{
    Core::CLockGuard guard(m_lock);
    return channel >= 1 && channel <= 16 ? m_channelBanks[channel - 1] : -1;
}

void CPresetsManager::RunPendingProgramChanges()
{
    CMIDIControlProcessor& midi = m_model.GetMIDIProcessor();
    // Exchanging the flag for 0 both reads and clears it, so that a request is taken by one call
    // only.
    if (midi.ExchangeProgramChangePending(0) == 1)
    {
        // Without a bank select so far: the bank last used on that channel, else the factory bank.
        const int channel = midi.GetReceivedProgramChannel();
        int bank = midi.GetCurrentBank();
        if (bank < 0)
            bank = std::max(GetChannelBank(channel), 0);
        SelectProgram(bank, midi.GetReceivedProgram(), channel);
        // The flag is looked at again after the load: if another program change came in meanwhile,
        // it is set back to 1 for the next call; otherwise the change is marked as applied.
        if (midi.ExchangeProgramChangePending(0) == 0)
            midi.SetProgramChangeApplied(1);
        else
            midi.ExchangeProgramChangePending(1);
    }
    // Steps come after the program change and so start from the preset it selected, banks before
    // presets.
    if (const int banks = midi.TakeBankSteps(); banks != 0)
        StepBanks(banks);
    if (const int presets = midi.TakePresetSteps(); presets != 0)
        StepPresets(presets);
}

} // namespace Orvel::Audio::Plugin
