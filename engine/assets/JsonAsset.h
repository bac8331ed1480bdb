#pragma once
#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"

namespace engine {

// A parsed JSON content file ("<path>.json"), for data records and catalogues.
class JsonAsset : public Asset {
public:
    nlohmann::json data;
};

} // namespace engine
