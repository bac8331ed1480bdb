#pragma once

namespace engine {
class SceneObject;
}

// A small lit scene for the window and for screenshots while the game has no scene of its own to
// show: ground, static boxes, a car-like body with glass, wheels and lights, a sun with shadows,
// smoke and a camera with post-processing.
class DemoScene {
public:
    // Builds the scene in the active scene; returns the camera object.
    static engine::SceneObject* Build();
};
