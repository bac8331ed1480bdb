// Lamps that make their car's light material glow, crack and go dark.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "packages/vehicle/LightSource.h"
#include "support/EngineFixture.h"

using namespace vehicle;
using engine::Color;
using engine::Material;

namespace {
// Gives each test a renderer with two materials, the second being the light material. The fixture
// keeps its own pointer to that one, so tests can tell a lamp's private copy from the shared
// template.
class Emission : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        shared = std::make_shared<Material>("Crumple/CarLight");
        body = engine::SceneObject::Create("Body")->AddComponent<engine::MeshRenderer>();
        body->SetSharedMaterials({std::make_shared<Material>("Crumple/Lit"), shared});
    }
    // Builds a lamp aimed at slot 1 of the body. The settings are made before a frame has run, and
    // the tests call Frames(1) before they look at the material, since that is when the lamp sets
    // up its emission.
    LightSource* Lamp(int type, bool custom = true) {
        auto* o = engine::SceneObject::Create("Lamp", body->transform());
        auto* l = o->AddComponent<LightSource>();
        l->useEmission = true;
        l->intensity = 2;
        l->lightEmission.lightType = type;
        l->lightEmission.lightRenderer = body;
        l->lightEmission.materialIndex = 1;
        l->lightEmission.customCarLightShader = custom;
        return l;
    }
    std::shared_ptr<Material> shared;
    engine::MeshRenderer* body = nullptr;
};
} // namespace

TEST_F(Emission, ABrakeLampGlowsCracksAndBreaksOnItsOwnMaterialCopy) {
    LightSource* lamp = Lamp(1);
    // Added before the first frame, so the lamp can find it and switch it along with the glow.
    auto* bulb = lamp->gameObject()->AddComponent<engine::Light>();
    Frames(1);
    // Read after the frame, because the slot is replaced by then; fetched earlier it would still
    // be the template.
    auto own = body->sharedMaterials()[1];
    ASSERT_NE(own, shared) << "the car got its own copy of the light material";
    EXPECT_EQ(own, lamp->lightEmission._material);
    EXPECT_FALSE(own->IsKeywordEnabled("_BrakeLight"));  // the lamp starts off
    EXPECT_EQ(own->GetInt("_BackLightBreak"), 0);
    EXPECT_FALSE(bulb->enabled());
    const Color authored = shared->GetColor("_BrakeEmissionColor");

    lamp->TurnOn();
    EXPECT_TRUE(own->IsKeywordEnabled("_BrakeLight"));
    EXPECT_FLOAT_EQ(own->GetFloat("_BrakeLight"), 1);
    const Color glow = own->GetColor("_BrakeEmissionColor");
    EXPECT_FLOAT_EQ(glow.r, 2);  // intensity × multiplier, grey without noTexture
    EXPECT_FLOAT_EQ(glow.a, 2);
    EXPECT_TRUE(bulb->enabled());
    lamp->TurnOff();
    // Switching off has to undo all three parts: the float, the keyword and the emission colour.
    // One left behind could keep the lamp glowing.
    EXPECT_FLOAT_EQ(own->GetFloat("_BrakeLight"), 0);
    EXPECT_FALSE(own->IsKeywordEnabled("_BrakeLight"));
    EXPECT_FLOAT_EQ(own->GetColor("_BrakeEmissionColor").r, 0);

    lamp->CrackMe(true);
    EXPECT_EQ(own->GetInt("_BackLightBreak"), 1);
    lamp->TurnOn();
    EXPECT_TRUE(lamp->isOn);  // cracked still lights
    // Breaking differs from cracking: a cracked lamp still answers TurnOn, while a broken one
    // ignores it and leaves both glow and bulb dark.
    lamp->BrokeMe();
    lamp->TurnOn();
    EXPECT_FALSE(lamp->isOn);
    EXPECT_FLOAT_EQ(own->GetColor("_BrakeEmissionColor").r, 0);
    EXPECT_FALSE(bulb->enabled());
    // The template's material never changed.
    EXPECT_EQ(shared->GetInt("_BackLightBreak"), 0);
    // Had the lamp written to the shared material, every car using it would light up and crack
    // together.
    EXPECT_FLOAT_EQ(shared->GetColor("_BrakeEmissionColor").r, authored.r);
    EXPECT_FALSE(shared->IsKeywordEnabled("_BrakeLight"));
}

TEST_F(Emission, PlainEmissionAndTheLampsColour) {
    // Without the custom light shader the lamp uses the general _EMISSION keyword and colour
    // instead of the brake properties.
    LightSource* lamp = Lamp(0, false);
    lamp->color = Color(1, 0.5f, 0, 1);
    // With noTexture set, the lamp's own colour tints the glow; the first test leaves it unset and
    // gets grey.
    lamp->lightEmission.noTexture = true;
    lamp->lightEmission.multiplier = 0.5f;
    Frames(1);
    lamp->TurnOn();
    auto own = lamp->lightEmission._material;
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->IsKeywordEnabled("_EMISSION"));
    const Color c = own->GetColor("_EmissionColor");
    EXPECT_FLOAT_EQ(c.r, 1);  // colour × intensity 2 × multiplier 0.5
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.b, 0);
    // A reverse lamp has no break property: cracking shows nothing and breaks nothing.
    LightSource* reverse = Lamp(2);
    Frames(1);
    reverse->CrackMe(true);
    EXPECT_TRUE(reverse->lightEmission.brakeKeyword.empty());
}

TEST_F(Emission, MissingRendererOrPropertyIsReported) {
    // Capturing starts before the lamp exists, so an error logged during its setup is not missed.
    engine::LogCapture log;
    auto* lamp = engine::SceneObject::Create("Lamp")->AddComponent<LightSource>();
    lamp->useEmission = true;
    Frames(1);
    EXPECT_TRUE(log.Contains("No renderer selected for emission!", engine::LogLevel::Error));
    lamp->TurnOn();  // still turns on, just without glow
    EXPECT_TRUE(lamp->isOn);

    // Slot 1 now holds a material without an emission colour, so this lamp has a renderer but
    // nothing to write to. That is a different error from having no renderer at all, and the lamp
    // still has to switch on.
    body->SetSharedMaterials({std::make_shared<Material>("Crumple/Lit"), std::make_shared<Material>("Crumple/Unlit")});
    LightSource* odd = Lamp(1);
    Frames(1);
    EXPECT_TRUE(log.Contains("Material has no emission color id!", engine::LogLevel::Error));
    odd->TurnOn();
    EXPECT_TRUE(odd->isOn);
}
