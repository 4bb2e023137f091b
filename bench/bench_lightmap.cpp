// The lightmap image computed on the CPU, for the combinations that cost the most and least.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/random.h"
#include "textures/lightmap.h"

namespace {
uint8_t image[LightmapSize * LightmapSize * 2];

void BM_FillLightmap(benchmark::State& state) {
    const int flags = static_cast<int>(state.range(0));
    seedRandom(1);
    for (auto _ : state) {
        fillLightmap(40, 100, flags, image);
        benchmark::DoNotOptimize(image);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * LightmapSize * LightmapSize);
}
} // namespace

// 63: every bit (three noises, vignette, both gratings); 4: pixel noise alone; 8: vignette.
BENCHMARK(BM_FillLightmap)->Arg(63)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
