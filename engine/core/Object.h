#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object;

// Shared by an object and every weak handle to it; the target is cleared when the object dies.
struct LifeBlock {
    Object* target = nullptr;
};

// Base of everything a weak handle can point at: scene objects and components.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Process-wide unique id, never reused.
    std::uint64_t instanceId() const { return id_; }
    // True once destruction was requested (the object still lives until the end of the frame).
    bool IsPendingDestroy() const { return pendingDestroy_; }

    const std::shared_ptr<LifeBlock>& lifeBlock() const { return life_; }

protected:
    friend class Engine;
    friend class SceneObject;
    bool pendingDestroy_ = false;

private:
    std::shared_ptr<LifeBlock> life_;
    std::uint64_t id_;
};

} // namespace engine
