// What comes off the catalogue cars in the crash lab's scenarios: a bump moves nothing, a wall at
// 15 m/s leaves the bumper hanging and the head lamps broken, at 30 m/s the bumper and bonnet
// come off and the front wheels may go, a post takes one wheel; fallen parts vanish; the same run
// loses the same parts; doors swing open and shut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "game/lab/CarBuilder.h"
#include "game/lab/CarSpec.h"
#include "game/lab/ScenarioRunner.h"
#include "game/vehicle_parts/DetachablePart.h"
#include "game/vehicle_parts/DetachableWheel.h"
#include "game/vehicle_parts/OpenablePart.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Crashes cars through ScenarioRunner and checks which part names end up in the lists of the
// PartsReport; the last test swings doors without a crash. Run plays a shipped scenario file and
// keeps the full report in a member, while RunWall sets up its own wall crash and only returns the
// parts. Both replace the engine first, so object pointers from an earlier run must not be used
// after the next one. The crashed scene stays alive after a run, which lets tests find the car by
// name and inspect its objects. Names are matched exactly.
bool Has(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

class PartsLoss : public EngineFixture {
protected:
    // A shipped scenario in a fresh engine, optionally run longer; the report's first car's parts.
    PartsReport Run(const std::string& name, float duration = 0) {
        // The old engine is destroyed before the new one is built. Assigning make_unique alone
        // would construct the second while the first still lived.
        engine.reset();
        engine = std::make_unique<Engine>();
        ScenarioRunner::Scenario s;
        const std::string file = (Resources::ContentRoot() / "scenarios" / (name + ".json")).string();
        EXPECT_TRUE(ScenarioRunner::Load(file, s)) << file;
        // Zero or less keeps the duration from the file.
        if (duration > 0) s.duration = duration;
        ScenarioRunner::Report r;
        EXPECT_TRUE(ScenarioRunner::Run(s, r)) << name;
        // Kept whole for the tests that look at every car, since the return value covers the first
        // car only. The next Run overwrites it.
        report = r;
        return r.cars.empty() ? PartsReport{} : r.cars.front().parts;
    }
    // Every catalogue car into the shipped walls' wall (3 m high, 0.8 m ahead of its nose).
    PartsReport RunWall(const std::string& car, float speed) {
        CarSpec spec;
        EXPECT_TRUE(CarBuilder::Preset(car, spec)) << car;
        ScenarioRunner::Scenario s;
        s.name = car + " at " + std::to_string(speed);
        s.duration = 2;
        // A box 1 m high centred at -0.5, so its top, the ground, lies at y = 0.
        s.boxes.push_back({"ground", {0, -0.5f, 0}, {200, 1, 200}, {}});
        // Placed from the car's length, so that long and short cars have the same run-up. For a 4
        // m car the wall's centre is at z = 2.8 and, the wall being 1 m thick, its near face is at
        // 2.3.
        s.boxes.push_back({"wall", {0, 1.5f, spec.length / 2 + 0.8f}, {12, 3, 1}, {}});
        // The origin starts 1 cm above its resting height, so the car does not begin inside the
        // ground. The speed is along +z, towards the wall.
        s.cars.push_back({"car", "CarTemplates/" + car, {0, spec.groundToOrigin + 0.01f, 0}, 0, {0, 0, speed},
                          nlohmann::json::array()});
        engine.reset();
        engine = std::make_unique<Engine>();
        ScenarioRunner::Report r;
        EXPECT_TRUE(ScenarioRunner::Run(s, r)) << s.name;
        return r.cars.empty() ? PartsReport{} : r.cars.front().parts;
    }
    ScenarioRunner::Report report;
};

} // namespace

TEST_F(PartsLoss, EveryCatalogueCarLosesItsPartsAtTheSameSpeeds) {
    for (const std::string& car : CarBuilder::PresetNames()) {
        SCOPED_TRACE(car);
        const PartsReport bump = RunWall(car, 5);
        // Looks at swaying and cracks only; ABumpMovesNothing compares the whole report, for the
        // shipped scenario.
        EXPECT_TRUE(bump.swayed.empty() && bump.lightsCracked.empty() && bump.windowsCracked.empty()) << bump.ToJson().dump();
        const PartsReport town = RunWall(car, 15);
        EXPECT_TRUE(Has(town.swayed, "FrontBumper"));
        EXPECT_FALSE(Has(town.detached, "FrontBumper"));
        EXPECT_FALSE(Has(town.detached, "Bonnet"));
        EXPECT_TRUE(Has(town.lightsBroken, "HighBeamL") && Has(town.lightsBroken, "HighBeamR"));
        EXPECT_TRUE(town.wheelsLost.empty());
        const PartsReport hard = RunWall(car, 30);
        EXPECT_TRUE(Has(hard.detached, "FrontBumper") && Has(hard.detached, "Bonnet")) << hard.ToJson().dump();
        // Losing no wheel passes too: the loop only rules out the rear ones.
        for (const std::string& w : hard.wheelsLost) EXPECT_TRUE(w == "WheelFL" || w == "WheelFR") << w;
    }
}

TEST_F(PartsLoss, ABumpMovesNothing) {
    const PartsReport p = Run("wall_5");
    // Compared with an empty report as JSON, so an entry in any list that ToJson writes fails the
    // test, and the message shows which.
    EXPECT_EQ(p.ToJson(), PartsReport{}.ToJson()) << p.ToJson().dump();
}

TEST_F(PartsLoss, At15TheBumperHangsAndTheHeadLampsBreak) {
    const PartsReport p = Run("wall_15");
    // Swayed without being detached is what counts as hanging.
    EXPECT_TRUE(Has(p.swayed, "FrontBumper"));
    EXPECT_FALSE(Has(p.detached, "FrontBumper")) << "hanging, not gone";
    EXPECT_FALSE(Has(p.detached, "Bonnet"));
    // The headlight is a part that comes off and the high beam a light that breaks. They have
    // different names and stand in different lists, so both are checked.
    EXPECT_TRUE(Has(p.detached, "HeadlightL") && Has(p.detached, "HeadlightR"));
    EXPECT_TRUE(Has(p.lightsBroken, "HighBeamL") && Has(p.lightsBroken, "HighBeamR"));
    EXPECT_TRUE(p.wheelsLost.empty());
    EXPECT_TRUE(p.windowsBroken.empty());
    for (const std::string& name : p.swayed) EXPECT_EQ(name.find("Rear"), std::string::npos) << name << ": the rear is untouched";
    // The hanging bumper is still on the car, on its joint.
    SceneObject* car = SceneObject::Find("car");
    ASSERT_NE(car, nullptr);
    // The lookup starts at the car's own transform, so finding the bumper shows that it is still
    // parented to the car.
    Transform* bumper = car->transform()->Find("FrontBumper");
    ASSERT_NE(bumper, nullptr);
    EXPECT_NE(bumper->gameObject()->GetComponent<ConfigurableJoint>(), nullptr);
    // Loose parts are on this layer; FallenPartsVanishAndCostNothing uses it to tell them from the
    // other bodies.
    EXPECT_EQ(bumper->gameObject()->layer, LayerMask::NameToLayer("Sphere"));
}

TEST_F(PartsLoss, At30TheBumperAndBonnetComeOffAndOnlyFrontWheelsMayGo) {
    const PartsReport p = Run("wall_30");
    EXPECT_TRUE(Has(p.detached, "FrontBumper"));
    EXPECT_TRUE(Has(p.detached, "Bonnet"));
    EXPECT_TRUE(Has(p.windowsBroken, "Windscreen"));
    for (const std::string& w : p.wheelsLost) EXPECT_TRUE(w == "WheelFL" || w == "WheelFR") << w;
    for (const std::string& name : p.detached) EXPECT_EQ(name.find("Rear"), std::string::npos) << name;
}

TEST_F(PartsLoss, APostTakesOneWheelThatFallsFree) {
    const PartsReport p = Run("wheel_off", 1.0f);
    // The whole list is compared, so a second lost wheel fails as well as none.
    ASSERT_EQ(p.wheelsLost, std::vector<std::string>{"WheelFL"});
    SceneObject* car = SceneObject::Find("car");
    ASSERT_NE(car, nullptr);
    // The component stays under the car after the wheel is lost. The tyre that falls is a separate
    // object, reached through visual, and that one has no parent any more.
    auto* wheel = car->transform()->Find("WheelFL_Pivot/WheelFL")->gameObject()->GetComponent<DetachableWheel>();
    ASSERT_NE(wheel, nullptr);
    SceneObject* tyre = wheel->visual.get();
    ASSERT_NE(tyre, nullptr);
    EXPECT_EQ(tyre->transform()->parent(), nullptr) << "the tyre rolls on its own";
    EXPECT_LT(tyre->transform()->position().y, 0.6f) << "down on the ground";
    EXPECT_EQ(tyre->layer, LayerMask::NameToLayer("Sphere"));
}

TEST_F(PartsLoss, FallenPartsVanishAndCostNothing) {
    const PartsReport p = Run("wall_30", 4.0f);  // every tear-off is more than 3 s old
    ASSERT_FALSE(p.detached.empty());
    SceneObject* car = SceneObject::Find("car");
    ASSERT_NE(car, nullptr);
    // The true includes inactive objects. Without it the search would pass over the very parts
    // that have vanished, and the loop would check nothing.
    for (DetachablePart* part : car->GetComponentsInChildren<DetachablePart>(true)) {
        if (!part->detached) continue;
        SceneObject* o = part->gameObject();
        EXPECT_FALSE(o->activeInHierarchy()) << o->name;
        // A vanished part is not destroyed but put back under the car, inactive and scaled to
        // zero, so its detached flag can still be read by the report.
        EXPECT_EQ(o->transform()->parent(), car->transform()) << o->name << " is back under its car";
        EXPECT_EQ(o->transform()->localScale(), Vector3(0, 0, 0)) << o->name;
    }
    for (DetachableWheel* w : car->GetComponentsInChildren<DetachableWheel>(true)) {
        // Wheels still on the car, and lost ones whose visual is gone, have nothing to check.
        if (!w->detached || !w->visual) continue;
        // The tyre's own switch is read, so an inactive parent could not make this pass.
        EXPECT_FALSE(w->visual->activeSelf()) << w->name();
    }
    // Nothing of the fallen parts is left in the simulation: only the car body, its nodes and the
    // ground-level boxes have live bodies, and none of them is a loose part.
    for (Rigidbody* rb : SceneObject::FindObjectsOfType<Rigidbody>())
        EXPECT_NE(rb->gameObject()->layer, LayerMask::NameToLayer("Sphere")) << rb->gameObject()->name << " still simulated";
    // The report still counts them.
    EXPECT_EQ(PartsReport::Of(*car).detached, p.detached);
}

TEST_F(PartsLoss, TheSameRunLosesTheSameParts) {
    for (const char* name : {"wall_30", "head_on", "wheel_off"}) {
        Run(name);
        // Turned into JSON here because the second Run overwrites report.
        const auto first = ScenarioRunner::ToJson(report);
        Run(name);
        const auto second = ScenarioRunner::ToJson(report);
        // The sizes must agree before the loop indexes both arrays with the same i.
        ASSERT_EQ(first["cars"].size(), second["cars"].size());
        for (std::size_t i = 0; i < first["cars"].size(); ++i)
            EXPECT_EQ(first["cars"][i]["parts"], second["cars"][i]["parts"]) << name;
    }
}

TEST_F(PartsLoss, TheShippedScenariosShowEveryKindOfLoss) {
    using List = std::vector<std::string> PartsReport::*;
    // Pointers to members let one loop count all the lists; the string beside each is only for the
    // failure message.
    const std::pair<const char*, List> kinds[] = {
        {"swayed", &PartsReport::swayed},         {"detached", &PartsReport::detached},
        {"lightsCracked", &PartsReport::lightsCracked}, {"lightsBroken", &PartsReport::lightsBroken},
        {"windowsCracked", &PartsReport::windowsCracked}, {"windowsBroken", &PartsReport::windowsBroken},
        {"wheelsLost", &PartsReport::wheelsLost}};
    std::vector<int> seen(std::size(kinds), 0);
    for (const char* name : {"wall_5", "wall_15", "wall_30", "head_on", "bystander", "wheel_off"}) {
        Run(name);
        // Entries add up over all cars and scenarios: two cars that lose one wheel each add 2 to
        // the wheelsLost counter. It is enough for one scenario to show a kind.
        for (const auto& c : report.cars)
            for (std::size_t k = 0; k < std::size(kinds); ++k) seen[k] += static_cast<int>((c.parts.*kinds[k].second).size());
    }
    for (std::size_t k = 0; k < std::size(kinds); ++k) EXPECT_GT(seen[k], 0) << "no scenario shows " << kinds[k].first;
}

TEST_F(PartsLoss, DoorsOpenAndCloseInTheGarage) {
    auto tmpl = Resources::Load<Template>("CarTemplates/Sedan");
    ASSERT_TRUE(tmpl);
    SceneObject* car = SceneObject::Instantiate(*tmpl, Vector3::zero(), Quaternion::identity());
    Frames(2);
    std::vector<OpenablePart*> doors = car->GetComponentsInChildren<OpenablePart>(true);
    ASSERT_EQ(doors.size(), 4u);
    for (OpenablePart* door : doors) {
        SceneObject* o = door->gameObject();
        // Both conditions are needed: a capital L in the name and a place on the negative x side.
        // The result decides the sign of the expected angle.
        const bool left = o->name.find('L') != std::string::npos && o->transform()->localPosition().x < 0;
        // The door's own skin: one of its bones, which swings with it.
        Transform* bone = nullptr;
        // Takes the first direct child whose name starts with the door's name and an underscore,
        // and stops there.
        for (int i = 0; i < o->transform()->childCount() && !bone; ++i)
            if (o->transform()->GetChild(i)->gameObject()->name.find(o->name + "_") == 0) bone = o->transform()->GetChild(i);
        ASSERT_NE(bone, nullptr) << o->name;
        // In the car's frame: the car has no ground under it here and falls.
        auto at = [&] { return car->transform()->InverseTransformPoint(bone->position()); };
        // Measured before the door moves; the opened and the closed position are both compared
        // with it.
        const Vector3 closed = at();
        o->GetComponent<DetachablePart>()->PublicDisableAllIK();
        door->OpenMe();
        Frames(80);
        // Euler angles may be read in the range 0 to 360, where a left door at -65 shows as 295.
        // DeltaAngle from 0 brings that back to -65, so both sides can be compared by sign.
        const float yaw = Mathf::DeltaAngle(0, o->transform()->localEulerAngles().y);
        EXPECT_NEAR(yaw, left ? -65 : 65, 1.5f) << o->name;
        EXPECT_GT(Vector3::Distance(at(), closed), 0.05f) << o->name << ": its skin swung with it";
        // The distance from the car's centre line must not shrink, with 1 mm of tolerance, so a
        // door that swung into the cabin fails on either side.
        EXPECT_GT(std::fabs(at().x), std::fabs(closed.x) - 1e-3f) << o->name << " opens outward";
        door->CloseMe();
        Frames(80);
        EXPECT_NEAR(Mathf::DeltaAngle(0, o->transform()->localEulerAngles().y), 0, 1.5f) << o->name;
        // Closing must bring the skin back to within 2 cm, closer than the 5 cm it had to move to
        // count as open.
        EXPECT_LT(Vector3::Distance(at(), closed), 0.02f) << o->name;
    }
}
