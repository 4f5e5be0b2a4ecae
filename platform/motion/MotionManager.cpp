#include "platform/motion/MotionManager.hpp"
