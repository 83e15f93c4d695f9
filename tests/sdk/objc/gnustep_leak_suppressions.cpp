// LeakSanitizer reads these when the Objective-C tests run under AddressSanitizer (and when
// their test list is taken at build time). GNUstep's runtime keeps class and method tables for
// the life of the process and never frees them; GNUstep is not built with the sanitizer, so its
// frames end at the runtime's allocator, which is what is named here. Our own objects come from
// +alloc (calloc through GNUstep Base), so their leaks are still reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:objc_malloc\n"
           "leak:class_copyMethodList\n";
}
