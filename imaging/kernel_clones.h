#pragma once
// QUILLARY_KERNEL marks a pixel loop that GCC compiles twice, for AVX2-era processors and
// for any x86-64, choosing one at load time; the loops stay plain C++ either way. Left
// out under the address sanitizer, whose instrumentation and the load-time choice do not
// mix, and on other compilers.

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define QUILLARY_KERNEL __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define QUILLARY_KERNEL
#endif
