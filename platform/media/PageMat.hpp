#pragma once

#include <opencv2/core.hpp>

namespace kavri::platform {

/// A matrix of the size and type whose pixels come from PageAllocator: frame-sized pictures made
/// for every camera frame (the synthetic camera's renders, the preview's colour pictures) take
/// pages of their own, which go back to the system with the matrix, instead of settling in the C
/// library's arenas. OpenCV calls that write into it at its own size and type keep its memory.
cv::Mat pageMat(int rows, int cols, int type);

}  // namespace kavri::platform
