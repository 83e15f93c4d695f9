// The handle through which a sticker script drives the face films of its sticker: every film
// filter of one type, told apart by film id (the sticker entry's "id").
#pragma once

#include <string>
#include <vector>

namespace lumo {

class FaceFilmFilterRef {
public:
    // The film's frames, file names inside the sticker's "res/", played at fps.
    virtual void setTargets(int filmId, const std::vector<std::string>& files, int fps) = 0;
    // A mode of the blend library (0-16).
    virtual void setBlendType(int filmId, int blendType) = 0;
    // loop: passes after the first, -1 endless.
    virtual void start(int ignored, int filmId, int loop) = 0;
    virtual void stop(int ignored, int filmId) = 0;

protected:
    // Owners hold the implementation through a shared pointer; nobody deletes through this base.
    ~FaceFilmFilterRef() = default;
};

}  // namespace lumo
