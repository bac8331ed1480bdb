/*
 * Announces the starting value once, then copies the mission's currentStars each frame, which
 * replaces whatever AddValue or SetValue put there while a mission is current.
 */
#include "game/modes/CheckpointListener.h"

#include "engine/core/TypeBuilder.h"
#include "game/modes/Mission.h"

ENGINE_REGISTER(CheckpointListener) {
    t.Field("stars", &CheckpointListener::stars);
    t.Field("maxStars", &CheckpointListener::maxStars);
}

void CheckpointListener::AddValue(float delta) {
    stars += delta;
    InvokeValueAdded(stars);
}

void CheckpointListener::Start() { AddValue(0); }

void CheckpointListener::Update() {
    if (Mission* m = CurrentMission()) stars = static_cast<float>(m->currentStars);
}
