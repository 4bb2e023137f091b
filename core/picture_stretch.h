// Scaling a picture up with bilinear filtering on the CPU, the way OpenGL's linear filtering
// samples it: each target pixel's centre maps onto the source, the four texels around it are
// weighed by the distance (in 1/256ths), and texels past the edge are the edge's own. On a
// software renderer this costs a fraction of the renderer's own stretch of the same pixels.
#pragma once

#include <cstdint>
#include <vector>

class PictureStretch {
  public:
    // Scales `from` (fromW x fromH pixels of 4 bytes, rows one after the other, no padding)
    // into `to` (toW x toH, the same layout). Every side is at least 1. Rows keep their order
    // (bottom-up rows as OpenGL reads them stay bottom-up) unless `flip`: then the target's
    // rows come in the other order.
    void stretch(const uint32_t* from, int fromW, int fromH, uint32_t* to, int toW, int toH,
                 bool flip = false);

  private:
    // One source row stretched to the target's width, kept while the next target rows need it.
    const uint32_t* stretchedRow(const uint32_t* from, int fromW, int row, int toW);

    // Per target column: the two source columns and the second one's weight.
    std::vector<int> left, right;
    std::vector<uint32_t> weight;
    int columnsFor[2] = {0, 0}; // fromW and toW the columns were worked out for
    // Two stretched rows and the source rows they hold (-1: none).
    std::vector<uint32_t> rows[2];
    int rowHeld[2] = {-1, -1};
    int next = 0; // the row to replace next
};

// Where the centre of target pixel `i` of `toN` falls on a source of `fromN` texels, in
// 1/256ths of a texel (the weights' steps), from the first texel's centre (negative before it).
int64_t stretchPosition(int i, int fromN, int toN);
