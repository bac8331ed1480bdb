#pragma once
#include <string>
#include <vector>

#include "engine/assets/FieldCodec.h"

namespace BumpAndScrape {

// Which physic materials of the other collider make a crash sound (see BSBase::CheckMat).
enum class BSMaterialType { All = 0, Soft = 1, Hard = 2, NonSoft = 3, NonHard = 4, Other = 5 };

} // namespace BumpAndScrape

template <> struct engine::EnumNames<BumpAndScrape::BSMaterialType> {
    static std::vector<std::string> names() { return {"All", "Soft", "Hard", "NonSoft", "NonHard", "Other"}; }
};
