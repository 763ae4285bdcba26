/*
 * Drives the whole program as a chain of screens: each screen function works on the shared Game
 * and returns the id of its successor. screenFunction turns an id into a function, and playScreens
 * calls these one after another until End comes back. A failure of the game files breaks the chain
 * from whichever screen it happens in and is turned into an error stop and exit status 1.
 */
#include "game/dispatcher.h"

#include "game/bank.h"
#include "game/creation.h"
#include "game/fight.h"
#include "game/healer.h"
#include "game/inn.h"
#include "game/price_lists.h"
#include "game/shop.h"
#include "game/startup.h"
#include "game/stats.h"
#include "game/town.h"
#include "game/training.h"
#include "game/weather.h"

namespace game {

// A new ScreenId needs its own case here: an id without one yields nullptr, and playScreens calls
// the result without testing it.
ScreenFunction screenFunction(ScreenId id) {
  switch (id) {
    // Start-up (game/startup.h)
    case ScreenId::Startup: return startup;
    // Character creation (game/creation.h)
    case ScreenId::WannaPlay: return wannaPlay;
    case ScreenId::NameEntry: return nameEntry;
    case ScreenId::NameConfirm: return nameConfirm;
    case ScreenId::SexChoice: return sexChoice;
    case ScreenId::AttributeRoll: return attributeRoll;
    case ScreenId::TriesUsed: return triesUsed;
    case ScreenId::NewCharacter: return newCharacter;
    // Every start: the weather (game/weather.h), then the stats (game/stats.h)
    case ScreenId::WeatherScreen: return weatherScreen;
    case ScreenId::StatsScreen: return statsScreen;
    // The town square (game/town.h)
    case ScreenId::TownSquare: return townSquare;
    case ScreenId::FightGate: return fightGate;
    case ScreenId::NoFightsLeft: return noFightsLeft;
    case ScreenId::ExpertMode: return expertMode;
    case ScreenId::Departure: return departure;
    // The hidden price lists (game/price_lists.h)
    case ScreenId::WeaponList: return weaponList;
    case ScreenId::ArmorList: return armorList;
    // The fight (game/fight.h)
    case ScreenId::Encounter: return encounter;
    case ScreenId::FightScreen: return fightScreen;
    case ScreenId::AttackRound: return attackRound;
    case ScreenId::Victory: return victory;
    case ScreenId::Death: return death;
    // The house of healing (game/healer.h)
    case ScreenId::HouseOfHealing: return houseOfHealing;
    // The bank (game/bank.h)
    case ScreenId::Bank: return bank;
    case ScreenId::Deposit: return deposit;
    case ScreenId::Withdrawal: return withdrawal;
    case ScreenId::GemSale: return gemSale;
    // The shops (game/shop.h)
    case ScreenId::WeaponShop: return weaponShop;
    case ScreenId::ArmorShop: return armorShop;
    case ScreenId::ShopBuy: return shopBuy;
    case ScreenId::ShopCatalog: return shopCatalog;
    case ScreenId::ShopConfirmation: return shopConfirmation;
    case ScreenId::ShopGoldTest: return shopGoldTest;
    case ScreenId::ShopPurchase: return shopPurchase;
    case ScreenId::ShopTooPoor: return shopTooPoor;
    case ScreenId::ShopRefusal: return shopRefusal;
    case ScreenId::ShopSell: return shopSell;
    case ScreenId::ShopNothingToSell: return shopNothingToSell;
    case ScreenId::ShopSaleOffer: return shopSaleOffer;
    case ScreenId::ShopSale: return shopSale;
    // The training grounds and the master (game/training.h)
    case ScreenId::TrainingGrounds: return trainingGrounds;
    case ScreenId::LevelRaise: return levelRaise;
    case ScreenId::Shortfall: return shortfallScreen;
    case ScreenId::Approval: return approvalScreen;
    case ScreenId::Meditation: return meditation;
    case ScreenId::Promotion: return promotion;
    case ScreenId::KnockOut: return knockOut;
    case ScreenId::Refusal: return refusal;
    // The inn (game/inn.h)
    case ScreenId::Inn: return inn;
    case ScreenId::InnOwnership: return innOwnership;
    case ScreenId::InnRoom: return innRoom;
    // The program ends.
    case ScreenId::End: break;
  }
  return nullptr;  // the end of the program runs nothing
}

// Only save::FileError is caught here; other exceptions, such as console::InputClosed, pass on to
// the caller.
RunEnd playScreens(Game& game, ScreenId first) {
  try {
    // End is tested before the lookup, so its nullptr is never called, and starting with End runs
    // no screen at all. Each screen returns before the next begins, so a long game does not deepen
    // the call stack.
    for (ScreenId screen = first; screen != ScreenId::End;) {
      screen = screenFunction(screen)(game);
    }
    game.console.show();
    // The defaults stand for a normal end: status 0 and no failure in stoppedBy.
    return RunEnd{};
  } catch (const save::FileError& error) {
    game.console.runtimeErrorStop(error.what(), error.place());
    // The result keeps its own copy of the error, because the caught one does not outlive this
    // handler.
    return RunEnd{1, error};
  }
}

// For callers that need only the exit status; the stored failure is dropped.
int runScreens(Game& game, ScreenId first) { return playScreens(game, first).status; }

}  // namespace game
