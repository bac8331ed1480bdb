/*
 * Registers the JSON loader for the car list during static initialisation.
 */
#include "game/state/CarsData.h"

#include "game/state/CatalogueLoader.h"

namespace {
[[maybe_unused]] const bool g_loader = RegisterCatalogueLoader<CarsData>();
}
