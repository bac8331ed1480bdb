#pragma once

namespace engine {

// What a graphics backend keeps for a CPU-side asset (buffers, textures). Assets own it through
// this interface so their headers stay free of graphics types; the backend that made it is the
// only one that looks inside. Destroying it frees the graphics objects while the context lives.
class GpuResource {
public:
    virtual ~GpuResource() = default;
};

} // namespace engine
