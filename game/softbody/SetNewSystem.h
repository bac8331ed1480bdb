#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Template;
class Transform;
} // namespace engine

// Authoring helper on a bone: makes one skin point for it by hand (Set), under `root`.
class SetNewSystem : public engine::Behaviour {
    ENGINE_COMPONENT(SetNewSystem, engine::Behaviour)
public:
    std::shared_ptr<engine::Template> templateAsset;  // skin-point template ("template" in files)
    engine::Ref<engine::SceneObject> go;              // the copy made
    engine::Ref<engine::Transform> root;              // where the copy goes

    // Copies the template at the bone, names it "newtarget_" + the bone's name, moves it under root.
    void Set();
};
