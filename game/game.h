// The game as the screens see it: the console, the game files, the two
// records owned by the top level, and the run-only values the screens share.
#pragma once

#include <string>

#include "console/model/console.h"
#include "save/game_files.h"
#include "save/records.h"

namespace game {

// Every screen of the game, by the group of screens it belongs to, each group
// in one file of game/. Each screen function draws, waits, changes the records
// in memory and returns the screen that comes next. A new screen is one line
// here, its function in its group's file and one line in the dispatcher.
enum class ScreenId {
  // Start-up (game/startup.h)
  Startup,
  // Character creation (game/creation.h)
  WannaPlay,
  NameEntry,
  NameConfirm,
  SexChoice,
  AttributeRoll,
  TriesUsed,
  NewCharacter,
  // Every start: the weather (game/weather.h), then the stats (game/stats.h)
  WeatherScreen,
  StatsScreen,
  // The town square (game/town.h)
  TownSquare,
  FightGate,
  NoFightsLeft,
  ExpertMode,
  Departure,
  // The hidden price lists (game/price_lists.h)
  WeaponList,
  ArmorList,
  // The fight (game/fight.h)
  Encounter,
  FightScreen,
  AttackRound,
  Victory,
  Death,
  // The house of healing (game/healer.h)
  HouseOfHealing,
  // The bank (game/bank.h)
  Bank,
  Deposit,
  Withdrawal,
  GemSale,
  // The shops (game/shop.h)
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
  // The training grounds and the master (game/training.h)
  TrainingGrounds,
  LevelRaise,
  Shortfall,
  Approval,
  Meditation,
  Promotion,
  KnockOut,
  Refusal,
  // The inn (game/inn.h)
  Inn,
  InnOwnership,
  InnRoom,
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

// The monster fights of a day: a new character and every new day start with
// this many.
inline constexpr double kFightsPerDay = 15;

// Values that live for one run of the program and are never saved.
struct RunState {
  std::string townGreeting;
  double raiseApproved = 0;
  std::string masterName;
  Monster monster;
  double rollTries = 0;
  std::string formOfAddress;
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
