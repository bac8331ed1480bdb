#include "game/lab/MapScene.h"

void BuildHighlands(MapScene&) {}
