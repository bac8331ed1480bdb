// Fields load in the order their type registers them, whatever the order of the file's keys.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/Template.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// Setting the centre switches the automatic flag off; the flag is registered after the centre.
class CentreHolder : public Component {
    ENGINE_COMPONENT(CentreHolder, Component)
public:
    float centre() const { return centre_; }
    void SetCentre(float c) {
        centre_ = c;
        automatic_ = false;
    }
    bool automatic() const { return automatic_; }
    void SetAutomatic(bool a) { automatic_ = a; }

private:
    float centre_ = 0;
    bool automatic_ = true;
};
} // namespace

ENGINE_REGISTER(CentreHolder) {
    t.Property("zCentre", &CentreHolder::centre, &CentreHolder::SetCentre);
    t.Property("automatic", &CentreHolder::automatic, &CentreHolder::SetAutomatic);
}

class FieldLoadOrder : public EngineFixture {};

TEST_F(FieldLoadOrder, RegistrationOrderNotKeyOrder) {
    // "automatic" sorts before "zCentre" in the file; loaded in key order the centre would win.
    auto t = Template::FromJson(nlohmann::json::parse(R"({"name": "a", "components": [
        {"type": "CentreHolder", "zCentre": 2, "automatic": true}]})"), "order");
    auto* c = t->root()->GetComponent<CentreHolder>();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->centre(), 2);
    EXPECT_TRUE(c->automatic());
}
