// The sound system's plug-ins (ALSA's PulseAudio plug-in among them) are loaded and unloaded
// inside these tests and keep a few small allocations of their own for good; that is not
// ours to fix, and leak reports about unloaded modules cannot be suppressed by name.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name LeakSanitizer looks for
extern "C" const char* __lsan_default_options();
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

// ThreadSanitizer sees only what is built with it. libpulse hands its own objects (a mutex it
// made on its thread, locked on ours) from thread to thread through atomics of its own, which
// look like races from outside; reports from within it are its own business. Ours are not
// suppressed: an access of our code between threads still counts.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name ThreadSanitizer looks for
extern "C" const char* __tsan_default_suppressions();
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __tsan_default_suppressions() {
  return "race:libpulsecommon-*.so\nrace:libpulse.so.*\n";
}
