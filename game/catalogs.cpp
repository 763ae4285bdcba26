#include "game/catalogs.h"

#include <string_view>

namespace game {

// Row A's line says "Stick" but the weapon bought under it is the club, and
// row B's price has a point where the others have a comma; both as printed.
constexpr Catalog weaponCatalog{{
    {'A', "A) Stick..........................500", " Club", 500, 10, 1},
    {'B', "B) Dagger.......................1.000", " Dagger", 1000, 15, 2},
    {'C', "C) Short Sword..................1,500", " Short Sword", 1500, 20, 3},
    {'D', "D) Long Sword...................2,000", " Long Sword", 2000, 25, 4},
    {'E', "E) Crossbow.....................2,500", " Crossbow", 2500, 30, 5},
    {'F', "F) Long Bow.....................4,000", " Long Bow", 4000, 40, 6},
    {'G', "G) Boomerang....................8,000", " Boomerang", 8000, 60, 7},
    {'H', "H) Chakram.....................16,000", " Chakram", 16000, 80, 8},
    {'I', "I) Battle Axe..................32,000", " Battle Axe", 32000, 100, 9},
    {'J', "J) Scythe......................64,000", " Scythe", 64000, 120, 10},
    {'K', "K) Lance......................100,000", " Lance", 100000, 150, 11},
    {'L', "L) Psi-Dagger.................150,000", " Psi-Dagger", 150000, 200, 12},
    {'M', "M) Psi-Sword..................500,000", " Psi-Sword", 500000, 250, 13},
    {'N', "N) Night Sword..............1,000,000", " Night Sword", 1000000, 300, 14},
    {'O', "O) StormSword...............5,000,000", " StormSword", 5000000, 400, 15},
}};

constexpr Catalog armorCatalog{{
    {'A', "A) Coat...........................500", " Coat", 500, 10, 1},
    {'B', "B) Wool Vest....................1.000", " Wool Vest", 1000, 15, 2},
    {'C', "C) Buckler......................1,500", " Buckler", 1500, 20, 3},
    {'D', "D) Small Shield.................2,000", " Small Shield", 2000, 25, 4},
    {'E', "E) Medium Shield................2,500", " Medium Shield", 2500, 30, 5},
    {'F', "F) Large Shield.................4,000", " Large Shield", 4000, 40, 6},
    {'G', "G) Chain Mail...................8,000", " Chain Mail", 8000, 60, 7},
    {'H', "H) Half Plate..................16,000", " Half Plate", 16000, 80, 8},
    {'I', "I) Bronze Plate................32,000", " Bronze Plate", 32000, 100, 9},
    {'J', "J) Full Plate..................64,000", " Full Plate", 64000, 120, 10},
    {'K', "K) Battle Suit................100,000", " Battle Suit", 100000, 150, 11},
    {'L', "L) Psi-Shield.................150,000", " Psi-Shield", 150000, 200, 12},
    {'M', "M) Psi-Plate..................500,000", " Psi-Plate", 500000, 250, 13},
    {'N', "N) Night Armor..............1,000,000", " Night Armor", 1000000, 300, 14},
    {'O', "O) StormArmor...............5,000,000", " StormArmor", 5000000, 400, 15},
}};

namespace {

constexpr bool wellFormed(const Catalog& catalog) {
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    const CatalogItem& item = catalog[i];
    if (item.key != static_cast<char>('A' + i) || item.menuLine.size() != 37 || item.menuLine[0] != item.key ||
        item.storedName.empty() || item.storedName[0] != ' ' || item.number != static_cast<double>(i + 1)) {
      return false;
    }
  }
  return true;
}

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The price a menu line prints at its end, after the dots: groups of digits
// joined by a comma or a point ("1,500", "1.000"). -1 when the line ends in
// no digit or a group after the first is not three digits long.
constexpr double printedPrice(std::string_view line) {
  const auto joinsDigits = [line](std::size_t i) {
    return (line[i] == ',' || line[i] == '.') && i > 0 && isDigit(line[i - 1]) && i + 1 < line.size() &&
           isDigit(line[i + 1]);
  };
  std::size_t start = line.size();
  while (start > 0 && (isDigit(line[start - 1]) || joinsDigits(start - 1))) --start;
  if (start == line.size()) return -1;
  double price = 0;
  int groupLength = 0;
  bool firstGroup = true;
  for (std::size_t i = start; i < line.size(); ++i) {
    if (isDigit(line[i])) {
      price = price * 10 + (line[i] - '0');
      ++groupLength;
      continue;
    }
    if (!firstGroup && groupLength != 3) return -1;
    firstGroup = false;
    groupLength = 0;
  }
  return firstGroup || groupLength == 3 ? price : -1;
}

constexpr bool pricesAsPrinted(const Catalog& catalog) {
  for (const CatalogItem& item : catalog) {
    if (printedPrice(item.menuLine) != item.price) return false;
  }
  return true;
}

constexpr bool samePricesRowForRow(const Catalog& a, const Catalog& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].price != b[i].price || a[i].bonus != b[i].bonus || a[i].number != b[i].number) return false;
  }
  return true;
}

static_assert(wellFormed(weaponCatalog) && wellFormed(armorCatalog));
static_assert(samePricesRowForRow(weaponCatalog, armorCatalog));
// Each row's printed price is its price.
static_assert(pricesAsPrinted(weaponCatalog) && pricesAsPrinted(armorCatalog));
static_assert(printedPrice("A) x..500") == 500 && printedPrice("B) x..1.000") == 1000 &&
              printedPrice("O) x..5,000,000") == 5000000);
static_assert(printedPrice("C) x..1,50") == -1 && printedPrice("D) x..") == -1);

}  // namespace

}  // namespace game
