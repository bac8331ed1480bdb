// Paint and the see-through body on the catalogue's cars: the garage colour on a paint of the
// car's own shared by all its panels, a stale colour index kept harmless, parked placeholders
// keeping their paint, traffic cars in a catalogue colour, and the see-through switch leaving the
// old car whole when the player changes cars.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/vehicle_parts/CarCustomizer.h"
#include "engine/render/MeshRenderer.h"
#include "game/vehicle_parts/GlassMaterial.h"
#include "game/vehicle_parts/MaterialColorChanger.h"
#include "game/vehicle_parts/TransparencyManager.h"
#include "game/vehicles/SpawnerFixture.h"
#include "packages/traffic/TrafficVehicle.h"

using engine::SceneObject;

namespace {

// A null slot or a material without a shader counts as not painted. The test is on the shader's
// name, so a panel drops out of PaintsOf as soon as its material is swapped for one with another
// shader, whatever its colour.
bool IsPaint(const std::shared_ptr<engine::Material>& m) { return m && m->shader() && m->shader()->name() == "Crumple/CarPaint"; }

// Every paint material on the car's panels.
std::set<engine::Material*> PaintsOf(const SceneObject& car) {
    // Keyed by pointer, so panels that share one material add a single entry and a size of 1 means
    // one shared instance. Two copies of the same colour would count as two. Comparing two of
    // these sets therefore compares identity, not colour.
    std::set<engine::Material*> out;
    for (auto* r : car.GetComponentsInChildren<engine::SkinnedMeshRenderer>(true))
        for (const auto& m : r->sharedMaterials())
            if (IsPaint(m)) out.insert(m.get());
    return out;
}

// The index is cast without a range check, so a caller must pass one that exists; -1 would turn
// into a huge subscript.
engine::Color Catalogue(int i) { return GameData::carColorInfos()[static_cast<std::size_t>(i)]->color; }

} // namespace

class Paint : public SpawnerFixture {};

TEST_F(Paint, TheGarageColourGoesOnAPaintOfTheCarsOwn) {
    ASSERT_GE(GameData::carColorInfos().size(), 4u);
    // Chosen before any car exists, so that both cars take it up as they spawn, without a repaint
    // call.
    session->currentColor = 3;
    VehicleSpawner* s = MakeSpawner();
    Frames(1);
    s->SpawnExtraCar();
    Frames(2);
    ASSERT_EQ(s->GetNumOfVehicles(), 2);
    const auto first = PaintsOf(*s->GetCar(0)), second = PaintsOf(*s->GetCar(1));
    ASSERT_EQ(first.size(), 1u) << "every panel shares the car's one paint";
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(*first.begin(), *second.begin()) << "each car paints its own copy";
    EXPECT_EQ((*first.begin())->color(), Catalogue(3));
    const auto shared = engine::Resources::Load<engine::Material>("Materials/CarPaint");
    EXPECT_NE(shared->color(), Catalogue(3)) << "the template's paint is untouched";

    // The garage repaints the car in place, on the same copy.
    auto* custom = s->GetCar(0)->GetComponent<CarCustomizer>();
    // Changing the session alone repaints nothing; RepaintMe is what carries the new index to the
    // car. The second car gets no such call and so still shows colour 3 at the end.
    session->currentColor = 5;
    custom->RepaintMe();
    // The same pointer as before the repaint: the existing copy is recoloured, and no further copy
    // is made on each visit to the garage.
    EXPECT_EQ(PaintsOf(*s->GetCar(0)), first);
    EXPECT_EQ((*first.begin())->color(), Catalogue(5));
    EXPECT_EQ((*second.begin())->color(), Catalogue(3));
}

TEST_F(Paint, AStaleColourIndexKeepsThePaint) {
    const auto before = engine::Resources::Load<engine::Material>("Materials/CarPaint")->color();
    // One index below the range and one above it. They also place the two cars at x = -5 and x =
    // 495, well clear of each other.
    for (int stale : {-1, 99}) {
        session->currentColor = stale;
        // Opened before the car is made and renewed on each pass, so the warning found below
        // belongs to this index and not to the previous one.
        engine::LogCapture log;
        SceneObject* car = SceneObject::Instantiate(*GameData::LoadCarTemplate(0), {5.0f * stale, 1, 0}, {});
        Frames(1);
        EXPECT_TRUE(log.Contains("is not in the catalogue", engine::LogLevel::Warning)) << stale;
        for (engine::Material* m : PaintsOf(*car)) EXPECT_EQ(m->color(), before) << stale;
        // The direct call reports a refused index through its return value, not only through the
        // log.
        EXPECT_FALSE(car->GetComponent<CarCustomizer>()->SetColor(stale));
    }
}

TEST_F(Paint, PlaceholdersKeepTheirPaintAndTrafficCarsWearACatalogueColour) {
    session->currentColor = 2;
    const auto tmpl = GameData::LoadCarTemplate(0);
    SceneObject* parked = SceneObject::Instantiate(*tmpl, {0, 1, 0}, {});
    // Switched off while the flag is set, so that ignoreColor is in place before the car wakes
    // again and runs its first frame with session colour 2.
    parked->SetActive(false);
    parked->GetComponent<CarCustomizer>()->ignoreColor = true;
    parked->SetActive(true);
    SceneObject* traffic = SceneObject::Instantiate(*tmpl, {10, 1, 0}, {});
    // Here too the component goes on while the car is off, so the car already counts as traffic
    // when its first frame runs.
    traffic->SetActive(false);
    traffic->AddComponent<traffic::TrafficVehicle>();
    traffic->SetActive(true);
    Frames(1);
    const auto template_ = engine::Resources::Load<engine::Material>("Materials/CarPaint");
    // Compared by pointer: a parked car keeps the template's very material, where an equal-looking
    // copy would fail.
    for (engine::Material* m : PaintsOf(*parked)) EXPECT_EQ(m, template_.get());
    const auto trafficPaint = PaintsOf(*traffic);
    ASSERT_EQ(trafficPaint.size(), 1u);
    bool inCatalogue = false;
    // The test does not fix which colour a traffic car gets, so one match anywhere in the
    // catalogue is enough.
    for (const auto& c : GameData::carColorInfos()) inCatalogue |= c->color == (*trafficPaint.begin())->color();
    EXPECT_TRUE(inCatalogue);
}

TEST_F(Paint, TheSeeThroughBodyGoesBackOntoItsCarBeforeTheSwitch) {
    auto* glass = SceneObject::Create("TransparencyManager")->AddComponent<TransparencyManager>();
    VehicleSpawner* s = MakeSpawner();
    Frames(1);
    s->SpawnExtraCar();
    Frames(2);
    SceneObject* driven = s->GetCurrentCar();
    // Remembered before the switch as pointers, so the later comparison asks for the same material
    // instance and not for a fresh one in the same colour.
    const auto paint = PaintsOf(*driven);
    ASSERT_EQ(paint.size(), 1u);
    std::vector<bool> events;
    // The listener writes into a local vector by reference, so it records each notification in
    // order, repeats included.
    glass->IsOn.AddListener([&](bool on) { events.push_back(on); });
    glass->ToggleMode();
    EXPECT_TRUE(glass->isOn);
    EXPECT_TRUE(PaintsOf(*driven).empty()) << "every painted panel turns see-through";
    int seeThrough = 0;
    for (auto* r : driven->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true))
        for (const auto& m : r->sharedMaterials()) seeThrough += m && m->name() == "SeeThroughBody";
    EXPECT_GT(seeThrough, 5);

    s->ChangeCar();
    EXPECT_FALSE(glass->isOn);
    EXPECT_EQ(PaintsOf(*driven), paint) << "the old car has its paint back";
    EXPECT_EQ(PaintsOf(*s->GetCurrentCar()).size(), 1u) << "the new car is not see-through";
    // Switching on gives one true, while changing the car gives false twice. A listener has to put
    // up with a repeated false.
    EXPECT_EQ(events, (std::vector<bool>{true, false, false}));
}

TEST_F(Paint, TheSelfContainedPainterColoursEachKindOnTheRenderersOwnMaterials) {
    const auto shared = std::make_shared<engine::Material>("Crumple/CarPaint");
    auto renderer = [&](const char* name) {
        auto* r = SceneObject::Create(name)->AddComponent<engine::MeshRenderer>();
        // Both slots of both renderers point at one material, so painting it in place would colour
        // all four slots and the last checks would fail.
        r->SetSharedMaterials({shared, shared});
        return r;
    };
    engine::MeshRenderer* body = renderer("Body");
    engine::MeshRenderer* wheel = renderer("Wheel");
    SceneObject* o = SceneObject::Create("Painter");
    // Kept inactive until the lists are filled, because the painter applies itself on waking and
    // has to find its renderers by then.
    o->SetActive(false);
    auto* painter = o->AddComponent<MaterialColorChanger>();
    painter->autoApplyOnAwake = true;
    painter->renderers = {{body, 1}};
    painter->wheelsRenderers = {{wheel, 0}, {wheel, 7}};  // slot 7 does not exist
    o->SetActive(true);
    ASSERT_EQ(painter->materials.size(), 1u);
    // Two entries were given but one material results: the renderer has slots 0 and 1 only, so the
    // entry for slot 7 is dropped without shifting or failing the valid one.
    ASSERT_EQ(painter->wheelsMaterials.size(), 1u);
    EXPECT_EQ(painter->materials[0]->color(), engine::Color(0, 0, 0, 1)) << "painted black when created";
    painter->ChangePaintColor(MaterialColorChanger::PaintType::Body, 0.2f, 0.4f, 0.6f);
    // The call takes no alpha; the stored colour and the material both end up with alpha 1.
    EXPECT_EQ(body->sharedMaterials()[1]->color(), engine::Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(painter->BodyColor, engine::Color(0.2f, 0.4f, 0.6f, 1));
    // Each kind has its own materials, so painting the body leaves the wheel at its starting
    // black.
    EXPECT_EQ(wheel->sharedMaterials()[0]->color(), engine::Color(0, 0, 0, 1));
    EXPECT_NE(shared->color(), engine::Color(0.2f, 0.4f, 0.6f, 1)) << "the shared material is untouched";
    painter->ChangePaintColor(static_cast<MaterialColorChanger::PaintType>(7), 1, 1, 1);  // no such kind: nothing
    EXPECT_EQ(painter->BodyColor, engine::Color(0.2f, 0.4f, 0.6f, 1));
}
