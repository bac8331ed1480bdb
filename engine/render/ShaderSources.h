#pragma once
// Every GLSL source of the engine in one place: the renderer's own passes and the bodies of the
// built-in material shaders (see BuiltinShaders). Each pass and material body is compiled after
// kPrelude, once with VERTEX and once with FRAGMENT defined.

namespace engine::glsl {

extern const char* const kPrelude;
extern const char* const kShadowSource;
extern const char* const kSkySource;
extern const char* const kLineSource;
extern const char* const kFullscreenVertex;
extern const char* const kDownSource;
extern const char* const kUpSource;
extern const char* const kCompositeSource;
extern const char* const kOverlaySource;

// Built-in material shaders.
extern const char* const kSurfaceVertex;
extern const char* const kLit;
extern const char* const kCarPaint;
extern const char* const kGlass;
extern const char* const kCarLight;
extern const char* const kUnlit;
extern const char* const kParticle;

} // namespace engine::glsl
