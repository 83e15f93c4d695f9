// Not a test: ThreadSanitizer settings for every test in this binary that runs a model.
// OpenCV's parallel loops run on TBB, whose hand-off between threads ThreadSanitizer cannot see
// (neither library is instrumented), so each multi-threaded inference reports races inside them.
// Races with a frame in those libraries are theirs, not the engine's.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libopencv_core.so\n"
           "race:libopencv_dnn.so\n"
           "race:libtbb.so\n";
}
