// A set of physics layers (0-31) as a bit mask, as colliders' layers are tested against it.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace pulpline {

struct LayerMask {
    std::uint32_t value = 0;

    static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask Of(std::initializer_list<int> layers) {
        LayerMask m;
        for (int l : layers)
            if (l >= 0 && l < 32) m.value |= 1u << l;
        return m;
    }
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1u); }
    constexpr bool operator==(const LayerMask&) const = default;
};

}  // namespace pulpline
