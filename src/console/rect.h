// Screen rectangles: raw copies between display memory and ScreenBox texts.
// A ScreenBox holds width - 1, height - 1, then the cells row by row, each
// as character and attribute. No checks: callers pass rectangles on screen.
#pragma once

#include <cstdint>

#include "console/text.h"

namespace morvo {

using ScreenBox = Text;

void copy_rect_out(int top, int left, int bottom, int right, ScreenBox& box);
void copy_rect_in(int top, int left, const ScreenBox& box);
void set_rect_attribute(int top, int left, int bottom, int right, int attribute);
std::uint16_t video_segment();

}  // namespace morvo
