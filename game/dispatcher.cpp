#include "game/dispatcher.h"

#include "game/combat.h"
#include "game/creation.h"
#include "game/encounter.h"
#include "game/outcome.h"
#include "game/startup.h"
#include "game/stats.h"
#include "game/town.h"
#include "game/weather.h"

namespace game {

ScreenFunction screenFunction(ScreenId id) {
  switch (id) {
    case ScreenId::Startup: return startup;
    case ScreenId::WannaPlay: return wannaPlay;
    case ScreenId::NameEntry: return nameEntry;
    case ScreenId::NameConfirm: return nameConfirm;
    case ScreenId::SexChoice: return sexChoice;
    case ScreenId::AttributeRoll: return attributeRoll;
    case ScreenId::TriesUsed: return triesUsed;
    case ScreenId::NewCharacter: return newCharacter;
    case ScreenId::WeatherScreen: return weatherScreen;
    case ScreenId::StatsScreen: return statsScreen;
    case ScreenId::TownSquare: return townSquare;
    case ScreenId::FightGate: return fightGate;
    case ScreenId::NoFightsLeft: return noFightsLeft;
    case ScreenId::Departure: return departure;
    case ScreenId::Encounter: return encounter;
    case ScreenId::FightScreen: return fightScreen;
    case ScreenId::AttackRound: return attackRound;
    case ScreenId::Victory: return victory;
    case ScreenId::Death: return death;
    default: return nullptr;  // places still being built
  }
}

int runScreens(Game& game, ScreenId first) {
  try {
    for (ScreenId screen = first; screen != ScreenId::End;) {
      const ScreenFunction run = screenFunction(screen);
      screen = run ? run(game) : ScreenId::TownSquare;
    }
    game.console.show();
    return 0;
  } catch (const save::FileError& error) {
    game.console.runtimeErrorStop(error.what(), error.place());
    return 1;
  }
}

}  // namespace game
