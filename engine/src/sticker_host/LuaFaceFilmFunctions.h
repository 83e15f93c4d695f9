// The four Lua functions of the engine table's "faceFilm" and "uvFaceFilm": "setTargets",
// "setBlendType", "start" and "stop", called with plain arguments (not as methods). Each acts on
// the face film (or UV face film) of the current engine holder; once that holder is gone they do
// nothing. Success gives the script true, failure nothing; problems are written to standard
// error as "ERROR : " lines.
#pragma once

#include <lua.hpp>

namespace lumo {

enum class ScriptFilm { FaceFilm, UVFaceFilm };

// Pushes a new table with the four functions acting on `film`.
void pushFaceFilmFunctions(lua_State* L, ScriptFilm film);

}  // namespace lumo
