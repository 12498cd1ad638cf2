// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A small deterministic generator: the same seed must give the same data on every machine,
// so a test can rely on a seeded track or almanac staying put.
#pragma once

#include <cstdint>

namespace t3sim {

class SeedRandom {
  public:
    explicit SeedRandom(uint32_t seed) : state_(0x9E3779B97F4A7C15ULL ^ seed) {}
    uint32_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

  private:
    uint64_t state_;
};

}  // namespace t3sim
