// Annotations for Clang's thread-safety analysis (-Wthread-safety): which
// lock guards a field, and which locks a function needs held or not held.
// They expand to nothing under other compilers.

#ifndef KESTRIK_CAPTURE_THREADANNOTATIONS_H
#define KESTRIK_CAPTURE_THREADANNOTATIONS_H

#if defined(__clang__)
#define KESTRIK_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define KESTRIK_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(name) KESTRIK_THREAD_ANNOTATION(capability(name))
#define SCOPED_CAPABILITY KESTRIK_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(lock) KESTRIK_THREAD_ANNOTATION(guarded_by(lock))
#define PT_GUARDED_BY(lock) KESTRIK_THREAD_ANNOTATION(pt_guarded_by(lock))
#define REQUIRES(...) KESTRIK_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) KESTRIK_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) KESTRIK_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) KESTRIK_THREAD_ANNOTATION(release_capability(__VA_ARGS__))

#endif // KESTRIK_CAPTURE_THREADANNOTATIONS_H
