// The message that stands in for the game while the window is smaller than
// the game's screen: its words wrapped to the window's width, as many lines
// as the window has rows. Pure, so that every window size is tested.
//
// Offered to: the terminal device and its tests.
#pragma once

#include <string>
#include <vector>

namespace console {

// The lines for a window of `rows` x `columns` (sizes below 1 count as 1):
// at most `rows` lines, none longer than `columns` bytes; a word longer than
// the window is cut.
std::vector<std::string> sizeMessage(int rows, int columns);

}  // namespace console
