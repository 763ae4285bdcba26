// The two fixed catalogs of the shops, row A to row O. The hidden price lists
// print the same menu lines.
#pragma once

#include <array>
#include <string_view>

#include "game/game.h"

namespace game {

struct CatalogItem {
  char key;                    // the upper-case letter that chooses the row
  std::string_view menuLine;   // printed character for character, 37 long
  std::string_view storedName; // what the record holds once bought, with a leading blank
  double price;
  double bonus;
  double number;               // 1 to 15
};

inline constexpr std::size_t kCatalogRows = 15;
using Catalog = std::array<CatalogItem, kCatalogRows>;

extern const Catalog weaponCatalog;
extern const Catalog armorCatalog;

}  // namespace game
