/*
 * Gives a physics scene something to look at. Start adds a sun and, if no camera exists, one of
 * its own; after that LateUpdate dresses new boxes and cars, places that camera, draws the nodes
 * on request and starts the screenshot when its time comes. The lists of painted bodies and cars
 * keep the order of first sight, which decides each one's colour. The capture runs as a routine,
 * because the picture can only be taken once the frame has been drawn.
 */
#include "app/LabView.h"

#include <algorithm>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderModule.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/lab/CarBodyBuilder.h"
#include "game/softbody/BeamSolver.h"
#include "game/softbody/PostProcessJpint.h"
#include "game/softbody/TheSolver.h"

using namespace engine;

ENGINE_REGISTER(LabView) {
    t.Field("showNodes", &LabView::showNodes);
    t.Field("cameraView", &LabView::cameraView);
    t.Field("addSun", &LabView::addSun);
    t.Field("screenshotPath", &LabView::screenshotPath);
    t.Field("screenshotAt", &LabView::screenshotAt);
}

namespace {
// Serves as a marker as well as a name: DressNewColliders looks for a child called this to see
// that an object is already dressed.
const char* kDressing = "LabView Box";

// Two blends that meet at yellow, where t is 1/3. A shift of 0.025 m gives t = 1/6, halfway from
// green to yellow; 0.10 m gives t = 2/3, and (2/3 - 1/3) * 1.5 = 0.5, halfway from yellow to red.
Color DamageColour(float metres) {
    const float t = Mathf::Clamp01(metres / 0.15f);
    return t < 1.0f / 3.0f ? Color::Lerp(Color(0.1f, 0.9f, 0.2f), Color(1, 0.9f, 0.1f), t * 3.0f)
                           : Color::Lerp(Color(1, 0.9f, 0.1f), Color(1, 0.1f, 0.05f), (t - 1.0f / 3.0f) * 1.5f);
}

const Color kPaints[] = {{0.75f, 0.08f, 0.06f}, {0.1f, 0.3f, 0.8f}, {0.9f, 0.65f, 0.1f}, {0.15f, 0.6f, 0.25f}};

// Distance between the joint's present anchor and the anchor it began with, so it measures lasting
// deformation and not the swing of a moving car. A node that has no joint counts as 0.
float NodeDisplacement(const PostProcessJpint& node) {
    const ConfigurableJoint* j = node.joint.get();
    return j ? Vector3::Distance(j->connectedAnchor, node.baseAnchorPos) : 0.0f;
}
} // namespace

void LabView::Start() {
    if (addSun) {
        SceneObject* sun = SceneObject::Create("LabView Sun");
        sun->transform()->SetRotation(Quaternion::Euler(45, 60, 0));
        auto* l = sun->AddComponent<Light>();
        l->type = LightType::Directional;
        l->intensity = 2.0f;
        l->shadows = LightShadows::Soft;
    }

    // A scene with its own camera keeps it: camera_ then stays empty and PlaceCamera returns
    // without moving anything.
    if (Camera::allCameras().empty()) {
        SceneObject* cam = SceneObject::Create("LabView Camera");
        cam->tag = "MainCamera";
        auto* c = cam->AddComponent<Camera>();
        c->fieldOfView = 45;
        c->farClipPlane = 800;
        cam->AddComponent<PostProcessVolume>();
        camera_ = cam;
    }
    // Done here too, so that boxes and camera are ready for the first picture. A LateUpdate in the
    // same frame skips the dressing because the frame number is already noted.
    DressNewColliders();
    PlaceCamera();
}

void LabView::LateUpdate() {
    // Cars may be created after this component started; dress what is new once per frame.
    DressNewColliders();
    PlaceCamera();
    if (showNodes) DrawNodes();
    // The small tolerance lets a time that rounding left just short of screenshotAt still count.
    // capturing_ is set before the routine starts, since captured_ turns true only at the end of
    // the frame or later and a second capture could start meanwhile.
    if (!captured_ && !capturing_ && !screenshotPath.empty() && screenshotAt >= 0 && Time::time() + 1e-6f >= screenshotAt) {
        capturing_ = true;
        StartRoutine(Capture());
    }
}

Routine LabView::Capture() {
    co_await WaitForEndOfFrame();
    RenderModule* render = Engine::Current().GetModule<RenderModule>();
    auto shot = render ? render->CaptureScreen() : nullptr;
    if (!shot) Log::Error("LabView: nothing was drawn, no screenshot");
    else if (shot->SavePNG(screenshotPath))
        Log::Info("LabView: screenshot at ", Time::time(), " s written to ", screenshotPath);
    // Set after a failure as well, so code that waits on captured() goes on and no new attempt is
    // made.
    captured_ = true;
}

void LabView::DressNewColliders() {
    const int frame = static_cast<int>(Time::frameCount());
    if (frame == dressedFrame_) return;
    dressedFrame_ = frame;
    // Made once, on the first call, and shared by all the static boxes.
    static const auto ground = [] {
        auto m = std::make_shared<Material>("Crumple/Lit");
        m->SetColor(Color(0.55f, 0.57f, 0.55f));
        m->SetFloat("_Glossiness", 0.1f);
        return m;
    }();
    for (BoxCollider* box : SceneObject::FindObjectsOfType<BoxCollider>()) {
        SceneObject* o = box->gameObject();
        // Trigger volumes are not things to see; a car with a body of its own shows that, not its
        // colliders.
        if (box->isTrigger() || o->GetComponent<MeshRenderer>() || o->transform()->Find(kDressing)) continue;
        // A skinned mesh anywhere under the body the box belongs to means that the car brings its
        // own looks.
        if (Rigidbody* body = box->attachedRigidbody())
            if (body->gameObject()->GetComponentInChildren<SkinnedMeshRenderer>(true)) continue;
        // As a child of the collider's object the visible box follows it with no further work, and
        // the collider's centre and size give it the same shape.
        SceneObject* d = SceneObject::Create(kDressing, o->transform());
        d->transform()->SetLocalPosition(box->center());
        d->AddComponent<MeshFilter>()->SetSharedMesh(MeshPrimitives::Box(box->size()));
        std::shared_ptr<Material> m = ground;
        if (Rigidbody* body = box->attachedRigidbody()) {
            // One paint per car body, in the order the bodies are first seen.
            auto it = std::find(paintedBodies_.begin(), paintedBodies_.end(), Ref<Rigidbody>(body));
            // For a body not yet in the list, the distance to the end equals the index it is about
            // to get. It is taken before emplace_back, which may invalidate the iterator. The
            // fifth body has index 4 and shares the first paint again.
            std::size_t index = static_cast<std::size_t>(it - paintedBodies_.begin());
            if (it == paintedBodies_.end()) paintedBodies_.emplace_back(body);
            auto& paint = paintByBody_[index % 4];
            // Paints are made when first needed, and all the boxes of one body share the same
            // material.
            if (!paint) {
                paint = std::make_shared<Material>("Crumple/CarPaint");
                paint->SetColor(kPaints[index % 4]);
            }
            m = paint;
        }
        d->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    }
    // Body panels: one paint per car, in the order the cars are first seen.
    for (TheSolver* solver : SceneObject::FindObjectsOfType<TheSolver>()) {
        SceneObject* car = solver->gameObject();
        // Remembered cars are skipped, so Paint runs once for a car and not in every frame.
        if (std::find(paintedCars_.begin(), paintedCars_.end(), Ref<SceneObject>(car)) != paintedCars_.end()) continue;
        const std::size_t index = paintedCars_.size();
        paintedCars_.emplace_back(car);
        CarBodyBuilder::Paint(*car, kPaints[index % 4]);
    }
}

// Runs each frame and overwrites the camera's pose, so the view follows the cars as they move.
// With no solver in the scene the camera stays where it is.
void LabView::PlaceCamera() {
    SceneObject* cam = camera_.get();
    if (!cam) return;
    std::vector<TheSolver*> solvers = SceneObject::FindObjectsOfType<TheSolver>();
    if (solvers.empty()) return;
    // A name that matches none of the branches below keeps the "close" offsets.
    if (cameraView != "wide") {
        // Near the first car, in its own frame (x right, z forward).
        const Transform* car = solvers[0]->transform();
        // "close" stands beside the car, level with its windscreen, and looks down over the whole
        // car and its bonnet, so a car nosed into a wall still shows its front.
        Vector3 offset(-5.2f, 2.6f, 0.9f), target(0, -0.15f, 0.35f);
        if (cameraView == "front") offset = Vector3(0, 1.2f, 6.5f), target = Vector3(0, 0.1f, 0);
        else if (cameraView == "side") offset = Vector3(-7.0f, 1.3f, 0), target = Vector3(0, 0.1f, 0);
        else if (cameraView == "rear") offset = Vector3(-3.2f, 1.5f, -4.6f), target = Vector3(0, 0.1f, 0);
        // High over the car's front left, looking down past a wall onto the ground in front of the
        // wheels, where torn-off parts land.
        else if (cameraView == "above") offset = Vector3(-3.6f, 3.6f, -0.6f), target = Vector3(0, -0.3f, 1.7f);
        // Both points go through the car's transform, so the camera turns and tilts with the car.
        cam->transform()->SetPosition(car->TransformPoint(offset));
        cam->transform()->LookAt(car->TransformPoint(target));
        return;
    }
    // Starts at the first car and not at the world origin, which would otherwise be framed as
    // well.
    Bounds b{solvers[0]->transform()->position(), Vector3::zero()};
    for (TheSolver* s : solvers) b.Encapsulate(s->transform()->position());
    // The lower bound keeps a single car, whose extent is 0, from filling the view: 2.5 * 2.2 + 6
    // = 11.5 m away. Two cars 10 m apart have an extent of 5 and are seen from 17 m.
    const float extent = std::max(b.extents.magnitude(), 2.5f);
    const float dist = extent * 2.2f + 6.0f;
    const Vector3 eye = b.center + Vector3(0.75f, 0.5f, -0.75f).normalized() * dist;
    cam->transform()->SetPosition(eye);
    cam->transform()->LookAt(b.center + Vector3(0, 0.4f, 0));
}

void LabView::DrawNodes() {
    for (BeamSolver* solver : SceneObject::FindObjectsOfType<BeamSolver>()) {
        for (const BeamSolver::Connection& c : solver->beams) {
            const PostProcessJpint* a = c.node1.get();
            const PostProcessJpint* b = c.node2.get();
            if (!a || !b) continue;
            // A beam takes the colour of its more displaced end, so damage at one node shows along
            // each beam that meets it.
            const float d = std::max(NodeDisplacement(*a), NodeDisplacement(*b));
            DebugDraw::Line(a->transform()->position(), b->transform()->position(), DamageColour(d), true);
        }
    }
    for (PostProcessJpint* n : SceneObject::FindObjectsOfType<PostProcessJpint>())
        DebugDraw::Cross(n->transform()->position(), 0.12f, DamageColour(NodeDisplacement(*n)), true);
}
