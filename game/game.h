// The game as the screens see it: the console, the game files, the two
// records owned by the top level, and the run-only values the screens share.
#pragma once

#include <string>

#include "console/console.h"
#include "save/game_files.h"
#include "save/records.h"

namespace game {

// Every screen of the game. Each screen function draws, waits, changes the
// records in memory and returns the screen that comes next.
enum class ScreenId {
  Startup,
  // Creation
  WannaPlay,
  NameEntry,
  NameConfirm,
  SexChoice,
  AttributeRoll,
  TriesUsed,
  NewCharacter,
  // Every start
  WeatherScreen,
  StatsScreen,
  // Town
  TownSquare,
  FightGate,
  NoFightsLeft,
  Departure,
  // Combat
  Encounter,
  FightScreen,
  AttackRound,
  Victory,
  Death,
  // Services
  HouseOfHealing,
  Bank,
  Deposit,
  Withdrawal,
  GemSale,
  BankRefusal,
  // Shops
  WeaponShop,
  ArmorShop,
  ShopBuy,
  ShopCatalog,
  ShopConfirmation,
  ShopGoldTest,
  ShopPurchase,
  ShopTooPoor,
  ShopRefusal,
  ShopSell,
  ShopNothingToSell,
  ShopSaleOffer,
  ShopSale,
  WeaponList,
  ArmorList,
  // Training
  TrainingGrounds,
  LevelRaise,
  Shortfall,
  Approval,
  Meditation,
  Promotion,
  KnockOut,
  Refusal,
  // Inn and notices
  Inn,
  InnOwnership,
  InnRoom,
  ExpertMode,
  // The program ends.
  End,
};

// The opponent of the current fight; overwritten whole by each encounter.
struct Monster {
  std::string monsterName;
  std::string monsterWeapon;
  double monsterAttack = 0;
  double monsterDefense = 0;
  double monsterHitPoints = 0;
};

// The shop being visited and the catalog row chosen but not yet paid for.
struct CatalogItem;
enum class ShopKind { Weapons, Armor };
struct ShopVisit {
  ShopKind shop = ShopKind::Weapons;
  const CatalogItem* pendingItem = nullptr;
};

// Values that live for one run of the program and are never saved.
struct RunState {
  std::string townGreeting;
  double raiseApproved = 0;
  std::string masterName;
  Monster monster;
  double rollTries = 0;
  std::string formOfAddress;
  // Services: the clerk's sentence for the bank's refusal screen.
  std::string bankRefusal;
  // Shops
  ShopVisit shopVisit;
};

struct Game {
  Game(console::Console& console_, save::GameFiles& files_) : console(console_), files(files_) {}

  console::Console& console;
  save::GameFiles& files;
  save::CharacterRecord character;
  save::StatsRecord stats;
  RunState run;

  void saveCharacter() const { files.saveCharacter(character, stats); }
};

using ScreenFunction = ScreenId (*)(Game&);

}  // namespace game
