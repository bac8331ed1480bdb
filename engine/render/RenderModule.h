#pragma once
#include <memory>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderQuality.h"

namespace engine {

class Camera;
class Renderer;
class Texture;
class Window;

// The render pass of the engine loop (step 5). Every frame it draws the enabled cameras by depth:
// culls the enabled renderers against each camera (setting their visible flags), skins the visible
// skinned meshes, builds particle billboards, sorts and hands the lists to the backend, then
// draws the screen overlay (UI) and shows the frame. It starts with the null backend, which draws
// nothing; UseGraphics switches to OpenGL drawing into a window (an off-screen one without a
// display). Made on demand: cameras add it to the engine when they wake up.
class RenderModule : public EngineModule {
public:
    RenderModule();
    ~RenderModule() override;

    int order() const override { return 1000; }
    void OnRender() override;

    // Draws with OpenGL into the window's context from now on. False (logged) when the context
    // lacks what the renderer needs; the null backend then stays.
    bool UseGraphics(Window& window);
    // Back to the backend that draws nothing.
    void UseNullBackend();
    // Draws with the given backend from now on (another graphics API, or a test's own).
    void UseBackend(std::unique_ptr<RenderBackend> backend);
    bool drawsPixels() const { return backend_->drawsPixels(); }
    RenderBackend& backend() { return *backend_; }

    // Draws one camera now into its target (screen or texture), outside the frame's pass.
    void RenderCamera(Camera& camera);
    // The screen as shown by the last frame (rows top to bottom), or null without pixels.
    std::shared_ptr<Texture> CaptureScreen();

    // The quality settings in force (from the current quality level).
    RenderQuality quality() const;

    // What the last frame did (tests, benchmarks).
    struct Stats {
        int cameras = 0;
        int visibleRenderers = 0;
        int drawItems = 0;
        int shadowCasters = 0;
        int particles = 0;
        int drawCalls = 0;
    };
    const Stats& stats() const { return stats_; }

private:
    void BuildView(Camera& camera, CameraView& view, bool markVisible);
    void DrawCameraNow(Camera& camera, bool markVisible);

    std::unique_ptr<RenderBackend> backend_;
    Window* window_ = nullptr;
    Stats stats_;
    std::vector<Camera*> cameras_;
    CameraView view_;  // reused between cameras and frames
};

} // namespace engine
