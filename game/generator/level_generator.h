// The endless mode's level generator: from a seed and a difficulty step it writes a level file in the
// shipped format (docs/levels.md), the same text a designer would write, which the loader then reads
// and validates like any other. No engine objects, no window: plain text out.
//
// Deterministic to the byte: every draw is an integer (GeneratorRandom), every length is a whole
// number of hundredths of a unit, every number is written from those integers, so a seed and a step
// give the same file on every build and in the browser.
//
// Fair by construction: every fruit's footprint lies inside the box with room to walk round it, no
// two fruits crowd each other, and no hazard (nor a moving hazard anywhere on its route) comes closer
// to a fruit's footprint than a character's width and a margin, so there is always a loop to walk.
#pragma once

#include <cstdint>
#include <string>

namespace pulpline {

// What a step asks of its level; the difficulty rises with the step through these.
struct GeneratorShape {
    int fruits = 3;              // at least
    int extraFruitPercent = 0;   // the chance of one more, and then of another (at most 8)
    int hazards = 0;             // at least
    int extraHazardPercent = 0;  // the chance of one more (at most 5)
    int movingHazards = 0;       // of those, how many walk a route
    int props = 0;               // at most this many props (posts, trees, cans)
    int hazardKinds = 1;         // the first this many kinds of the introduction order
    int onRoutePercent = 0;      // how often a hazard stands on the way between two fruits
    int routeOffset = 150;       // how far off that way it may stand, hundredths of a unit
    int hazardGap = 150;         // free floor between a hazard's footprint and a fruit's, hundredths
    int ropePercent = 100;       // the rope's cap against a tidy walk round every fruit
    bool gift = false;           // one fruit is the gift box
};

GeneratorShape ShapeForStep(int step);

// The level file for `seed` at `step` (1 and up), carrying the level id `id` and the step in its
// name.
std::string GenerateLevel(uint32_t seed, int step, int id);

}  // namespace pulpline
