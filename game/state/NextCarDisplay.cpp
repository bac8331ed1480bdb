/*
 * Draws the progress towards the next car from two sources: ExpManager supplies the ladder
 * position and experience, GameData the car list and pictures. Start makes the first full refresh;
 * later enables and UpdateMe calls repeat it.
 */
#include "game/state/NextCarDisplay.h"

#include "engine/assets/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Sprite.h"
#include "game/state/ExpManager.h"
#include "game/state/GameData.h"
#include "game/state/NumberFormat.h"

ENGINE_REGISTER(NextCarDisplay) {
    t.Field("fill", &NextCarDisplay::fill);
    t.Field("car", &NextCarDisplay::car);
    t.Field("unlockedCars", &NextCarDisplay::unlockedCars);
    t.Field("lockIcon", &NextCarDisplay::lockIcon);
    t.Field("xpText", &NextCarDisplay::xpText);
    t.Field("txtUnlock", &NextCarDisplay::txtUnlock);
    t.Field("inited", &NextCarDisplay::inited);
    t.Method("UpdateMe", &NextCarDisplay::UpdateMe);
}

void NextCarDisplay::Start() { Refresh(); }

void NextCarDisplay::OnEnable() { UpdateMe(); }

// OnEnable comes before Start on a new component, so the flag holds back that early call and
// leaves the first draw to Start.
void NextCarDisplay::UpdateMe() {
    if (inited) Refresh();
}

void NextCarDisplay::Refresh() {
    ExpManager* exp = ExpManager::Instance.get();
    // Without a manager nothing is drawn and inited keeps its value.
    if (!exp) return;
    const int n = exp->FindNextCar();
    const float cur = exp->CountCurrentExpForCurrent(n);
    const float need = exp->CountNeedExpForCurrent(n);
    if (xpText) xpText->text = NumberFormat::Whole(cur) + "/" + NumberFormat::Whole(need);
    if (fill) fill->fillAmount = ExpManager::RungFill(cur, need);
    const auto& cars = GameData::carInfos();
    // The index is checked against the car list because the ladder position comes from another
    // class.
    if (car && n >= 0 && n < static_cast<int>(cars.size()))
        car->sprite = engine::Resources::TryLoad<engine::Sprite>(cars[static_cast<std::size_t>(n)].shopIcon);
    if (exp->AllOpened()) {
        if (txtUnlock) txtUnlock->SetActive(false);
        if (xpText) xpText->gameObject()->SetActive(false);
        if (lockIcon) lockIcon->SetActive(false);
        // Hides the bar's parent, so everything grouped with the fill disappears too.
        if (fill && fill->transform()->parent()) fill->transform()->parent()->gameObject()->SetActive(false);
    }
    if (unlockedCars)
        unlockedCars->text = std::to_string(exp->UnlockedCount()) + "/" + std::to_string(cars.size());
    inited = true;
}
