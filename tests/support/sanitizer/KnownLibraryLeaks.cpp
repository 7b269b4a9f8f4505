// Leaks inside system libraries that the tests reach and cannot
// free: libspeechd's GLib allocations on a refused or broken connection,
// libspeechd's autospawn failure reason (built with asprintf and never freed;
// the library has no frame pointers, so only the libc frame is seen), and
// fontconfig's caches under Qt, and libdbus's messages still pending when a
// program quits under a screen reader. LeakSanitizer reads this list at start.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0.so\n"
           "leak:__vasprintf_internal\n"
           "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
