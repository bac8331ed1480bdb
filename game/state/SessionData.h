#pragma once
#include <string>
#include <vector>

#include "engine/assets/FieldCodec.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

// The session object: the game state, the chosen mode and the player's current choices, kept
// across scene loads. One instance, reached through Instance; a second one destroys its object.
class SessionData : public engine::Behaviour {
    ENGINE_COMPONENT(SessionData, engine::Behaviour)
public:
    // Which object group the next map scene shows.
    enum class GameStates { Menu = 0, Garage = 1, Playmode = 2, None = 3 };
    // What the player does in play.
    enum class Modes { Free = 0, Mission = 1, MapEditor = 2, None = 3 };

    // The live session object, or empty.
    static inline engine::Ref<SessionData> Instance;

    Modes CurrentMode = Modes::Free;
    // Screen width and height in pixels when the object was created.
    engine::Vector2 _originalScale;
    GameStates CurrentGameState = GameStates::None;
    int lastSpawnedCar = 0;
    int currentCar = 0;       // mirrors GameData::CurrentCar
    int currentColor = 0;
    int currentSpawn = 0;
    int currentMission = 0;
    std::string currentScene;
    int trafficAmount = 0;    // mirrors GameData::Traffic
    bool _adsInitialized = false;
    // True once the keyboard help has been shown in this session (restarts do not show it again).
    bool keyboardHelpShown = false;

    const engine::Vector2& OriginalScale() const { return _originalScale; }

    // Becomes Instance (or destroys its own object when one exists), enters the Menu state with
    // the stored car and its stored colour as the current choice, survives scene loads and sets
    // up the ad mediation service on its object. While it lives, a low-memory warning from the
    // system releases every asset nothing uses.
    void Awake() override;
    // Points currentScene at the first map of the preset and starts the ad layer once.
    void Start() override;
    void OnDestroy() override;

private:
    engine::ListenerId lowMemoryListener_ = 0;
};

template <> struct engine::EnumNames<SessionData::GameStates> {
    static std::vector<std::string> names() { return {"Menu", "Garage", "Playmode", "None"}; }
};
template <> struct engine::EnumNames<SessionData::Modes> {
    static std::vector<std::string> names() { return {"Free", "Mission", "MapEditor", "None"}; }
};
