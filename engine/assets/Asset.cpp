/*
 * Derives an asset's name from the last part of its resource path.
 */
#include "engine/assets/Asset.h"

namespace engine {

void Asset::SetPath(std::string p) {
    path_ = std::move(p);
    const auto slash = path_.find_last_of('/');
    name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

} // namespace engine
