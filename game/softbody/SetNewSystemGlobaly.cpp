/*
 * Builds a car's skin rig when play starts. SetAll puts a marker on each node, then walks the
 * bones of each chain and creates a skin point for each bone visited. Bones then track their
 * points through followers, except hood tips, whose point can serve as the chain's target. Markers
 * are in place before NewSystem is added, and IKChainContainer is added only after SetAll has
 * dealt with the chains.
 */
#include "game/softbody/SetNewSystemGlobaly.h"

#include <string>

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/softbody/FollowTargetJoint.h"
#include "game/softbody/FollowTargetJointContainer.h"
#include "game/softbody/IKChainContainer.h"
#include "game/softbody/NewSystem.h"
#include "game/softbody/OrangeContainer.h"
#include "game/softbody/OrangeSphere.h"
#include "game/softbody/PostProcessJpint.h"
#include "game/softbody/TheSolver.h"
#include "game/softbody/YellowSphere.h"
#include "game/state/SessionData.h"
#include "packages/ik/FabrikChain.h"
#include "packages/traffic/TrafficVehicle.h"

ENGINE_REGISTER(SetNewSystemGlobaly) {
    t.Field("orangeTemplate", &SetNewSystemGlobaly::orangeTemplate);
    t.Field("rootForOrange", &SetNewSystemGlobaly::rootForOrange);
    t.Field("isSingle", &SetNewSystemGlobaly::isSingle);
    t.Field("maxDistance", &SetNewSystemGlobaly::maxDistance);
    t.Field("nearestYellowAmountToInterpolate", &SetNewSystemGlobaly::nearestYellowAmountToInterpolate);
    t.Field("isSimulation", &SetNewSystemGlobaly::isSimulation);
    t.Field("checkHoods", &SetNewSystemGlobaly::checkHoods);
}

namespace {
// The match is case-sensitive and finds the text anywhere in the name: "LeftHood" contains "Hood",
// "hood_2" does not.
bool Has(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }
} // namespace

void SetNewSystemGlobaly::Awake() {
    if (!GetComponent<FollowTargetJointContainer>()) gameObject()->AddComponent<FollowTargetJointContainer>();
}

void SetNewSystemGlobaly::Start() {
    const SessionData* session = SessionData::Instance.get();
    // Without a session object the rig is still built; only the menu state prevents it.
    if (session && session->CurrentGameState == SessionData::GameStates::Menu) return;
    SetAll();
    gameObject()->AddComponent<IKChainContainer>();
}

void SetNewSystemGlobaly::SetAll() {
    for (PostProcessJpint* node : gameObject()->GetComponentsInChildren<PostProcessJpint>(true))
        if (!node->GetComponent<YellowSphere>()) node->gameObject()->AddComponent<YellowSphere>();
    NewSystem* markers = gameObject()->AddComponent<NewSystem>();

    engine::Transform* root = rootForOrange.get();
    // By now the node markers and NewSystem exist, so only the skin points and followers are
    // skipped.
    if (!root) {
        engine::Log::Error("SetNewSystemGlobaly \"", name(), "\": no rootForOrange; the car gets no skin points");
        return;
    }
    OrangeContainer* registry = root->gameObject()->GetComponent<OrangeContainer>();
    if (!registry) registry = root->gameObject()->AddComponent<OrangeContainer>();
    traffic::TrafficVehicle* traffic = GetComponentInParent<traffic::TrafficVehicle>(true);
    TheSolver* solver = GetComponent<TheSolver>();

    for (ik::FabrikChain* chain : gameObject()->GetComponentsInChildren<ik::FabrikChain>(true)) {
        // With checkHoods off no chain counts as a hood, so followers take over from every chain.
        const bool hood = checkHoods && Has(chain->gameObject()->name, "Hood");
        engine::Transform* bone = chain->transform();
        // Walks from the chain's own bone toward the top and visits chainLength + 1 bones: a
        // length of 2 covers the bone, its parent and its grandparent. It stops early if the
        // hierarchy ends.
        for (int k = 0; k <= chain->chainLength && bone; ++k, bone = bone->parent()) {
            if (!orangeTemplate) {
                engine::Log::Error("WTF ERROR");
                // Leaves only this chain's bone loop; the steps after it and the remaining chains
                // still run.
                break;
            }
            engine::SceneObject* copy = engine::SceneObject::Instantiate(*orangeTemplate, bone->position(), bone->rotation(), root);
            copy->name = "newtarget_" + bone->gameObject()->name;
            OrangeSphere* point = copy->GetComponent<OrangeSphere>();
            if (!point) {
                engine::Log::Error("WTF ERROR");
                break;
            }
            registry->AddSphere(point);
            point->vehicleComponent = traffic;
            point->theSolver = solver;
            point->newSystem = markers;
            // Takes the present node-local position as the reference, so the copy must already
            // stand at the bone under root.
            point->InitMe();
            point->SetIsSingle(isSingle);
            point->SetMaxDistance(maxDistance);
            point->SetNearestYellowAmountToInterpolate(nearestYellowAmountToInterpolate);

            if (k == 0 && hood) {
                // A target that is already set is kept. The hood's tip gets no follower here, as
                // the chain moves it.
                if (!chain->target) chain->target = point->transform();
                chain->SetEnabled(true);
            } else if (!bone->gameObject()->GetComponent<FollowTargetJoint>()) {
                // A bone shared by two chains gets a second skin point but keeps its first
                // follower and that follower's target.
                auto* follower = bone->gameObject()->AddComponent<FollowTargetJoint>();
                follower->target = point->transform();
                follower->vehicleComponent = traffic;
            }
        }
        if (!hood) engine::SceneObject::Destroy(chain);
        if (!checkHoods) continue;
        // Hood bones are moved by their chain; a hood bone whose name holds "1" keeps its follower.
        for (FollowTargetJoint* f : chain->gameObject()->GetComponentsInParent<FollowTargetJoint>(true)) {
            const std::string& n = f->gameObject()->name;
            // "Hood_2" is switched off, while "Hood_1" and "Door" stay on. "Hood_10" also stays
            // on, since it contains a "1".
            if (!Has(n, "1") && Has(n, "Hood")) f->SetEnabled(false);
        }
    }
}
