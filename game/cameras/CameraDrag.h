#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/DragHandler.h"
#include "engine/ui/PointerDownHandler.h"
#include "engine/ui/PointerUpHandler.h"

class CameraControl;

// The drag area of the garage screen: every drag movement turns the garage view.
class CameraDrag : public engine::Behaviour,
                   public engine::DragHandler,
                   public engine::PointerDownHandler,
                   public engine::PointerUpHandler {
    ENGINE_COMPONENT(CameraDrag, engine::Behaviour)
public:
    bool isPressing = false;
    // The view turned; the showroom's when not set.
    engine::Ref<CameraControl> cameraControl;

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
};
