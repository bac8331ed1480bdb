/*
 * Firing passes control to the container found among the parents; without one, nothing happens.
 */
#include "game/modes/MissionCheckpoint.h"

#include "engine/core/TypeBuilder.h"
#include "game/modes/MissionCheckpointsContainer.h"

ENGINE_REGISTER(MissionCheckpoint) { t.Field("index", &MissionCheckpoint::index); }

void MissionCheckpoint::Action() {
    if (auto* c = gameObject()->GetComponentInParent<MissionCheckpointsContainer>(true)) c->NextCheckPoint();
}
