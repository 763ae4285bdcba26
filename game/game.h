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
// in memory and returns the screen that comes next.
//
// Adding a screen touches, in this order:
// 1. this list: its ScreenId, in its group;
// 2. its group's file in game/ (a new group: a new .h and .cpp, picked up by
//    the build): the screen function, declared in the group's header;
// 3. game/dispatcher.cpp: one `case` naming the function;
// 4. where it is reached from: the screen before it returns its ScreenId; a
//    place of the town square is one row of kTownMenu in game/town.cpp (its
//    key in kKeyHint too, which a static_assert checks);
// 5. tests/game/: the group's test file, with the screen's rows as literals;
// 6. the golden replays: a scenario in tests/golden/record.sh that passes
//    through it, recorded again (the replays of screens that changed too);
// 7. an end-to-end journey in tests/e2e/ when the screen is a new way
//    through the game;
// 8. README.md (the town square's table of keys, for a place of the town)
//    and the manual page, docs/mossglen.6.in.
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
