#include <gtest/gtest.h>

#include <string>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/state/CarInfo.h"
#include "game/state/GameData.h"
#include "game/state/StateFixture.h"

// The shipped car tiles of the garage and the in-play car list, read from the game's content.
class ShippedCarTiles : public StateFixture {};

// The selection frame lies over the chosen tile: every car's name fits on the tile above the
// frame's bottom border and inside its side borders.
TEST_F(ShippedCarTiles, TheCarNameSitsClearOfTheSelectionFrame) {
    auto entry = engine::Resources::Load<engine::Template>("UI/Garage/CarEntry");
    ASSERT_TRUE(entry);
    engine::Transform* nameAt = entry->root()->transform()->Find("Name");
    ASSERT_TRUE(nameAt);
    auto* name = nameAt->gameObject()->GetComponent<engine::RectTransform>();
    auto* text = nameAt->gameObject()->GetComponent<engine::Text>();
    auto* tile = entry->root()->GetComponent<engine::RectTransform>();
    ASSERT_TRUE(name && text && tile);
    ASSERT_EQ(name->anchorMin().y, 0) << "the name is placed from the tile's bottom";
    const float nameBottom = name->anchoredPosition().y - name->pivot().y * name->sizeDelta().y;
    const float nameWidth = tile->sizeDelta().x + name->sizeDelta().x;
    const struct {
        const char* screen;
        const char* frame;
    } cases[] = {{"UI/Garage/Garage", "Frame"}, {"UI/Cars/CarList", "Frame"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        auto screen = engine::Resources::Load<engine::Template>(c.screen);
        ASSERT_TRUE(screen);
        engine::Transform* frameAt = screen->root()->transform()->Find(c.frame);
        ASSERT_TRUE(frameAt);
        auto* frame = frameAt->gameObject()->GetComponent<engine::Image>();
        ASSERT_TRUE(frame && frame->sprite);
        const engine::Vector4& border = frame->sprite->border();  // left, bottom, right, top
        EXPECT_GE(nameBottom, border.y + 2) << "the name's box starts at " << nameBottom;
        for (const CarInfo& car : GameData::carInfos()) {
            text->text = car.descriptionName;
            EXPECT_LE(text->preferredWidth(), nameWidth - 2) << car.descriptionName;
            EXPECT_LE(text->preferredWidth(), tile->sizeDelta().x - border.x - border.z) << car.descriptionName;
            EXPECT_LE(text->preferredHeight(), name->sizeDelta().y) << car.descriptionName;
        }
    }
}
