#pragma once
#include <string>

#include "engine/assets/Asset.h"

namespace engine {

// The text of a content file (".txt", ".json", ".csv").
class TextAsset : public Asset {
public:
    std::string text;
};

} // namespace engine
