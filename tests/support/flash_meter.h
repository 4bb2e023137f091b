// Flashes in a sequence of frames as WCAG 2.x counts them: a flash is a pair of opposing
// changes in relative luminance of at least 0.1 where the darker state is below 0.8 (general
// flashes), or a pair of opposing changes of at least 20 in saturated red (red flashes); more
// than three of either in any one second over an area of about a tenth of the screen fails.
// The screen is a 16 x 9 grid; an area is every block of 5 x 3 of its cells (a little over a
// tenth of the screen, the share a 10-degree field of view covers at the usual distance).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

struct FlashFigures {
    // The most flashes in any one second, in any one area.
    double mostGeneral = 0;
    double mostRed = 0;
    // Seconds during which the second just past held more than three flashes in some area.
    double generalOver = 0;
    double redOver = 0;
    // The frame at which the most general (red) flashes were counted (-1: none).
    int mostGeneralFrame = -1;
    int mostRedFrame = -1;
    int frames = 0;
};

class FlashMeter {
  public:
    static constexpr int Columns = 16, Rows = 9;
    static constexpr int AreaColumns = 5, AreaRows = 3;
    static constexpr double LuminanceStep = 0.1, DarkerBelow = 0.8, RedStep = 20;
    static constexpr double MostFlashesASecond = 3;

    FlashMeter(int width, int height, int framesPerSecond);
    // One frame, 4 bytes a pixel (red, green, blue, anything), rows in either order.
    void frame(const uint8_t* rgba);
    // The mean relative luminance and red value of each area for the last frame, row by row.
    const std::vector<double>& areaLuminance() const { return luminance_; }
    const std::vector<double>& areaRed() const { return red_; }
    FlashFigures figures() const { return figures_; }

  private:
    // A series' turns: a change counts once it has gone the step from the last extreme.
    struct Turns {
        int direction = 0; // +1 rising, -1 falling, 0 before the first change
        double low = 0, high = 0, extreme = 0;
        bool started = false;
        std::deque<int> at; // frames of the changes within the last second
        // Adds a value; returns true when it completes a change.
        bool add(double v, double step, bool general);
    };
    void count(Turns& t, double v, double step, bool general, double& most, int& mostFrame,
               double& over);

    int width_, height_, rate_;
    int cellW_, cellH_;
    std::vector<double> cellLuminance_, cellRed_;
    std::vector<double> luminance_, red_;
    std::vector<Turns> generalTurns_, redTurns_;
    double linear_[256];
    FlashFigures figures_;
};
