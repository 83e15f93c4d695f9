// Where a path written in a package's configuration may lead. Sticker and makeup packages come
// from outside: the files they name must lie inside the directories given to them (a sticker's,
// the common resource directory, a makeup package's), so that no package makes the engine open
// any other file of the device.
#pragma once

#include <string>
#include <vector>

namespace lumo {

// Resolves `value`, a path relative to the directory `base`, and checks that the file it names,
// symbolic links followed, lies inside one of the directories `roots`. Refused, with false and
// the reason in `why`: an absolute value, a ".." part, a NUL character, a file that resolves
// outside every root, a path that cannot be resolved for any other reason than its absence.
// Accepted, `resolved` is the file's canonical path, or base + "/" + value for a file that does
// not exist (its readers then find it missing). An empty value is accepted unchanged.
bool resolveInside(const std::string& base, const std::string& value, const std::vector<std::string>& roots,
                   std::string* resolved, std::string* why);

}  // namespace lumo
