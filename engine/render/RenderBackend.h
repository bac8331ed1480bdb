#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/render/RenderQuality.h"

namespace engine {

class Material;
class Mesh;
class OverlayBatch;
class RenderTexture;
class Texture;

// One submesh drawn with one material.
struct DrawItem {
    const Mesh* mesh = nullptr;
    int submesh = 0;
    const Material* material = nullptr;
    Matrix4x4 model;
    float distance = 0;  // from the camera, metres (sorting)
    bool receiveShadows = true;
};

// A line of the debug view, world space; an on-top line shows through what is in front of it.
struct DebugLine {
    Vector3 from, to;
    Color color;
    bool onTop = false;
};

// Light and sky of a frame, colours linear (intensity applied).
struct FrameLighting {
    bool hasSun = false;
    Vector3 sunDirection{0, -1, 0};  // direction the sunlight travels
    Vector3 sunColor{0, 0, 0};
    bool sunShadows = false;
    bool softShadows = false;
    float shadowStrength = 1.0f;
    Vector3 ambientSky, ambientEquator, ambientGround;
    Vector3 skyTop, skyHorizon, skyGround;
    float sunDiscSize = 0.03f;
    bool fog = false;
    Vector3 fogColor;
    float fogStart = 100, fogEnd = 800;
    // Point and spot lights: position + range, colour × intensity, spot direction + cos(half angle)
    // (w = -2 for point lights).
    std::vector<Vector4> lightPositions;
    std::vector<Vector3> lightColors;
    std::vector<Vector4> lightSpots;
};

// Post-processing in force for one camera.
struct PostSettings {
    bool enabled = false;
    float exposure = 1;
    bool bloom = true;
    float bloomIntensity = 0.6f;
    float bloomThreshold = 1.0f;
    bool toneMapping = true;
    float saturation = 1;
    float vignette = 0.2f;
};

// Everything the backend needs to draw one camera.
struct CameraView {
    RenderTexture* target = nullptr;  // null: the screen
    Rect viewport;                    // pixels of the target, origin bottom-left
    int clearFlags = 0;               // CameraClearFlags value
    Color background;                 // linear
    Matrix4x4 view, projection;
    Vector3 position;
    float nearPlane = 0.3f, farPlane = 1000;
    bool orthographic = false;
    RenderQuality quality;
    PostSettings post;
    FrameLighting lighting;
    Matrix4x4 shadowMatrix;           // world to shadow-map clip space
    std::vector<DrawItem> opaque;     // sorted, drawn in order
    std::vector<DrawItem> transparent;
    std::vector<DrawItem> shadowCasters;
    std::vector<DebugLine> lines;
};

// Where frames are drawn: a graphics API, or nothing at all (the null backend used by tests and
// headless runs without pictures). The render module does culling, skinning and sorting on the
// CPU either way and hands the backend finished lists.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // False for the backend that draws nothing.
    virtual bool drawsPixels() const = 0;
    // Starts a frame for a screen of the given drawable size (pixels).
    virtual void BeginFrame(int screenWidth, int screenHeight) = 0;
    virtual void DrawCamera(const CameraView& view) = 0;
    // Draws the overlay over the screen (window pixels, origin top-left).
    virtual void DrawOverlay(const OverlayBatch& batch) = 0;
    // Ends the frame (the window shows it).
    virtual void EndFrame() = 0;
    // The screen's last finished frame as a texture (rows top to bottom), or null.
    virtual std::shared_ptr<Texture> ReadScreen() = 0;
    // The picture last rendered into a target, or null.
    virtual std::shared_ptr<Texture> ReadTarget(const RenderTexture& target) = 0;
    // Draw calls issued in the last frame.
    virtual int drawCalls() const = 0;
};

} // namespace engine
