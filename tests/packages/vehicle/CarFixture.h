#pragma once
#include <cmath>
#include <string>

#include "engine/math/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "packages/vehicle/VehicleAssembler.h"
#include "packages/vehicle/VehicleController.h"
#include "support/EngineFixture.h"

// An engine with a flat ground and small cars built in code: a 1200 kg body with a box collider,
// made drivable by the vehicle assembler as the car builder does.
class CarFixture : public EngineFixture {
protected:
    static constexpr float kRideHeight = 0.45f;  // anchor height above the ground at rest

    // A flat ground of 50 m tiles (ray tests against one huge box lose precision), tilted
    // about the origin; `tiles` per side.
    engine::SceneObject* Ground(int tiles = 4, const engine::Quaternion& tilt = engine::Quaternion::identity()) {
        auto* o = engine::SceneObject::Create("Ground");
        o->transform()->SetRotation(tilt);
        const float tile = 50;
        for (int x = 0; x < tiles; ++x)
            for (int z = 0; z < tiles; ++z) {
                auto* t = engine::SceneObject::Create("Tile", o->transform());
                t->transform()->SetLocalPosition({(x - tiles * 0.5f + 0.5f) * tile, -0.5f, (z - tiles * 0.5f + 0.5f) * tile});
                t->AddComponent<engine::BoxCollider>()->SetSize({tile, 1, tile});
            }
        return o;
    }

    vehicle::VehicleSetup setup;  // what Car builds: the assembler's defaults, a small front-driven car

    vehicle::VehicleController* Car(const std::string& name, const engine::Vector3& at,
                                    const engine::Quaternion& rotation = engine::Quaternion::identity()) {
        auto* body = engine::SceneObject::Create(name);
        body->transform()->SetPositionAndRotation(at, rotation);
        auto* box = body->AddComponent<engine::BoxCollider>();
        box->SetSize({1.7f, 0.6f, 4.0f});
        box->SetCenter({0, 0.25f, 0});
        auto* rb = body->AddComponent<engine::Rigidbody>();
        rb->SetMass(1200);
        rb->SetCenterOfMass({0, 0.1f, 0.1f});
        return vehicle::VehicleAssembler::Assemble(*body, setup);
    }

    // Runs seconds of 50 Hz frames with the given driver inputs.
    void Drive(vehicle::VehicleController* car, float seconds, float throttle, float brake = 0, float steer = 0,
               float handbrake = 0) {
        car->input.enabled = false;
        car->input.SetThrottle(throttle);
        car->input.SetBrakes(brake);
        car->input.SetSteering(steer);
        car->input.SetHandbrake(handbrake);
        Frames(static_cast<int>(std::lround(seconds / 0.02f)));
    }

    static float Kmh(const vehicle::VehicleController* car) { return car->SpeedSigned() * 3.6f; }
    static float Yaw(const vehicle::VehicleController* car) {
        const engine::Vector3 f = car->transform()->forward();
        return std::atan2(f.x, f.z) * 57.29578f;
    }
};
