/*
 * Holds one constant row for each shop and hands out the requested one by reference. A row joins
 * the shop's texts and catalog with pointers to the record members it works on, which lets the
 * same screen code read and write either the weapon or the armor fields. The values are positional
 * and must follow the member order of ShopDescription.
 */
#include "game/shop_table.h"

namespace game {

namespace {

using save::CharacterRecord;
using save::StatsRecord;

// The number, price and bonus pointers share one type, so swapping two of them would still compile
// and mix up the fields unnoticed.
constexpr ShopDescription kWeaponShop{
    ScreenId::WeaponShop,
    &weaponCatalog,
    " Weapons of War ",
    {"As you look aroound, you realize that this place has just what you need for",
     "your battles. You vow to buy the best weapon...If you can ever find a way ",
     "to get enough money."},
    "A very muscular man approaches you and waits patiently for your decision.",
    ")uy a weapon",
    ")ell your weapon",
    ")eave the shop",
    "The man refuses to sell you a weapon",
    "What, are ya crazy? You ain't got no weapon to sell!",
    &CharacterRecord::weapon,
    &CharacterRecord::attack,
    &StatsRecord::strength,
    &StatsRecord::weaponNumber,
    &StatsRecord::weaponPrice,
    &StatsRecord::weaponBonus,
    " Fists",
    10,
};

constexpr ShopDescription kArmorShop{
    ScreenId::ArmorShop,
    &armorCatalog,
    " Armor Hut ",
    {"Looking around, you see suits of armor, as well as mismacthed pieces of",
     "armor. You quickly realize that if you ever get enouh dough, you could make",
     "it almost impossible for anyone to hurt you!"},
    "A very slim woman approaches you and waits patiently for your decision.",
    ")uy some armor",
    ")ell your armor",
    ")eave the shop",
    "The woman refuses to sell you any armor",
    "What, are ya crazy? You ain't got no armor to sell!",
    &CharacterRecord::armor,
    &CharacterRecord::defense,
    &StatsRecord::armorClass,
    &StatsRecord::armorNumber,
    &StatsRecord::armorPrice,
    &StatsRecord::armorBonus,
    " Skin",
    5,
};

}  // namespace

// Any kind other than Armor gets the weapon row.
const ShopDescription& shopDescription(ShopKind shop) { return shop == ShopKind::Armor ? kArmorShop : kWeaponShop; }

}  // namespace game
