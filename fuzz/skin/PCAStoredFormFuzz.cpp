// The preset map's stored form arrives in presets and settings files: any
// flat record must read without reading beyond its block, and what reads must
// hold exactly the counted numbers and survive a write and a second read.
#include "actions/model/PCADataPropertyValue.h"
#include "serialization/MemDataObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Orvel::Serialization::CMemDataObject record;
    std::size_t used = size;
    if (!record.ReadFlat(data, used))
        return 0;
    Orvel::AppEngine::CPCADataPropertyValue value;
    if (!value.DeSerialize(record))
    {
        if (value.GetModel().GetObservationsCount() != 0)
            std::abort();
        return 0;
    }
    Orvel::Serialization::CMemDataObject again;
    Orvel::AppEngine::CPCADataPropertyValue copy;
    if (!value.Serialize(again) || !copy.DeSerialize(again) || !copy.Equals(value))
        std::abort();
    return 0;
}
