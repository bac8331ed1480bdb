/*
 * Instantiates the template at the bone's world position and rotation, first as the bone's child,
 * then moves the copy under root with its world placement kept. Without a root the copy stays
 * under the bone. Each call makes another copy, and go refers to the latest.
 */
#include "game/softbody/SetNewSystem.h"

#include "engine/assets/AssetCodec.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(SetNewSystem) {
    t.Field("template", &SetNewSystem::templateAsset);
    t.Field("go", &SetNewSystem::go);
    t.Field("root", &SetNewSystem::root);
    t.Method("Set", &SetNewSystem::Set);
}

void SetNewSystem::Set() {
    if (!templateAsset) {
        engine::Log::Error("SetNewSystem \"", name(), "\": no template");
        return;
    }
    engine::Transform* bone = transform();
    engine::SceneObject* copy = engine::SceneObject::Instantiate(*templateAsset, bone->position(), bone->rotation(), bone);
    copy->name = "newtarget_" + gameObject()->name;
    if (engine::Transform* r = root.get()) copy->transform()->SetParent(r, true);
    go = copy;
}
