/*
 * Turns landmarks into pixel positions in the read-back, converts those pixels to Cb and Cr, and
 * reduces them to a mean and a variance per channel. Each collection's own figures go into four
 * parallel histories, and the public fields hold either the latest figures or the average over the
 * histories. The pixels are read only inside start().
 */
#include "filters/base_beauty/SkinColorCollector.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/Log.h"

using namespace lumo;

const int SkinColorCollector::kSamplePoints[kSamplePointCount] = {
    71,  68,  104, 69,  151, 299, 333, 298, 107, 336, 9,   8,   51,  281, 4,   5,   195, 167, 393,
    134, 363, 164, 117, 118, 119, 123, 36,  147, 205, 207, 206, 216, 210, 202, 192, 230, 231, 450,
    451, 340, 347, 348, 280, 352, 411, 426, 427, 416, 434, 430, 424, 371, 194, 18,  418,
};

namespace {

// Points on the side the head turns away from.
constexpr int kTurnedLeftExclusion[] = {298, 333, 352, 411, 416, 434};
// Six of the 55 sample points on either side, so a turned head still offers 49.
constexpr int kTurnedRightExclusion[] = {68, 71, 123, 147, 192, 210};

template <size_t N>
bool contains(const int (&set)[N], int index) {
    return std::find(std::begin(set), std::end(set), index) != std::end(set);
}

// Divides by the size, so the list must not be empty; start() checks this before calling.
float mean(const std::vector<float>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0f) / static_cast<float>(values.size());
}

}  // namespace

bool SkinColorCollector::shouldCollect() {
    if (countdown <= 0) {
        // Call 1 returns true and sets 4, calls 2 to 5 count down to 0, and call 6 returns true
        // again.
        countdown = 4;
        return true;
    }
    --countdown;
    return false;
}

// Statistics, histories and countdown survive, so a later collection continues from them.
void SkinColorCollector::reset() { buffer = nullptr; }

void SkinColorCollector::start(int width, int height, const uint8_t* pixels,
                               const std::shared_ptr<FaceLandmark>& face, float scale) {
    if (!pixels) {
        LUMO_LOGE(LogTag_Render, "SkinColorCollector::start, buffer is null, operate abort!");
        return;
    }
    if (!face || width <= 0 || height <= 0) return;
    buffer = pixels;
    bufferSize = width * height * 4;
    const double yAngle = face->region.yAngle;
    const bool turnedLeft = yAngle >= 0.2, turnedRight = yAngle <= -0.2;

    std::vector<float> cbs, crs;
    for (int index : kSamplePoints) {
        if ((turnedLeft && contains(kTurnedLeftExclusion, index)) ||
            (turnedRight && contains(kTurnedRightExclusion, index))) {
            continue;
        }
        // With scale 0.25 and height 320, the point (200, 400) lands in column 50, row 320 - 100 =
        // 220.
        const float column = face->points[index][0] * scale;
        const float row = static_cast<float>(height) - face->points[index][1] * scale;
        // Both the flat index and the pixel's own row and column must be inside: a point just
        // beyond the right edge has a flat index inside the buffer (the next row's first pixel).
        if (!std::isfinite(column) || !std::isfinite(row)) continue;
        // Kept in double, so a landmark far outside the frame cannot overflow an integer before
        // the range test.
        const double flat = std::trunc(static_cast<double>(row) * width + column);
        if (flat < 0 || flat * 4 + 2 >= bufferSize) continue;
        // floor() and not a cast: -0.5 becomes -1 and is rejected, where a cast would give 0 and
        // accept it.
        const double fx = std::floor(column), fy = std::floor(row);
        if (fx < 0 || fx >= width || fy < 0 || fy >= height) continue;
        const int x = static_cast<int>(fx), y = static_cast<int>(fy);
        const uint8_t* p = buffer + (static_cast<size_t>(y) * width + x) * 4;
        const float r = p[0], g = p[1], b = p[2];
        // Full-range conversion centred on 128, where any grey lands. RGB (200, 150, 120) gives Cb
        // of about 104.6 and Cr of about 155.4.
        cbs.push_back(128.0f - 0.1687f * r - 0.3313f * g + 0.5f * b);
        crs.push_back(128.0f + 0.5f * r - 0.4187f * g - 0.0813f * b);
    }
    if (cbs.empty()) return;
    const float mCb = mean(cbs), mCr = mean(crs);
    float vCb = 0, vCr = 0;
    for (size_t i = 0; i < cbs.size(); ++i) {
        vCb += (cbs[i] - mCb) * (cbs[i] - mCb);
        vCr += (crs[i] - mCr) * (crs[i] - mCr);
    }
    meanCb = mCb;
    meanCr = mCr;
    varCb = vCb / static_cast<float>(cbs.size());
    varCr = vCr / static_cast<float>(crs.size());
    // The collection's own figures are stored before any averaging, so averages never feed back
    // into the history.
    historyMeanCb.push_back(meanCb);
    historyMeanCr.push_back(meanCr);
    historyVarCb.push_back(varCb);
    historyVarCr.push_back(varCr);
    // The four histories grow and shrink together, so one size speaks for all. The variance
    // becomes the mean of the single variances and leaves out drift between collections.
    if (static_cast<int>(historyMeanCb.size()) > historySize) {
        for (auto* history : {&historyMeanCb, &historyMeanCr, &historyVarCb, &historyVarCr}) history->erase(history->begin());
        meanCb = mean(historyMeanCb);
        meanCr = mean(historyMeanCr);
        varCb = mean(historyVarCb);
        varCr = mean(historyVarCr);
    }
}
