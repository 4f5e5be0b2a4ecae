#pragma once

#include "platform/ui/View.hpp"

namespace kavri {

/// A round white record button: a disc inside a 2-point ring, drawn once from the width the
/// view has when it is made (radius: half the width, truncated to whole points).
class RecordButtonView : public platform::View {
public:
    explicit RecordButtonView(const platform::Rect& frame = {});

private:
    void configure();
};

}  // namespace kavri
