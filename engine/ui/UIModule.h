#pragma once
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/render/OverlayBatch.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RaycastResult.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

class Canvas;
class Graphic;

// The UI's place in the engine loop. Each frame, after all LateUpdates: fades advance, canvas
// scalers set their scale, layout groups and size fitters place their children, rectangles are
// written to their Transforms. At render time it draws every canvas, in sorting order, into a
// draw list (screen pixels) for the overlay. It owns the event system that routes pointers:
// each frame, after the input module, the mouse (buttons as pointers -1, -2, -3, hover and the
// wheel) where there is one, and the fingers (pointers by finger id) where there is no mouse or
// the mouse does not stand in for a finger.
class UIModule : public EngineModule {
public:
    UIModule();
    ~UIModule() override;

    // The current engine's UI module (added on first use) / nullptr when there is none.
    static UIModule& Get();
    static UIModule* Find();

    // Runs before the renderer, so the overlay holds this frame's UI when the renderer draws.
    int order() const override { return 50; }
    void OnBeginFrame() override;
    void OnAfterLateUpdate() override;
    void OnRender() override;
    void OnSceneUnloading(Scene&) override;

    // Screen size in pixels (the window's drawable size, see Screen); canvases fill it.
    Vector2 screenSize() const;
    // Sets the screen size (what the window does; tests without a window do it themselves).
    void SetScreenSize(const Vector2& pixels);

    EventSystem& eventSystem() { return events_; }

    // Brings scales, layouts and placements up to date now (the loop does it every frame).
    void UpdateLayout();
    // The frame's quads for every canvas, bottom to top (the loop does it at render time).
    const UIDrawList& BuildDrawList();
    const UIDrawList& drawList() const { return drawList_; }
    // Hands the draw list to the renderer's screen overlay (the loop does it at render time when
    // the engine renders: the renderer draws and clears the overlay).
    void SubmitToOverlay();
    // UI elements under a screen point that take pointers, top-most first.
    void Raycast(const Vector2& screenPoint, std::vector<RaycastResult>& out) const;

    // Canvases in the order they draw (enabled ones; nested ones with overridden sorting too).
    std::vector<Canvas*> SortedCanvases() const;

    void RegisterCanvas(Canvas* c);
    void UnregisterCanvas(Canvas* c);
    void TrackFade(Graphic* g);

private:
    template <typename F> void WalkCanvases(F&& onGraphic) const;
    // Feeds this frame's mouse and touches from Input to the event system.
    void RouteInput();

    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<Graphic>> fades_;
    mutable std::vector<Canvas*> sorted_;  // scratch for the canvas walk
    Vector2 lastMouse_{-1e9f, -1e9f};
    std::vector<OverlayBatch::Vertex> corners_;
    UIDrawList drawList_;
    EventSystem events_;
};

} // namespace engine
