// The limits and steps of the settings that several readers share: the record's readers
// clamp to them, the keys step to their ends, the sliders span them and the command line
// takes them. Each is written here once; where the keys and a slider reach different ends,
// both are here under their own names.
#pragma once

// Inclusive ends of a whole-number setting.
struct IntRange {
    int lo, hi;
};

// The ends of a slider or of a number option. An integer slider shows the whole part of its
// value, so its top sits just under the next whole number to reach the last value.
struct Range {
    double lo, hi;
};

namespace limits {

// Images in the swarm: the readers, "<" and ">" (one at a time) and --count.
constexpr IntRange imageCount{1, 30};
constexpr int imageCountKeyStep = 1;
constexpr Range imageCountSlider{1, 30.9};

// The swarm's texture and colour row; "i" wraps past the last.
constexpr IntRange imageOption{0, 10};
constexpr Range imageOptionSlider{0, 10.9};

// Polygons, lines, points; "w" wraps past the last.
constexpr IntRange polygonMode{0, 2};
constexpr Range polygonModeSlider{0, 2.9};

// Letterbox sizes: the readers, the "l" bounce and --letterbox.
constexpr IntRange letterbox{0, 6};
constexpr Range letterboxSlider{0, 6.8};

// The swarm's blend factors; "b" and "B" wrap past the last.
constexpr IntRange blendSource{0, 8};
constexpr Range blendSourceSlider{0, 8.5};
constexpr IntRange blendDestination{0, 7};
constexpr Range blendDestinationSlider{0, 7.5};

// The four camera modes; "v" wraps past the last.
constexpr IntRange cameraMode{0, 3};
// The texture mapping modes; "m" wraps past the last.
constexpr IntRange mapMode{0, 3};
// The diagnostic read-outs (0 for none); "n" and "N" wrap at both ends.
constexpr IntRange diagnosticLine{0, 14};

// The lightmap combinations: six bits; Alt+"L" wraps past the last.
constexpr IntRange lightmapCombination{0, 63};
constexpr Range lightmapCombinationSlider{0, 63.9};

// The field of view in degrees: "," and "." step by one up to wider ends than the slider's.
constexpr IntRange fovKeys{1, 179};
constexpr int fovKeyStep = 1;
constexpr Range fovSlider{5, 178};

// The swarm's main speed: the slider and --speed.
constexpr Range mainSpeed{0.1, 4};

// --max-fps (0 for no cap).
constexpr IntRange maxFps{0, 1000};

// The share of the window's size the picture is drawn at: --scale and the picture buffer.
constexpr Range renderScale{0.25, 1};

// --cpu-budget's least and most number of cores (more than this process may run on count as
// those), and the cores the automatic scale keeps busy when none is given.
constexpr double cpuBudgetLeast = 0.5;
constexpr double cpuBudgetMost = 1024;
constexpr double cpuBudgetDefault = 1.5;

} // namespace limits
