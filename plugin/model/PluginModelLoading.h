#pragma once

// A plug-in's facts as "PLUGIN_" defines of the skin language, and the loading
// of a model file for a plug-in: defines, a pre-parse that records which
// identifiers the file refers to, the plug-in's objects and those of up to two
// further models for exactly those identifiers, then the parse proper. Objects
// the file does not refer to are never made.

#include "datamodel/description/PluginFromCoreSettings.h"

namespace Orvel::Core
{
class IMessageLog;
} // namespace Orvel::Core

namespace Orvel::AppEngine
{
class ICustomAppModel;
class ISkinModel;
} // namespace Orvel::AppEngine

namespace Orvel::Audio::Plugin
{

class IPluginGUIConnections;

// Sets every "PLUGIN_" define through the model factory's face: counts in
// decimal (the collections' always, "0" when missing), names, paths and
// I/O channel counts only when their source exists, and the format and the
// three feature flags always.
void DefinePluginConstants(const IPluginGUIConnections& connections, AppEngine::ICustomAppModel& defines);

// Loads the model section of the file into the model for the plug-in. The log
// gets the factory's lines: "Pre-Parsing the model...", "Parsing the model..."
// (level 2) and "Fatal error: model parsing failed" (level 0). False at once,
// with nothing exported or imported, when the pre-parse fails; otherwise the
// parse's result. The extra models (may be null) must outlive the model; the
// callback (may be null) runs before the pre-parse.
bool LoadModelWithPluginState(const char* path, AppEngine::ISkinModel& model,
                              const IPluginGUIConnections& connections, Core::IMessageLog* log,
                              AppEngine::ISkinModel* firstExtra, AppEngine::ISkinModel* secondExtra,
                              CModelCallback callback);

// The same without the plug-in's objects: only the defines and the extra models.
bool LoadModelWithPluginConstants(const char* path, AppEngine::ISkinModel& model,
                                  const IPluginGUIConnections& connections, Core::IMessageLog* log,
                                  AppEngine::ISkinModel* firstExtra, AppEngine::ISkinModel* secondExtra,
                                  CModelCallback callback);

} // namespace Orvel::Audio::Plugin
