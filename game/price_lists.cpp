/*
 * Prints a catalog's menu lines under a title bar, shows the prompt at row 20 and returns to the
 * town square; the two screens differ only in title and catalog, and neither sells anything.
 */
#include "game/price_lists.h"

#include <string_view>

#include "game/look.h"
#include "game/catalogs.h"

namespace game {

namespace {

ScreenId priceList(console::Console& console, std::string_view title, const Catalog& catalog) {
  console.clearScreen();
  titleBar(console, title, 10, Separator::Long);
  for (const CatalogItem& item : catalog) console.printText(item.menuLine, console::kLineEnd);
  morePrompt(console, 20);
  return ScreenId::TownSquare;
}

}  // namespace

ScreenId weaponList(Game& game) { return priceList(game.console, " Weapon List ", weaponCatalog); }
ScreenId armorList(Game& game) { return priceList(game.console, " Armor List ", armorCatalog); }

}  // namespace game
