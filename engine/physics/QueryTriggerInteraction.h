#pragma once
#include <string>
#include <vector>

namespace engine {

template <typename E> struct EnumNames;

// Whether a cast or overlap query reports trigger colliders (UseGlobal: Physics::queriesHitTriggers).
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// Names used in content files.
template <> struct EnumNames<QueryTriggerInteraction> {
    static std::vector<std::string> names() { return {"UseGlobal", "Ignore", "Collide"}; }
};

} // namespace engine
