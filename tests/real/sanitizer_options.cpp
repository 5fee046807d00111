// The sound system's plug-ins (ALSA's PulseAudio plug-in among them) are loaded and unloaded
// inside these tests and keep a few small allocations of their own for good; that is not
// ours to fix, and leak reports about unloaded modules cannot be suppressed by name.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name LeakSanitizer looks for
extern "C" const char* __lsan_default_options();
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
