#pragma once
#include <memory>

#include "engine/render/RenderBackend.h"

namespace engine {

class Window;

// Draws frames with OpenGL 3.3 core or OpenGL ES 3.0 (one draw path, kept to what both have) into
// the window's context: a sun shadow map, the scene in linear high range at the quality's render scale, the sky,
// transparent surfaces and particles, debug lines, then bloom and tone mapping (or a plain
// conversion) to the screen, and the UI overlay on top. Assets are uploaded when first drawn and
// again when they changed.
class GLRenderBackend : public RenderBackend {
public:
    // A backend for the window's current context; nullptr (logged) when the context is unusable.
    static std::unique_ptr<GLRenderBackend> Create(Window& window);
    ~GLRenderBackend() override;

    // Whether backends made from now on may keep the scene in half floats where the context can
    // render into them (ES needs EXT_color_buffer_half_float); false forces the 8-bit fallback.
    static void AllowHalfFloatTargets(bool allow);
    // The context is OpenGL ES; the scene colour is in half floats (else 8 bits a channel).
    bool gles() const;
    bool halfFloatScene() const;

    bool drawsPixels() const override { return true; }
    void BeginFrame(int screenWidth, int screenHeight) override;
    void DrawCamera(const CameraView& view) override;
    void DrawOverlay(const OverlayBatch& batch) override;
    void EndFrame() override;
    std::shared_ptr<Texture> ReadScreen() override;
    std::shared_ptr<Texture> ReadTarget(const RenderTexture& target) override;
    int drawCalls() const override;

    struct Impl;

private:
    explicit GLRenderBackend(Window& window);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
