// ListExtensions: two list helpers — append three items at once, and shuffle any indexable list in place
// (Fisher-Yates from the back). Shuffles draw from one private generator, made at first use and seeded
// then from the game's random source (two draws), so --seed reaches it and a run's shuffles are
// reproducible; it is never reseeded.
#pragma once

#include <cstdint>
#include <iterator>
#include <utility>

#include "engine/random/random.h"

namespace pulpline {

class ListExtensions {
  public:
    ListExtensions() = delete;

    // Appends a, then b, then c.
    template <class List>
    static void Add3(List& list, typename List::value_type a, typename List::value_type b,
                     typename List::value_type c) {
        list.push_back(std::move(a));
        list.push_back(std::move(b));
        list.push_back(std::move(c));
    }

    // Permutes the list in place: count - 1 draws for two or more items, none otherwise.
    template <class List>
    static void Shuffle(List& list) {
        auto n = static_cast<uint32_t>(std::size(list));
        while (n > 1) {
            const uint32_t k = rng().NextBelow(n);  // n is the exclusive bound, before the decrement
            --n;
            // The iterator's value type, so proxy elements (std::vector<bool>) are held by value.
            std::iter_value_t<decltype(std::begin(list))> value = std::move(list[k]);
            list[k] = std::move(list[n]);
            list[n] = std::move(value);
        }
    }

    // Read-only view of the shuffle generator's state (tests predict draws from a copy).
    static const Rng& generator() { return rng(); }

  private:
    static Rng& rng() {
        static Rng instance(SeedFromGame());
        return instance;
    }
    static uint64_t SeedFromGame() {
        Rng& game = Random::generator();
        const uint64_t high = game.NextU32();
        return (high << 32) | game.NextU32();
    }
};

}  // namespace pulpline
