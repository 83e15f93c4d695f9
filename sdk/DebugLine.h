// The debug lines of the controllers and the manager ("[DEBUG] create lumo smooth filter: 0",
// "vux init engine. error code: 0"). They go to standard error: a library's standard output
// belongs to its host, which may be writing video there.
#pragma once

namespace quon {

// Writes one line, formatted as printf does, ending it when the format does not.
void printDebugLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace quon
