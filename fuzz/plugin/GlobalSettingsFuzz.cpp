// "global.pref" lives in the user's settings folder, where any program or an
// older or newer version may have left any text: whatever it holds must read
// into the settings without faults (forged item counts, wrong kinds, unknown
// curve and type names, huge numbers) and write back out.
#include <cstddef>
#include <cstdint>

#include "core/base/CollectionViews.h"
#include "datamodel/description/ParamInfo.h"
#include "fuzz/common/FixedPluginPaths.h"
#include "plugin/settings/AudioPluginDefaultSettings.h"
#include "serialization/XmlDataObject.h"

namespace
{

using namespace Orvel;
using namespace Orvel::Audio::Plugin;

using Fuzzing::CFixedPluginPaths;

using CParams = Core::TCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo,
                                  Core::IConstVector<DataModel::Objects::IConstParamInfo>>;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFixedPluginPaths paths;
    CAudioPluginDefaultSettings settings(paths);
    settings.InitParams(CParams(3), CParams(2));

    Serialization::CXmlDataObject document("Root");
    if (!document.LoadFromText(reinterpret_cast<const char*>(data), static_cast<std::ptrdiff_t>(size)))
        return 0;
    settings.DeSerialize(document);

    Serialization::CXmlDataObject out("GlobalSettings");
    settings.Serialize(out);
    char* text = nullptr;
    out.SaveToText(text);
    delete[] text;
    return 0;
}
