#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

namespace BumpAndScrape {

class ScrapeSound;

// A car's few scrape voices, shared by the scrape sounds of all its contact nodes and its body:
// a node borrows one while it slides and gives it back when it stops, so a car never holds more
// sound sources for scraping than `voices`, however many nodes touch at once. The voices are
// made on the first borrow, each on its own child object that the borrower moves to its contact.
class ScrapeVoices : public engine::Behaviour {
    ENGINE_COMPONENT(ScrapeVoices, engine::Behaviour)
public:
    int voices = 3;  // sources of the pool, >= 1

    // A free voice for `owner` (the one it holds already, if any); null when all are taken.
    engine::AudioSource* Borrow(ScrapeSound& owner);
    // Stops the voice `owner` holds and frees it (nothing when it holds none).
    void GiveBack(ScrapeSound& owner);
    // Voices lent out now.
    int borrowed() const;
    // Voices made so far.
    int made() const { return static_cast<int>(slots_.size()); }

private:
    struct Slot {
        engine::Ref<engine::AudioSource> source;
        engine::Ref<ScrapeSound> owner;
    };
    std::vector<Slot> slots_;
};

} // namespace BumpAndScrape
