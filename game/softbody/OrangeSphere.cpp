#include "game/softbody/OrangeSphere.h"

#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(OrangeSphere) {}
