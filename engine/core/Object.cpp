/*
 * Ties each object's life block to its lifetime and numbers objects from 1.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::uint64_t> g_nextId{1};
}

Object::Object() : life_(std::make_shared<LifeBlock>()), id_(g_nextId++) { life_->target = this; }

Object::~Object() { life_->target = nullptr; }

} // namespace engine
