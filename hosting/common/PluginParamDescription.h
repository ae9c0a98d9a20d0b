#pragma once

// The description of a hosted plug-in parameter mirrored as model objects in
// the parameter's own metadata store, so that skins can show a name, unit,
// number of positions and default value that the plug-in may change at run
// time: "display_name" and "unit" (strings), "positions_count" and
// "default_value" (parameters) and the event "display_changed". None of them
// is ever saved (each description carries "persistent" = 0).

namespace Orvel::Core
{
class IEventProvider;
}

namespace Orvel::DataModel::Objects
{
class CMTSharedMetadata;
class IConstParamInfo;
} // namespace Orvel::DataModel::Objects

namespace Orvel::Audio::Hosting
{

// Adds the five objects with the values of `info`; answers the
// "display_changed" event (owned by the store), null when that name was taken.
Core::IEventProvider* CreatePluginParamDescription(DataModel::Objects::CMTSharedMetadata& metadata,
                                                   const DataModel::Objects::IConstParamInfo& info);
// Sets the four values again from `info`; objects missing from the store are skipped.
void UpdatePluginParamDescription(DataModel::Objects::CMTSharedMetadata& metadata,
                                  const DataModel::Objects::IConstParamInfo& info);
// Sets "positions_count" alone (a plug-in whose real parameter has steps);
// nothing when the store has none.
void SetPluginParamPositionsCount(DataModel::Objects::CMTSharedMetadata& metadata, int count);
// Continuous: -1; integer: max - min + 1 (truncated); boolean and type 3: 2; other types: -1.
int GetParamPositionsCount(const DataModel::Objects::IConstParamInfo& info);

// A parameter that only the plug-in sets (a meter, the block size it was given)
// gets "read_only" = 1; one the plug-in keeps out of sight gets "hidden" = 1.
// Hidden parameters keep their index, but lists a user picks from leave them out.
void MarkPluginParamAccess(DataModel::Objects::CMTSharedMetadata& metadata, bool readOnly, bool hidden);
// The parameter's description carries "hidden" above 0.
bool IsPluginParamHidden(const DataModel::Objects::IConstParamInfo& info);

} // namespace Orvel::Audio::Hosting
