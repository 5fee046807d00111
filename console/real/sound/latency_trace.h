#pragma once
// Timestamps of the road from a key to its tone, for the sound benchmark: when a key came in
// from the terminal, when a tone was handed to the sink, and when the block holding its first
// sample was handed to the device. Off unless DITDAH_LATENCY_TRACE names a file; then the
// marks are kept in memory (no system call on the sound's threads) and written to that file
// by the program's thread whenever it is about to sleep, and at the end.

namespace console::latency_trace {

enum class Stage { KeyRead, ToneHanded, ToneRendered };

// The program's thread, once at start-up: reads the variable.
void start();
bool enabled();

// `at` is the machine clock; `toneStart` is the tone's first moment on it (0 for a key).
// Each stage has one writing thread at a time: KeyRead and ToneHanded the program's,
// ToneRendered the device's.
void mark(Stage stage, double at, double toneStart = 0);

// The program's thread: appends the marks not yet written.
void flush();

}  // namespace console::latency_trace
