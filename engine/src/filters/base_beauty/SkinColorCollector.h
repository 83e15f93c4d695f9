// The skin colour of a face in the Cb/Cr plane, gathered from 55 cheek, forehead, nose and chin
// landmarks of a read-back frame. Collections 1 to 6 set the statistics directly; from the
// seventh on they are the means of the last six collections. A head turned by 0.2 or more
// (y angle) leaves out the points on the far side, which may show hair or background.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/face/model/FaceTypes.h"

class SkinColorCollector {
public:
    // Asked only on frames with a face: true on the first and then on every fifth.
    bool shouldCollect();
    // `pixels` is width x height RGBA, rows bottom-up as GL reads them, of the analysed frame
    // scaled by `scale`. Points outside it are skipped; without one inside nothing changes.
    void start(int width, int height, const uint8_t* pixels, const std::shared_ptr<lumo::FaceLandmark>& face,
               float scale);
    // Forgets the buffer pointer.
    void reset();

    float meanCb = 0, meanCr = 0, varCb = 0, varCr = 0;

    static constexpr int kSamplePointCount = 55;
    static const int kSamplePoints[kSamplePointCount];

private:
    int countdown = 0;
    const uint8_t* buffer = nullptr;  // not owned
    int bufferSize = 0;
    int historySize = 6;
    std::vector<float> historyMeanCb, historyMeanCr, historyVarCb, historyVarCr;
};
