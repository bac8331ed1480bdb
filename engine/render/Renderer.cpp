/*
 * Maintains the list of enabled renderers that the render pass walks, and gives a renderer private
 * material copies on demand. registrySlot_ is the renderer's index in that list, or -1 when it is
 * not listed. owned_ runs parallel to the materials and remembers by address which ones belong to
 * this renderer alone.
 */
#include "engine/render/Renderer.h"

#include <cassert>
#include <cmath>

#include "engine/assets/AssetCodec.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

template <> struct EnumNames<ShadowCastingMode> {
    static std::vector<std::string> names() { return {"Off", "On", "TwoSided", "ShadowsOnly"}; }
};

ENGINE_REGISTER(Renderer) {
    t.Property("materials", &Renderer::sharedMaterials, &Renderer::SetSharedMaterials);
    t.Field("shadowCastingMode", &Renderer::shadowCastingMode);
    t.Field("receiveShadows", &Renderer::receiveShadows);
}

namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> r;
    return r;
}
} // namespace

// Leaves the list if still enabled, so no dangling pointer stays behind.
Renderer::~Renderer() {
    if (registrySlot_ >= 0) OnDisable();
}

const std::vector<Renderer*>& Renderer::enabledRenderers() { return Registry(); }

void Renderer::OnEnable() {
    if (registrySlot_ >= 0) return;
    registrySlot_ = static_cast<int>(Registry().size());
    Registry().push_back(this);
}

void Renderer::OnDisable() {
    visible_ = false;
    if (registrySlot_ < 0) return;
    auto& r = Registry();
    assert(r[static_cast<std::size_t>(registrySlot_)] == this);
    // The last entry fills the gap, which makes removal constant-time but changes the order:
    // removing A from [A, B, C] gives [C, B]. If this renderer is itself last, the writes are
    // harmless because its slot is set to -1 at the end.
    Renderer* last = r.back();
    r[static_cast<std::size_t>(registrySlot_)] = last;
    last->registrySlot_ = registrySlot_;
    r.pop_back();
    registrySlot_ = -1;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> list) {
    // Slots that still hold the material this renderer owned there stay owned.
    std::vector<const Material*> owned(list.size(), nullptr);
    // Ownership is matched per slot, so an owned material moved to another slot counts as shared
    // there.
    for (std::size_t i = 0; i < list.size() && i < owned_.size(); ++i)
        if (list[i] && list[i].get() == owned_[i]) owned[i] = owned_[i];
    materials_ = std::move(list);
    owned_ = std::move(owned);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    auto list = materials_;
    if (list.empty()) list.resize(1);
    list[0] = std::move(m);
    SetSharedMaterials(std::move(list));
}

// Clones shared materials on first access, so later edits affect this renderer alone. Repeated
// calls return the same copies, and null slots stay null.
const std::vector<std::shared_ptr<Material>>& Renderer::GetMaterials() {
    owned_.resize(materials_.size(), nullptr);
    for (std::size_t i = 0; i < materials_.size(); ++i) {
        if (!materials_[i] || materials_[i].get() == owned_[i]) continue;
        materials_[i] = Material::Instantiate(*materials_[i]);
        owned_[i] = materials_[i].get();
    }
    return materials_;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> list) {
    materials_ = std::move(list);
    owned_.assign(materials_.size(), nullptr);
    // The given materials count as owned, so GetMaterials will not clone them.
    for (std::size_t i = 0; i < materials_.size(); ++i) owned_[i] = materials_[i].get();
}

std::shared_ptr<Material> Renderer::GetMaterial() {
    const auto& m = GetMaterials();
    return m.empty() ? nullptr : m[0];
}

Bounds Renderer::bounds() const { return Bounds{transform()->position(), Vector3::zero()}; }

Matrix4x4 Renderer::drawMatrix() const { return transform()->localToWorldMatrix(); }

Bounds Renderer::TransformBounds(const Bounds& local, const Matrix4x4& m) {
    const Vector3 c = m.MultiplyPoint3x4(local.center);
    const Vector3 e = local.extents;
    Vector3 ext;
    // Absolute values give the smallest axis-aligned box around the turned one: extents (2, 1, 0)
    // rotated 90 degrees about z become (1, 2, 0).
    for (int row = 0; row < 3; ++row)
        ext[row] = std::fabs(m(row, 0)) * e.x + std::fabs(m(row, 1)) * e.y + std::fabs(m(row, 2)) * e.z;
    return Bounds{c, ext};
}

} // namespace engine
