// The 60 x 60 shatter's CPU work per frame without GL: the motion of every piece and the
// corners of every quad, as the batched draw computes them.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/random.h"
#include "effects/splinter_effect.h"

namespace {
SplinterEffect fx;

void startGrid() {
    for (uint32_t seed = 1;; seed += 7919) {
        seedRandom(seed);
        const double r = random(1);
        if (r >= 0.3 && r < 0.5) {
            seedRandom(seed);
            break;
        }
    }
    fx.start(16.0f / 9.0f, 0);
    fx.motionFlags = 4095;
}

void BM_ShatterMotion(benchmark::State& state) {
    startGrid();
    for (auto _ : state) {
        fx.advanceShatter(1.0f / 60);
        benchmark::ClobberMemory();
    }
}

void BM_ShatterCorners(benchmark::State& state) {
    startGrid();
    float corners[4][3];
    for (auto _ : state) {
        for (int i = 0; i < fx.columns; ++i) {
            for (int j = 0; j < fx.rows; ++j) {
                fx.pieceCorners(i, j, fx.cellWidth / 2, fx.cellHeight / 2, corners);
                benchmark::DoNotOptimize(corners);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * fx.columns * fx.rows);
}
} // namespace

BENCHMARK(BM_ShatterMotion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShatterCorners)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
