#pragma once

/// Clones a function for AVX2 where the processor has it; the clone is chosen when the program
/// loads. The thread-sanitizer build gets the plain function instead: the loader runs the
/// chooser before the sanitizer's runtime is set up, and the instrumented chooser crashes the
/// program before main.
#if defined(__SANITIZE_THREAD__)
#define KAVRI_AVX2_CLONES
#else
#define KAVRI_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif
