// The engine holder (see ILumoEngineHolder.h).
//
// The engine table: "width", "height" (the engine's inner size), "face" (an empty table where the
// script puts its handler "onFaceLandmarks"), "faceFilm" and "uvFaceFilm" (the functions
// "setTargets", "setBlendType", "start" and "stop" on the current holder's face film or UV face
// film) and one entry per texture parameter, in name order: {available, texID, width, height},
// or an array of such tables. The face event's argument: {faceNum = n, faces = {{xAngle, yAngle,
// zAngle, width, height, faceMesh = {{x, y, z}, ...}}, ...}}.
//
// File names a script hands setTargets are files of the sticker's "res/" directory: a name that
// is absolute, has a ".." part or leads outside the sticker and common directories is refused.
#pragma once

#include <memory>
#include <string>

#include "sticker_host/ILumoEngineHolder.h"

struct lua_State;
namespace cocos2d {
class LuaStack;
}

namespace lumo {

class LumoEngineHolderImpl : public ILumoEngineHolder, public std::enable_shared_from_this<LumoEngineHolderImpl> {
public:
    // `width` x `height`: the engine's inner size. `pendantPath` and `commonPath`: the directories
    // the script's file names must stay inside (none are accepted without a pendant path).
    LumoEngineHolderImpl(int width, int height, std::string pendantPath = {}, std::string commonPath = {});
    ~LumoEngineHolderImpl();

    void setFaceFilm(std::shared_ptr<FaceFilmFilterRef> film) override { mFaceFilm = std::move(film); }
    void setUVFaceFilm(std::shared_ptr<FaceFilmFilterRef> film) override { mUVFaceFilm = std::move(film); }
    void onFaceLandmarks(const FaceRecord* faces, int count) override;
    int createLuaObject() override;
    void setParam(const std::string& name, LuaTextureParam value) override;
    LuaTextureParam* getParam(const std::string& name) override;
    std::set<std::string> getParamNames() override;
    void setParams(const std::map<std::string, LuaTextureParam>& params) override { mParams = params; }
    std::shared_ptr<FaceFilmFilterRef> getFaceFilm() override { return mFaceFilm; }
    std::shared_ptr<FaceFilmFilterRef> getUVFaceFilm() override { return mUVFaceFilm; }
    void releaseLuaObject() override;

    // The holder whose engine table was built last, while it lives.
    static std::shared_ptr<LumoEngineHolderImpl> current();
    // True when `name` may be handed to a face film: a file inside the sticker's "res/" (or
    // reached from there inside the sticker or common directory). `why` says why not.
    bool isFilmFileAllowed(const std::string& name, std::string* why) const;

private:
    void buildLuaObject(lua_State* L);
    void callFaceHandler(cocos2d::LuaStack* stack, const FaceRecord* faces, int count);

    std::shared_ptr<FaceFilmFilterRef> mFaceFilm;
    std::shared_ptr<FaceFilmFilterRef> mUVFaceFilm;
    std::map<std::string, LuaTextureParam> mParams;
    int mTableRef = -1;
    // The script engine the reference belongs to: a reference of a state that is gone means
    // nothing in its successor.
    unsigned mEngineGeneration = 0;
    int mWidth;
    int mHeight;
    std::string mPendantPath;
    std::string mCommonPath;
};

}  // namespace lumo
