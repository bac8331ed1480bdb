/*
 * Treats the lists as parallel, one index per tab: selecting a tab shows its page and on button
 * and hides its off button.
 */
#include "game/ui/TabSwitcher.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(TabSwitcher) {
    t.Field("buttons", &TabSwitcher::buttons);
    t.Field("btnsOn", &TabSwitcher::btnsOn);
    t.Field("btnsOff", &TabSwitcher::btnsOff);
    t.Field("tabs", &TabSwitcher::tabs);
    t.Field("currentTab", &TabSwitcher::currentTab);
    t.Method("SelectTab", &TabSwitcher::SelectTab);
}

namespace {
// Bad indices and empty slots are skipped, so the lists may differ in length.
void Show(const std::vector<engine::Ref<engine::SceneObject>>& list, int i, bool on) {
    if (i >= 0 && i < static_cast<int>(list.size()))
        if (engine::SceneObject* o = list[static_cast<std::size_t>(i)].get()) o->SetActive(on);
}
} // namespace

void TabSwitcher::Awake() { SelectTab(0); }

void TabSwitcher::SelectTab(int i) {
    // The old tab closes first; in the reverse order, selecting the current tab again would hide
    // it.
    Show(btnsOn, currentTab, false);
    Show(tabs, currentTab, false);
    Show(btnsOff, currentTab, true);
    currentTab = i;
    Show(btnsOn, i, true);
    Show(tabs, i, true);
    Show(btnsOff, i, false);
}
