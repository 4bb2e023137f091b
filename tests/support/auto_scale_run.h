// What the e2e tests of the automatic render scale share: a run pinned to two cores (the
// program inherits the affinity the test process has when it starts it), and the scales the
// log reports ("Render scale 0.85" on each change).
#pragma once

#include <sched.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/program_run.h"

// While it lives, this process (and what it starts) runs on the first two cores it may use.
class TwoCores {
  public:
    TwoCores() {
        if (sched_getaffinity(0, sizeof(saved_), &saved_) != 0) return;
        cpu_set_t two;
        CPU_ZERO(&two);
        int taken = 0;
        for (int c = 0; c < CPU_SETSIZE && taken < 2; ++c)
            if (CPU_ISSET(c, &saved_)) {
                CPU_SET(c, &two);
                ++taken;
            }
        ok_ = taken == 2 && sched_setaffinity(0, sizeof(two), &two) == 0;
    }
    ~TwoCores() {
        if (ok_) sched_setaffinity(0, sizeof(saved_), &saved_);
    }
    TwoCores(const TwoCores&) = delete;
    TwoCores& operator=(const TwoCores&) = delete;
    bool ok() const { return ok_; }

  private:
    cpu_set_t saved_{};
    bool ok_ = false;
};

// The scale of every change the log reports ("Render scale 0.70 at 30 frames a second"), in
// order.
inline std::vector<float> scaleChanges(const ProgramRun& run) {
    std::vector<float> out;
    const std::string prefix = "Render scale ";
    for (const std::string& line : run.logLines())
        if (line.rfind(prefix, 0) == 0)
            out.push_back(std::strtof(line.c_str() + prefix.size(), nullptr));
    return out;
}

// The frame rate in force after the last change the log reports: its frames a second, 0 for
// "no frame cap", -1 when no change has been reported.
inline int lastFrameRate(const ProgramRun& run) {
    std::string last;
    for (const std::string& line : run.logLines())
        if (line.rfind("Render scale ", 0) == 0) last = line;
    if (last.empty()) return -1;
    const size_t at = last.find(" at ");
    return at == std::string::npos ? 0 : std::atoi(last.c_str() + at + 4);
}

// The start-up line that names the renderer and the picture's way ("" when there is none).
inline std::string rendererLine(const ProgramRun& run) {
    for (const std::string& line : run.logLines())
        if (line.rfind("Renderer: ", 0) == 0) return line;
    return "";
}
