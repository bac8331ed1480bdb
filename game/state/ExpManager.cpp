/*
 * Keeps the experience total and answers unlock questions about the cars. Awake loads the total
 * from the store; AddExp changes it, redraws and saves at once. The ladder queries read the price
 * list afresh through GameData and compare it with the total, so an unlock is computed here, not
 * stored. PreviousLadderCar and the two Count functions turn the total into progress within one
 * rung, which RungFill can express as a share.
 */
#include "game/state/ExpManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/state/GameConstants.h"
#include "game/state/GameData.h"
#include "game/state/NumberFormat.h"
#include "game/state/PrefsSaver.h"

ENGINE_REGISTER(ExpManager) {
    t.Field("expCurrent", &ExpManager::expCurrent);
    t.Field("expToLevel", &ExpManager::expToLevel);
    t.Field("txt", &ExpManager::txt);
    t.Field("fill", &ExpManager::fill);
}

namespace {
int PriceCount() {
    const auto* p = GameData::prices();
    return p ? static_cast<int>(p->size()) : 0;
}
} // namespace

void ExpManager::Awake() {
    // A duplicate leaves before it touches the store; Start and OnDestroy compare with Instance,
    // so it neither draws nor clears the survivor's reference.
    if (ExpManager* other = Instance.get(); other && other != this) {
        engine::SceneObject::Destroy(gameObject());
        return;
    }
    Instance = this;
    if (transform()->parent()) transform()->SetParent(nullptr);
    engine::SceneObject::DontDestroyOnLoad(gameObject());
    expCurrent = PrefsSaver::GetFloat(GameConstants::TotalExp, 0);
}

void ExpManager::Start() {
    if (Instance.get() == this) UpdateCanvas();
}

void ExpManager::OnDestroy() {
    if (Instance.get() == this) Instance.Reset();
}

void ExpManager::AddExp(float val) {
    expCurrent += val;
    UpdateCanvas();
    SaveExp();
}

void ExpManager::SaveExp() { PrefsSaver::SetFloat(GameConstants::TotalExp, expCurrent); }

void ExpManager::UpdateCanvas() {
    if (fill) fill->fillAmount = RungFill(expCurrent, expToLevel);
    if (txt) txt->text = NumberFormat::Whole(expCurrent) + "/" + NumberFormat::Whole(expToLevel);
}

float ExpManager::GetNeedExp(int carIndex) const {
    const auto* p = GameData::prices();
    if (!p || carIndex < 0 || carIndex >= static_cast<int>(p->size())) return 0;
    return static_cast<float>((*p)[static_cast<std::size_t>(carIndex)].price);
}

bool ExpManager::IsLadderCar(int carIndex) {
    const auto* p = GameData::prices();
    return p && carIndex >= 0 && carIndex < static_cast<int>(p->size()) &&
           (*p)[static_cast<std::size_t>(carIndex)].priceType == PriceType::Level;
}

int ExpManager::PreviousLadderCar(int carIndex) {
    // An index past the list is cut to its size: for 9 with 4 prices the search starts at 3.
    for (int i = std::min(carIndex, PriceCount()) - 1; i >= 0; --i)
        if (IsLadderCar(i)) return i;
    return -1;
}

// Goes by list order, not by price: the first unreached ladder car ends the search even when a
// later one is cheaper.
int ExpManager::FindNextCar() const {
    int last = 0;
    for (int i = 0, n = PriceCount(); i < n; ++i) {
        if (!IsLadderCar(i)) continue;
        if (expCurrent < GetNeedExp(i)) return i;
        last = i;
    }
    return last;
}

bool ExpManager::AllOpened() const {
    for (int i = 0, n = PriceCount(); i < n; ++i)
        if (IsLadderCar(i) && expCurrent < GetNeedExp(i)) return false;
    return true;
}

float ExpManager::CountNeedExpForCurrent(int carIndex) const {
    // With ladder prices 1000 and 2500 and a total of 1600, the second rung needs 1500 and
    // CountCurrentExpForCurrent gives 600, a fill of 0.4.
    const int prev = PreviousLadderCar(carIndex);
    return prev < 0 ? GetNeedExp(carIndex) : GetNeedExp(carIndex) - GetNeedExp(prev);
}

float ExpManager::CountCurrentExpForCurrent(int carIndex) const {
    const int prev = PreviousLadderCar(carIndex);
    // Negative while the total is still below the previous ladder car's price.
    return prev < 0 ? expCurrent : expCurrent - GetNeedExp(prev);
}

int ExpManager::UnlockedCount() const {
    const auto* p = GameData::prices();
    if (!p) return 0;
    int count = 0;
    for (int i = 0, n = static_cast<int>(p->size()); i < n; ++i) {
        const PriceType type = (*p)[static_cast<std::size_t>(i)].priceType;
        if (type == PriceType::Level ? expCurrent >= GetNeedExp(i) : (type == PriceType::Ads || static_cast<int>(type) == 3))
            ++count;
    }
    return count;
}

float ExpManager::RungFill(float cur, float need) { return need > 0 ? cur / need : 1.0f; }
