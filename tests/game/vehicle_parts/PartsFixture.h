#pragma once
// A small car for the body-part tests: a kinematic body with the car's Sparkles, a vehicle
// controller whose head lamps glow on slot 1 of the body renderer ("Crumple/CarLight"), and panels
// built on demand: a panel under the body with its carrying bone, an inactive sway-joint source
// and an inactive loose collider.
#include <memory>
#include <string>

#include "engine/core/LayerMask.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/vehicle_parts/DetachableLight.h"
#include "game/vehicle_parts/DetachablePart.h"
#include "game/vehicle_parts/Sparkles.h"
#include "packages/vehicle/LightSource.h"
#include "packages/vehicle/VehicleController.h"
#include "support/EngineFixture.h"

class PartsFixture : public EngineFixture {
protected:
    struct Panel {
        DetachablePart* part = nullptr;
        engine::SceneObject* bone = nullptr;      // mainJoint's object
        engine::SceneObject* trim = nullptr;      // a plain child of the panel
        engine::SceneObject* col = nullptr;       // the loose collider
        engine::ConfigurableJoint* source = nullptr;  // cachedJoint
        engine::SceneObject* o() const { return part->gameObject(); }
        // Puts the carrying bone `d` metres from its rest place (along x).
        void Push(float d) const { bone->transform()->SetLocalPosition(rest + engine::Vector3(d, 0, 0)); }
        engine::Vector3 rest{0.2f, 0.1f, 0.3f};
    };

    void SetUp() override {
        EngineFixture::SetUp();
        BuildCar();
    }

    void BuildCar() {
        car = engine::SceneObject::Create("Car");
        car->SetActive(false);  // woken once built, as a template copy wakes
        body = car->AddComponent<engine::Rigidbody>();
        body->SetIsKinematic(true);
        sparkles = car->AddComponent<Sparkles>();
        renderer = car->AddComponent<engine::MeshRenderer>();
        lightMaterial = std::make_shared<engine::Material>("Crumple/CarLight");
        renderer->SetSharedMaterials({std::make_shared<engine::Material>("Crumple/Lit"), lightMaterial,
                                      std::make_shared<engine::Material>("Crumple/CarLight")});
        controller = car->AddComponent<vehicle::VehicleController>();
        lowBeam = Lamp("Head", controller->lightsManager.lowBeamLights, 0);
        highBeam = Lamp("HighBeam", controller->lightsManager.highBeamLights, 0);
        brake = Lamp("Brake", controller->lightsManager.brakeLights, 1, 2);  // another slot
    }

    vehicle::LightSource* Lamp(const std::string& name, vehicle::LightGroup& group, int type, int slot = 1) {
        auto* o = engine::SceneObject::Create(name, car->transform());
        auto* l = o->AddComponent<vehicle::LightSource>();
        l->useEmission = true;
        l->lightEmission.lightType = type;
        l->lightEmission.lightRenderer = renderer;
        l->lightEmission.materialIndex = slot;
        l->lightEmission.customCarLightShader = true;
        group.lightSources.emplace_back(l);
        return l;
    }

    Panel MakePanel(const std::string& name, bool withLight = false) {
        Panel p;
        engine::SceneObject* o = engine::SceneObject::Create(name, car->transform());
        o->transform()->SetLocalPosition({0, 0.2f, 1.5f});
        p.bone = engine::SceneObject::Create(name + "_Bone", o->transform());
        p.bone->transform()->SetLocalPosition(p.rest);
        p.trim = engine::SceneObject::Create("Trim", o->transform());
        p.col = engine::SceneObject::Create("Col", o->transform());
        p.col->AddComponent<engine::BoxCollider>();
        p.col->SetActive(false);
        engine::SceneObject* holder = engine::SceneObject::Create("SwayJoint", o->transform());
        holder->SetActive(false);
        p.source = holder->AddComponent<engine::ConfigurableJoint>();
        p.source->connectedBody = body;
        p.source->anchor = {0.5f, 0, 0};
        p.source->angularYMotion = engine::ConfigurableJointMotion::Limited;
        p.source->angularYLimit.limit = 40;
        p.source->xMotion = p.source->yMotion = p.source->zMotion = engine::ConfigurableJointMotion::Locked;
        p.source->xDrive.positionSpring = 123;  // drives are not copied
        p.part = o->AddComponent<DetachablePart>();
        p.part->mainJoint = p.bone->transform();
        p.part->cachedJoint = p.source;
        p.part->col = p.col;
        if (withLight) {
            auto* light = o->AddComponent<DetachableLight>();
            light->materialIndex = 1;
            light->myCar = car;
        }
        return p;
    }

    // Runs one physics step with the bone at displacement d.
    void StepAt(const Panel& p, float d) {
        p.Push(d);
        Frames(1);
    }

    static int SphereLayer() { return engine::LayerMask::NameToLayer("Sphere"); }

    engine::SceneObject* car = nullptr;
    engine::Rigidbody* body = nullptr;
    Sparkles* sparkles = nullptr;
    engine::MeshRenderer* renderer = nullptr;
    std::shared_ptr<engine::Material> lightMaterial;
    vehicle::VehicleController* controller = nullptr;
    vehicle::LightSource* lowBeam = nullptr;
    vehicle::LightSource* highBeam = nullptr;
    vehicle::LightSource* brake = nullptr;
};
