/*
 * Keeps two pointer flags and turns them, with interactability, into one state whose colour the
 * target graphic fades to. Pointer events change the flags and re-evaluate at once; Update
 * re-evaluates for changes no event announces. EvaluateAndTransition compares with the state last
 * shown, so a fade starts once per change instead of anew each frame.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/TypeBuilder.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

ENGINE_REGISTER(Selectable) {
    t.Field("interactable", &Selectable::interactable);
    t.Field("transition", &Selectable::transition);
    t.Field("colors", &Selectable::colors);
    t.Field("targetGraphic", &Selectable::targetGraphic);
    t.Method("SetInteractable", &Selectable::SetInteractable);
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(*gameObject());
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    // The order is the priority: a held control stays Pressed even after the pointer leaves it,
    // and a disabled one shows neither pointer state.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    // Forces a transition even when the state equals the one last shown.
    shownValid_ = false;
    EvaluateAndTransition(true);
}

void Selectable::OnDisable() {
    pointerInside_ = pointerDown_ = false;
    shownValid_ = false;
    // Called directly, so the graphic is left in its normal colour and not in the Disabled tint.
    DoStateTransition(SelectionState::Normal, true);
}

// Interactable flags and canvas groups may change at any time; follow them.
void Selectable::Update() { EvaluateAndTransition(false); }

void Selectable::EvaluateAndTransition(bool instant) {
    const SelectionState s = currentSelectionState();
    if (shownValid_ && s == shown_) return;
    shown_ = s;
    shownValid_ = true;
    DoStateTransition(s, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    if (transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic.get();
    if (!g) return;
    Color c = colors.normalColor;
    switch (state) {
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
    case SelectionState::Normal: break;
    }
    g->CrossFadeColor(c * colors.colorMultiplier, instant ? 0 : colors.fadeDuration, true, true);
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button() != PointerEventData::InputButton::Left || !IsInteractable()) return;
    pointerDown_ = true;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerUp(PointerEventData& e) {
    // Interactability isn't checked here, so a control switched off while held still clears its
    // pressed flag.
    if (e.button() != PointerEventData::InputButton::Left) return;
    pointerDown_ = false;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    // Tracked while not interactable too, so a control made interactable under the pointer turns
    // Highlighted in the next Update.
    pointerInside_ = true;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    EvaluateAndTransition(false);
}

} // namespace engine
