// Maps an image sequence (a face film) onto the first face: each frame of the sequence is drawn as
// a face in a fixed reference layout, and the face mesh carries it onto the live face, combined
// with the camera picture by one of the blend library's modes. The reference layout of this
// class is "res/normal_face.png" of the common resources analysed once with the face mesh models
// (on the film's thread and then the render thread, never in a frame); UVFaceFilmFilter uses the
// mesh's canonical texture layout instead. A sticker may hold several films, told apart by film id.
// Reads:     face landmarks (data key 10001): the first face, while it scores above 10.
// Publishes: nothing.
// Order 1000; declares no dependency (the face comes from the face mesh filter 2086 when it runs);
// several may run at once. Without a started, decoded film, a reference layout or a face, the
// frame passes unchanged.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/face/model/FaceTypes.h"
#include "filters/Filter.h"

class FaceFilmProgram;

namespace lumo {

class FrameAnimation;

namespace filter {

class FaceFilmFilter : public Filter {
public:
    FaceFilmFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~FaceFilmFilter() override;

    bool isAllowMultiInstance() override { return true; }

    // On the render thread: the film's frames (played in this order) and their rate.
    void setTarget(const std::vector<std::string>& files, int fps);
    // A mode of the blend library (0-16).
    void setBlendType(int type);
    // Plays the film from now on the first face; loop is the number of passes after the first,
    // -1 endless. faceId is not used.
    void start(int faceId, int loop);
    void stop();
    int getBlendType() const { return mBlendType.load(); }
    bool isStarted() const { return mStarted.load(); }
    void setFilmId(int id) { mFilmId.store(id); }
    int getFilmId() const { return mFilmId.load(); }

    // The reference layout has been worked out, or found impossible (no image, no models, no
    // face in it); only a layout that was found draws.
    bool isSourceReady() const;
    // The film's frames; null before the filter is created.
    std::shared_ptr<FrameAnimation> getAnimation() const { return mAnimation; }

protected:
    // Where each mesh point lies in the film's frames, as texture coordinates of a frame (rows
    // top first). Written once, by the render thread, before ready is set.
    struct SourceLayout {
        float texCoords[kFaceMeshPointCount][2] = {};
        bool found = false;
        std::atomic<bool> ready{false};
    };

    void onCreate(FilterInitData* initData) override;
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;
    // Fills mSource, now or later.
    virtual void initSrc();

    std::shared_ptr<SourceLayout> mSource = std::make_shared<SourceLayout>();

private:
    // On the render thread: the face mesh models run once on the reference face.
    static void countSrcKeyPoints(const std::shared_ptr<LumoContext>& context, const LumoTexture& reference,
                                  SourceLayout* source);
    // The live face's arrays and this frame's alpha; false when there is no face to draw on.
    bool countDstKeyPoints(const LumoTexture& camera);
    void drawFaceFilm(LumoTexture* frame, LumoTexture* camera);

    float mDstTexCoords[kFaceMeshPointCount][2] = {};
    float mDstPositions[kFaceMeshPointCount][2] = {};
    float mVertexAlphas[kFaceMeshPointCount] = {};
    float mAlpha = 0.0f;
    std::vector<uint32_t> mTriangles;
    std::unique_ptr<FaceFilmProgram> mFilmProgram;
    // Set from the sticker's thread while the render thread waits for it.
    std::atomic<bool> mStarted{false};
    std::atomic<int> mBlendType{0};
    std::atomic<int> mFilmId{0};
    std::shared_ptr<FrameAnimation> mAnimation;
};

}  // namespace filter
}  // namespace lumo
