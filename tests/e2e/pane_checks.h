// Checks on what the pane shows: the game's texts that many screens share,
// the rows they stand on, and the colours of title bars, separators and menu
// keys, in the game's own colour numbers.
//
// Offered to: the end-to-end journeys.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tmux_session.h"

namespace e2e {

inline const std::string kShortSeparator = "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";
inline const std::string kLongSeparator = "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";

// A row of the weather screen's kind ("It is Hot today.") and of the town
// square's greeting.
bool isWeatherText(const std::string& row);
bool isGreeting(const std::string& row);

extern const std::vector<std::string> kFarewells;

bool oneOf(const std::vector<std::string>& texts, const std::string& text);

// The pane's row r (1-based) from column c on.
std::string from(const std::vector<std::string>& rows, int r, int c);

// The rows with "<MORE>" placed at column 40 of `row`.
std::vector<std::string> withMoreAt(std::vector<std::string> rows, int row);

// The colour number the terminal shows for one of the game's 16 colours (the
// terminal orders red and blue the other way round).
int terminalColour(int gameColour);
// A cell's colours as terminal colour numbers; a bright colour may come as a
// bold one, and the default background is black.
int foregroundOf(const PaneCell& cell);
int backgroundOf(const PaneCell& cell);

// Every non-blank cell of row r from column `first` to `last` has this game
// colour as its foreground.
::testing::AssertionResult inColour(const std::vector<PaneRow>& cells, int r, int first, int last, int gameColour);
// Every cell of row r from column `first` to `last`, blanks included, has
// this game colour as its background.
::testing::AssertionResult onBackground(const std::vector<PaneRow>& cells, int r, int first, int last, int gameColour);

// A title bar: `title` (with its blanks) in 15 on 9 at the start of `row`,
// the rest of the row on black, and on the next row a separator of
// `separatorLength` characters (0: none) in `separatorColour` on black.
::testing::AssertionResult titleBarIs(const std::vector<PaneRow>& cells, std::string_view title,
                                      int separatorColour = 10, int separatorLength = 65, int row = 3);

// A menu line reading `shown` (such as "(F)ight Something") from `row`,
// `column`: the bracket in 10, the key letter in `keyColour`, the label in 10,
// all on black.
::testing::AssertionResult menuLineIs(const std::vector<PaneRow>& cells, int row, int column, std::string_view shown,
                                      int keyColour = 13);

// The two panes look the same: the same characters, the same foreground on
// every non-blank cell and the same background on every cell.
::testing::AssertionResult looksLike(const std::vector<PaneRow>& got, const std::vector<PaneRow>& want);
// Polls until the pane looks like `want`; the last difference when it never
// does.
::testing::AssertionResult waitForLook(const TmuxSession& session, const std::vector<PaneRow>& want);

// The pane with a failure: a check's result with the whole pane after it.
::testing::AssertionResult withPane(::testing::AssertionResult result, const TmuxSession& session);

// Waits for `text` on the pane; a failure shows the pane.
::testing::AssertionResult shows(const TmuxSession& session, std::string_view text);

}  // namespace e2e
