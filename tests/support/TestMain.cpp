#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef KAVRI_TSAN
#include <opencv2/core/utility.hpp>
#endif

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
#ifdef KAVRI_TSAN
    // OpenCV's worker pool synchronises in uninstrumented code that the thread sanitizer cannot
    // see; running its parallel loops on the calling thread keeps its reports to our own code.
    cv::setNumThreads(0);
#endif
    return RUN_ALL_TESTS();
}

// Leak-checker suppressions for the sanitizer build (here, beside main, so that every test
// program links them). The font and text libraries keep process-lifetime caches (fontconfig's
// configuration and pattern caches, Pango's, GLib's and HarfBuzz's singletons) that they never
// free by design; their stacks hold no frame of ours. A channel closed just before a test program
// exits may still be releasing its OpenSSL state on the process-wide TLS I/O thread; such blocks are
// OpenSSL's own allocations, while a leaked object of ours is still reported from our frames.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpango\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libcrypto.so\n";
}
