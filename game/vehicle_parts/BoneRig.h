#pragma once

namespace engine {
class SceneObject;
class Transform;
}

// What makes a car's bones follow its skin: the bone followers and the IK chains on the bone
// objects. A loose or fallen panel takes them off its own bones so they stop following the car.
class BoneRig {
public:
    // Removes every bone follower and IK chain on `root` and its descendants (inactive included),
    // except the ones on the object of `keep` (may be null).
    static void RemoveFollowers(engine::SceneObject& root, const engine::Transform* keep);
    // Removes the bone follower and IK chain on this one object.
    static void RemoveFollowersOn(engine::SceneObject& bone);
    // The bone's follower (if any) keeps following its target's position but no longer its rotation.
    static void FollowPositionOnly(engine::SceneObject& bone);
};
