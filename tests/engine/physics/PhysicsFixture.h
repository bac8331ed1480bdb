/*
 * Builds small physics scenes for tests and records what the contacts in them do. The fixture's
 * helpers each create a named object, place it, give it a collider and hand back the pointer, so a
 * test can adjust it or add a recorder before stepping frames. The recorder then counts and logs
 * callbacks on its own object, and tests compare those counts between steps: enters one above
 * exits means one contact is still open.
 */
#pragma once
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

// Records every contact and trigger callback its object receives.
class ContactRecorder : public engine::Component {
    ENGINE_COMPONENT(ContactRecorder, engine::Component)
public:
    int enters = 0, stays = 0, exits = 0;
    int triggerEnters = 0, triggerStays = 0, triggerExits = 0;
    // Set only while enters is still 0, so later contacts don't replace it; zeroing enters makes
    // the next contact overwrite it.
    engine::Collision firstEnter;  // record of the first contact start
    engine::Collision lastStay;
    // In callback order, starts and ends only: stays are just counted, so the log doesn't grow
    // with every step of a resting contact.
    std::vector<std::string> log;  // "enter:Other", "exit:Other", "tenter:Other"...

    void OnCollisionEnter(const engine::Collision& c) override {
        if (enters++ == 0) firstEnter = c;
        log.push_back("enter:" + Name(c));
    }
    void OnCollisionStay(const engine::Collision& c) override {
        ++stays;
        lastStay = c;
    }
    void OnCollisionExit(const engine::Collision& c) override {
        ++exits;
        log.push_back("exit:" + Name(c));
    }
    void OnTriggerEnter(engine::Collider& c) override {
        ++triggerEnters;
        log.push_back("tenter:" + c.gameObject()->name);
    }
    void OnTriggerStay(engine::Collider&) override { ++triggerStays; }
    void OnTriggerExit(engine::Collider& c) override {
        ++triggerExits;
        log.push_back("texit:" + c.gameObject()->name);
    }

private:
    // A collision without an object is logged as "?" instead of dereferencing null.
    static std::string Name(const engine::Collision& c) { return c.gameObject ? c.gameObject->name : std::string("?"); }
};

// An engine with helpers to build small physics scenes.
class PhysicsFixture : public EngineFixture {
protected:
    // Gets no Rigidbody, unlike Box and Ball. The defaults put the top face at y = 0 (-0.5 + 1 /
    // 2), so a ball of radius 0.15 rests with its centre at 0.15.
    engine::SceneObject* Ground(const engine::Vector3& size = {20, 1, 20}, const engine::Vector3& at = {0, -0.5f, 0}) {
        auto* o = engine::SceneObject::Create("Ground");
        o->transform()->SetPosition(at);
        o->AddComponent<engine::BoxCollider>()->SetSize(size);
        return o;
    }
    // The size is the full edge length, not half: a unit box at y = 2 has its top at 2.5.
    engine::SceneObject* Box(const std::string& name, const engine::Vector3& at, float mass = 1,
                             const engine::Vector3& size = {1, 1, 1}) {
        auto* o = engine::SceneObject::Create(name);
        o->transform()->SetPosition(at);
        o->AddComponent<engine::BoxCollider>()->SetSize(size);
        o->AddComponent<engine::Rigidbody>()->SetMass(mass);
        return o;
    }
    engine::SceneObject* Ball(const std::string& name, const engine::Vector3& at, float radius = 0.5f, float mass = 1) {
        auto* o = engine::SceneObject::Create(name);
        o->transform()->SetPosition(at);
        o->AddComponent<engine::SphereCollider>()->SetRadius(radius);
        o->AddComponent<engine::Rigidbody>()->SetMass(mass);
        return o;
    }
    engine::PhysicsWorld& World() { return engine::PhysicsWorld::Get(); }
};
