/*
 * Runs the UI's part of each engine frame: pointers first, then fades and layout, then drawing.
 * Layout is brought up to date twice, before input is routed and again after the late updates, so
 * both hit tests and drawing use current rectangles. Drawing and raycasting share WalkCanvases,
 * which visits graphics in draw order with the opacity, mask and blocking state gathered from the
 * objects above them. Canvases and fading graphics are held through Ref and may turn null, so the
 * lists are purged as they are used.
 */
#include "engine/ui/UIModule.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputState.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/OverlayBatch.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

UIModule::UIModule() : events_(*this) {
    // Where no UI element takes a pointer, the collider under it along the main camera's ray does.
    events_.SetWorldRaycaster([](const Vector2& screenPoint, RaycastResult& result) {
        Camera* cam = Camera::main();
        if (!cam) return false;
        const Ray ray = cam->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
        RaycastHit hit;
        // A collider is hit only if its layer is in both masks, so objects on layers the camera
        // does not draw take no pointer. Triggers are ignored, and the ray ends at the far plane.
        if (!Physics::Raycast(ray, hit, cam->farClipPlane, LayerMask(cam->cullingMask.value & Physics::DefaultRaycastLayers.value),
                              QueryTriggerInteraction::Ignore)) return false;
        Collider* c = hit.collider.get();
        if (!c) return false;
        result.gameObject = c->gameObject();
        result.distance = hit.distance;
        result.worldPosition = hit.point;
        result.worldNormal = hit.normal;
        return true;
    });
}
UIModule::~UIModule() = default;

UIModule& UIModule::Get() { return Engine::Current().GetOrAddModule<UIModule>(); }

// Never adds the module, and tests for an engine before asking for the current one.
UIModule* UIModule::Find() { return Engine::HasCurrent() ? Engine::Current().GetModule<UIModule>() : nullptr; }

Vector2 UIModule::screenSize() const { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

void UIModule::SetScreenSize(const Vector2& pixels) {
    // A zero or negative size is ignored and the old one stays; fractions are cut off, so 1080.7
    // becomes 1080.
    if (pixels.x > 0 && pixels.y > 0) Screen::SetSize(static_cast<int>(pixels.x), static_cast<int>(pixels.y), Screen::dpi());
}

void UIModule::RegisterCanvas(Canvas* c) {
    // Each canvas is listed once; a second entry would be laid out and drawn twice.
    for (const auto& r : canvases_)
        if (r.get() == c) return;
    canvases_.emplace_back(c);
}

void UIModule::UnregisterCanvas(Canvas* c) {
    // Entries that have turned null are dropped in the same pass.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(), [c](const Ref<Canvas>& r) { return !r || r.get() == c; }),
                    canvases_.end());
}

void UIModule::TrackFade(Graphic* g) {
    // A graphic listed twice would have its fade ticked twice in a frame.
    for (const auto& r : fades_)
        if (r.get() == g) return;
    fades_.emplace_back(g);
}

std::vector<Canvas*> UIModule::SortedCanvases() const {
    std::vector<Canvas*> out;
    for (const auto& r : canvases_) {
        Canvas* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        // A canvas that sorts under another one is left out, as it is drawn as part of that one.
        if (c->sortingCanvas() == c) out.push_back(c);
    }
    // The stable sort keeps canvases of equal order in the order they were registered.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void UIModule::OnBeginFrame() {
    // Pointers are routed against the layout the player sees.
    UpdateLayout();
    if (Engine::Current().GetModule<InputModule>()) RouteInput();
}

void UIModule::RouteInput() {
    if (Input::mousePresent()) {
        const Vector3 m = Input::mousePosition();
        const Vector2 p{m.x, m.y};
        // lastMouse_ starts far off the screen, so the first position seen counts as a move.
        const bool moved = p != lastMouse_;
        lastMouse_ = p;
        for (int b = 0; b < 3; ++b) {
            const int id = -1 - b;
            // A press in a frame with movement sends only the down event, at the new position. A
            // button pressed and released within one frame sends both, down before up.
            if (Input::GetMouseButtonDown(b)) events_.PointerDown(id, p);
            else if (moved && (b == 0 || Input::GetMouseButton(b))) events_.PointerMove(id, p);  // the left one also hovers
            if (Input::GetMouseButtonUp(b)) events_.PointerUp(id, p);
        }
        const Vector2 wheel = Input::mouseScrollDelta();
        if (wheel != Vector2::zero()) events_.Scroll(p, wheel);
        // Finger 0 is the mouse's left button, unless real fingers are on the screen too (a touch
        // screen with a mouse): then the fingers go on below.
        if (Input::simulateTouchesWithMouse() && !InputState::Get().realTouches) return;
    }
    for (const Touch& t : Input::touches()) {
        // Touches keep their own finger ids, which the negative mouse ids cannot collide with as
        // long as finger ids are not negative.
        switch (t.phase) {
        case TouchPhase::Began: events_.PointerDown(t.fingerId, t.position); break;
        case TouchPhase::Moved: events_.PointerMove(t.fingerId, t.position); break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled: events_.PointerUp(t.fingerId, t.position); break;
        case TouchPhase::Stationary: break;
        }
    }
}

void UIModule::OnAfterLateUpdate() {
    const float game = Time::deltaTime(), real = Time::unscaledDeltaTime();
    for (auto& r : fades_)
        if (Graphic* g = r.get()) g->TickFade(game, real);
    // Finished fades leave after their last tick, so a graphic that fades again has to be tracked
    // again.
    fades_.erase(std::remove_if(fades_.begin(), fades_.end(), [](const Ref<Graphic>& r) { return !r || !r->fading(); }),
                 fades_.end());
    // Runs after the fades and all late updates, so what they changed is placed before this frame
    // is drawn.
    UpdateLayout();
}

void UIModule::OnRender() {
    // Built even without a renderer, so drawList() still holds the frame's quads.
    BuildDrawList();
    // Only a renderer draws and clears the overlay; without one it would only grow.
    if (Engine::Current().GetModule<RenderModule>()) SubmitToOverlay();
}

void UIModule::SubmitToOverlay() {
    OverlayBatch& batch = OverlayBatch::Instance();
    // Two triangles that share the diagonal from the first corner to the third.
    static const std::vector<std::uint32_t> quadIndices{0, 1, 2, 0, 2, 3};
    std::vector<OverlayBatch::Vertex>& corners = corners_;
    // The buffer is a member so that its storage is reused from quad to quad and frame to frame.
    corners.resize(4);
    for (const UIQuad& q : drawList_.quads()) {
        const Texture* texture = nullptr;
        // A sprite wins over a font page; with neither, the texture stays null and the quad is
        // plain colour.
        if (q.sprite) texture = q.sprite->texture().get();
        else if (q.font) texture = q.font->PageTexture(q.fontPage);
        if (!q.rotated) {
            // Upright quads were already cut to their mask by the draw list, so no clip rectangle
            // goes along.
            batch.AddQuad(q.screen, q.uv, texture, q.color);
            continue;
        }
        // Must keep the corner order of UIQuad::corners, or the picture would be twisted on the
        // quad.
        const Vector2 uvs[4] = {{q.uv.xMin(), q.uv.yMin()}, {q.uv.xMax(), q.uv.yMin()}, {q.uv.xMax(), q.uv.yMax()}, {q.uv.xMin(), q.uv.yMax()}};
        for (int i = 0; i < 4; ++i) corners[i] = {q.corners[i], uvs[i], q.color};
        batch.AddTriangles(corners, quadIndices, texture, q.clipped ? &q.clip : nullptr);
    }
}

void UIModule::OnSceneUnloading(Scene&) { events_.Reset(); }

void UIModule::UpdateLayout() {
    const Vector2 screen = screenSize();
    // Null entries go first, because the loop below uses each pointer without a test.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(), [](const Ref<Canvas>& r) { return !r; }), canvases_.end());
    for (const auto& r : canvases_) {
        Canvas* c = r.get();
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        RectTransform* rt = c->rectTransform();
        if (!rt) continue;
        float scale = 1;
        if (auto* scaler = c->GetComponent<CanvasScaler>(); scaler && scaler->enabled()) scale = scaler->ComputeScale(screen);
        c->SetScaleFactor(scale);
        // A root canvas covers the screen; its world space is screen pixels (also under a
        // parent object that is moved or scaled).
        Transform* t = c->transform();
        Transform* parent = t->parent();
        const Vector3 centre{screen.x * 0.5f, screen.y * 0.5f, 0};
        const Vector3 local = parent ? parent->InverseTransformPoint(centre) : centre;
        const Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
        t->SetRotation(Quaternion::identity());
        // Dividing by the parent's scale cancels it: a scale of 2 under a parent scaled by 4 gives
        // a local 0.5, which is 2 in the world. A parent scale of zero counts as 1 to avoid a
        // division by zero.
        t->SetLocalScale({scale / (ps.x != 0 ? ps.x : 1), scale / (ps.y != 0 ? ps.y : 1), 1 / (ps.z != 0 ? ps.z : 1)});
        t->SetLocalPosition(local);
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0.5f, 0.5f});
        // The size is in canvas units: a 1920 pixel wide screen at scale 1.5 gives 1280 units,
        // which the scale turns back into 1920 pixels.
        rt->SetSizeDelta({screen.x / scale, screen.y / scale});
        rt->SetAnchoredPosition({local.x, local.y});
        // Comes last, since the children are placed inside the size and scale just set.
        LayoutRebuilder::Rebuild(*rt);
    }
}

namespace {
// What the objects above a graphic impose on it. The clip rectangle is in UI world space and
// counts only when clipped is set.
struct WalkState {
    float alpha = 1;
    bool clipped = false;
    Rect clip;
    bool blocks = true;
};

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), x1 = std::min(a.xMax(), b.xMax());
    const float y0 = std::max(a.yMin(), b.yMin()), y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that do not meet give an empty one, not a negative size: 0..10 and 20..30 become
    // a zero width at 20, so everything below is clipped away.
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// Groups and masks at one object change the state for it and below.
void Apply(const SceneObject& o, WalkState& s) {
    for (const auto& c : o.components()) {
        if (c->IsPendingDestroy()) continue;
        if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled()) {
            // Opacities multiply down the tree: 0.5 inside 0.5 gives 0.25, or 0.5 if the inner
            // group ignores its parents. Masks from above still hold in that case.
            s.alpha = g->ignoreParentGroups ? g->alpha : s.alpha * g->alpha;
            s.blocks = g->ignoreParentGroups ? g->blocksRaycasts : (s.blocks && g->blocksRaycasts);
        } else if (auto* m = dynamic_cast<RectMask2D*>(c.get()); m && m->enabled()) {
            if (auto* rt = o.GetComponent<RectTransform>()) {
                const Rect r = rt->worldRect();
                // A nested mask can only narrow the one above it.
                s.clip = s.clipped ? Intersect(s.clip, r) : r;
                s.clipped = true;
            }
        }
    }
}

// The state a canvas drawn on its own inherits from the objects above it.
WalkState InheritedState(const SceneObject& top) {
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = top.parent(); o; o = o->parent()) chain.push_back(o);
    WalkState s;
    // The chain was gathered from the bottom up and is applied from the root down, because a group
    // that ignores its parents must override what came before it. The top object itself is left to
    // Walk, which would otherwise apply it twice.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) Apply(**it, s);
    return s;
}

// Visits an object's own graphics, then its children in order, so children draw over their parent.
// The state is passed by value, so a group or mask affects its own branch and not its siblings.
template <typename F> void Walk(const SceneObject& o, const Canvas* owner, WalkState s, F& onGraphic) {
    if (!o.activeInHierarchy()) return;
    // A canvas with its own sorting gets a separate walk from WalkCanvases; going into it here
    // would visit its graphics twice.
    if (auto* c = o.GetComponent<Canvas>(); c && c != owner && c->isActiveAndEnabled() && c->overrideSorting) return;
    // Applied before the object's own graphics are visited, so a mask or group also affects
    // graphics on the same object.
    Apply(o, s);
    for (const auto& c : o.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled() && !g->IsPendingDestroy()) onGraphic(*g, s);
    for (const auto& child : o.children()) Walk(*child, owner, s, onGraphic);
}
} // namespace

template <typename F> void UIModule::WalkCanvases(F&& onGraphic) const {
    sorted_.clear();
    for (const auto& r : canvases_) {
        Canvas* c = r.get();
        if (c && c->isActiveAndEnabled() && c->sortingCanvas() == c) sorted_.push_back(c);
    }
    // Stable, in place: std::stable_sort would take a buffer every frame.
    for (std::size_t i = 1; i < sorted_.size(); ++i)
        for (std::size_t k = i; k > 0 && sorted_[k]->sortingOrder < sorted_[k - 1]->sortingOrder; --k) std::swap(sorted_[k], sorted_[k - 1]);
    // Handlers called during the walk may add canvases; walk this frame's set.
    for (std::size_t i = 0; i < sorted_.size(); ++i) {
        Canvas* c = sorted_[i];
        // A nested canvas is walked apart from its parents, so their opacity and masks have to be
        // collected first.
        const WalkState start = c->isRootCanvas() ? WalkState{} : InheritedState(*c->gameObject());
        auto visit = [&](Graphic& g, const WalkState& s) { onGraphic(*c, g, s); };
        Walk(*c->gameObject(), c, start, visit);
    }
}

const UIDrawList& UIModule::BuildDrawList() {
    drawList_.Reset(screenSize().y);
    WalkCanvases([&](Canvas&, Graphic& g, const WalkState& s) {
        drawList_.SetAlpha(s.alpha);
        drawList_.SetClip(s.clipped, s.clip);
        // A turned element lays itself out unturned; the list turns its quads about the pivot.
        const RectTransform* rt = g.rectTransform();
        const float angle = rt ? rt->screenAngle() : 0;
        // Tiny angles count as upright, which keeps such quads on the path where the draw list
        // clips them itself.
        if (std::fabs(angle) > 1e-4f) {
            const Vector3 p = rt->transform()->position();
            drawList_.SetRotation({p.x, p.y}, angle);
        } else {
            drawList_.ClearRotation();
        }
        // The opacity, clip and rotation above must be set by now, as they apply to quads when
        // they are added.
        g.Populate(drawList_);
    });
    // Clears the last graphic's settings so that they do not linger in the list.
    drawList_.SetClip(false, {});
    drawList_.SetAlpha(1);
    drawList_.ClearRotation();
    return drawList_;
}

void UIModule::Raycast(const Vector2& p, std::vector<RaycastResult>& out) const {
    std::vector<RaycastResult> hits;
    int depth = 0;
    WalkCanvases([&](Canvas& c, Graphic& g, const WalkState& s) {
        // Counted before any test, so depth is the place in the draw order over all canvases: if
        // the first and third of three graphics are hit, they get depths 1 and 3.
        ++depth;
        if (!g.raycastTarget || !s.blocks) return;
        // Points on the edge of the mask still count as inside.
        if (s.clipped && !(p.x >= s.clip.xMin() && p.x <= s.clip.xMax() && p.y >= s.clip.yMin() && p.y <= s.clip.yMax())) return;
        if (!g.HitTest(p)) return;
        RaycastResult r;
        r.gameObject = g.gameObject();
        r.isUI = true;
        r.sortingOrder = c.sortingOrder;
        r.depth = depth;
        r.screenPosition = p;
        hits.push_back(r);
    });
    // Drawn last is on top.
    std::reverse(hits.begin(), hits.end());
    // Added after whatever the caller's list already holds.
    out.insert(out.end(), hits.begin(), hits.end());
}

} // namespace engine
