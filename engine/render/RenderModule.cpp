/*
 * Builds draw lists for each active camera and hands them to a replaceable backend. OnRender runs
 * the frame: it clears the counters and visible flags, sends the cameras through DrawCameraNow in
 * depth order, then draws the overlay and ends the frame. DrawCameraNow has BuildView fill the
 * shared view_, which the backend must consume before the next camera overwrites it. Inside
 * BuildView the order matters: lighting decides whether shadow casters are wanted, and detail
 * levels are settled before the renderer loop reads lodHidden.
 */
#include "engine/render/RenderModule.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/GLRenderBackend.h"
#include "engine/render/LODGroup.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/OverlayBatch.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Stable sort in place without a buffer, for short lists sorted every frame.
template <typename T, typename Less> void InsertionSort(std::vector<T>& v, Less less) {
    // An element moves left only while strictly less than its neighbour, so equal ones keep their
    // order. The cost is quadratic: 64 elements need at most 2016 swaps.
    for (std::size_t i = 1; i < v.size(); ++i)
        for (std::size_t k = i; k > 0 && less(v[k], v[k - 1]); --k) std::swap(v[k], v[k - 1]);
}

// A stable sort through a kept buffer (std::stable_sort takes a new one on every call): runs of
// 32 sorted in place, then merged pairwise. Same order as any stable sort.
template <typename T, typename Less> void StableSort(std::vector<T>& v, std::vector<T>& buffer, Less less) {
    // For 100 elements the runs are 0-32, 32-64, 64-96 and 96-100; the pass at width 32 leaves
    // runs of 64 and 36, and the pass at width 64 joins them.
    constexpr std::size_t kRun = 32;
    const std::size_t n = v.size();
    for (std::size_t lo = 0; lo < n; lo += kRun) {
        const std::size_t hi = std::min(n, lo + kRun);
        for (std::size_t i = lo + 1; i < hi; ++i)
            for (std::size_t k = i; k > lo && less(v[k], v[k - 1]); --k) std::swap(v[k], v[k - 1]);
    }
    // std::merge assigns to existing elements, so the buffer needs its full size first.
    buffer.resize(n);
    for (std::size_t width = kRun; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            // A run at the end without a partner gets mid == hi == n, and the merge then merely
            // copies it. That copy is needed because the whole buffer becomes v.
            const std::size_t mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
            std::merge(v.begin() + static_cast<std::ptrdiff_t>(lo), v.begin() + static_cast<std::ptrdiff_t>(mid),
                       v.begin() + static_cast<std::ptrdiff_t>(mid), v.begin() + static_cast<std::ptrdiff_t>(hi),
                       buffer.begin() + static_cast<std::ptrdiff_t>(lo), less);
        }
        // The merged data must be in v for the next pass and for the caller at the end.
        v.swap(buffer);
    }
}
} // namespace

namespace {

// A point p is on the inner side when Dot(n, p) + d is zero or more.
struct Plane4 {
    Vector3 n;
    float d;
};

// The six planes of a view-projection matrix, normals pointing inwards.
void FrustumPlanes(const Matrix4x4& vp, Plane4 out[6]) {
    // A point is inside the clip volume when x, y and z each lie between -w and w. Writing w + x
    // >= 0 and w - x >= 0 with matrix rows gives r3 + r0 and r3 - r0, and likewise for y and z.
    const Vector4 r0 = vp.GetRow(0), r1 = vp.GetRow(1), r2 = vp.GetRow(2), r3 = vp.GetRow(3);
    const Vector4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        const Vector3 n(p[i].x, p[i].y, p[i].z);
        const float len = n.magnitude();
        // Division by the length turns d into a distance in world units; a zero normal is left as
        // it is to avoid dividing by zero.
        out[i] = len > 0 ? Plane4{n / len, p[i].w / len} : Plane4{n, p[i].w};
    }
}

// Rejects a box only when it lies wholly behind one plane. A box outside near a frustum corner can
// still pass, which costs a needless draw but never drops a visible object.
bool BoxInFrustum(const Plane4 planes[6], const Bounds& b) {
    for (int i = 0; i < 6; ++i) {
        const Vector3& n = planes[i].n;
        // Half the box's size measured along the normal. With n = (1, 0, 0), d = 5 and extents of
        // 1, a centre at x = -5.5 gives -0.5, not below -1, so the box stays; x = -7 gives -2 and
        // it is rejected.
        const float r = std::fabs(n.x) * b.extents.x + std::fabs(n.y) * b.extents.y + std::fabs(n.z) * b.extents.z;
        if (Vector3::Dot(n, b.center) + planes[i].d < -r) return false;
    }
    return true;
}

// Intensity is applied after the conversion, so doubling it doubles the light. Alpha is dropped.
Vector3 Linear(const Color& c, float intensity = 1.0f) {
    const Color l = c.linear();
    return {l.r * intensity, l.g * intensity, l.b * intensity};
}

// Submesh s takes material slot s, and a surplus on either side is ignored: three submeshes with
// two materials give two items. Items hold bare pointers, so mesh and materials must live until
// the backend has drawn the view.
void AddItems(Renderer& r, const Mesh& mesh, const Matrix4x4& model, float distance, CameraView& view) {
    const auto& mats = r.sharedMaterials();
    const int n = std::min(mesh.subMeshCount(), static_cast<int>(mats.size()));
    for (int s = 0; s < n; ++s) {
        const Material* m = mats[static_cast<std::size_t>(s)].get();
        if (!m || !m->shader() || mesh.GetTriangles(s).empty()) continue;
        DrawItem item{&mesh, s, m, model, distance, r.receiveShadows};
        if (m->shader()->blend() == BlendMode::Opaque) view.opaque.push_back(item);
        else view.transparent.push_back(item);
    }
}

// The shader's castsShadows decides here, not its blend mode, so a transparent material may cast
// too. Distance stays 0 because this list is not sorted.
void AddCasters(Renderer& r, const Mesh& mesh, const Matrix4x4& model, CameraView& view) {
    const auto& mats = r.sharedMaterials();
    const int n = std::min(mesh.subMeshCount(), static_cast<int>(mats.size()));
    for (int s = 0; s < n; ++s) {
        const Material* m = mats[static_cast<std::size_t>(s)].get();
        if (!m || !m->shader() || !m->shader()->castsShadows() || mesh.GetTriangles(s).empty()) continue;
        view.shadowCasters.push_back(DrawItem{&mesh, s, m, model, 0, false});
    }
}

// An orthographic sun view around the part of the camera's frustum that receives shadows,
// snapped to whole shadow texels so edges do not crawl when the camera moves.
Matrix4x4 SunShadowMatrix(const Camera& cam, const Vector3& sunDir, float distance, int mapSize) {
    // Stopping at the shadow distance spends the map's resolution on the near part of the view.
    const float nearD = cam.nearClipPlane, farD = std::min(cam.farClipPlane, distance);
    Vector3 corners[8];
    int k = 0;
    for (float d : {nearD, farD})
        for (float y : {0.0f, 1.0f})
            for (float x : {0.0f, 1.0f}) corners[k++] = cam.ViewportToWorldPoint({x, y, d});
    Vector3 center = Vector3::zero();
    for (const Vector3& c : corners) center += c;
    center /= 8.0f;
    // A sphere around the corners covers the slice from whatever direction the sun shines.
    float radius = 0;
    for (const Vector3& c : corners) radius = std::max(radius, Vector3::Distance(c, center));
    radius = std::ceil(radius);
    // With a nearly vertical sun, the world up axis would be almost parallel to the view direction
    // and LookAt could not derive a stable side axis.
    const Vector3 up = std::fabs(sunDir.y) > 0.99f ? Vector3::forward() : Vector3::up();
    // The extra 60 units towards the sun take in casters outside the camera's slice. For a radius
    // of 30 the eye sits 90 from the centre, the sphere spans depths 60 to 120 and the far plane
    // lies at 160.
    const float back = radius + 60.0f;
    Matrix4x4 lightView = Matrix4x4::LookAt(center - sunDir * back, center, up).inverse();
    // Snap the centre to texel steps in light space.
    const float texel = 2.0f * radius / static_cast<float>(mapSize);
    Vector3 c = lightView.MultiplyPoint3x4(center);
    const Vector3 snapped(std::floor(c.x / texel) * texel, std::floor(c.y / texel) * texel, c.z);
    lightView = Matrix4x4::Translate(snapped - c) * lightView;
    return Matrix4x4::Ortho(-radius, radius, -radius, radius, 0.1f, back + radius + 40.0f) * lightView;
}

} // namespace

// backend_ is never null from here on, which lets the other methods use it without a check.
RenderModule::RenderModule() : backend_(std::make_unique<NullRenderBackend>()) {}

RenderModule::~RenderModule() = default;

// The new backend is created before the old one is replaced, so a failure leaves the current
// backend and window as they were.
bool RenderModule::UseGraphics(Window& window) {
    auto gl = GLRenderBackend::Create(window);
    if (!gl) return false;
    backend_ = std::move(gl);
    window_ = &window;
    return true;
}

// A null argument selects the null backend, keeping backend_ non-null.
void RenderModule::UseBackend(std::unique_ptr<RenderBackend> backend) {
    if (!backend) {
        UseNullBackend();
        return;
    }
    backend_ = std::move(backend);
    window_ = nullptr;
}

void RenderModule::UseNullBackend() {
    backend_ = std::make_unique<NullRenderBackend>();
    window_ = nullptr;
}

RenderQuality RenderModule::quality() const { return RenderQuality::ForLevel(QualitySettings::GetQualityLevel()); }

// Fills the view for one camera, reusing its vectors' capacity. The view still holds the previous
// camera's values, so whatever is set conditionally below has to be reset first. Counters are
// added to, not set, which sums them over the frame's cameras.
void RenderModule::BuildView(Camera& cam, CameraView& view, bool markVisible) {
    view.opaque.clear();
    view.transparent.clear();
    view.shadowCasters.clear();
    view.lines.clear();

    Transform* ct = cam.transform();
    view.target = cam.targetTexture().get();
    view.viewport = cam.pixelRect();
    view.clearFlags = static_cast<int>(cam.clearFlags);
    const Color bg = cam.backgroundColor.linear();
    view.background = Color(bg.r, bg.g, bg.b, cam.backgroundColor.a);
    view.view = cam.worldToCameraMatrix();
    view.projection = cam.projectionMatrix();
    view.position = ct->position();
    view.nearPlane = cam.nearClipPlane;
    view.farPlane = cam.farClipPlane;
    view.orthographic = cam.orthographic;
    view.quality = quality();

    // Post-processing: the camera's volume, only at levels that have it.
    view.post = PostSettings{};
    if (view.quality.postProcessing)
        if (const PostProcessVolume* v = PostProcessVolume::For(*cam.gameObject())) {
            view.post.enabled = true;
            view.post.exposure = v->exposure;
            view.post.bloom = v->bloom;
            view.post.bloomIntensity = v->bloomIntensity;
            view.post.bloomThreshold = v->bloomThreshold;
            view.post.toneMapping = v->toneMapping;
            view.post.saturation = v->saturation;
            view.post.vignette = v->vignette;
        }

    // Lighting.
    const RenderSettings::State& rs = RenderSettings::Get();
    FrameLighting& L = view.lighting;
    L.ambientSky = Linear(rs.ambientSkyColor, rs.ambientIntensity);
    L.ambientEquator = Linear(rs.ambientEquatorColor, rs.ambientIntensity);
    L.ambientGround = Linear(rs.ambientGroundColor, rs.ambientIntensity);
    L.skyTop = Linear(rs.skyTopColor);
    L.skyHorizon = Linear(rs.skyHorizonColor);
    L.skyGround = Linear(rs.skyGroundColor);
    L.sunDiscSize = rs.sunDiscSize;
    L.fog = rs.fog;
    L.fogColor = Linear(rs.fogColor);
    L.fogStart = rs.fogStartDistance;
    // Keeps the fog range above zero even when the settings are reversed: start 100 and end 50
    // give an end of 100.01.
    L.fogEnd = std::max(rs.fogEndDistance, rs.fogStartDistance + 0.01f);
    L.hasSun = false;
    L.sunShadows = false;
    if (Light* sun = RenderSettings::ActiveSun()) {
        L.hasSun = true;
        L.sunDirection = sun->transform()->forward();
        // A negative intensity gives a black sun instead of one that subtracts light.
        L.sunColor = Linear(sun->color, std::max(0.0f, sun->intensity));
        L.sunShadows = view.quality.shadows && sun->shadows != LightShadows::None;
        // Either the quality level or the light can ask for soft edges, whereas shadows themselves
        // need the consent of both.
        L.softShadows = view.quality.softShadows || sun->shadows == LightShadows::Soft;
        L.shadowStrength = Mathf::Clamp01(sun->shadowStrength);
    }
    L.lightPositions.clear();
    L.lightColors.clear();
    L.lightSpots.clear();
    {
        struct Near {
            float d;
            Light* l;
        };
        static thread_local std::vector<Near> near;  // kept at its working size: no allocation per frame
        near.clear();
        for (Light* l : Light::enabledLights()) {
            // Directional lights are left out here, so the active sun is the one directional light
            // that reaches the view.
            if (l->type == LightType::Directional || l->intensity <= 0 || l->range <= 0) continue;
            // Distance to the edge of the light's reach, negative when the camera is inside it. A
            // light 30 away with range 10 scores 20 and ranks before one 25 away with range 2,
            // which scores 23.
            const float d = Vector3::Distance(l->transform()->position(), view.position) - l->range;
            if (d > cam.farClipPlane) continue;
            near.push_back({d, l});
        }
        std::sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.d < b.d; });
        // The lower bound turns a negative setting into no lights, and the upper one caps the
        // count at 8 whatever the quality says.
        const int keep = std::min(static_cast<int>(near.size()), std::clamp(view.quality.maxPointLights, 0, 8));
        for (int i = 0; i < keep; ++i) {
            Light* l = near[static_cast<std::size_t>(i)].l;
            const Vector3 p = l->transform()->position();
            // The three light arrays are parallel: index i must describe the same light in each.
            L.lightPositions.push_back({p.x, p.y, p.z, l->range});
            L.lightColors.push_back(Linear(l->color, l->intensity));
            const Vector3 f = l->transform()->forward();
            // A spot angle of 60 degrees stores cos(30), about 0.866. The clamp keeps the half
            // angle below 90 degrees and the cosine positive; -2 lies below any real cosine, so it
            // cannot be mistaken for a cone.
            const float cosHalf = l->type == LightType::Spot ? std::cos(Mathf::Clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad) : -2.0f;
            L.lightSpots.push_back({f.x, f.y, f.z, cosHalf});
        }
    }

    // Culling: renderers inside the camera's frustum on layers it sees.
    Plane4 planes[6];
    // Projection times view maps world space to clip space, so the planes come out in world space
    // and can be tested against world bounds directly.
    FrustumPlanes(view.projection * view.view, planes);
    const bool castersWanted = L.sunShadows;
    Plane4 shadowPlanes[6];
    // Without sun shadows the matrix keeps its earlier value, so it is meaningful only when
    // sunShadows is set.
    if (castersWanted) {
        view.shadowMatrix = SunShadowMatrix(cam, L.sunDirection, view.quality.shadowDistance, view.quality.shadowMapSize);
        FrustumPlanes(view.shadowMatrix, shadowPlanes);
    }
    // Levels of detail for this camera: renderers of the levels not shown sit out.
    for (LODGroup* g : LODGroup::enabledGroups()) {
        if (!g->gameObject()->activeInHierarchy()) continue;
        const int level = g->LevelFor(cam);
        // The hidden flag lives on the renderer and depends on the camera, so it is rewritten for
        // each view before the loop below reads it.
        for (std::size_t i = 0; i < g->lods.size(); ++i)
            for (const Ref<Renderer>& r : g->lods[i].renderers)
                if (Renderer* rr = r.get()) rr->SetLodHidden(static_cast<int>(i) != level);
    }
    for (Renderer* r : Renderer::enabledRenderers()) {
        SceneObject* o = r->gameObject();
        if (r->lodHidden() || !o->activeInHierarchy() || !cam.cullingMask.Contains(o->layer)) continue;
        const Bounds b = r->bounds();
        // Drawing and casting are decided separately: an object outside the picture can still
        // throw a shadow into it, and a ShadowsOnly renderer casts without being drawn.
        const bool inView = r->shadowCastingMode != ShadowCastingMode::ShadowsOnly && BoxInFrustum(planes, b);
        const bool casts = castersWanted && r->shadowCastingMode != ShadowCastingMode::Off && BoxInFrustum(shadowPlanes, b);
        if (!inView && !casts) continue;
        // Fetched after culling, so no mesh is requested for a renderer that neither shows nor
        // casts.
        const Mesh* mesh = r->meshToDraw();
        if (!mesh) continue;
        const Matrix4x4 model = r->drawMatrix();
        if (inView) {
            // Flags are only ever raised here, so after OnRender's reset they mean "seen by at
            // least one camera". The counter below counts a renderer once per camera that sees it.
            if (markVisible) r->SetVisible(true);
            ++stats_.visibleRenderers;
            AddItems(*r, *mesh, model, Vector3::Distance(b.center, view.position), view);
        }
        if (casts) AddCasters(*r, *mesh, model, view);
    }

    // Particles: camera-facing quads built for this camera.
    const Quaternion camRot = ct->rotation();
    for (ParticleSystem* ps : ParticleSystem::liveSystems()) {
        SceneObject* o = ps->gameObject();
        if (!o->activeInHierarchy() || !cam.cullingMask.Contains(o->layer) || ps->particleCount() == 0) continue;
        if (!BoxInFrustum(planes, ps->bounds())) continue;
        const Material* m = ps->material.get();
        if (!m || !m->shader()) continue;
        const Mesh* mesh = ps->BuildBillboards(view.position, camRot);
        if (!mesh || mesh->vertexCount() == 0) continue;
        stats_.particles += ps->particleCount();
        // The identity model means the quads' vertices are taken as world positions.
        DrawItem item{mesh, 0, m, Matrix4x4::identity(), Vector3::Distance(ps->bounds().center, view.position), false};
        if (m->shader()->blend() == BlendMode::Opaque) view.opaque.push_back(item);
        else view.transparent.push_back(item);
    }

    // Opaque: by queue, then grouped by shader and material; transparent: by queue, far to near.
    std::sort(view.opaque.begin(), view.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        // The queue always wins. Serial and material address merely bring equal state together,
        // and within one material nearer items go first so that the depth test can discard what
        // they cover.
        const int qa = a.material->renderQueue(), qb = b.material->renderQueue();
        if (qa != qb) return qa < qb;
        const auto sa = a.material->shader()->serial(), sb = b.material->shader()->serial();
        if (sa != sb) return sa < sb;
        if (a.material != b.material) return a.material < b.material;
        return a.distance < b.distance;
    });
    // Blending needs the farther surface drawn first, but the queue still ranks above distance:
    // queue 3000 at 5 metres precedes queue 3100 at 50. Equal items keep their insertion order,
    // which avoids flicker between frames.
    auto backToFront = [](const DrawItem& a, const DrawItem& b) {
        const int qa = a.material->renderQueue(), qb = b.material->renderQueue();
        if (qa != qb) return qa < qb;
        return a.distance > b.distance;
    };
    // Stable either way; the usual handful sorted in place (std::stable_sort takes a buffer).
    if (view.transparent.size() <= 64) InsertionSort(view.transparent, backToFront);
    else {
        static thread_local std::vector<DrawItem> buffer;  // kept at its working size
        StableSort(view.transparent, buffer, backToFront);
    }
    // Copied rather than taken, because later cameras in the frame show the same lines.
    view.lines = DebugDraw::lines();
    stats_.drawItems += static_cast<int>(view.opaque.size() + view.transparent.size());
    stats_.shadowCasters += static_cast<int>(view.shadowCasters.size());
}

// Building and drawing share view_ and the current camera, so one call must finish before another
// begins.
void RenderModule::DrawCameraNow(Camera& cam, bool markVisible) {
    Camera::SetCurrent(&cam);
    BuildView(cam, view_, markVisible);
    backend_->DrawCamera(view_);
    // Set whatever the backend did; ReadPixels handles a backend that has no picture to return.
    if (cam.targetTexture()) cam.targetTexture()->SetRendered(true);
    Camera::SetCurrent(nullptr);
}

void RenderModule::OnRender() {
    stats_ = Stats{};
    // Done once before the camera loop; clearing per camera would lose what earlier cameras saw.
    for (Renderer* r : Renderer::enabledRenderers()) r->SetVisible(false);
    backend_->BeginFrame(Screen::width(), Screen::height());

    // Sorting a copy leaves the engine's own camera list in order. Cameras of equal depth keep
    // their list order.
    cameras_ = Camera::allCameras();
    InsertionSort(cameras_, [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (Camera* cam : cameras_) {
        if (!cam->isActiveAndEnabled()) continue;
        ++stats_.cameras;
        DrawCameraNow(*cam, true);
    }

    // Drawn after the cameras so that it lies on top, and emptied afterwards so the next frame
    // does not repeat it.
    OverlayBatch& overlay = OverlayBatch::Instance();
    backend_->DrawOverlay(overlay);
    overlay.Clear();
    backend_->EndFrame();
    DebugDraw::Clear();
    stats_.drawCalls = backend_->drawCalls();
}

// Skips the active check and the begin and end of a frame, so a disabled camera can be rendered
// too. Visible flags stay as the last frame left them.
void RenderModule::RenderCamera(Camera& camera) { DrawCameraNow(camera, false); }

std::shared_ptr<Texture> RenderModule::CaptureScreen() { return backend_->ReadScreen(); }

} // namespace engine
