#pragma once
// Every GLSL source of the engine in one place: the renderer's own passes and the bodies of the
// built-in material shaders (see BuiltinShaders). Each pass and material body is compiled after
// the dialect's version line and kPrelude, once with VERTEX and once with FRAGMENT defined; the
// same text serves GLSL 3.30 core and GLSL ES 3.00.

namespace engine::glsl {

// The first lines of every stage: desktop GLSL, or ES with its default precisions.
extern const char* const kVersionCore;
extern const char* const kVersionEs;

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
