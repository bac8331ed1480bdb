/*
 * Corrects node placements so that a deformed body keeps its dents without folding through itself.
 * ReadBeams collects nodes and links from the hierarchy, Awake measures the undamaged shape, and
 * each SolveBeams runs three passes that share the nodes' transforms. The first and last passes
 * read those transforms live and so see earlier corrections, while PassThrough reads the positions
 * cached in the nodes. PassThrough also depends on pair tables that RefreshPairs rebuilds when the
 * node lists change, and it picks a faster scan when those tables are regular.
 */
#include "game/softbody/BeamSolver.h"

#include <cstring>
#include <functional>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/softbody/PostProcessJpint.h"
#include "game/softbody/SolverSettings.h"

using engine::Vector3;

ENGINE_REGISTER(BeamSolver) {
    t.Field("beams", &BeamSolver::beams);
    t.Field("nodes", &BeamSolver::nodes);
    t.Field("spheresContainer", &BeamSolver::spheresContainer);
}

namespace {
// Present node-local position of a node (nodes are direct children of the container).
Vector3 P(const engine::Transform& t) { return t.localPosition(); }
// Places a node: writes its node-local position, its velocity untouched.
void Place(engine::Transform& t, const Vector3& p) { t.SetLocalPosition(p); }
} // namespace

void BeamSolver::Awake() {
    // Makes the next PassThrough rebuild its tables: the vectors set below can change while the
    // record count and storage stay the same, which RefreshPairs would not notice.
    pairsFor_ = nullptr;
    const SolverSettings& settings = SolverSettings::InstanceOrDefaults();
    for (Connection& b : beams) {
        // The settings replace the two coefficients ReadBeams copied from the link, even on a beam
        // whose ends are missing.
        b.minDistanceCoeff = settings.minDist;
        b.coeff = settings.pushCoeff;
        engine::Transform* t1 = b.node1tr.get();
        engine::Transform* t2 = b.node2tr.get();
        if (!t1 || !t2) continue;
        b.initialPos1 = P(*t1);
        b.initialPos2 = P(*t2);
        b.initialVector = b.initialPos2 - b.initialPos1;
        b.distance = Vector3::Distance(t1->position(), t2->position());
        // A beam 0.5 long with a coefficient of 0.3 gets a floor of 0.15.
        b.minDistance = b.distance * b.minDistanceCoeff;
        if (b.distance <= 1e-6f)
            engine::Log::Warning("BeamSolver \"", name(), "\": a beam joins two nodes at one place; it is ignored");
    }
    // Rebuilds the four lists from empty, so a repeated call leaves no duplicates. They run in
    // parallel: entry j of each describes the same neighbour, and the order follows `nodes`, which
    // RefreshPairs later checks for.
    for (Node& r : nodes) {
        r.neighbourNodes.clear();
        r.neighbours.clear();
        r.initialPoses.clear();
        r.initialVectors.clear();
        PostProcessJpint* self = r.node.get();
        if (!self) continue;
        r.initialPos = P(*self->transform());
        for (const Node& q : nodes) {
            PostProcessJpint* other = q.node.get();
            if (!other || other == self) continue;
            const Vector3 op = P(*other->transform());
            r.neighbourNodes.emplace_back(other);
            r.neighbours.emplace_back(other->transform());
            r.initialPoses.push_back(op);
            r.initialVectors.push_back(op - r.initialPos);
        }
    }
}

void BeamSolver::SolveBeams() { SolveBeams(engine::Time::deltaTime()); }

void BeamSolver::SolveBeams(float dt) {
    // Yielding runs on the fixed step whatever dt the caller passes; only the other two passes
    // scale with dt.
    YieldAndStretch(engine::Time::fixedDeltaTime());
    PassThrough(dt);
    AxisOrder(dt);
}

void BeamSolver::YieldAndStretch(float h) {
    for (Connection& b : beams) {
        engine::Transform* t1 = b.node1tr.get();
        engine::Transform* t2 = b.node2tr.get();
        PostProcessJpint* n1 = b.node1.get();
        PostProcessJpint* n2 = b.node2.get();
        // The rest length is a divisor below, so beams of almost no length are left out.
        if (!t1 || !t2 || !n1 || !n2 || b.distance <= 1e-6f) continue;

        const float length = Vector3::Distance(P(*t1), P(*t2));
        b.tmpDist = length;
        if (b.coeff <= 0) b.coeff = 0.3f;

        // Squeezed below the yield ratio: push the ends apart, re-anchor, shrink the rest length.
        if (b.coeff > length / b.distance) {
            // Both ends are read before either is written, so they move equally. With a rest
            // length of 1, coeff 0.5, length 0.4 and h 0.02, each end moves out by 0.008 and the
            // beam becomes 0.416 long.
            const Vector3 p1 = P(*t1);
            const Vector3 p2 = P(*t2);
            Place(*t2, Vector3::Lerp(p2, p2 + (p2 - p1), h));
            Place(*t1, Vector3::Lerp(p1, p1 + (p1 - p2), h));
            n1->SetJointNoEnum(false);
            n2->SetJointNoEnum(false);
            // Takes the length measured before the push as the new rest length, so the dent stays
            // instead of being pushed out again. In the example above 0.4 is accepted if
            // minDistance is 0.3; at or below that floor the rest length stays put.
            if (length > b.minDistance && length < b.distance) b.distance = length;
        }
        // Stretched beyond 1.1 of the rest length: pull the ends together and re-anchor.
        if (length / b.distance > 1.1f) {
            // At length 1.2, rest length 1 and h 0.02 each end moves in by 0.024, leaving 1.152.
            // The rest length does not grow, so the pull repeats on later steps until the ratio is
            // back within 1.1.
            const Vector3 p1 = P(*t1);
            const Vector3 p2 = P(*t2);
            Place(*t2, Vector3::Lerp(p2, p1, h));
            Place(*t1, Vector3::Lerp(p1, p2, h));
            n1->SetJointNoEnum(false);
            n2->SetJointNoEnum(false);
        }
    }
}

void BeamSolver::RefreshPairs() {
    std::size_t pairs = 0;
    for (const Node& r : nodes) pairs += r.neighbourNodes.size();
    // The tables are kept while the storage address, record count and pair total all match.
    // Changing a reference or an initial vector in place alters none of these, so code that does
    // so must also reset pairsFor_.
    if (pairsFor_ == nodes.data() && pairsNodes_ == nodes.size() && pairsCount_ == pairs) return;
    pairsFor_ = nodes.data();
    pairsNodes_ = nodes.size();
    pairsCount_ = pairs;
    std::unordered_map<const PostProcessJpint*, int> record;
    for (std::size_t k = 0; k < nodes.size(); ++k)
        if (const PostProcessJpint* n = nodes[k].node.get()) record.emplace(n, static_cast<int>(k));
    pairRecord_.clear();
    initialX_.clear();
    initialY_.clear();
    initialZ_.clear();
    // Regular: every record lists every other record in order, as the set-up makes them.
    allPairs_ = true;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& r = nodes[i];
        allPairs_ = allPairs_ && r.neighbourNodes.size() + 1 == nodes.size() && r.initialVectors.size() >= r.neighbourNodes.size();
        for (std::size_t j = 0; j < r.neighbourNodes.size(); ++j) {
            const PostProcessJpint* other = r.neighbourNodes[j].get();
            const auto it = other ? record.find(other) : record.end();
            // A record index is used only when the neighbour has a record and the stored transform
            // is that node's own; any other entry gets -1 and is read through its handles.
            const bool same = it != record.end() && j < r.neighbours.size() && r.neighbours[j].get() == other->transform();
            const int k = same ? it->second : -1;
            pairRecord_.push_back(k);
            // Each row leaves out its own record, so in row 2 the entries 0, 1, 2 must stand for
            // records 0, 1, 3.
            allPairs_ = allPairs_ && k == static_cast<int>(j < i ? j : j + 1);
            // A missing vector is filled with zero to keep the three coordinate lists the same
            // length as pairRecord_.
            const Vector3 v = j < r.initialVectors.size() ? r.initialVectors[j] : Vector3::zero();
            initialX_.push_back(v.x);
            initialY_.push_back(v.y);
            initialZ_.push_back(v.z);
        }
    }
    mirrored_ = allPairs_;
    // The row length is one less than the record count; the test for an empty list keeps the
    // unsigned subtraction from wrapping.
    const std::size_t row = nodes.empty() ? 0 : nodes.size() - 1;
    for (std::size_t i = 0; mirrored_ && i < nodes.size(); ++i)
        for (std::size_t k = i + 1; mirrored_ && k < nodes.size(); ++k) {
            // With four records a row has 3 entries: pair (1, 3) sits at 1 * 3 + 2 = 5 and its
            // mirror (3, 1) at 3 * 3 + 1 = 10.
            const std::size_t a = i * row + (k - 1), b = k * row + i;  // (i, k) and (k, i)
            mirrored_ = initialX_[a] == -initialX_[b] && initialY_[a] == -initialY_[b] && initialZ_[a] == -initialZ_[b];
        }
}

// Needs the regular layout, every node present and the packed coordinates already filled by
// PassThrough, since it tests none of these. Results are row indices in ascending order, appended
// without clearing crossed_ first.
void BeamSolver::CrossedPairs(std::size_t i, std::size_t first, const Vector3& m, bool laterOnly) {
    // Record i against records k = j (j < i) and k = j + 1 (j >= i), four pairs at a time. Each
    // lane does the same float operations as Dot; a pair counts as crossed unless dot >= 0.
    using V4 = float __attribute__((vector_size(16)));
    using I4 = std::int32_t __attribute__((vector_size(16)));
    const std::size_t n = nodes.size() - 1;
    const float* ix = initialX_.data() + first;
    const float* iy = initialY_.data() + first;
    const float* iz = initialZ_.data() + first;
    const V4 mx = {m.x, m.x, m.x, m.x}, my = {m.y, m.y, m.y, m.y}, mz = {m.z, m.z, m.z, m.z};
    const V4 zero = {0, 0, 0, 0};
    // The shift steps over the record itself: for record 2, entries 0 and 1 read records 0 and 1
    // with shift 0, and entries from 2 on read records from 3 on with shift 1.
    auto scan = [&](std::size_t j, std::size_t end, std::size_t shift) {
        const float* px = packedX_.data() + shift;
        const float* py = packedY_.data() + shift;
        const float* pz = packedZ_.data() + shift;
        for (; j + 4 <= end; j += 4) {
            V4 ox, oy, oz, vx, vy, vz;
            // Copying the bytes allows a load from any j, where the address need not have the
            // alignment a vector type demands.
            std::memcpy(&ox, px + j, sizeof ox);
            std::memcpy(&oy, py + j, sizeof oy);
            std::memcpy(&oz, pz + j, sizeof oz);
            std::memcpy(&vx, ix + j, sizeof vx);
            std::memcpy(&vy, iy + j, sizeof vy);
            std::memcpy(&vz, iz + j, sizeof vz);
            const V4 d = (ox - mx) * vx + (oy - my) * vy + (oz - mz) * vz;
            const I4 ahead = d >= zero;
            // A true lane has all bits set and a false one is 0, so the AND is non-zero only if
            // all four pairs kept their side. That common test skips the per-lane loop.
            if ((ahead[0] & ahead[1] & ahead[2] & ahead[3]) != 0) continue;
            for (int lane = 0; lane < 4; ++lane)
                if (ahead[lane] == 0) crossed_.push_back(static_cast<int>(j) + lane);
        }
        for (; j < end; ++j) {
            const float d = (px[j] - m.x) * ix[j] + (py[j] - m.y) * iy[j] + (pz[j] - m.z) * iz[j];
            // Handles the last one to three pairs. The negated comparison makes a NaN count as
            // crossed, just as a zero lane does above.
            if (!(d >= 0)) crossed_.push_back(static_cast<int>(j));
        }
    };
    if (!laterOnly) scan(0, i, 0);
    scan(i, n, 1);
}

// Works as a counting sort: collect the crossed pairs, count them per row, turn the counts into
// row starts, then drop each pair into both of its rows. It halves the tests and still gives every
// row the ascending order a full scan would give.
void BeamSolver::CrossedPairsMirrored() {
    // Each record against the later ones only; a crossed pair (i, k) goes to both rows. Rows
    // fill in order: row k gets its earlier records while rows i < k are scanned, then its own.
    const std::size_t count = nodes.size();
    // With no nodes this wraps round, but the loop that uses it then does not run.
    const std::size_t row = count - 1;
    crossedUpper_.clear();
    crossedFirst_.assign(count + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
        crossed_.clear();
        CrossedPairs(i, i * row, packedPos_[i], true);
        for (const int j : crossed_) {
            const std::size_t k = static_cast<std::size_t>(j) + 1;
            crossedUpper_.push_back(static_cast<int>(i));
            crossedUpper_.push_back(static_cast<int>(k));
            ++crossedFirst_[i + 1];
            ++crossedFirst_[k + 1];
        }
    }
    // Turns counts into starts. If pairs (0, 2) and (1, 2) crossed, the rows hold 1, 1 and 2
    // entries and the starts become 0, 1, 2, 4, the last being the total.
    for (std::size_t i = 0; i < count; ++i) crossedFirst_[i + 1] += crossedFirst_[i];
    crossedRows_.resize(static_cast<std::size_t>(crossedFirst_[count]));
    // Reuses crossed_ as scratch space; its pairs are already in crossedUpper_.
    std::vector<int>& fill = crossed_;  // next free place of each row
    fill.assign(crossedFirst_.begin(), crossedFirst_.end() - 1);
    for (std::size_t p = 0; p < crossedUpper_.size(); p += 2) {
        const int i = crossedUpper_[p], k = crossedUpper_[p + 1];
        crossedRows_[static_cast<std::size_t>(fill[static_cast<std::size_t>(k)]++)] = i;      // i < k: row index i
        crossedRows_[static_cast<std::size_t>(fill[static_cast<std::size_t>(i)]++)] = k - 1;  // k > i: row index k - 1
    }
}

void BeamSolver::PassThrough(float dt) {
    // Reads the per-step caches, not the positions pass 1 just wrote (nor those this pass writes).
    RefreshPairs();
    const std::size_t count = nodes.size();
    packedPos_.resize(count);
    packedLive_.resize(count);
    packedX_.resize(count);
    packedY_.resize(count);
    packedZ_.resize(count);
    bool allLive = true;
    for (std::size_t k = 0; k < count; ++k) {
        const PostProcessJpint* n = nodes[k].node.get();
        packedLive_[k] = n != nullptr;
        allLive = allLive && n;
        // Zero only fills the slot of a node that is gone; packedLive_ keeps it out of the tests.
        const Vector3 p = n ? n->localPosition : Vector3::zero();
        packedPos_[k] = p;
        packedX_[k] = p.x;
        packedY_[k] = p.y;
        packedZ_[k] = p.z;
    }
    // The packed scans do not look at packedLive_, so a single missing node sends all records down
    // the slower path.
    const bool fast = allPairs_ && allLive;
    const bool mirrored = fast && mirrored_;
    if (mirrored) CrossedPairsMirrored();
    std::size_t first = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Node& r = nodes[i];
        const std::size_t n = r.neighbourNodes.size();
        const int* record = pairRecord_.data() + first;
        const std::size_t rowFirst = first;
        // Advanced before the skip below, or a missing node would shift the offsets of all later
        // rows.
        first += n;
        if (!packedLive_[i]) continue;
        const Vector3 m = packedPos_[i];
        // First the crossed pairs of this record, from the caches alone; then the corrections in
        // the same order (they write placements and anchors, never the caches).
        crossed_.clear();
        if (mirrored) {
            crossed_.assign(crossedRows_.begin() + crossedFirst_[i], crossedRows_.begin() + crossedFirst_[i + 1]);
        } else if (fast) {
            CrossedPairs(i, rowFirst, m, false);
        } else {
            const Vector3* positions = packedPos_.data();
            const unsigned char* live = packedLive_.data();
            const Vector3* initial = r.initialVectors.data();
            for (std::size_t j = 0; j < n; ++j) {
                const int k = record[j];
                // No usable record index: the neighbour is read through its own handles, and both
                // its node and its transform must still exist.
                if (k < 0) {
                    const PostProcessJpint* other = r.neighbourNodes[j].get();
                    if (other && r.neighbours[j].get() && !(Vector3::Dot(other->localPosition - m, initial[j]) >= 0))
                        crossed_.push_back(static_cast<int>(j));
                    continue;
                }
                if (!live[k]) continue;
                if (!(Vector3::Dot(positions[k] - m, initial[j]) >= 0)) crossed_.push_back(static_cast<int>(j));
            }
        }
        for (const int c : crossed_) {
            const std::size_t j = static_cast<std::size_t>(c);
            PostProcessJpint* self = r.node.get();
            PostProcessJpint* other = r.neighbourNodes[j].get();
            const Vector3 o = other->localPosition;
            // Both moves start from cached positions, so a node that crossed several neighbours is
            // not moved further each time, and the result replaces what the first pass placed.
            // With dt 0.02, a node 0.5 from its initial place ends 0.49 from it.
            Place(*self->transform(), Vector3::Lerp(m, r.initialPos, dt));
            Place(*r.neighbours[j].get(), Vector3::Lerp(o, r.initialPoses[j], dt));
            self->SetJointNoEnum(false);
            other->SetJointNoEnum(false);
        }
    }
}

void BeamSolver::AxisOrder(float dt) {
    for (Connection& b : beams) {
        if (!b.checkX && !b.checkY && !b.checkZ) continue;
        engine::Transform* t1 = b.node1tr.get();
        engine::Transform* t2 = b.node2tr.get();
        if (!t1 || !t2) continue;
        // The nodes are looked up at the first correction (a beam with a node gone corrects nothing).
        PostProcessJpint* n1 = nullptr;
        PostProcessJpint* n2 = nullptr;
        const bool check[3] = {b.checkX, b.checkY, b.checkZ};
        for (int a = 0; a < 3; ++a) {
            if (!check[a]) continue;
            // Read again for each axis, because a correction on the previous axis has already
            // changed the placements.
            Vector3 p1 = P(*t1);
            Vector3 p2 = P(*t2);
            // The product is negative only if the ends swapped order. Initial x of 1 and 2 gives
            // -1; 2.1 and 2.0 now gives 0.1, so the beam is corrected. Ends level on the axis, now
            // or initially, give 0 and are left alone.
            if ((p1[a] - p2[a]) * (b.initialPos1[a] - b.initialPos2[a]) >= 0) continue;
            if (!n1) {
                n1 = b.node1.get();
                n2 = b.node2.get();
                if (!n1 || !n2) break;
            }
            // Only the checked coordinate moves, and the clamp keeps a dt above 1 from carrying it
            // past its initial value.
            p1[a] = p1[a] + (b.initialPos1[a] - p1[a]) * engine::Mathf::Clamp01(dt);
            p2[a] = p2[a] + (b.initialPos2[a] - p2[a]) * engine::Mathf::Clamp01(dt);
            Place(*t1, p1);
            Place(*t2, p2);
            n1->SetJointNoEnum(false);
            n2->SetJointNoEnum(false);
        }
    }
}

void BeamSolver::ReadBeams() {
    // New records could land at the same address with the same counts, so the old pair tables are
    // dropped explicitly.
    pairsFor_ = nullptr;
    nodes.clear();
    beams.clear();
    engine::Transform* container = spheresContainer.get();
    // Both lists are already empty here, so a failed read leaves nothing to solve instead of stale
    // beams.
    if (!container) {
        engine::Log::Error("BeamSolver \"", name(), "\": no spheresContainer to read the beams from");
        return;
    }
    // Active nodes in hierarchy order: an object switched off (itself or above) is left out.
    std::function<void(engine::Transform&)> visit = [&](engine::Transform& parent) {
        for (int i = 0; i < parent.childCount(); ++i) {
            engine::Transform* child = parent.GetChild(i);
            if (!child->gameObject()->activeSelf()) continue;
            if (PostProcessJpint* node = child->gameObject()->GetComponent<PostProcessJpint>()) {
                Node record;
                record.node = node;
                nodes.push_back(std::move(record));
                // Each link makes its own beam with no search for duplicates, so two nodes that
                // link to each other get two beams, and both are solved in every step.
                for (const PostProcessJpint::Connection& link : node->connections) {
                    if (link.isDisabled) continue;
                    PostProcessJpint* other = link.neighbour.get();
                    if (!other) {
                        engine::Log::Warning("BeamSolver: a link of \"", node->name(), "\" has no neighbour; skipped");
                        continue;
                    }
                    // Rest length and initial positions keep their defaults here; Awake measures
                    // them, so it has to run before the beams are solved.
                    Connection beam;
                    beam.node1 = node;
                    beam.node2 = other;
                    beam.weight = link.weight;
                    beam.spring = link.spring;
                    beam.isPushing = link.isPushing;
                    beam.coeff = link.coeff;
                    beam.pushCoeff = link.pushCoeff;
                    beam.pullCoeff = link.pullCoeff;
                    beam.checkX = link.checkX;
                    beam.checkY = link.checkY;
                    beam.checkZ = link.checkZ;
                    beam.minDistanceCoeff = link.minDistanceCoeff;
                    beam.node1tr = node->transform();
                    beam.node2tr = other->transform();
                    beams.push_back(std::move(beam));
                }
            }
            // Goes deeper whether or not the child is a node, so nested nodes follow their parent
            // in the list.
            visit(*child);
        }
    };
    visit(*container);
}
