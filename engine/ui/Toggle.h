#pragma once
#include "engine/assets/FieldCodec.h"
#include "engine/core/PersistentEvent.h"
#include "engine/ui/PointerClickHandler.h"
#include "engine/ui/Selectable.h"

namespace engine {

class ToggleGroup;

// An on/off control: a click flips it (in a group without switch-off, a click on the one that
// is on keeps it on). The graphic (a check mark) shows while on; onValueChanged tells the new value.
class Toggle : public Selectable, public PointerClickHandler {
    ENGINE_COMPONENT(Toggle, Selectable)
public:
    enum class ToggleTransition { None, Fade };

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    Ref<Graphic> graphic;
    // The group it belongs to (empty for none); change it in code with SetGroup.
    Ref<ToggleGroup> group;
    PersistentEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Sets the value and tells the listeners when it changed.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    // Moves it to another group (or none); joining while on switches the group's others off.
    void SetGroup(ToggleGroup* g);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnPointerClick(PointerEventData& eventData) override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void PlayEffect(bool instant);

    bool isOn_ = true;
    Ref<ToggleGroup> registered_;
};

template <> struct EnumNames<Toggle::ToggleTransition> {
    static std::vector<std::string> names() { return {"None", "Fade"}; }
};

} // namespace engine
