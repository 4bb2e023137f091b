// Scaling a picture down while it is decoded: every source row is averaged into the target
// by area (a box filter over exact pixel coverage, alpha-weighted so transparent pixels lend
// no colour), so the full-size picture never has to be held in memory.
#pragma once

#include <cstddef>
#include <vector>

class PictureScaler {
  public:
    // A source of w x h pixels into a target of outW x outH. Returns false for sizes of 0.
    bool start(int w, int h, int outW, int outH);
    // Source row y (0 is the top), w RGBA pixels. Rows may come in any order, each once.
    void addRow(int y, const unsigned char* rgba);
    // The target, top row first, outW * outH * 4 bytes.
    void finish(std::vector<unsigned char>& out) const;

    // What start() allocates for its tables of a w x h source (at most, with the vectors'
    // spare room), besides the target's own sums (outW x outH x 16 bytes): some 40 bytes a
    // source column and row, so a picture of one enormous side is a large cost of its own.
    static double tableBytes(long long w, long long h, int outW, int outH);

    int width() const { return outW; }
    int height() const { return outH; }

  private:
    // Where one source column (or row) lands: `count` target cells from `first`, with their
    // shares in `weights` from `offset` on.
    struct Span {
        int first = 0;
        int count = 0;
        size_t offset = 0;
    };
    static void mapSpans(int from, int to, std::vector<Span>& spans, std::vector<float>& weights);

    int srcW = 0, srcH = 0, outW = 0, outH = 0;
    std::vector<Span> columns, rows;
    std::vector<float> columnWeights, rowWeights;
    // Alpha-weighted colour and alpha per target pixel.
    std::vector<float> sums;
    std::vector<float> rowSums;
};
