#pragma once

namespace engine {
class SceneObject;
}

// A small lit scene for the window and for screenshots while the game has no scene of its own to
// show: ground, static boxes, the four catalogue cars parked in their own paints, a sun with
// shadows, smoke and a camera with post-processing.
class DemoScene {
public:
    // Builds the scene in the active scene; returns the camera object.
    static engine::SceneObject* Build();
};
