/*
 * Measures how far a wall's bricks have moved: Start records each child's position, and Update
 * sums the present displacements against that record, matched by index.
 */
#include "game/modes/WallListener.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/modes/Mission.h"
#include "game/modes/WallContainer.h"

ENGINE_REGISTER(WallListener) {
    t.Field("bricks", &WallListener::bricks);
    t.Field("totalBricks", &WallListener::totalBricks);
    t.Field("wallContainer", &WallListener::wallContainer);
    t.Field("distances", &WallListener::distances);
}

void WallListener::AddValue(float delta) {
    bricks += delta;
    InvokeValueAdded(bricks);
}

void WallListener::Start() {
    AddValue(0);
    Mission* m = CurrentMission();
    const WallContainer* wall = m ? m->gameObject()->GetComponentInChildren<WallContainer>(true) : nullptr;
    // Without a wall totalBricks keeps its default and Update leaves bricks as it is.
    if (!wall || !wall->wallContainer) return;
    wallContainer = wall->wallContainer;
    distances.clear();
    for (const auto& child : wallContainer->children()) distances.push_back(child->transform()->position());
    totalBricks = static_cast<float>(distances.size());
}

void WallListener::Update() {
    if (!wallContainer) return;
    float sum = 0;
    const auto& bricksNow = wallContainer->children();
    // Stopping at the shorter list keeps both reads in range if the child count has changed.
    // Displacements of 0.3, 2 and 0 m give 1.3, which GetValue doubles to 2.6 out of 3.
    for (std::size_t i = 0; i < bricksNow.size() && i < distances.size(); ++i)
        sum += std::min(engine::Vector3::Distance(bricksNow[i]->transform()->position(), distances[i]), 1.0f);
    bricks = sum;
}
