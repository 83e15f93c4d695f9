// What a sticker script sees of the effects engine: the face-film handles, the textures the
// engine shares with it, the engine table handed to the script's "__onPendantStart", and the
// face event of every frame. One holder per pendant, made by the pendant controller.
//
// Threads: setFaceFilm, setUVFaceFilm and setParam come from the engine render thread;
// createLuaObject, onFaceLandmarks, releaseLuaObject and the script's face-film functions run on
// the sticker renderer's thread while the engine render thread waits for it. No lock.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "sticker_host/FaceRecord.h"
#include "sticker_host/LuaTextureInfo.h"

namespace lumo {

class FaceFilmFilterRef;

class ILumoEngineHolder {
public:
    virtual void setFaceFilm(std::shared_ptr<FaceFilmFilterRef> film) = 0;
    virtual void setUVFaceFilm(std::shared_ptr<FaceFilmFilterRef> film) = 0;
    // Calls the script's engine.face.onFaceLandmarks with the faces (count 0 included).
    virtual void onFaceLandmarks(const FaceRecord* faces, int count) = 0;
    // Builds the engine table in the installed Lua state and returns its registry reference;
    // this holder becomes the one the script's face-film functions act on.
    virtual int createLuaObject() = 0;
    // Inserts only when `name` is absent. Tables built before do not see it.
    virtual void setParam(const std::string& name, LuaTextureParam value) = 0;
    virtual LuaTextureParam* getParam(const std::string& name) = 0;
    virtual std::set<std::string> getParamNames() = 0;
    virtual void setParams(const std::map<std::string, LuaTextureParam>& params) = 0;
    virtual std::shared_ptr<FaceFilmFilterRef> getFaceFilm() = 0;
    virtual std::shared_ptr<FaceFilmFilterRef> getUVFaceFilm() = 0;
    // Gives the engine table's registry reference back. On the renderer's thread, while the Lua
    // state that holds it lives: the holder itself may be dropped on any thread and then never
    // touches Lua (a reference it still has goes with its state).
    virtual void releaseLuaObject() = 0;

protected:
    ~ILumoEngineHolder() = default;
};

}  // namespace lumo
