/*
 * Makes the shared volume and the two surface lists available as named fields; the component
 * itself runs no logic.
 */
#include "game/vehicle_parts/SoundMaster.h"

#include "engine/assets/AssetCodec.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/PhysicMaterial.h"

namespace BumpAndScrape {

ENGINE_REGISTER(SoundMaster) {
    t.Field("Volume", &SoundMaster::Volume);
    t.Field("SoftMaterials", &SoundMaster::SoftMaterials);
    t.Field("HardMaterials", &SoundMaster::HardMaterials);
}

} // namespace BumpAndScrape
