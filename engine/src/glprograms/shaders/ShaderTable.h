// The built-in GLSL sources, reached by key ("shaders/<group>/<file>"). Programs ask for their
// vertex and fragment sources here in init and link them.
#pragma once

#include <string>

// The source stored under `path` (exact, case-sensitive match), or null after logging that the
// key is missing. The text has static storage; callers that extend it copy it first.
const char* getShader(const std::string& path);
