#pragma once
// Clang's thread-safety attributes, so the compiler checks which mutex guards what and in which
// order locks are taken (scripts/thread-safety-check.sh builds the threaded code with
// -Wthread-safety). Other compilers see nothing.

#if defined(__clang__)
#define DITDAH_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define DITDAH_THREAD_ATTRIBUTE(x)
#endif

// A type that is a lock (a mutex, a library's loop lock).
#define CAPABILITY(x) DITDAH_THREAD_ATTRIBUTE(capability(x))
// A type whose objects hold a lock from construction to destruction (MutexLock).
#define SCOPED_CAPABILITY DITDAH_THREAD_ATTRIBUTE(scoped_lockable)
// A member read or written only with the lock held.
#define GUARDED_BY(x) DITDAH_THREAD_ATTRIBUTE(guarded_by(x))
// A pointer member whose pointee is read or written only with the lock held.
#define PT_GUARDED_BY(x) DITDAH_THREAD_ATTRIBUTE(pt_guarded_by(x))
// The order of two locks that are ever held together.
#define ACQUIRED_BEFORE(...) DITDAH_THREAD_ATTRIBUTE(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) DITDAH_THREAD_ATTRIBUTE(acquired_after(__VA_ARGS__))
// A function called with the lock held, or without it.
#define REQUIRES(...) DITDAH_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) DITDAH_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
// A function that takes the lock and returns with it held, or lets it go.
#define ACQUIRE(...) DITDAH_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) DITDAH_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) DITDAH_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
// A function that returns only if the lock is held (a callback the library calls locked).
#define ASSERT_CAPABILITY(x) DITDAH_THREAD_ATTRIBUTE(assert_capability(x))
#define RETURN_CAPABILITY(x) DITDAH_THREAD_ATTRIBUTE(lock_returned(x))
// A function the analysis cannot follow; say why where it is used.
#define NO_THREAD_SAFETY_ANALYSIS DITDAH_THREAD_ATTRIBUTE(no_thread_safety_analysis)
