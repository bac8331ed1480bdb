/*
 * Checks how total experience becomes progress on the ladder of Level prices, in ExpManager and on
 * the NextCarDisplay. The current rung runs from the previous Level price to the next one, and
 * progress is the total minus the previous price. The fixture writes the prices and the stored
 * total before it creates the manager, which takes its total from the preferences. The display
 * fills itself in during the first frame, so tests run one before they read its texts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/state/ExpManager.h"
#include "game/state/GameConstants.h"
#include "game/state/NextCarDisplay.h"
#include "game/state/PrefsSaver.h"
#include "StateFixture.h"

using engine::SceneObject;

// A car list with the ladder needs 0, 500 and 1500 and one free car bought with ads.
class ExpLadder : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        UseOwnContent();
        // Prices belong to cars by position, so the ladder cars are 1, 2 and 3, with the ads car
        // at 0 and the coins car at 4.
        Prices(R"([{"priceType": "Ads", "price": 1}, {"priceType": "Level", "price": 0},
                   {"priceType": "Level", "price": 500}, {"priceType": "Level", "price": 1500},
                   {"priceType": "Coins", "price": 9}])");
    }
    // Can be called again within a test to replace the ladder. There are always five cars, even
    // when fewer prices are given.
    void Prices(const std::string& prices) {
        Write("GameData.json", "{}");
        Write("Publisher.json", R"({"preset": "Preset"})");
        Write("Preset.json", R"({"carsData": "Cars", "priceList": "Prices"})");
        std::string cars = R"({"carInfos": [)";
        // Puts a comma before every entry but the first, giving templates C0 to C4; the list is
        // closed when the file is written.
        for (int i = 0; i < 5; ++i) cars += std::string(i ? "," : "") + R"({"templateName": "C)" + std::to_string(i) + R"("})";
        Write("Cars.json", cars + "]}");
        Write("Prices.json", R"({"prices": )" + prices + "}");
        // Without this, catalogues read earlier would hide the files just written.
        ResetStatics();
    }
    ExpManager* Manager(float total) {
        // Has to come before AddComponent, since tests query the manager without running a frame
        // first.
        PrefsSaver::SetFloat(GameConstants::TotalExp, total);
        return SceneObject::Create("Exp")->AddComponent<ExpManager>();
    }
    // A display with every reference, bar under its own parent.
    NextCarDisplay* Display() {
        SceneObject* root = SceneObject::Create("Next");
        auto* d = root->AddComponent<NextCarDisplay>();
        // At the end of the ladder the display hides the parent of the fill. With the fill
        // directly under the root, the whole display would vanish.
        SceneObject* bar = SceneObject::Create("Bar", root->transform());
        d->fill = SceneObject::Create("Fill", bar->transform())->AddComponent<engine::Image>();
        d->car = SceneObject::Create("Car", root->transform())->AddComponent<engine::Image>();
        d->unlockedCars = SceneObject::Create("Unlocked", root->transform())->AddComponent<engine::Text>();
        d->xpText = SceneObject::Create("Xp", root->transform())->AddComponent<engine::Text>();
        d->lockIcon = SceneObject::Create("Lock", root->transform());
        d->txtUnlock = SceneObject::Create("Caption", root->transform());
        return d;
    }
};

TEST_F(ExpLadder, MidwayThroughTheLadderShowsTheRungInProgress) {
    // 700 has passed 0 and 500, so car 3 at 1500 is next. Its rung is 1500 - 500 = 1000 wide and
    // 700 - 500 = 200 of it is done, a fill of 0.2.
    ExpManager* exp = Manager(700);
    NextCarDisplay* d = Display();
    Frames(1);
    EXPECT_FLOAT_EQ(exp->expCurrent, 700) << "read from TotalExp";
    EXPECT_EQ(exp->FindNextCar(), 3);
    EXPECT_FALSE(exp->AllOpened());
    EXPECT_EQ(d->xpText->text, "200/1000");
    EXPECT_FLOAT_EQ(d->fill->fillAmount, 0.2f);
    EXPECT_EQ(d->unlockedCars->text, "3/5") << "two reached ladder cars and the ads car; the coins car is not counted";
    EXPECT_TRUE(d->inited);
    EXPECT_TRUE(d->txtUnlock->activeSelf());
}

TEST_F(ExpLadder, TheWholeLadderReachedHidesTheProgress) {
    // Exactly the last price: a rung counts as reached when the total equals it.
    ExpManager* exp = Manager(1500);
    NextCarDisplay* d = Display();
    Frames(1);
    EXPECT_TRUE(exp->AllOpened());
    EXPECT_EQ(exp->FindNextCar(), 3) << "the next car stays the last ladder car";
    EXPECT_FALSE(d->txtUnlock->activeSelf());
    EXPECT_FALSE(d->xpText->gameObject()->activeSelf());
    EXPECT_FALSE(d->lockIcon->activeSelf());
    EXPECT_FALSE(d->fill->transform()->parent()->gameObject()->activeSelf());
    // Three ladder cars and the ads car.
    EXPECT_EQ(d->unlockedCars->text, "4/5");
}

TEST_F(ExpLadder, AddExpStoresTheTotalAndADisplayRefreshesOnlyAfterItsFirstRefresh) {
    ExpManager* exp = Manager(0);
    exp->txt = SceneObject::Create("Label")->AddComponent<engine::Text>();
    exp->fill = SceneObject::Create("Bar")->AddComponent<engine::Image>();
    NextCarDisplay* d = Display();
    d->UpdateMe();
    EXPECT_FALSE(d->inited) << "no refresh before the first one before the first frame";
    EXPECT_TRUE(d->xpText->text.empty());
    Frames(1);
    exp->AddExp(250.4f);
    EXPECT_FLOAT_EQ(PrefsSaver::GetFloat(GameConstants::TotalExp, -1), 250.4f);
    // The manager's own label and bar measure the total against its expToLevel scale: 250.4 / 1000
    // fills 0.2504, while the text shows whole numbers. The display measures the rung from 0 to
    // 500 instead, hence "250/500" below.
    EXPECT_EQ(exp->txt->text, "250/1000");
    EXPECT_NEAR(exp->fill->fillAmount, 0.2504f, 1e-6f);
    d->UpdateMe();
    EXPECT_EQ(d->xpText->text, "250/500");
}

TEST_F(ExpLadder, ASecondManagerRemovesItselfAndTheFirstSurvivesSceneLoads) {
    ExpManager* first = Manager(10);
    SceneObject* secondObject = SceneObject::Create("Exp2");
    secondObject->AddComponent<ExpManager>();
    // Gives the second manager's object a frame in which to disappear.
    Frames(1);
    EXPECT_EQ(ExpManager::Instance.get(), first);
    EXPECT_EQ(SceneObject::Find("Exp2"), nullptr);
}

TEST_F(ExpLadder, NoLadderGivesCarZeroAndEverythingOpen) {
    Prices(R"([{"priceType": "Coins", "price": 0}, {"priceType": "Ads", "price": 1}])");
    ExpManager* exp = Manager(0);
    // Zero is only the fallback here, since car 0 is bought with coins. Callers should ask
    // AllOpened before treating the result as a car to unlock.
    EXPECT_EQ(exp->FindNextCar(), 0);
    EXPECT_TRUE(exp->AllOpened());
}

// Two ladder cars at the same price leave the last rung needing nothing: the bar is full, not NaN.
TEST_F(ExpLadder, EqualPricesAndAZeroScaleGiveAFullBarNotADivisionByZero) {
    Prices(R"([{"priceType": "Level", "price": 800}, {"priceType": "Level", "price": 800}])");
    ExpManager* exp = Manager(900);
    // Set before the first frame, so the manager's bar also meets a zero divisor when it is
    // filled.
    exp->expToLevel = 0;
    exp->fill = SceneObject::Create("Bar")->AddComponent<engine::Image>();
    NextCarDisplay* d = Display();
    Frames(1);
    EXPECT_EQ(exp->FindNextCar(), 1);
    EXPECT_FLOAT_EQ(exp->CountNeedExpForCurrent(1), 0);
    EXPECT_FLOAT_EQ(d->fill->fillAmount, 1.0f);
    EXPECT_FLOAT_EQ(exp->fill->fillAmount, 1.0f);
    // The total is 900 - 800 = 100 past the previous rung, which needs 800 - 800 = 0. The text
    // keeps the raw numbers; only the bar is held at full.
    EXPECT_EQ(d->xpText->text, "100/0");
}

TEST_F(ExpLadder, APreviousRungDearerThanTheNextIsShownAsComputed) {
    Prices(R"([{"priceType": "Level", "price": 1000}, {"priceType": "Level", "price": 400}])");
    ExpManager* exp = Manager(200);
    // List order decides: the first ladder car not yet reached is taken, although car 1 is
    // cheaper.
    EXPECT_EQ(exp->FindNextCar(), 0);
    // Nothing is clamped: the need is 400 - 1000 = -600 and the progress 200 - 1000 = -800.
    EXPECT_FLOAT_EQ(exp->CountNeedExpForCurrent(1), -600);
    EXPECT_FLOAT_EQ(exp->CountCurrentExpForCurrent(1), -800);
}
