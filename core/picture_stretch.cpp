// The picture scaled up on the CPU: each source row stretched once to the target's width, then
// every target row blended from the two stretched rows around it.
#include "core/picture_stretch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
int clampIndex(int64_t i, int n) {
    return i < 0 ? 0 : (i >= n ? n - 1 : static_cast<int>(i));
}

// a and b mixed by w/256 in each of the four bytes (w from 0 to 255), rounded to the nearest:
// two bytes at a time, each in a 16-bit lane of its own (at most 255 * 256 + 128 in a lane).
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t v = 256 - w;
    const uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
    const uint32_t ag =
        ((((a >> 8) & 0xFF00FFu) * v + ((b >> 8) & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
    return rb | (ag << 8);
}

void mixRows(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, int n) {
    if (w == 0) {
        std::memcpy(out, a, static_cast<size_t>(n) * sizeof(uint32_t));
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    const __m128i wb = _mm_set1_epi16(static_cast<short>(w));
    const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - w));
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    for (; i + 4 <= n; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        // At most 255 * 256 + 128 in a lane: the sums fit 16 bits.
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), wa),
                                        _mm_mullo_epi16(_mm_unpacklo_epi8(y, zero), wb)),
                          half),
            8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), wa),
                                        _mm_mullo_epi16(_mm_unpackhi_epi8(y, zero), wb)),
                          half),
            8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        out[i] = mix(a[i], b[i], w);
}
} // namespace

int64_t stretchPosition(int i, int fromN, int toN) {
    // (i + 0.5) * fromN / toN - 0.5 texels, rounded to the nearest 1/256.
    const int64_t num = (2 * static_cast<int64_t>(i) + 1) * fromN * 256;
    const int64_t den = 2 * static_cast<int64_t>(toN);
    return (num + den / 2) / den - 128;
}

const uint32_t* PictureStretch::stretchedRow(const uint32_t* from, int fromW, int row, int toW) {
    for (int k = 0; k < 2; ++k)
        if (rowHeld[k] == row) {
            next = 1 - k;
            return rows[k].data();
        }
    const int k = next;
    next = 1 - k;
    rows[k].resize(static_cast<size_t>(toW));
    rowHeld[k] = row;
    const uint32_t* source = from + static_cast<size_t>(row) * static_cast<size_t>(fromW);
    uint32_t* out = rows[k].data();
    for (int x = 0; x < toW; ++x)
        out[x] = mix(source[left[x]], source[right[x]], weight[x]);
    return out;
}

void PictureStretch::stretch(const uint32_t* from, int fromW, int fromH, uint32_t* to, int toW,
                             int toH, bool flip) {
    if (columnsFor[0] != fromW || columnsFor[1] != toW) {
        left.resize(static_cast<size_t>(toW));
        right.resize(static_cast<size_t>(toW));
        weight.resize(static_cast<size_t>(toW));
        for (int x = 0; x < toW; ++x) {
            const int64_t s = stretchPosition(x, fromW, toW);
            const int64_t whole = s >> 8; // rounds down, also before the first centre
            left[x] = clampIndex(whole, fromW);
            right[x] = clampIndex(whole + 1, fromW);
            weight[x] = static_cast<uint32_t>(s & 0xFF);
        }
        columnsFor[0] = fromW;
        columnsFor[1] = toW;
    }
    // A new source each call: nothing stretched before is valid.
    rowHeld[0] = rowHeld[1] = -1;
    for (int y = 0; y < toH; ++y) {
        const int64_t t = stretchPosition(y, fromH, toH);
        const int64_t whole = t >> 8;
        const int r0 = clampIndex(whole, fromH), r1 = clampIndex(whole + 1, fromH);
        const uint32_t w = r0 == r1 ? 0 : static_cast<uint32_t>(t & 0xFF);
        const uint32_t* a = stretchedRow(from, fromW, r0, toW);
        const uint32_t* b = w == 0 ? a : stretchedRow(from, fromW, r1, toW);
        // The first row may have been replaced by the second's stretch only if both were the
        // same row, which w == 0 rules out.
        mixRows(a, b, w,
                to + static_cast<size_t>(flip ? toH - 1 - y : y) * static_cast<size_t>(toW), toW);
    }
}
