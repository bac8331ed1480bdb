#pragma once
#include "engine/render/RenderBackend.h"

namespace engine {

// The backend that draws nothing: unit tests and headless runs without pictures. It counts what it
// would have drawn so tests can see what the render pass submitted.
class NullRenderBackend : public RenderBackend {
public:
    bool drawsPixels() const override { return false; }
    void BeginFrame(int, int) override { calls_ = 0; }
    void DrawCamera(const CameraView& view) override {
        calls_ += static_cast<int>(view.opaque.size() + view.transparent.size() + view.shadowCasters.size());
    }
    void DrawOverlay(const OverlayBatch&) override {}
    void EndFrame() override {}
    std::shared_ptr<Texture> ReadScreen() override { return nullptr; }
    std::shared_ptr<Texture> ReadTarget(const RenderTexture&) override { return nullptr; }
    int drawCalls() const override { return calls_; }

private:
    int calls_ = 0;
};

} // namespace engine
