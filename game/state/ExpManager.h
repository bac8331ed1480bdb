#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// The player's total experience (stored under "TotalExp") and the unlock ladder it climbs: cars
// priced `Level` unlock, in car-list order, when the total reaches their price. One instance
// survives scene loads; a second one destroys its own object.
class ExpManager : public engine::Behaviour {
    ENGINE_COMPONENT(ExpManager, engine::Behaviour)
public:
    static inline engine::Ref<ExpManager> Instance;

    float expCurrent = 0;   // total experience, read from the store when created
    float expToLevel = 1000;  // scale of the own experience bar
    engine::Ref<engine::Text> txt;    // "<total>/<scale>", if present
    engine::Ref<engine::Image> fill;  // experience bar, if present

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Adds val points to the total, refreshes the labels and stores the total.
    void AddExp(float val);
    // Stores the total under "TotalExp".
    void SaveExp();
    // Bar fill = total / expToLevel (full when the scale is not positive); label "<total>/<scale>".
    void UpdateCanvas();

    // Price of car carIndex as experience; 0 for an index the price list does not cover.
    float GetNeedExp(int carIndex) const;
    // The first ladder car not reached yet; the last ladder car once all are; 0 without ladder.
    int FindNextCar() const;
    // Every ladder car is reached (true without ladder cars).
    bool AllOpened() const;
    // Experience between the previous ladder car and carIndex (its whole price without one).
    float CountNeedExpForCurrent(int carIndex) const;
    // Experience earned past the previous ladder car of carIndex (the whole total without one).
    float CountCurrentExpForCurrent(int carIndex) const;
    // Cars available now: reached ladder cars plus cars priced Ads or 3, out of the car count.
    int UnlockedCount() const;

    // Whether car i is priced Level.
    static bool IsLadderCar(int carIndex);
    // The nearest ladder car below carIndex, or -1.
    static int PreviousLadderCar(int carIndex);
    // Share of a rung filled: cur / need, and 1 for a rung that needs nothing (equal prices).
    static float RungFill(float cur, float need);
};
