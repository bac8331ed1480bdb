/*
 * Tests how object trees are copied, loaded from JSON, saved back and swapped by scene loads, and
 * how floats are written as text. Holder carries one field of each kind under test, and Survivor
 * marks its object to outlive a scene load. Tests based on ContentFixture write JSON into a
 * temporary content folder first and then load it through Resources or SceneManager. Those keep
 * static state between tests, so the fixture clears it on both sides.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/assets/FieldCodec.h"
#include "engine/assets/ObjectSerializer.h"
#include "engine/assets/Resources.h"
#include "engine/core/SerializationContext.h"
#include "engine/assets/Template.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Paths.h"
#include "support/EngineFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// An aggregate, so the tests can write {"in", node, 0.5f}; such lists depend on the order of the
// members.
struct Link {
    std::string label;
    Ref<SceneObject> target;
    float weight = 1;
    // The visitor gets each key with a reference to its member, so one list can serve reading,
    // writing and remapping. The strings are the keys used in the JSON.
    template <class V> void Fields(V& v) {
        v("label", label);
        v("target", target);
        v("weight", weight);
    }
};

class Holder : public Behaviour {
    ENGINE_COMPONENT(Holder, Behaviour)
public:
    // The bad-content test relies on this default: a mass that is not a number must leave 2.5 in
    // place.
    float mass = 2.5f;
    std::vector<int> counts;
    Ref<SceneObject> other;
    Ref<Holder> peer;
    std::vector<Link> links;
    Vector3 offset{0, -0.36f, 0};
    int type = 0;  // a field that shares its name with the class key of the file format
    int awakeCalls = 0;
    bool sawPeerInAwake = false;
    void Awake() override {
        ++awakeCalls;
        // Recorded here because a check after Instantiate could not tell whether peer was set
        // before or after Awake ran.
        sawPeerInAwake = static_cast<bool>(peer);
    }
};

class Survivor : public Behaviour {
    ENGINE_COMPONENT(Survivor, Behaviour)
public:
    // Static, so it can still be read once the instances are gone; a test that uses it sets it to
    // 0 first.
    static inline int destroyed = 0;
    void Awake() override { SceneObject::DontDestroyOnLoad(gameObject()); }
    void OnDestroy() override { ++destroyed; }
};

// A content folder of its own per test.
class ContentFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The process id and test name keep tests running side by side out of each other's
        // folders. What an earlier run left under the same name is removed below.
        dir = fs::temp_directory_path() / ("crumple-content-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        Paths::SetContentPath(dir);
        // Assets are cached by path, so one loaded from another test's folder could be returned
        // for the same path here. The build order is reset after the path changes; the scene test
        // writes build.json later still and expects its order to be used.
        Resources::ClearCache();
        SceneManager::ReloadBuildOrder();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        Resources::ClearCache();
        SceneManager::ClearSceneBuilders();
        SceneManager::ReloadBuildOrder();
        Paths::SetContentPath("");
        fs::remove_all(dir);
    }
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((dir / rel).parent_path());
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the next statement loads it.
        std::ofstream(dir / rel) << text;
    }
    fs::path dir;
};
} // namespace

ENGINE_REGISTER(Holder) {
    t.Field("mass", &Holder::mass);
    t.Field("counts", &Holder::counts);
    t.Field("other", &Holder::other);
    t.Field("peer", &Holder::peer);
    t.Field("links", &Holder::links);
    t.Field("offset", &Holder::offset);
    t.Field("type", &Holder::type);
}
ENGINE_REGISTER(Survivor) {}

using Templates = ContentFixture;

TEST_F(Templates, CopyRemapsReferencesInsideTheTreeOnly) {
    SceneObject* outside = SceneObject::Create("outside");
    SceneObject* root = SceneObject::Create("car");
    SceneObject* body = SceneObject::Create("body", root->transform());
    SceneObject* node = SceneObject::Create("node", body->transform());
    body->transform()->SetLocalPosition({1, 2, 3});
    auto* h = root->AddComponent<Holder>();
    auto* hn = node->AddComponent<Holder>();
    h->mass = 7;
    h->counts = {1, 2};
    h->other = node;
    h->peer = hn;
    h->links = {{"in", node, 0.5f}, {"out", outside, 2}};
    hn->other = outside;

    SceneObject* copy = SceneObject::Instantiate(*root, Vector3(10, 0, 0), Quaternion::identity());
    auto* ch = copy->GetComponent<Holder>();
    SceneObject* cnode = copy->transform()->Find("body/node")->gameObject();
    ASSERT_NE(ch, nullptr);
    EXPECT_NE(ch, h);
    EXPECT_EQ(ch->mass, 7);
    EXPECT_EQ(ch->counts, (std::vector<int>{1, 2}));
    EXPECT_EQ(ch->other.get(), cnode) << "inside the tree: points at the copy";
    EXPECT_EQ(ch->peer.get(), cnode->GetComponent<Holder>());
    EXPECT_TRUE(ch->sawPeerInAwake) << "references are set before Awake";
    EXPECT_EQ(ch->links[0].target.get(), cnode);
    EXPECT_EQ(ch->links[1].target.get(), outside) << "outside the tree: unchanged";
    EXPECT_EQ(cnode->GetComponent<Holder>()->other.get(), outside);
    EXPECT_EQ(copy->transform()->position(), Vector3(10, 0, 0));
    // The body's local (1, 2, 3) is added to the copy's (10, 0, 0), since the root is neither
    // turned nor scaled.
    EXPECT_EQ(copy->transform()->Find("body")->position(), Vector3(11, 2, 3));
    EXPECT_EQ(ch->awakeCalls, 1);
}

TEST_F(Templates, StoredTemplateLoadsCopiesAndNeverWakes) {
    // References come in two forms: a path down from the object that holds the component, such as
    // "nodes/n1", and {"ref": "n1"}, which looks up an "id". The inner Holder names its class with
    // "component", which leaves "type" free to fill the field of that name with 3.
    Write("CarTemplates/Box.json", R"({
      "name": "Box", "layer": "CarBody",
      "components": [{"type": "Holder", "mass": 1200, "other": "nodes", "peer": {"ref": "n1"},
                      "links": [{"label": "a", "target": "nodes/n1", "weight": 3}]}],
      "children": [{"name": "nodes", "position": [0, -0.36, 0],
                    "children": [{"name": "n1", "id": "n1", "components": [{"component": "Holder", "type": 3}]}]}]
    })");
    auto tmpl = Resources::Load<Template>("CarTemplates/Box");
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(Resources::Load<Template>("CarTemplates/Box"), tmpl) << "cached";
    auto* proto = tmpl->root()->GetComponent<Holder>();
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->awakeCalls, 0);
    EXPECT_TRUE(tmpl->root()->isPrototype());
    Frames(2);
    EXPECT_EQ(proto->awakeCalls, 0) << "prototype never wakes";

    SceneObject* a = SceneObject::Instantiate(*tmpl);
    SceneObject* b = SceneObject::Instantiate(*tmpl);
    auto* ha = a->GetComponent<Holder>();
    EXPECT_EQ(ha->mass, 1200);
    EXPECT_EQ(a->layer, LayerMask::NameToLayer("CarBody"));
    EXPECT_EQ(ha->other.get(), a->transform()->Find("nodes")->gameObject());
    EXPECT_EQ(ha->peer.get(), a->transform()->Find("nodes/n1")->gameObject()->GetComponent<Holder>());
    EXPECT_EQ(ha->links.at(0).target.get(), a->transform()->Find("nodes/n1")->gameObject());
    // Two copies of one template must each point into their own tree, not at the prototype or at
    // each other.
    EXPECT_NE(ha->other.get(), b->GetComponent<Holder>()->other.get());
    EXPECT_EQ(ha->awakeCalls, 1);

    // Save and load back: same values and references.
    nlohmann::json saved = ObjectSerializer::SaveTree(*a);
    LoadContext ctx("saved");
    auto back = ObjectSerializer::LoadTree(saved, ctx);
    EXPECT_EQ(ctx.errorCount(), 0);
    auto* hb = back->GetComponent<Holder>();
    EXPECT_EQ(hb->mass, 1200);
    EXPECT_EQ(hb->other.get(), back->transform()->Find("nodes")->gameObject());
    EXPECT_EQ(hb->links.at(0).label, "a");
    EXPECT_FLOAT_EQ(back->transform()->Find("nodes")->localPosition().y, -0.36f);
    EXPECT_EQ(back->transform()->Find("nodes/n1")->gameObject()->GetComponent<Holder>()->type, 3);
}

TEST_F(Templates, BadContentLogsFileAndFieldAndLoadsTheRest) {
    // Each fault here is separate, and loading must go on past it: an unknown component, a wrong
    // type for mass, a bad element in counts, a path without a target and a key that is no field.
    // The Holder after the unknown component and the child must still load.
    Write("Bad.json", R"({
      "name": "Bad",
      "components": [{"type": "NoSuchThing"},
                     {"type": "Holder", "mass": "heavy", "counts": [1, "x", 3], "other": "missing", "bogus": 1}],
      "children": [{"name": "fine", "components": [{"type": "Holder", "mass": 4}]}]
    })");
    Write("Broken.json", R"({"name": "Broken", )");
    LogCapture log;
    auto bad = Resources::Load<Template>("Bad");
    ASSERT_TRUE(bad);
    EXPECT_TRUE(log.Contains("Bad.json", LogLevel::Error));
    EXPECT_TRUE(log.Contains("unknown component type \"NoSuchThing\"", LogLevel::Error));
    EXPECT_TRUE(log.Contains("mass: expected a number", LogLevel::Error));
    EXPECT_TRUE(log.Contains("counts[1]", LogLevel::Error));
    EXPECT_TRUE(log.Contains("\"missing\" matches no object", LogLevel::Error));
    EXPECT_TRUE(log.Contains("bogus", LogLevel::Error));
    auto* h = bad->root()->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->mass, 2.5f) << "bad value keeps the default";
    // The bad element keeps its place as 0, so the 3 after it does not move to another index.
    EXPECT_EQ(h->counts, (std::vector<int>{1, 0, 3}));
    EXPECT_EQ(bad->root()->transform()->Find("fine")->gameObject()->GetComponent<Holder>()->mass, 4);

    // Cleared so that the checks below cannot be met by messages from the first file.
    log.Clear();
    EXPECT_FALSE(Resources::Load<Template>("Broken"));
    EXPECT_TRUE(log.Contains("Broken.json: malformed JSON", LogLevel::Error));
    EXPECT_FALSE(Resources::Load<Template>("../outside"));
    // Released when nobody holds it (it can be loaded again); assets made in code stay.
    Resources::Add<Template>("Made/InCode", Template::FromObject(*SceneObject::Create("made")));
    std::weak_ptr<Template> weakBad = bad;
    bad.reset();
    // With bad reset, the cache is the last holder of that template, so this call frees it. The
    // pointer h leads into its tree and must not be used from here on.
    EXPECT_GE(Resources::UnloadUnusedAssets(), 1);
    EXPECT_TRUE(weakBad.expired());
    EXPECT_TRUE(Resources::TryLoad<Template>("Made/InCode"));
    EXPECT_TRUE(log.Contains("refused path", LogLevel::Error));
}

using Scenes = ContentFixture;

TEST_F(Scenes, LoadByNameAndIndexAtEndOfFrameWithSurvivors) {
    Write("scenes/build.json", R"({"scenes": ["Boot", "Map"]})");
    Write("scenes/Boot.json", R"({"objects": [{"name": "session", "components": [{"type": "Survivor"}]},
                                               {"name": "splash", "components": [{"type": "Holder", "other": "session"}]}]})");
    Write("scenes/Map.json", R"({"objects": [{"name": "ground"}]})");
    Survivor::destroyed = 0;
    SceneManager::LoadScene(0);
    // Carries out the pending load directly, without running a frame.
    engine->PerformSceneLoad();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Boot");
    SceneObject* session = SceneObject::Find("session");
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(SceneObject::Find("splash")->GetComponent<Holder>()->other.get(), session) << "references across roots";
    // A Ref turns false when its object is destroyed, so it can be tested after the load, where a
    // raw pointer would dangle.
    Ref<SceneObject> splash(SceneObject::Find("splash"));

    SceneManager::LoadScene("Map");
    EXPECT_TRUE(splash) << "the load waits for the end of the frame";
    Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Map");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    EXPECT_FALSE(splash);
    EXPECT_NE(SceneObject::Find("ground"), nullptr);
    EXPECT_EQ(SceneObject::Find("session"), session) << "survives the load";
    EXPECT_EQ(Survivor::destroyed, 0);

    LogCapture log;
    SceneManager::LoadScene("Nowhere");
    EXPECT_TRUE(log.Contains("no scene named \"Nowhere\"", LogLevel::Error));
    // The failed request must leave nothing pending, so a full frame later Map is still the active
    // scene.
    Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Map");
}

TEST(FieldCodecFloat, WritesShortestDecimalThatReadsBackExactly) {
    for (float v : {1.1f, 0.57f, -0.36f, 1200.f, 3.4028235e38f, 1e-30f, 0.1f + 0.2f}) {
        nlohmann::json j;
        SaveContext save;
        FieldCodec<float>::Save(v, j, save);
        float back = 0;
        LoadContext load("t");
        // Goes through dump and parse so that the written text is tested, not the number held in
        // memory.
        FieldCodec<float>::Load(back, nlohmann::json::parse(j.dump()), load, "v");
        EXPECT_EQ(back, v) << j.dump();
    }
    nlohmann::json j;
    SaveContext save;
    FieldCodec<Vector3>::Save(Vector3(1.1f, 0.57f, 2.9f), j, save);
    // A float widened to double would be written with its rounding error, 1.1f as
    // 1.100000023841858. The codec has to store the short decimal that still reads back as the
    // same float.
    EXPECT_EQ(j.dump(), "[1.1,0.57,2.9]");
}
