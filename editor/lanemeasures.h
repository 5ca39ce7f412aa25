#pragma once
// The waveform lane's fixed measures, shared by its view, its painter and its drag.

namespace utamark::lane {

// The band of the markers' labels at the top of the lane.
inline constexpr int kLabelHeight = 18;
// The splitter: this many pixels at the foot of the lane.
inline constexpr int kGripHeight = 5;

} // namespace utamark::lane
