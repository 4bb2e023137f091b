// Flashes in a sequence of frames as WCAG 2.x counts them: a flash is a pair of opposing
// changes in relative luminance of at least 0.1 where the darker state is below 0.8 (general
// flashes), or a pair of opposing changes of at least 20 in saturated red (red flashes). More
// than three of either in any one second fails where the flashing part of a 10-degree field of
// view (about a tenth of the screen) is at least a quarter of it. The screen is a 16 x 9 grid
// whose cells are followed on their own; a field is any block of 5 x 3 cells (10.4 % of the
// screen), and its rate is the rate that at least a quarter of its cells (4 of 15) reach.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

struct FlashFigures {
    // The most flashes in any one second, in any one field.
    double mostGeneral = 0;
    double mostRed = 0;
    // Seconds during which the second just past held more than three flashes in some field.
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
    // The cells of a field that must flash together: a quarter of it, rounded up.
    static constexpr int AreaCellsFlashing = (AreaColumns * AreaRows + 3) / 4;
    static constexpr double LuminanceStep = 0.1, DarkerBelow = 0.8, RedStep = 20;
    static constexpr double MostFlashesASecond = 3;

    FlashMeter(int width, int height, int framesPerSecond);
    // One frame, 4 bytes a pixel (red, green, blue, anything), rows in either order.
    void frame(const uint8_t* rgba);
    // The mean relative luminance of each cell in the last frame, row by row.
    const std::vector<double>& cellLuminance() const { return cellLuminance_; }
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
    // Adds a cell's value; returns its flashes in the second just past.
    double rate(Turns& t, double v, double step, bool general);
    // Each field's rate from its cells' rates, into the figures.
    void fields(const std::vector<double>& cellRates, double& most, int& mostFrame, double& over);

    int width_, rate_;
    int cellW_, cellH_;
    std::vector<double> cellLuminance_, cellRed_;
    std::vector<double> generalRates_, redRates_;
    std::vector<Turns> generalTurns_, redTurns_;
    double linear_[256];
    FlashFigures figures_;
};
