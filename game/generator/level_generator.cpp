#include "game/generator/level_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "game/core/fruit_type.h"
#include "game/core/level_file.h"
#include "game/core/obstacle_type.h"
#include "game/generator/generator_random.h"

namespace pulpline {

namespace {

// Lengths are whole hundredths of a unit ("cu") from here on.
struct Circle {
    int x = 0, z = 0, r = 0;
};

struct Box {
    int xMin, xMax, zMin, zMax;
    int cameraY, cameraZ;  // the rig 60 degrees down, 55 degrees of view, framing box and spool
};

// Bigger levels get a bigger floor: the shipped boxes, and one more for seven or eight fruits.
constexpr std::array<Box, 4> kBoxes = {{{-400, 400, -600, 600, 1516, -1039},
                                        {-450, 450, -600, 650, 1671, -1101},
                                        {-500, 500, -600, 800, 1860, -1140},
                                        {-550, 550, -600, 1000, 2160, -1240}}};
constexpr int kStartZ = -460, kSpoolZ = -660;
constexpr int kWallGap = 120;    // a fruit's footprint to the box's edge: room to walk past
constexpr int kFruitGap = 150;   // between two fruits' footprints: a lane for the character and rope
constexpr int kStartRoom = 140;  // round the character's start, for its first steps
constexpr int kPropGap = 150;    // a prop's footprint to a fruit's: a lane for the rope beside it
constexpr int kThemes = 5;

// Hazards in the order levels bring them in.
constexpr std::array<ObstacleType, 6> kHazardOrder = {ObstacleType::Bomb,         ObstacleType::Cutter,
                                                      ObstacleType::Scissors,     ObstacleType::CrabHand,
                                                      ObstacleType::Flamethrower, ObstacleType::SpikeRotator};
// How often each comes once brought in, and the extra room it is given from fruits (hundredths): the
// striking claw and the snapping blades catch a rope wound close by far more often than the rest, and
// a flame's reach closes a lane.
constexpr std::array<int, 6> kHazardWeight = {3, 3, 1, 1, 1, 2};
constexpr std::array<int, 6> kHazardExtraGap = {0, 0, 40, 40, 0, 0};
constexpr std::array<ObstacleType, 3> kProps = {ObstacleType::Normal, ObstacleType::TrashCan,
                                                ObstacleType::PalmTree};

int Cu(float units) { return static_cast<int>(std::lround(units * 100.0f)); }

bool Clear(const Circle& a, const Circle& b, int gap) {
    const int64_t dx = a.x - b.x, dz = a.z - b.z, need = a.r + b.r + gap;
    return dx * dx + dz * dz >= need * need;
}

int64_t IntSqrt(int64_t v) {
    if (v <= 0) return 0;
    auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

int Distance(int ax, int az, int bx, int bz) {
    const int64_t dx = ax - bx, dz = az - bz;
    return static_cast<int>(IntSqrt(dx * dx + dz * dz));
}

// The footprint's centre `forward` ahead along the element's +z, turned by a yaw of 0, 90, 180 or 270.
Circle Footprint(Footprint f, int x, int z, int quarterTurns, int scale10) {
    static constexpr int kAheadX[4] = {0, 1, 0, -1}, kAheadZ[4] = {1, 0, -1, 0};
    const int ahead = Cu(f.forward) * scale10 / 10;
    // Rounded up, with a hundredth for the offset's rounding: the loader measures the exact circle.
    return {x + kAheadX[quarterTurns & 3] * ahead, z + kAheadZ[quarterTurns & 3] * ahead,
            (Cu(f.radius) * scale10 + 9) / 10 + 1};
}

// Numbers are written from hundredths: 250 -> "2.5", -1200 -> "-12", 5 -> "0.05".
std::string Num(int cu) {
    std::string s = cu < 0 ? "-" : "";
    const int a = cu < 0 ? -cu : cu;
    s += std::to_string(a / 100);
    const int frac = a % 100;
    if (frac) {
        s += '.';
        s += static_cast<char>('0' + frac / 10);
        if (frac % 10) s += static_cast<char>('0' + frac % 10);
    }
    return s;
}

std::string Vec(int x, int z, int y = 0) { return "[" + Num(x) + ", " + Num(y) + ", " + Num(z) + "]"; }

struct FruitPick {
    FruitType type;
    Circle at;  // the fruit's footprint (centred on its position: fruits reach nowhere ahead)
    int scale10;
};

struct ObstaclePick {
    ObstacleType type;
    int x, z, yaw;
    int scale10 = 10;
    bool moving = false;
    int toX = 0, toZ = 0, speed10 = 0;
};

class Generator {
  public:
    Generator(uint32_t seed, int step) : rng_(Mix(seed, step)), step_(step), shape_(ShapeForStep(step)) {}

    std::string Run(int id) {
        fruitCount_ = shape_.fruits;
        while (fruitCount_ < 8 && rng_.Chance(shape_.extraFruitPercent)) ++fruitCount_;
        hazardCount_ = shape_.hazards;
        if (hazardCount_ < 5 && rng_.Chance(shape_.extraHazardPercent)) ++hazardCount_;
        box_ = kBoxes[fruitCount_ <= 3 ? 0 : fruitCount_ <= 4 ? 1 : fruitCount_ <= 6 ? 2 : 3];
        PlaceFruits();
        PlaceHazards();
        PlaceProps();
        return Write(id);
    }

  private:
    static uint64_t Mix(uint32_t seed, int step) {
        return (static_cast<uint64_t>(seed) << 20) ^ static_cast<uint64_t>(static_cast<uint32_t>(step)) ^
               0x5a17c0ffee5eedULL;
    }

    bool InsideForFruit(const Circle& c) const {
        return c.x - c.r >= box_.xMin + kWallGap && c.x + c.r <= box_.xMax - kWallGap &&
               c.z - c.r >= box_.zMin + kWallGap && c.z + c.r <= box_.zMax - kWallGap;
    }

    Circle Start() const { return {0, kStartZ, Cu(kPlayerFootprintRadius)}; }
    Circle Spool() const { return {0, kSpoolZ, 100}; }

    void PlaceFruits() {
        // Smaller fruits when there are many, so that they fit with lanes between them; a draw that
        // leaves one out starts again with smaller fruits.
        int target = fruitCount_ <= 3   ? rng_.Range(95, 108)
                     : fruitCount_ <= 4 ? rng_.Range(100, 115)
                     : fruitCount_ <= 6 ? rng_.Range(92, 105)
                                        : rng_.Range(82, 92);
        for (int round = 0; round < 12; ++round, target -= 4) {
            fruits_.clear();
            for (int k = 0; k < fruitCount_; ++k) PlaceFruit(target, shape_.gift && k == 0);
            if (static_cast<int>(fruits_.size()) == fruitCount_) return;
        }
    }

    void PlaceFruit(int target, bool gift) {
        for (int tries = 0; tries < 400; ++tries) {
            FruitType type = FruitType::Gift;
            if (!gift) {
                do {
                    type = static_cast<FruitType>(rng_.Below(kFruitTypeCount));
                } while (type == FruitType::Gift);
            }
            const int radius = Cu(FruitFootprint(type).radius);
            const int scale10 = std::clamp((target * 10 + radius / 2) / radius, 12, 20);
            const int r = (radius * scale10 + 9) / 10 + 1;
            Circle c{rng_.Range(box_.xMin, box_.xMax) / 10 * 10, rng_.Range(box_.zMin, box_.zMax) / 10 * 10,
                     r};
            if (!InsideForFruit(c) || !Clear(c, Start(), kStartRoom) || !Clear(c, Spool(), kStartRoom))
                continue;
            bool ok = true;
            for (const FruitPick& f : fruits_) ok = ok && Clear(c, f.at, kFruitGap);
            if (!ok) continue;
            fruits_.push_back({type, c, scale10});
            return;
        }
    }

    // Clear of every fruit by the step's gap, of the start and of everything placed, for a footprint.
    bool Free(const Circle& c, int fruitGap) const {
        // Nor may the rope's first stretch, from the spool to the start, pass anything that cuts.
        if (!Clear(c, Start(), kStartRoom) || !Clear(c, Spool(), kStartRoom)) return false;
        for (const FruitPick& f : fruits_)
            if (!Clear(c, f.at, fruitGap)) return false;
        for (const Circle& o : placed_)
            if (!Clear(c, o, 20)) return false;
        return true;
    }

    bool InsideBox(int x, int z) const {
        return x >= box_.xMin && x <= box_.xMax && z >= box_.zMin && z <= box_.zMax;
    }

    // A point on the way from the spool or a fruit to a fruit, a little to one side: where the walk goes.
    void OnRoute(int& x, int& z) {
        const int n = static_cast<int>(fruits_.size());
        const int from = rng_.Below(n + 1) - 1;
        const Circle& to = fruits_[static_cast<size_t>(rng_.Below(n))].at;
        const int ax = from < 0 ? 0 : fruits_[static_cast<size_t>(from)].at.x;
        const int az = from < 0 ? kStartZ : fruits_[static_cast<size_t>(from)].at.z;
        const int t = rng_.Range(30, 70), dx = to.x - ax, dz = to.z - az;
        const int len = std::max(1, Distance(ax, az, to.x, to.z));
        const int off = rng_.Range(-shape_.routeOffset, shape_.routeOffset);
        x = ax + dx * t / 100 - dz * off / len;
        z = az + dz * t / 100 + dx * off / len;
    }

    // A moving hazard's footprint, checked at every tenth of its leg (and a margin for the steps).
    bool LegFree(ObstacleType type, const ObstaclePick& o, int quarterTurns, int gap) const {
        const int steps = 10;
        for (int k = 0; k <= steps; ++k) {
            const int x = o.x + (o.toX - o.x) * k / steps, z = o.z + (o.toZ - o.z) * k / steps;
            Circle c = Footprint(ObstacleFootprint(type), x, z, quarterTurns, o.scale10);
            c.r += Distance(o.x, o.z, o.toX, o.toZ) / steps / 2 + 1;
            if (!Free(c, gap)) return false;
        }
        return true;
    }

    void PlaceHazards() {
        int moving = shape_.movingHazards;
        for (int k = 0; k < hazardCount_; ++k) {
            int total = 0;
            for (int i = 0; i < shape_.hazardKinds; ++i) total += kHazardWeight[static_cast<size_t>(i)];
            size_t kind = 0;
            for (int pick = rng_.Below(total); pick >= kHazardWeight[kind]; ++kind)
                pick -= kHazardWeight[kind];
            const ObstacleType type = kHazardOrder[kind];
            const int gap = shape_.hazardGap + kHazardExtraGap[kind];
            const bool walks = moving > 0 && (type == ObstacleType::Bomb || type == ObstacleType::Cutter);
            for (int tries = 0; tries < 300; ++tries) {
                ObstaclePick o{type, 0, 0, 0};
                if (!fruits_.empty() && rng_.Chance(shape_.onRoutePercent)) {
                    OnRoute(o.x, o.z);
                } else {
                    o.x = rng_.Range(box_.xMin + 50, box_.xMax - 50);
                    o.z = rng_.Range(box_.zMin + 250, box_.zMax - 50);
                }
                o.x = o.x / 10 * 10;
                o.z = o.z / 10 * 10;
                if (!InsideBox(o.x, o.z)) continue;
                // Reaching kinds turn by quarters (their reach must land where it is checked); the
                // round ones any way, in steps of 15 degrees.
                const int quarterTurns = rng_.Below(4);
                const bool reaches = ObstacleFootprint(type).forward != 0.0f;
                o.yaw = reaches ? quarterTurns * 90 : rng_.Below(24) * 15;
                o.scale10 = type == ObstacleType::Bomb ? rng_.Range(13, 16) : 10;
                if (walks) {
                    const bool acrossX = rng_.Chance(60);
                    const int len = rng_.Range(200, 420) * (rng_.Chance(50) ? 1 : -1);
                    o.toX = (acrossX ? o.x + len : o.x) / 10 * 10;
                    o.toZ = (acrossX ? o.z : o.z + len) / 10 * 10;
                    o.speed10 = rng_.Range(10, 14);
                    o.moving = true;
                    if (!InsideBox(o.toX, o.toZ) || !LegFree(type, o, reaches ? quarterTurns : 0, gap))
                        continue;
                } else if (!Free(Footprint(ObstacleFootprint(type), o.x, o.z, reaches ? quarterTurns : 0,
                                           o.scale10),
                                 gap)) {
                    continue;
                }
                if (walks) --moving;
                const Circle at =
                    Footprint(ObstacleFootprint(type), o.x, o.z, reaches ? quarterTurns : 0, o.scale10);
                placed_.push_back(at);
                if (o.moving)
                    placed_.push_back(Footprint(ObstacleFootprint(type), o.toX, o.toZ, 0, o.scale10));
                obstacles_.push_back(o);
                break;
            }
        }
    }

    void PlaceProps() {
        const int count = shape_.props > 0 ? rng_.Below(shape_.props + 1) : 0;
        const int theme = step_ % kThemes;
        for (int k = 0; k < count; ++k) {
            ObstacleType type = kProps[static_cast<size_t>(rng_.Below(static_cast<int>(kProps.size())))];
            if (theme == 3 && rng_.Chance(50)) type = ObstacleType::Snowman;
            for (int tries = 0; tries < 200; ++tries) {
                ObstaclePick o{type, rng_.Range(box_.xMin + 50, box_.xMax - 50) / 10 * 10,
                               rng_.Range(box_.zMin + 250, box_.zMax - 50) / 10 * 10, rng_.Below(24) * 15};
                const Circle at = Footprint(ObstacleFootprint(type), o.x, o.z, 0, 10);
                if (!Free(at, kPropGap)) continue;
                placed_.push_back(at);
                obstacles_.push_back(o);
                break;
            }
        }
    }

    // A tidy walk: from the spool to the start, then nearest fruit first, once round each a little
    // outside its footprint.
    int TidyWalk() const {
        int need = kStartZ - kSpoolZ;
        std::vector<bool> used(fruits_.size(), false);
        int x = 0, z = kStartZ;
        for (size_t k = 0; k < fruits_.size(); ++k) {
            size_t best = 0;
            int bestD = -1;
            for (size_t i = 0; i < fruits_.size(); ++i) {
                if (used[i]) continue;
                const int d = Distance(x, z, fruits_[i].at.x, fruits_[i].at.z);
                if (bestD < 0 || d < bestD) {
                    bestD = d;
                    best = i;
                }
            }
            used[best] = true;
            need += bestD + 628 * (fruits_[best].at.r + 30) / 100;
            x = fruits_[best].at.x;
            z = fruits_[best].at.z;
        }
        return need;
    }

    std::string Write(int id) const {
        const int theme = step_ % kThemes;
        // Whole or half units, 5 to 100.
        const int rope = std::clamp((TidyWalk() * shape_.ropePercent / 100 + 25) / 50 * 50, 500, 10000);
        std::string s = "{\n";
        s += "  \"format\": 1,\n";
        s += "  \"id\": " + std::to_string(id) + ",\n";
        s += "  \"name\": \"Endless " + std::to_string(step_) + "\",\n";
        if (shape_.gift) {
            s += "  \"gift\": true,\n";
            s += "  \"giftId\": " + std::to_string((step_ / 5) % 5) + ",\n";
            s += "  \"endDelay\": 1.5,\n";
        }
        s += "  \"theme\": " + std::to_string(theme) + ",\n";
        s += "  \"maxRopeLength\": " + Num(rope) + ",\n";
        s += "  \"light\": 1,\n";
        s += "  \"camera\": {\"position\": " + Vec(0, box_.cameraZ, box_.cameraY) +
             ", \"rotation\": [60, 0, 0], \"fov\": 55},\n";
        s += "  \"player\": {\"position\": " + Vec(0, kStartZ) + ", \"rotation\": [0, 0, 0], \"bounds\": [" +
             Num(box_.xMin) + ", " + Num(box_.xMax) + ", 0, 0, " + Num(box_.zMin) + ", " + Num(box_.zMax) +
             "]},\n";
        s += "  \"spool\": " + Vec(0, kSpoolZ) + ",\n";
        s += "  \"fireworks\": [\n";
        s += "    {\"position\": " + Vec(-350, box_.zMax - 100) + ", \"rotation\": [-90, 0, 0]},\n";
        s += "    {\"position\": " + Vec(350, box_.zMax - 100) + ", \"rotation\": [-90, 0, 0]}\n";
        s += "  ],\n";
        s += "  \"fruits\": [";
        for (size_t i = 0; i < fruits_.size(); ++i) {
            const FruitPick& f = fruits_[i];
            s += i ? ",\n" : "\n";
            s += "    {\"type\": \"" + std::string(ToString(f.type)) +
                 "\", \"position\": " + Vec(f.at.x, f.at.z) + ", \"scale\": " + Num(f.scale10 * 10) + "}";
        }
        s += "\n  ],\n";
        s += "  \"obstacles\": [";
        for (size_t i = 0; i < obstacles_.size(); ++i) {
            const ObstaclePick& o = obstacles_[i];
            s += i ? ",\n" : "\n";
            s += "    {\"type\": \"" + std::string(ToString(o.type)) + "\", \"position\": " + Vec(o.x, o.z) +
                 ", \"rotation\": [0, " + std::to_string(o.yaw) + ", 0], \"scale\": " + Num(o.scale10 * 10);
            if (o.moving)
                s += ", \"route\": {\"points\": [" + Vec(o.toX, o.toZ) +
                     "], \"speed\": " + Num(o.speed10 * 10) + "}";
            s += "}";
        }
        s += obstacles_.empty() ? "]\n" : "\n  ]\n";
        s += "}\n";
        return s;
    }

    GeneratorRandom rng_;
    int step_;
    GeneratorShape shape_;
    int fruitCount_ = 3;
    int hazardCount_ = 0;
    Box box_ = kBoxes[0];
    std::vector<FruitPick> fruits_;
    std::vector<ObstaclePick> obstacles_;
    std::vector<Circle> placed_;  // the footprints of the obstacles placed so far
};

}  // namespace

GeneratorShape ShapeForStep(int step) {
    const int s = std::max(1, step);
    GeneratorShape g;
    // The ramp spans a hundred steps; past them it holds. The autopilot, like a player, takes some
    // twelve seconds a fruit: five fruits keep a level near a minute; six, seven or eight come only
    // now and then, late.
    g.fruits = s >= 50 ? 5 : s >= 20 ? 4 : 3;
    g.extraFruitPercent = s >= 100 ? 30 : s >= 70 ? 20 : 0;
    g.hazards = std::min(4, (s + 8) / 12);
    g.extraHazardPercent = s >= 80 ? 35 : 0;
    g.movingHazards = s >= 50 ? 2 : s >= 12 ? 1 : 0;
    g.props = s >= 6 ? 1 : 0;
    g.hazardKinds = std::min(6, 1 + (s - 1) / 3);
    g.onRoutePercent = std::min(80, 20 + s);
    g.routeOffset = std::max(60, 150 - s);
    g.hazardGap = std::max(100, 150 - s / 2);
    g.ropePercent = 100 - std::min(20, s / 5);
    g.gift = s % 5 == 0;
    return g;
}

std::string GenerateLevel(uint32_t seed, int step, int id) { return Generator(seed, step).Run(id); }

}  // namespace pulpline
