// One reply class read from arbitrary bytes, chosen at build time by FUZZ_REPLY (the class) and
// FUZZ_REPLY_HEADER (its header).
#include "FuzzSupport.hpp"
#include FUZZ_REPLY_HEADER

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kavri::fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kavri::fuzz::checkRepackIsStable<kavri::FUZZ_REPLY>(data, size);
    return 0;
}
