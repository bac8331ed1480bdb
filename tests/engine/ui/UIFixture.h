#pragma once
#include <string>

#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIModule.h"
#include "support/EngineFixture.h"

// A 800 x 600 screen with one canvas at scale 1 (world space = screen pixels, y up).
class UIFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ui = &engine::UIModule::Get();
        ui->SetScreenSize({800, 600});
        canvasObject = engine::SceneObject::Create("Canvas");
        canvasObject->AddComponent<engine::RectTransform>();
        canvas = canvasObject->AddComponent<engine::Canvas>();
        ui->UpdateLayout();
    }

    engine::EventSystem& events() { return ui->eventSystem(); }

    // A child with a rectangle: anchored at the parent's centre unless anchors are given.
    engine::RectTransform* Element(const std::string& name, engine::Transform* parent, engine::Vector2 pos, engine::Vector2 size,
                                   engine::Vector2 anchor = {0.5f, 0.5f}) {
        engine::SceneObject* o = engine::SceneObject::Create(name, parent ? parent : canvasObject->transform());
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->SetAnchors(anchor, anchor);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    // An element with a white image (so it takes pointers).
    engine::Image* ImageElement(const std::string& name, engine::Transform* parent, engine::Vector2 pos, engine::Vector2 size) {
        return Element(name, parent, pos, size)->gameObject()->AddComponent<engine::Image>();
    }
    // Screen point of a canvas-space position relative to the screen centre.
    static engine::Vector2 Centre(float dx = 0, float dy = 0) { return {400 + dx, 300 + dy}; }

    engine::UIModule* ui = nullptr;
    engine::SceneObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
};
