#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

// A door or lid that the garage swings open and shut: it eases toward the target angles over
// about a second of real time, unaffected by slow motion or pause.
class OpenablePart : public engine::Behaviour {
    ENGINE_COMPONENT(OpenablePart, engine::Behaviour)
public:
    engine::Vector3 rotStart{};   // local Euler angles (degrees) when closed
    engine::Vector3 rotFinish{};  // local Euler angles (degrees) when open

    // Turns toward open / closed from wherever it is now (a running turn is dropped).
    void OpenMe();
    void CloseMe();
    // Stops any turn and stands closed at once.
    void ResetMe();

private:
    engine::Routine RotateTo(engine::Vector3 target);
};
