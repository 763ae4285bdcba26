#include "game/catalogs.h"

#include <string_view>

namespace game {

namespace {

constexpr std::size_t kMenuLineLength = 37;

// What each row costs and adds to attack or defense: the same in both shops.
// A price is written as the lists print it (row B's with a point where the
// others have a comma); its value is read from that text.
struct RowTerms {
  std::string_view printedPrice;
  double bonus;
};
constexpr std::array<RowTerms, kCatalogRows> kRowTerms{{
    {"500", 10},      {"1.000", 15},    {"1,500", 20},    {"2,000", 25},      {"2,500", 30},
    {"4,000", 40},    {"8,000", 60},    {"16,000", 80},   {"32,000", 100},    {"64,000", 120},
    {"100,000", 150}, {"150,000", 200}, {"500,000", 250}, {"1,000,000", 300}, {"5,000,000", 400},
}};

// What one shop calls each row on its lists, and what the record holds once
// it is bought.
struct ShopRow {
  std::string_view listedName;
  std::string_view storedName;
};
using ShopRows = std::array<ShopRow, kCatalogRows>;

// Row A's list says "Stick" but the weapon bought under it is the club.
constexpr ShopRows kWeaponRows{{
    {"Stick", " Club"},
    {"Dagger", " Dagger"},
    {"Short Sword", " Short Sword"},
    {"Long Sword", " Long Sword"},
    {"Crossbow", " Crossbow"},
    {"Long Bow", " Long Bow"},
    {"Boomerang", " Boomerang"},
    {"Chakram", " Chakram"},
    {"Battle Axe", " Battle Axe"},
    {"Scythe", " Scythe"},
    {"Lance", " Lance"},
    {"Psi-Dagger", " Psi-Dagger"},
    {"Psi-Sword", " Psi-Sword"},
    {"Night Sword", " Night Sword"},
    {"StormSword", " StormSword"},
}};

constexpr ShopRows kArmorRows{{
    {"Coat", " Coat"},
    {"Wool Vest", " Wool Vest"},
    {"Buckler", " Buckler"},
    {"Small Shield", " Small Shield"},
    {"Medium Shield", " Medium Shield"},
    {"Large Shield", " Large Shield"},
    {"Chain Mail", " Chain Mail"},
    {"Half Plate", " Half Plate"},
    {"Bronze Plate", " Bronze Plate"},
    {"Full Plate", " Full Plate"},
    {"Battle Suit", " Battle Suit"},
    {"Psi-Shield", " Psi-Shield"},
    {"Psi-Plate", " Psi-Plate"},
    {"Night Armor", " Night Armor"},
    {"StormArmor", " StormArmor"},
}};

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a printed price: groups of digits joined by a comma or a
// point ("1,500", "1.000"), every group after the first three digits long.
// -1 for any other text.
constexpr double priceValue(std::string_view printed) {
  double price = 0;
  int groupLength = 0;
  bool firstGroup = true;
  for (const char c : printed) {
    if (isDigit(c)) {
      price = price * 10 + (c - '0');
      ++groupLength;
      continue;
    }
    if ((c != ',' && c != '.') || groupLength == 0 || (!firstGroup && groupLength != 3)) return -1;
    firstGroup = false;
    groupLength = 0;
  }
  return groupLength > 0 && (firstGroup || groupLength == 3) ? price : -1;
}

constexpr bool pricesReadable() {
  for (const RowTerms& terms : kRowTerms) {
    if (priceValue(terms.printedPrice) < 0) return false;
  }
  return true;
}

static_assert(priceValue("500") == 500 && priceValue("1.000") == 1000 && priceValue("5,000,000") == 5000000,
              "priceValue reads the groups of a printed price");
static_assert(priceValue("1,50") == -1 && priceValue("") == -1 && priceValue("1,,000") == -1 &&
                  priceValue(",500") == -1 && priceValue("1,000,") == -1,
              "priceValue refuses a text that is not a printed price");
static_assert(pricesReadable(), "every price in kRowTerms must be digits in groups of three joined by ',' or '.'");

// A list's line: the key, ") ", the name, then dots up to the price, which
// ends in column 37. At least two dots stand between name and price.
using MenuLines = std::array<std::array<char, kMenuLineLength>, kCatalogRows>;

constexpr bool namesFit(const ShopRows& rows) {
  for (std::size_t i = 0; i < kCatalogRows; ++i) {
    if (3 + rows[i].listedName.size() + 2 + kRowTerms[i].printedPrice.size() > kMenuLineLength) return false;
  }
  return true;
}

static_assert(namesFit(kWeaponRows) && namesFit(kArmorRows),
              "a listed name is too long for its row: name and price must leave two dots in 37 columns");

constexpr MenuLines menuLines(const ShopRows& rows) {
  MenuLines lines{};
  for (std::size_t i = 0; i < kCatalogRows; ++i) {
    std::array<char, kMenuLineLength>& line = lines[i];
    line.fill('.');
    line[0] = static_cast<char>('A' + i);
    line[1] = ')';
    line[2] = ' ';
    const std::string_view name = rows[i].listedName;
    for (std::size_t c = 0; c < name.size(); ++c) line[3 + c] = name[c];
    const std::string_view price = kRowTerms[i].printedPrice;
    for (std::size_t c = 0; c < price.size(); ++c) line[kMenuLineLength - price.size() + c] = price[c];
  }
  return lines;
}

constexpr MenuLines kWeaponLines = menuLines(kWeaponRows);
constexpr MenuLines kArmorLines = menuLines(kArmorRows);

constexpr Catalog catalogOf(const ShopRows& rows, const MenuLines& lines) {
  Catalog catalog{};
  for (std::size_t i = 0; i < kCatalogRows; ++i) {
    catalog[i] = CatalogItem{static_cast<char>('A' + i),
                             std::string_view(lines[i].data(), lines[i].size()),
                             rows[i].storedName,
                             priceValue(kRowTerms[i].printedPrice),
                             kRowTerms[i].bonus,
                             static_cast<double>(i + 1)};
  }
  return catalog;
}

}  // namespace

constexpr Catalog weaponCatalog = catalogOf(kWeaponRows, kWeaponLines);
constexpr Catalog armorCatalog = catalogOf(kArmorRows, kArmorLines);

}  // namespace game
