// A stand-in engine for the SDK controllers: it records every call made to it and to the handles
// it hands out, in order, so a test compares what a controller sent against a list:
//   "create 3002", "enable 1", "intensity 60", "table /luts/a", "delete handle" (a handle freed),
//   "deleteFilter", "face callback on" / "face callback off", "pendant /stickers/a",
//   "remove pendant".
// Type 2086 gets a face mesh handle; every other type a handle that takes a lookup table, as the
// lookup filters' handles do. Like the real face mesh filter, the face callback belongs to the
// filter, not to the handle that set it: detectFaces runs it as one frame of the filter would.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ai/face/FaceDetectionCallback.h"
#include "core/ILumoEngine.h"

namespace lumotest {

class RecordingEngine : public lumo::ILumoEngine {
public:
    void init(int, int) override {}
    void unInit() override {}
    void destroy() override {}
    int createFilter(lumo::FilterType type, lumo::IFilterRef** out, lumo::FilterInitData*) override;
    void deleteFilter(lumo::IFilterRef*) override { record("deleteFilter"); }
    int render(lumo::LumoTexture*) override { return 0; }
    void render(lumo::ImageBuffer*) override {}
    void setErrorListener(IEngineErrorListener*) override {}
    void setPendant(const char* path) override { record(std::string("pendant ") + (path ? path : "(null)")); }
    void removePendant() override { record("remove pendant"); }

    // The calls so far, which are then forgotten.
    std::vector<std::string> take();
    // One frame of the face mesh filter with these faces (none: a frame without a face).
    void detectFaces(const std::vector<lumo::FaceDetectionInfo>& faces);

    // Records a call; runs `during` first, inside the call.
    void record(const std::string& call);
    void setFaceCallback(lumo::IFaceDetectionCallback* callback);

    // createFilter makes no handle (a filter the engine could not create).
    bool refuse = false;
    // Runs first in createFilter.
    std::function<void()> onCreate;
    // Runs inside every recorded call, before it is recorded, with the call's text.
    std::function<void(const std::string&)> during;

private:
    std::mutex mMutex;
    std::vector<std::string> mCalls;
    lumo::IFaceDetectionCallback* mFaceCallback = nullptr;
};

}  // namespace lumotest
