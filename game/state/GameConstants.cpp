/*
 * Builds the numbered preference keys: for 3 they are "Car3_Color", "Mission3_Stars" and
 * "CollectableBonus3".
 */
#include "game/state/GameConstants.h"

std::string GameConstants::CarColorKey(int carIndex) { return "Car" + std::to_string(carIndex) + "_Color"; }

std::string GameConstants::MissionStarsKey(int missionIndex) { return "Mission" + std::to_string(missionIndex) + "_Stars"; }

std::string GameConstants::CollectableBonusKey(int bonusNumber) { return CollectableBonus + std::to_string(bonusNumber); }
