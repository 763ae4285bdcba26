/*
 * Runs both shops as one chain of screens, where each screen function draws or decides and returns
 * the id of the next screen. A front records its shop in game.run.shopVisit; the later screens
 * find their texts and record fields through it, so a front has to run first. Buying goes through
 * the held-item test, catalog, confirmation and gold test to the purchase; selling goes through
 * the same kind of test and an offer to the sale. The catalog hands the chosen row on in
 * pendingItem, and its price and bonus in the stats record.
 */
#include "game/shop.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "game/look.h"
#include "game/catalogs.h"
#include "game/shop_table.h"

namespace game {

using console::kLineEnd;
using console::kStay;

namespace {

const ShopDescription& visited(const Game& game) { return shopDescription(game.run.shopVisit.shop); }

// Waits for "y" or "n" in either case.
bool answeredYes(console::Console& console) {
  for (;;) {
    const auto key = console.nextKey();
    if (isMenuKey(key, 'Y')) return true;
    if (isMenuKey(key, 'N')) return false;
  }
}

// A message of one or two lines at row 3, the prompt at row 10, then the
// shop front.
ScreenId notice(Game& game, std::string_view first, std::string_view second = {}) {
  showNotice(game.console, {first, second}, 10);
  return visited(game).front;
}

ScreenId shopFront(Game& game, ShopKind shop) {
  // A fresh visit starts with no item chosen, so a row picked earlier and then declined cannot
  // reach a later confirmation or purchase.
  game.run.shopVisit = ShopVisit{shop, nullptr};
  game.saveCharacter();

  const ShopDescription& texts = shopDescription(shop);
  console::Console& console = game.console;
  console.clearScreen();
  titleBar(console, texts.title, 10, Separator::Long);
  console.setColour(2);
  for (std::string_view line : texts.description) console.printText(line, kLineEnd);
  console.printText(" ", kLineEnd);
  console.printText(" ", kLineEnd);
  console.setColour(10);
  console.printText(texts.keeper, kLineEnd);
  console.printText(" ", kLineEnd);
  menuLine(console, 12, 1, 'B', texts.buyLabel);
  menuLine(console, 13, 1, 'S', texts.sellLabel);
  menuLine(console, 14, 1, 'L', texts.leaveLabel);

  for (;;) {
    const auto key = console.nextKey();
    if (isMenuKey(key, 'B')) return ScreenId::ShopBuy;
    if (isMenuKey(key, 'S')) return ScreenId::ShopSell;
    if (isMenuKey(key, 'L')) return ScreenId::TownSquare;
  }
}

}  // namespace

double salePrice(double price) {
  const double whole = std::nearbyint(price);
  constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
  // The range is tested before the cast because converting a double that does not fit the integer
  // is undefined; NaN fails both comparisons and takes the floating-point path too. For example,
  // 7.5 rounds to 8 and gives 4, 2.5 rounds to 2 and gives 1, and -7 gives -3.
  if (whole >= kLowest && whole <= kHighest) return static_cast<double>(static_cast<std::int32_t>(whole) / 2);
  return std::trunc(whole / 2);
}

ScreenId weaponShop(Game& game) { return shopFront(game, ShopKind::Weapons); }
ScreenId armorShop(Game& game) { return shopFront(game, ShopKind::Armor); }

ScreenId shopBuy(Game& game) {
  // A number of 1 or more means an item is held, and it has to be sold before the catalog opens.
  // The member pointer picks weaponNumber or armorNumber.
  return game.stats.*visited(game).heldNumber >= 1 ? ScreenId::ShopRefusal : ScreenId::ShopCatalog;
}

ScreenId shopCatalog(Game& game) {
  const ShopDescription& shop = visited(game);
  console::Console& console = game.console;
  console.clearScreen();
  console.setColour(10);
  console.placeCursor(3, 1);
  for (const CatalogItem& item : *shop.catalog) console.printText(item.menuLine, kLineEnd);
  console.printText(" ", kLineEnd);
  console.printText(" ", kLineEnd);
  console.printText("You have", kStay);
  console.printNumber(game.character.gold, kStay);
  console.printText("gold.", kLineEnd);
  console.printText("Which one do you want? (X to exit)", kLineEnd);

  for (;;) {
    const auto key = console.nextKey();
    if (isMenuKey(key, 'X')) return shop.front;
    for (const CatalogItem& item : *shop.catalog) {
      if (!isMenuKey(key, item.key)) continue;
      // The price and bonus are taken at once; the name and number only
      // when the purchase is made.
      game.run.shopVisit.pendingItem = &item;
      // Overwriting these is harmless to a held item, because shopBuy leads here only when nothing
      // is held. Declining afterwards leaves them changed, but the name, number and use value stay
      // as they were.
      game.stats.*shop.heldPrice = item.price;
      game.stats.*shop.heldBonus = item.bonus;
      return ScreenId::ShopConfirmation;
    }
  }
}

ScreenId shopConfirmation(Game& game) {
  const ShopDescription& shop = visited(game);
  const CatalogItem* item = game.run.shopVisit.pendingItem;
  if (item == nullptr) return shop.front;
  console::Console& console = game.console;
  console.clearScreen();
  console.setColour(10);
  console.placeCursor(3, 1);
  console.printText("Are you sure you wanna buy a", kStay);
  console.printText(item->storedName, kStay);
  console.printText(" for", kStay);
  console.printNumber(game.stats.*shop.heldPrice, kStay);
  console.printText("? [Y/N]", kLineEnd);
  return answeredYes(console) ? ScreenId::ShopGoldTest : shop.front;
}

ScreenId shopGoldTest(Game& game) {
  // Tests against the price the catalog wrote into the record; gold equal to the price is enough,
  // so 500 gold buys an item for 500 and leaves 0.
  return game.character.gold >= game.stats.*visited(game).heldPrice ? ScreenId::ShopPurchase : ScreenId::ShopTooPoor;
}

ScreenId shopTooPoor(Game& game) {
  return notice(game, "I'm sorry, but you don't seem to have enough gold.", "Please come back when you do.");
}

ScreenId shopPurchase(Game& game) {
  const ShopDescription& shop = visited(game);
  const CatalogItem* item = game.run.shopVisit.pendingItem;
  if (item == nullptr) return shop.front;
  save::CharacterRecord& character = game.character;
  save::StatsRecord& stats = game.stats;
  character.gold -= stats.*shop.heldPrice;
  if (character.gold < 0) character.gold = 0;
  character.*shop.heldName = std::string(item->storedName);
  // Computed anew from the base instead of added to the old value, so bonuses do not pile up: a
  // base of 20 and a bonus of 15 give 35, whatever stood there before.
  character.*shop.useValue = static_cast<double>(stats.*shop.base) + stats.*shop.heldBonus;
  stats.*shop.heldNumber = item->number;
  // With the choice used up, entering this screen again would find null and go back to the front
  // without charging twice.
  game.run.shopVisit.pendingItem = nullptr;
  game.saveCharacter();
  return shop.front;
}

ScreenId shopRefusal(Game& game) {
  const ShopDescription& shop = visited(game);
  // No space is added after "your": the held name has to bring its own, as " Fists" and " Skin"
  // do.
  const std::string stillHeld = "while you still have your" + game.character.*shop.heldName + ".";
  return notice(game, shop.refusal, stillHeld);
}

ScreenId shopSell(Game& game) {
  return game.stats.*visited(game).heldNumber >= 1 ? ScreenId::ShopSaleOffer : ScreenId::ShopNothingToSell;
}

ScreenId shopNothingToSell(Game& game) { return notice(game, visited(game).nothingToSell); }

ScreenId shopSaleOffer(Game& game) {
  const ShopDescription& shop = visited(game);
  console::Console& console = game.console;
  console.clearScreen();
  console.setColour(10);
  console.placeCursor(3, 1);
  console.printText("I'll buy that", kStay);
  console.printText(game.character.*shop.heldName, kStay);
  console.printText(" from ya for", kStay);
  // The sale works the amount out again from the same field with the same function, so the player
  // is paid what is offered here.
  console.printNumber(salePrice(game.stats.*shop.heldPrice), kStay);
  console.printText("gold. Deal? [Y/N]", kLineEnd);
  return answeredYes(console) ? ScreenId::ShopSale : shop.front;
}

ScreenId shopSale(Game& game) {
  const ShopDescription& shop = visited(game);
  save::CharacterRecord& character = game.character;
  save::StatsRecord& stats = game.stats;
  // The price and bonus of the item sold stay in the record.
  character.*shop.heldName = std::string(shop.noItemName);
  // Zero is what makes shopBuy open the catalog again and shopSell answer that there is nothing to
  // sell.
  stats.*shop.heldNumber = 0;
  // The use value falls back to the empty-handed one: with a strength of 20, selling a weapon
  // leaves an attack of 20 + 10 = 30.
  character.*shop.useValue = static_cast<double>(stats.*shop.base) + shop.noItemBonus;
  character.gold += salePrice(stats.*shop.heldPrice);
  game.saveCharacter();
  return shop.front;
}

}  // namespace game
