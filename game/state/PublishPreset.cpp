/*
 * Registers a catalogue loader for PublishPreset during static initialisation.
 */
#include "game/state/PublishPreset.h"

#include "game/state/CatalogueLoader.h"

namespace {
[[maybe_unused]] const bool g_loader = RegisterCatalogueLoader<PublishPreset>();
}
