// Area-averaging scaler: each source pixel adds its colour to the target pixels it covers in
// proportion to the covered area, so a target pixel is the mean of exactly its share of the
// source. Colour is weighted by alpha, so a transparent pixel's colour does not bleed.
#include "textures/picture_scaler.h"

#include <algorithm>
#include <cmath>

void PictureScaler::mapSpans(int from, int to, std::vector<Span>& spans,
                             std::vector<float>& weights) {
    spans.assign(static_cast<size_t>(from), Span{});
    weights.clear();
    const double k = static_cast<double>(to) / from;
    for (int s = 0; s < from; ++s) {
        const double a = s * k;
        const double b = (s + 1) * k;
        const int first = std::min(to - 1, static_cast<int>(std::floor(a)));
        // A cell that begins exactly at b is left out. The clamps keep at least one cell per pixel
        // and no index beyond the target, even if k was rounded.
        const int last = std::max(first, std::min(to - 1, static_cast<int>(std::ceil(b)) - 1));
        Span& span = spans[static_cast<size_t>(s)];
        span.first = first;
        span.count = last - first + 1;
        span.offset = weights.size();
        for (int j = first; j <= last; ++j)
            weights.push_back(
                static_cast<float>(std::max(0.0, std::min(b, j + 1.0) - std::max(a, double(j)))));
    }
}

double PictureScaler::tableBytes(long long w, long long h, int targetW, int targetH) {
    // Each source pixel of a reduction covers at most two target cells: two weights, which
    // push_back's doubling may hold twice over.
    const double perSource = sizeof(Span) + 4 * sizeof(float);
    // Widened to double before adding, so huge sides cannot overflow. The last term is rowSums,
    // four floats a target column.
    return (static_cast<double>(w) + h) * perSource +
           (static_cast<double>(targetW) + targetH) * 4 * sizeof(float) +
           static_cast<double>(targetW) * 4 * sizeof(float);
}

// Can be called again for another picture: the tables are rebuilt and the sums cleared. On false
// the former state is untouched.
bool PictureScaler::start(int w, int h, int targetW, int targetH) {
    if (w <= 0 || h <= 0 || targetW <= 0 || targetH <= 0) return false;
    srcW = w;
    srcH = h;
    outW = targetW;
    outH = targetH;
    mapSpans(srcW, outW, columns, columnWeights);
    mapSpans(srcH, outH, rows, rowWeights);
    sums.assign(static_cast<size_t>(outW) * outH * 4, 0.0f);
    rowSums.assign(static_cast<size_t>(outW) * 4, 0.0f);
    return true;
}

// Shrinks the row sideways into rowSums first, then spreads that over the target rows it covers.
// Rows are added up, so a row given twice counts twice, and one never given lowers the alpha of
// its target pixels.
void PictureScaler::addRow(int y, const unsigned char* rgba) {
    if (y < 0 || y >= srcH) return;
    std::fill(rowSums.begin(), rowSums.end(), 0.0f);
    for (int x = 0; x < srcW; ++x) {
        const unsigned char* p = rgba + static_cast<size_t>(x) * 4;
        const float alpha = p[3];
        // Colour is scaled by alpha as 0 to 1, while the fourth sum keeps alpha as 0 to 255;
        // finish() relies on this.
        const float share = alpha * (1.0f / 255.0f);
        const float r = p[0] * share, g = p[1] * share, b = p[2] * share;
        const Span& span = columns[static_cast<size_t>(x)];
        const float* weight = &columnWeights[span.offset];
        float* cell = &rowSums[static_cast<size_t>(span.first) * 4];
        for (int i = 0; i < span.count; ++i, cell += 4) {
            const float w = weight[i];
            cell[0] += w * r;
            cell[1] += w * g;
            cell[2] += w * b;
            cell[3] += w * alpha;
        }
    }
    const Span& span = rows[static_cast<size_t>(y)];
    const size_t rowFloats = static_cast<size_t>(outW) * 4;
    for (int i = 0; i < span.count; ++i) {
        const float w = rowWeights[span.offset + static_cast<size_t>(i)];
        float* target = &sums[static_cast<size_t>(span.first + i) * rowFloats];
        for (size_t k = 0; k < rowFloats; ++k)
            target[k] += w * rowSums[k];
    }
}

void PictureScaler::finish(std::vector<unsigned char>& out) const {
    out.resize(sums.size());
    auto toByte = [](float v) {
        return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
    };
    for (size_t i = 0; i < sums.size(); i += 4) {
        const float alpha = sums[i + 3];
        // Undoes the alpha weighting. Opaque red and a fully transparent pixel averaged half and
        // half leave red 127.5 and alpha 127.5; the factor 2 restores red to 255, and alpha
        // becomes 128. Nearly zero alpha gives black instead of a division by zero.
        const float unweight = alpha > 1e-4f ? 255.0f / alpha : 0.0f;
        out[i] = toByte(sums[i] * unweight);
        out[i + 1] = toByte(sums[i + 1] * unweight);
        out[i + 2] = toByte(sums[i + 2] * unweight);
        out[i + 3] = toByte(alpha);
    }
}
