#pragma once

// Lock contracts that clang checks with -Wthread-safety: a lock type is a capability, a field
// names the capability that guards it, and a function states which capabilities it needs held or
// free. Other compilers see nothing.

#if defined(__clang__)
#define KAVRI_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define KAVRI_THREAD_ANNOTATION(x)
#endif

/// The type is a lock.
#define CAPABILITY(name) KAVRI_THREAD_ANNOTATION(capability(name))
/// The type holds a lock for its lifetime (a scoped guard).
#define SCOPED_CAPABILITY KAVRI_THREAD_ANNOTATION(scoped_lockable)
/// The field is read and written only while the given lock is held.
#define GUARDED_BY(x) KAVRI_THREAD_ANNOTATION(guarded_by(x))
/// What the pointer field points to is read and written only while the given lock is held.
#define PT_GUARDED_BY(x) KAVRI_THREAD_ANNOTATION(pt_guarded_by(x))
/// The caller holds the given locks.
#define REQUIRES(...) KAVRI_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
/// The function takes the given locks (the object itself without arguments) and returns holding them.
#define ACQUIRE(...) KAVRI_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
/// The function tries to take a lock: its first argument is the result that means success, the
/// others name the locks (the object itself without them).
#define TRY_ACQUIRE(...) KAVRI_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
/// The function frees the given locks (the object itself without arguments).
#define RELEASE(...) KAVRI_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
/// The caller does not hold the given locks (the function takes them itself).
#define EXCLUDES(...) KAVRI_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
/// The function returns a reference to the given lock.
#define RETURN_CAPABILITY(x) KAVRI_THREAD_ANNOTATION(lock_returned(x))
/// The function is left out of the analysis; say why wherever it is used.
#define NO_THREAD_SAFETY_ANALYSIS KAVRI_THREAD_ANNOTATION(no_thread_safety_analysis)
