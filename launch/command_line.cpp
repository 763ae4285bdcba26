/*
 * Turns the argument list into an Options value or one refusal text, and holds the fixed texts the
 * program prints about itself. parseCommandLine splits an argument into name and value, findOption
 * picks the table row for the name, and the row's function checks the value and stores it. The
 * first error text that is not empty ends the loop. Only a line without one reaches checkTogether,
 * which judges combinations after all options are in, so their order on the line does not matter
 * there.
 */
#include "launch/command_line.h"

#include <string_view>
#include <system_error>
#include <vector>

#include "console/common/visible_text.h"

namespace launch {

namespace {

// What an option does to the options: an error text when it cannot be taken
// (a second folder, an empty value), else "".
using TakeOption = std::string (*)(Options& options, std::string_view value);

struct OptionRow {
  // Views a string literal of the table, so it stays valid for the whole run.
  std::string_view name;  // without the leading "--"
  bool takesValue;
  // A plain function pointer is enough because the table's lambdas capture nothing. A row that
  // takes no value is called with an empty view and ignores it.
  TakeOption take;
};

// The user's own words reach an error text only through here, so visibleText has handled them
// before they are printed.
std::string quoted(std::string_view text) { return std::string("'").append(console::visibleText(text)).append("'"); }

// Both folder options name the one folder the game plays in.
std::string oneFolderOnly(const Options& options) {
  // Testing both fields refuses a repeat as well as a mix: --folder=a --folder=b fails here too.
  if (options.folder || options.defaultFolder) return "give only one of --folder and --default-folder";
  return "";
}

// Each of --store and --player once, with a value.
std::string takeOnce(std::optional<std::string>& field, std::string_view name, std::string_view what,
                     std::string_view value) {
  // An empty value is refused before it is stored, so a field that is set holds at least one
  // character.
  if (field) return "give --" + std::string(name) + " only once";
  if (value.empty()) return "--" + std::string(name) + " needs " + std::string(what);
  field = std::string(value);
  return "";
}

// One recording option at most; each names its file.
std::string takeRecording(Options& options, Options::Recording::Mode mode, std::string_view name,
                          std::string_view value) {
  // The four options share one field, so giving the same one twice is refused like giving two
  // different ones.
  if (options.recording) return "give only one of --record, --replay, --check and --watch";
  if (value.empty()) return "--" + std::string(name) + " needs the name of a recording (--" + std::string(name) + "=FILE)";
  options.recording = Options::Recording{mode, std::string(value)};
  return "";
}

using RecordingMode = Options::Recording::Mode;

// A whole number of digits only, from 0 to `most`; false for anything else
// (a sign, blanks, a number past `most`, however long).
bool readCount(std::string_view text, std::uintmax_t most, std::uintmax_t& count) {
  // Nineteen digits make at most 9999999999999999999, below the 64-bit limit of
  // 18446744073709551615, so the loop below cannot wrap. Leading zeros count as digits: twenty of
  // them are refused although the value is 0.
  if (text.empty() || text.size() > 19) return false;
  std::uintmax_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uintmax_t>(c - '0');
  }
  // The caller's count is written only on success, so a refused text leaves its old value in
  // place.
  if (value > most) return false;
  count = value;
  return true;
}

// 24 hours. The bound also lets --idle-limit cast the count to long without loss, even where long
// has 32 bits.
constexpr std::uintmax_t kMostIdleSeconds = 86400;
// 1099511627776 bytes. The one must be a uintmax_t before the shift, since shifting a 32-bit int
// by 40 is undefined.
constexpr std::uintmax_t kMostRecordingBytes = std::uintmax_t{1} << 40;

// Row order matters only for the order of names in the "ambiguous" message. A new row can make a
// short form that works today ambiguous: --w means --watch only while no other name starts with w.
constexpr OptionRow kOptions[] = {
    {"help", false, [](Options& options, std::string_view) { options.help = true; return std::string(); }},
    {"version", false, [](Options& options, std::string_view) { options.version = true; return std::string(); }},
    {"folder", true,
     [](Options& options, std::string_view value) {
       if (std::string error = oneFolderOnly(options); !error.empty()) return error;
       // Wrapped in std::string because a lambda without a declared return type needs the same
       // type from each of its returns.
       if (value.empty()) return std::string("--folder needs the name of a folder (--folder=DIR)");
       options.folder = std::string(value);
       return std::string();
     }},
    {"default-folder", false,
     [](Options& options, std::string_view) {
       if (std::string error = oneFolderOnly(options); !error.empty()) return error;
       options.defaultFolder = true;
       return std::string();
     }},
    {"store", true,
     [](Options& options, std::string_view value) {
       return takeOnce(options.store, "store", "a connection string (--store=URI)", value);
     }},
    {"player", true,
     [](Options& options, std::string_view value) {
       return takeOnce(options.player, "player", "the name of a player (--player=NAME)", value);
     }},
    {"record", true,
     [](Options& options, std::string_view value) { return takeRecording(options, RecordingMode::Record, "record", value); }},
    {"replay", true,
     [](Options& options, std::string_view value) { return takeRecording(options, RecordingMode::Replay, "replay", value); }},
    {"check", true,
     [](Options& options, std::string_view value) { return takeRecording(options, RecordingMode::Check, "check", value); }},
    {"watch", true,
     [](Options& options, std::string_view value) { return takeRecording(options, RecordingMode::Watch, "watch", value); }},
    {"max-recording", true,
     [](Options& options, std::string_view value) {
       // Written straight into the field with no check for a repeat, so the last one given counts:
       // 5 and then 9 leaves 9. A 0 equals the default and reads later as not given.
       if (!readCount(value, kMostRecordingBytes, options.maxRecording))
         return "--max-recording needs a number of bytes, 0 to " + std::to_string(kMostRecordingBytes) + ", not " +
                quoted(value);
       return std::string();
     }},
    {"idle-limit", true,
     [](Options& options, std::string_view value) {
       // readCount needs a uintmax_t while the field is a long, so the number is read here first
       // and converted once it is known to be in range.
       std::uintmax_t seconds = 0;
       if (!readCount(value, kMostIdleSeconds, seconds))
         return "--idle-limit needs a number of seconds, 0 to " + std::to_string(kMostIdleSeconds) + ", not " +
                quoted(value);
       options.idleLimitSeconds = static_cast<long>(seconds);
       return std::string();
     }},
    {"take-over", false, [](Options& options, std::string_view) { options.takeOver = true; return std::string(); }},
};

// What no single option can tell: a recording played back has no game folder.
std::string checkTogether(const Options& options) {
  // The checks run from top to bottom and the first that fails gives the message. They look at
  // neither help nor version, so --help beside a forbidden combination is still refused.
  if (options.recording && options.recording->mode != RecordingMode::Record && (options.folder || options.defaultFolder)) {
    return "--replay, --check and --watch play a recording and take no game folder";
  }
  if (options.recording && options.recording->mode != RecordingMode::Record && options.store) {
    return "--replay, --check and --watch play a recording and take no store";
  }
  if (options.store && (options.folder || options.defaultFolder)) {
    return "give either a game folder or --store, not both";
  }
  // A store together with a folder is already refused above, so what fails here is one of the pair
  // given alone, such as --player=ann without --store.
  if (options.store.has_value() != options.player.has_value()) return "--store and --player go together";
  if (options.store && options.takeOver) return "--take-over is for a game in a folder, not with --store";
  // True with no recording option at all, and with --record, which plays a game while writing it
  // down.
  const bool playsAGame = !options.recording || options.recording->mode == RecordingMode::Record;
  if (!playsAGame && (options.idleLimitSeconds > 0 || options.takeOver)) {
    return "--idle-limit and --take-over are for a game played, not a recording";
  }
  // Because only a size above 0 is tested, --max-recording=0 passes without --record; it asks for
  // no limit.
  if (options.maxRecording > 0 && (!options.recording || options.recording->mode != RecordingMode::Record)) {
    return "--max-recording goes with --record";
  }
  return "";
}

// An option is named in full or, as getopt_long takes it, by a prefix of its
// name that starts no other option: "--def" is --default-folder, "--re" is
// refused as both --record and --replay. Null with the reason when neither.
const OptionRow* findOption(std::string_view name, std::string& error) {
  std::vector<const OptionRow*> starting;
  for (const OptionRow& row : kOptions) {
    // A full name wins at once, even over longer names already collected, so an option whose name
    // begins another one can still be given.
    if (row.name == name) return &row;
    // Each name starts with the empty text, so without the first test --=x would match the whole
    // table. It is reported as the unknown option '--' instead.
    if (!name.empty() && row.name.starts_with(name)) starting.push_back(&row);
  }
  if (starting.size() == 1) return starting.front();
  // Rebuilt from the name alone, so a value given after "=" is not repeated in the message.
  const std::string given = "--" + std::string(name);
  if (starting.empty()) {
    error = "unknown option " + quoted(std::string_view(given));
  } else {
    error = "option " + quoted(std::string_view(given)) + " is ambiguous; possibilities:";
    for (const OptionRow* row : starting) error += " '--" + std::string(row->name) + "'";
  }
  return nullptr;
}

}  // namespace

// When error is set, options may hold whatever was taken before the refusal, so callers look at
// error first. The values are copied into strings, so the result does not depend on the arguments
// staying alive.
ParsedCommandLine parseCommandLine(std::span<const char* const> arguments) {
  ParsedCommandLine parsed;
  for (std::size_t i = 0; i < arguments.size() && parsed.error.empty(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--") {
      // A closing "--" with nothing after it is accepted; otherwise the first word behind it is
      // named, since the program takes no plain arguments.
      if (i + 1 < arguments.size()) parsed.error = "unexpected argument " + quoted(arguments[i + 1]);
      break;
    }
    if (argument.substr(0, 2) != "--") {
      // A word such as -h is called an unknown option, while a lone "-", an empty argument or a
      // plain word is called unexpected.
      parsed.error = argument.size() > 1 && argument[0] == '-' ? "unknown option " + quoted(argument)
                                                               : "unexpected argument " + quoted(argument);
      break;
    }
    const std::size_t equals = argument.find('=');
    // The position counts from the start of the argument, dashes included: in --folder=x it is 8,
    // and 8 - 2 gives the six letters of the name.
    const std::string_view name = argument.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
    const OptionRow* option = findOption(name, parsed.error);
    if (option == nullptr) break;
    std::string_view value;
    if (equals != std::string_view::npos) {
      // The presence of "=" decides, not the text behind it, so --help= is refused too.
      if (!option->takesValue) {
        parsed.error = "--" + std::string(option->name) + " takes no value";
        break;
      }
      // Split at the first "=" only, so a connection string keeps its own: --store=host=db gives
      // host=db.
      value = argument.substr(equals + 1);
    } else if (option->takesValue) {
      if (i + 1 == arguments.size()) {
        parsed.error = "--" + std::string(option->name) + " needs a value";
        break;
      }
      // The next word is taken as it stands, even if it looks like an option: --folder --help
      // names a folder called --help. Moving i on keeps the loop from reading it again.
      value = arguments[++i];
    }
    parsed.error = option->take(parsed.options, value);
  }
  if (parsed.error.empty()) parsed.error = checkTogether(parsed.options);
  return parsed;
}

const std::string& usageText() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::string text =
      "usage: mossglen [--folder=DIR | --default-folder] [--record=FILE]\n"
      "                [--max-recording=BYTES] [--idle-limit=SECONDS] [--take-over]\n"
      "       mossglen --store=URI --player=NAME [--record=FILE]\n"
      "       mossglen --replay=FILE | --check=FILE | --watch=FILE\n"
      "       mossglen --help | --version\n";
  return text;
}

std::string helpText(const std::string& newGameFolder) {
  // Built anew on each call because the folder varies. Neighbouring literals join before any + is
  // applied, and usageText() supplies the std::string that makes the first + legal.
  const std::string text =
      "Mossglen: a text-mode fantasy role-playing game for an 80 x 25 terminal.\n"
      "\n" +
      usageText() +
      "\n"
      "  --folder=DIR      play in the game folder DIR (also --folder DIR)\n"
      "  --default-folder  play in your own game folder, $XDG_DATA_HOME/mossglen\n"
      "                    (~/.local/share/mossglen when XDG_DATA_HOME is unset)\n"
      "  --store=URI       keep the game in the PostgreSQL database URI names (a\n"
      "                    connection string, a postgresql:// URI or service=NAME;\n"
      "                    the password, if one is needed, in ~/.pgpass or the\n"
      "                    service file, never on this line), as the player\n"
      "  --player=NAME     NAME: 1 to 32 of a-z, 0-9, _ and -; a player new to\n"
      "                    the database starts a new game\n"
      "  --record=FILE     record the game as it is played into FILE (a new file)\n"
      "  --replay=FILE     play a recording again at its pace: space pauses, + and -\n"
      "                    change the speed, Enter skips a wait, q leaves\n"
      "  --watch=FILE      follow a game being recorded on this machine, live\n"
      "  --check=FILE      replay a recording without a terminal and compare every\n"
      "                    save and screen: exit 0 all match, 1 one differs\n"
      "                    (these three touch no game file; a recording that cannot\n"
      "                    be read ends them with status 2)\n"
      "  --max-recording=BYTES  stop recording (the game goes on) before the\n"
      "                    recording grows past BYTES\n"
      "  --idle-limit=SECONDS  end the game, keeping its last save, when no key\n"
      "                    came for SECONDS (as if the terminal hung up)\n"
      "  --take-over       when another game runs in the folder, ask whether to\n"
      "                    end it (its last save stays) and play here\n"
      "  --help            show this text and exit\n"
      "  --version         show the version and exit\n"
      "\n"
      "With no option the game plays in the current folder. A folder named by an\n"
      "option that does not exist yet is made (mode 0700) holding a new game; an\n"
      "existing folder is used as it is. The game keeps its files in its folder:\n"
      "  PLAYER.DAT, statz.dat  the character (saved at the bank, the shops, the\n"
      "                         training grounds, fights, healing, the stats)\n"
      "  PSAV.DAT               1 once a character exists\n"
      "  TIME.DAT               the date of the last new day\n"
      "A new game is PSAV.DAT holding 0 and TIME.DAT, installed in\n"
      "  " + newGameFolder + "\n"
      "Each calendar day brings 15 monster fights and multiplies the bank by 16.\n"
      "\n"
      "Town square: F)ight  H)ouse of healing  B)ank  W)eapons  A)rmor  T)raining\n"
      "             V)iew yourself  I)nn  X)pert menu  Q)uit  ? redraw\n"
      "             1, 2 the weapon and armor price lists\n"
      "Places: L leaves (Q the healer, R runs from a monster); Y/N answer; any key\n"
      "at <MORE>.\n"
      "Typing a name or amount: Enter ends it, Backspace erases, Esc clears.\n"
      "\n"
      "Terminal: at least 80 x 25, 16 colours best, a UTF-8 locale for the box\n"
      "characters, and TERM naming a known type (xterm-256color, screen, linux).\n"
      "\n"
      "Exit status: 0 ended, 1 file error, an unusable game folder, another game\n"
      "in this folder or of this player, an unreachable game database or an\n"
      "unusable terminal, 2 bad arguments, 128+N after signal N.\n"
      "More in mossglen(6).\n"
      "\n"
      "Report bugs to: " MOSSGLEN_BUG_ADDRESS "\n"
      "Mossglen home page: <" MOSSGLEN_HOMEPAGE ">\n";
  return text;
}

const std::string& versionText() {
  // The version macro must expand to a string literal, as it is joined to its neighbours by the
  // compiler.
  static const std::string text =
      "mossglen " MOSSGLEN_VERSION "\n"
      "Copyright (C) 2026 The Mossglen developers\n"
      "Licence: MIT (Expat) <https://opensource.org/license/mit>\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n";
  return text;
}

std::string newGameFolder(const std::filesystem::path& program) {
  // An empty path means the program's place is unknown; going on would search relative to the
  // current folder.
  if (!program.empty()) {
    // Normalising works on the text alone: it folds ".." without reading the disk or following
    // links.
    const std::filesystem::path beside = (program.parent_path() / MOSSGLEN_DATA_FROM_PROGRAM).lexically_normal();
    // With an error code, a file that cannot be examined counts as absent instead of throwing, and
    // the search falls through to the configured folder.
    std::error_code unknown;
    if (std::filesystem::is_regular_file(beside / "PSAV.DAT", unknown) &&
        std::filesystem::is_regular_file(beside / "TIME.DAT", unknown))
      return beside.string();
  }
  return MOSSGLEN_DATA_PATH;
}

}  // namespace launch
