#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/render/Material.h"

namespace engine {

class Mesh;

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

// Base of everything that draws a mesh with materials: one material per submesh slot, an enable
// flag, shadow flags, and whether a camera saw it in the last rendered frame.
//
// Shared materials are the ones assigned (often shared by many objects). `materials()` makes this
// renderer's own copies on first use, so changing them never shows on another object; the
// common "copy one slot and write the list back" works on sharedMaterials.
class Renderer : public Behaviour {
    ENGINE_COMPONENT(Renderer, Behaviour)
public:
    ~Renderer() override;

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    // Replaces the material list as given (no copies are made).
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> list);
    // Slot 0 (null when there is none).
    std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> m);

    // This renderer's own materials: every slot still holding a material it does not own is
    // replaced by a copy first ("<name> (Instance)"). Null slots stay null.
    const std::vector<std::shared_ptr<Material>>& GetMaterials();
    // Assigns a list as this renderer's own materials (not copied again later).
    void SetMaterials(std::vector<std::shared_ptr<Material>> list);
    // Slot 0 of GetMaterials (null when there is none).
    std::shared_ptr<Material> GetMaterial();
    int materialCount() const { return static_cast<int>(materials_.size()); }

    // Visible to at least one camera in the last rendered frame (false while disabled or when
    // nothing renders).
    bool isVisible() const { return visible_; }

    // World-space box around what is drawn (zero box at the object's position without a mesh).
    virtual Bounds bounds() const;
    // The mesh that is drawn this frame (skinned meshes: the skinned pose), or null.
    virtual const Mesh* meshToDraw() { return nullptr; }
    // Placement the drawn mesh's vertices are in (skinned meshes are drawn in world space).
    virtual Matrix4x4 drawMatrix() const;

    // Registered fields.
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;

    // Every enabled renderer on an active object (engine use: the render pass walks it).
    static const std::vector<Renderer*>& enabledRenderers();
    // Set by the render pass.
    void SetVisible(bool v) { visible_ = v; }
    // Hidden for the camera being drawn by its level-of-detail group (render pass use).
    bool lodHidden() const { return lodHidden_; }
    void SetLodHidden(bool h) { lodHidden_ = h; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Box of a local-space mesh bound placed by a matrix.
    static Bounds TransformBounds(const Bounds& local, const Matrix4x4& m);

private:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<const Material*> owned_;  // per slot: the material this renderer owns there
    bool visible_ = false;
    bool lodHidden_ = false;
    int registrySlot_ = -1;
};

} // namespace engine
