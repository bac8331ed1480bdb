#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/state/MissionInfo.h"

class IMissionHelper;
class MissionListener;
class MissionPopup;
class MissionCheckpointsContainer;

// One mission on a map: the player's start, the fly-over, the run-up timer until the start
// trigger, slow motion while the crash plays, the goals measured into 0 to 3 stars and the
// experience paid for stars not earned before ("Mission<i>_Stars").
class Mission : public engine::Behaviour {
    ENGINE_COMPONENT(Mission, engine::Behaviour)
public:
    engine::Ref<engine::Transform> playerSpawn;  // where the player's car starts; marker hidden
    float cameraLerpDuration = 1;   // seconds of the slow glide at each fly-over pose
    float cameraSwitchTime = 0.4f;  // seconds of the quick move to the next pose
    std::vector<engine::Ref<engine::Transform>> cameraPoses;    // fly-over start poses
    std::vector<engine::Ref<engine::Transform>> cameraOffsets;  // fly-over end poses
    std::vector<engine::Ref<engine::SceneObject>> currentTexts; // caption per pose (may be shorter)
    engine::Ref<engine::SceneObject> texts;                     // parent of the captions
    MissionInfo myInfo;             // catalogue entry
    float slowMoFactor = 0.3f;      // time scale after the start trigger
    float time = 60;                // seconds left on the run-up timer
    float damageFactor = 250;       // scale of the damage goal
    bool isTriggered = false;
    bool isOver = false;
    bool isStarted = false;
    bool isWin = false;
    int oldStars = 0;               // stars earned in earlier plays
    int currentStars = 0;           // stars of this play, never lowered
    std::vector<engine::Ref<MissionListener>> listeners;  // one per goal, catalogue order
    engine::Ref<MissionPopup> missionPopup;
    int indexTo = 0;                // current fly-over pose
    bool isFly = false;
    float stuckTime = 0;            // real seconds nearly still after the trigger

    bool IsTriggered() const { return isTriggered; }
    // Index of this mission in the catalogue (the stars key), set by the manager.
    int missionIndex = 0;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Takes the catalogue entry, makes one goal listener per target and reads the stored stars.
    void InitMission(const MissionInfo& info);
    // The fly-over ends; captions hide; the first checkpoint shows.
    void PreStartMission();
    // The count-down said go: the timer runs.
    void StartMission();
    // The start trigger: slow motion and the cinematic camera until the car comes to rest.
    void TriggerMission();
    void WinMission();
    // A lose still counts as a win when stars were already earned.
    void LoseMission();
    // Raises currentStars to star if higher.
    void SetStars(int star);
    // Fills the result rows from the listeners and raises currentStars by their average.
    void RecountResult();
    // Pays the experience of the new stars once, stores them, fills the reward widgets.
    void GiveReward();
    void GameOver(bool win);
    void CameraOn();
    void CameraOff();
    // Slow motion skipped: time scale 0.95.
    void SkipSlowMo();
    void HideAllTexts();

    // The mission's helper component, if it has one.
    IMissionHelper* Helper() const;
    // The checkpoints container below the mission, if any.
    MissionCheckpointsContainer* Checkpoints() const;
    // Stars for an average goal fill: one each at 0.3, 0.6 and 0.9.
    static int StarsFor(float averageFill);
    // Fill of one goal: value clamped to [0, target] over target; 0 for a target that is not positive.
    static float GoalFill(float value, float target);
    // "mm:ss" of the whole seconds left (none below 0).
    static std::string TimerText(float secondsLeft);

private:
    void OverMission();
    engine::Routine FlyOverStart();
    void FlyGlide();
    void FlyHop();
    engine::Routine GameOverRoutine(bool win);
    engine::Routine HoldThrottle(engine::Ref<engine::Component> vehicle);
    void ResolveByStars();
    std::vector<std::string> goalWords_;  // word key of each listener's goal
    float slowMoScale_ = 0;               // time scale the slow-motion phase runs at
    float lastTimeScale_ = 1;
};
