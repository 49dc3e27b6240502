// CutHint: the line the game-over panel shows to say what cut the rope, one per obstacle kind.
#pragma once

#include <optional>

#include "game/core/obstacle_type.h"

namespace pulpline {

// Empty kind: the obstacle was not found (its object went with the cut).
constexpr const char* CutHint(std::optional<ObstacleType> kind) {
    if (!kind) return "The rope was cut";
    switch (*kind) {
        case ObstacleType::Normal:
            return "The post cut the rope";
        case ObstacleType::Bomb:
            return "The bomb blew the rope apart";
        case ObstacleType::Cutter:
            return "The blade cut the rope";
        case ObstacleType::Flamethrower:
            return "The flame burned through the rope";
        case ObstacleType::Snowman:
            return "The snowman cut the rope";
        case ObstacleType::Scissors:
            return "The scissors cut the rope";
        case ObstacleType::PalmTree:
            return "The palm tree cut the rope";
        case ObstacleType::CrabHand:
            return "The crab cut the rope";
        case ObstacleType::TrashCan:
            return "The trash can cut the rope";
        case ObstacleType::SpikeRotator:
            return "The spikes cut the rope";
    }
    return "The rope was cut";
}

}  // namespace pulpline
