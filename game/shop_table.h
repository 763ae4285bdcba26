// What tells the weapon shop from the armor shop: its texts, its catalog and
// the record fields it works on. The shop screens are one piece of code that
// reads this table.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "game/catalogs.h"
#include "game/game.h"
#include "save/records.h"

namespace game {

struct ShopDescription {
  ScreenId front;  // the shop front every screen of the shop goes back to
  const Catalog* catalog;

  std::string_view title;
  std::array<std::string_view, 3> description;  // rows 5 to 7 of the front
  std::string_view keeper;                      // row 10 of the front
  std::string_view buyLabel;
  std::string_view sellLabel;
  std::string_view leaveLabel;
  std::string_view refusal;  // row 3 of the screen that refuses a second item
  std::string_view nothingToSell;

  // The fields of the item held.
  std::string save::CharacterRecord::*heldName;
  double save::CharacterRecord::*useValue;  // set from the base and the bonus
  float save::StatsRecord::*base;
  double save::StatsRecord::*heldNumber;  // 0 when nothing is held
  double save::StatsRecord::*heldPrice;
  double save::StatsRecord::*heldBonus;

  // With nothing held: the name, and the bonus added to the base.
  std::string_view noItemName;
  double noItemBonus;
};

const ShopDescription& shopDescription(ShopKind shop);

}  // namespace game
