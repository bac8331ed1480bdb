#pragma once

namespace engine {

// The engine's own shaders, registered under their names on first use of Shader::Find:
// "Crumple/Lit" (lit opaque with emission), "Crumple/CarPaint", "Crumple/Glass" (see-through, with
// crack and broken properties), "Crumple/CarLight" (per-type light keywords), "Crumple/Unlit",
// "Crumple/Particle" (alpha blended) and "Crumple/ParticleAdditive".
class BuiltinShaders {
public:
    static void RegisterAll();
};

} // namespace engine
