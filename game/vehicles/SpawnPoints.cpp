/*
 * Registers the spawnPoints list by name, so that a template can fill it.
 */
#include "game/vehicles/SpawnPoints.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(SpawnPoints) { t.Field("spawnPoints", &SpawnPoints::spawnPoints); }
