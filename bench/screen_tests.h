// The tests that tell the game's screens are complete, shared by the
// terminal figures: each looks for the text its screen function draws last.
#pragma once

#include "journey.h"

namespace bench {

inline ScreenTest townSquareShown() { return shows("Your choice, Wanderer?"); }
inline ScreenTest statsShown() { return both(shows("'s Stats"), rowHas(13, "<MORE>")); }
inline ScreenTest weatherShown() { return both(shows("Today's Weather"), shows("<MORE>")); }
// The screen a terminal shows is exactly this frame.
ScreenTest frameShown(const DumpScreen& frame);

}  // namespace bench
