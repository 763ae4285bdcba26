/*
 * Runs argument lists through parseCommandLine and compares the options that come out, or the
 * exact wording of the refusal, with tables of expected values. A row in a table is parsed on its
 * own, so rows can be added or moved freely. Parsing reports a bad line through the error field of
 * its result, where an empty error means that the line was accepted. The other tests pin the help
 * and version texts and the choice of the folder a new game starts from, for which real files are
 * laid out under a temporary prefix.
 */
#include "launch/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/temporary_folder.h"

namespace launch {
namespace {

// The list starts at the first real argument, without the program's name: a lone "play" is refused
// as an unexpected argument, not skipped.
ParsedCommandLine parse(const std::vector<const char*>& arguments) { return parseCommandLine(arguments); }

// A row names only the fields it expects to change; the defaults here stand for an option that was
// not given. Designated initializers have to follow the order of declaration, which is why a row
// that sets both puts .recording before .store, whatever the order of its arguments.
struct Accepted {
  std::vector<const char*> arguments{};
  bool help = false;
  bool version = false;
  // Empty when the option was not given, which differs from any text given with it.
  std::optional<std::string> folder{};
  bool defaultFolder = false;
  // Mode and file are compared as one value, so the right file under the wrong mode fails.
  std::optional<Options::Recording> recording{};
  std::optional<std::string> store{};
  std::optional<std::string> player{};
};

using Mode = Options::Recording::Mode;

// Each row is checked against all the fields, so an option that also sets something it should not
// fails here too. "--rec" is accepted because only --record starts that way, while the table of
// refusals has "--re", which --replay shares.
TEST(CommandLine, ReadsEachOptionInEveryGnuSpelling) {
  const Accepted cases[] = {
      {.arguments = {}},
      {.arguments = {"--help"}, .help = true},
      {.arguments = {"--version"}, .version = true},
      {.arguments = {"--folder=games/one"}, .folder = "games/one"},
      {.arguments = {"--folder", "games/one"}, .folder = "games/one"},
      // A value after "=" is taken whole, another "=" and a leading dash too.
      {.arguments = {"--folder=a=b"}, .folder = "a=b"},
      {.arguments = {"--folder", "--help"}, .folder = "--help"},
      {.arguments = {"--folder=-x"}, .folder = "-x"},
      {.arguments = {"--default-folder"}, .defaultFolder = true},
      {.arguments = {"--default-folder", "--help"}, .help = true, .defaultFolder = true},
      {.arguments = {"--folder=x", "--"}, .folder = "x"},
      {.arguments = {"--record=day.rec"}, .recording = Options::Recording{Mode::Record, "day.rec"}},
      {.arguments = {"--folder=x", "--record", "d.rec"}, .folder = "x", .recording = Options::Recording{Mode::Record, "d.rec"}},
      {.arguments = {"--default-folder", "--record=a b"}, .defaultFolder = true, .recording = Options::Recording{Mode::Record, "a b"}},
      {.arguments = {"--replay=t/g.rec"}, .recording = Options::Recording{Mode::Replay, "t/g.rec"}},
      {.arguments = {"--check", "g.rec"}, .recording = Options::Recording{Mode::Check, "g.rec"}},
      {.arguments = {"--watch=/tmp/w"}, .recording = Options::Recording{Mode::Watch, "/tmp/w"}},
      {.arguments = {"--store=service=games", "--player=alice"}, .store = "service=games", .player = "alice"},
      {.arguments = {"--player", "bob", "--store", "host=/run/db dbname=g", "--record=b.rec"},
       .recording = Options::Recording{Mode::Record, "b.rec"}, .store = "host=/run/db dbname=g", .player = "bob"},
      // A prefix that starts one option only stands for it, as getopt_long takes it.
      {.arguments = {"--h"}, .help = true},
      {.arguments = {"--vers"}, .version = true},
      {.arguments = {"--fold=x"}, .folder = "x"},
      {.arguments = {"--f", "x"}, .folder = "x"},
      {.arguments = {"--def"}, .defaultFolder = true},
      {.arguments = {"--rec", "d.rec"}, .recording = Options::Recording{Mode::Record, "d.rec"}},
      {.arguments = {"--repl=g.rec"}, .recording = Options::Recording{Mode::Replay, "g.rec"}},
      {.arguments = {"--c=g.rec"}, .recording = Options::Recording{Mode::Check, "g.rec"}},
  };
  for (const Accepted& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    // Joins the arguments into one line for the failure message, since the rows have no names; the
    // first row, without arguments, gives an empty line.
    std::string line;
    for (const char* argument : c.arguments) line += std::string(argument) + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.help, c.help);
    EXPECT_EQ(parsed.options.version, c.version);
    EXPECT_EQ(parsed.options.folder, c.folder);
    EXPECT_EQ(parsed.options.defaultFolder, c.defaultFolder);
    EXPECT_EQ(parsed.options.recording, c.recording);
    EXPECT_EQ(parsed.options.store, c.store);
    EXPECT_EQ(parsed.options.player, c.player);
  }
}

// The messages are compared whole, so a change of wording in the parser has to be made here as
// well. The row with "--" alone expects no error: it ends the options and nothing follows it. The
// row after it shows the effect, as "--help" behind "--" is an argument and no longer an option.
TEST(CommandLine, RefusesALineItCannotReadAndSaysWhy) {
  const struct {
    std::vector<const char*> arguments;
    const char* error;
  } cases[] = {
      {{"play"}, "unexpected argument 'play'"},
      {{"-"}, "unexpected argument '-'"},
      {{"-h"}, "unknown option '-h'"},
      {{"--helpme"}, "unknown option '--helpme'"},
      {{"--folders=x"}, "unknown option '--folders'"},
      {{"--=x"}, "unknown option '--'"},
      {{"--re=x"}, "option '--re' is ambiguous; possibilities: '--record' '--replay'"},
      {{"--r", "x"}, "option '--r' is ambiguous; possibilities: '--record' '--replay'"},
      // A shortened option is named in full in what is said about it.
      {{"--he=yes"}, "--help takes no value"},
      {{"--fol"}, "--folder needs a value"},
      {{"--w="}, "--watch needs the name of a recording (--watch=FILE)"},
      {{"--"}, ""},
      {{"--", "--help"}, "unexpected argument '--help'"},
      {{"--help=yes"}, "--help takes no value"},
      {{"--default-folder=x"}, "--default-folder takes no value"},
      {{"--folder"}, "--folder needs a value"},
      {{"--folder="}, "--folder needs the name of a folder (--folder=DIR)"},
      {{"--folder", ""}, "--folder needs the name of a folder (--folder=DIR)"},
      {{"--folder=a", "--folder=b"}, "give only one of --folder and --default-folder"},
      {{"--folder=a", "--default-folder"}, "give only one of --folder and --default-folder"},
      {{"--default-folder", "--folder", "a"}, "give only one of --folder and --default-folder"},
      {{"--default-folder", "--default-folder"}, "give only one of --folder and --default-folder"},
      {{"--record="}, "--record needs the name of a recording (--record=FILE)"},
      {{"--watch"}, "--watch needs a value"},
      {{"--check=a", "--replay=b"}, "give only one of --record, --replay, --check and --watch"},
      {{"--record=a", "--record=b"}, "give only one of --record, --replay, --check and --watch"},
      {{"--folder=x", "--replay=a"}, "--replay, --check and --watch play a recording and take no game folder"},
      {{"--check=a", "--default-folder"}, "--replay, --check and --watch play a recording and take no game folder"},
      {{"--store=x"}, "--store and --player go together"},
      {{"--player=x"}, "--store and --player go together"},
      {{"--store=", "--player=a"}, "--store needs a connection string (--store=URI)"},
      {{"--store=x", "--player="}, "--player needs the name of a player (--player=NAME)"},
      {{"--store=x", "--store=y", "--player=a"}, "give --store only once"},
      {{"--store=x", "--player=a", "--folder=f"}, "give either a game folder or --store, not both"},
      {{"--default-folder", "--store=x", "--player=a"}, "give either a game folder or --store, not both"},
      {{"--store=x", "--player=a", "--check=r"}, "--replay, --check and --watch play a recording and take no store"},
      {{"--store=x", "--player=a", "--take-over"}, "--take-over is for a game in a folder, not with --store"},
      // Whatever the line holds is quoted with its control bytes made visible.
      {{"--\x1b[2J"}, "unknown option '--\\e[2J'"},
      {{"\x1b]0;title\x07"}, "unexpected argument '\\e]0;title\\a'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(parse(c.arguments).error, c.error);
  }
}

// The help must contain the usage text unchanged, so the two cannot drift apart. The folder passed
// in is looked for on a line of its own, indented by two spaces.
TEST(CommandLine, TheHelpShowsTheUsageEveryOptionTheNewGameAndWhereToReportBugs) {
  const std::string help = helpText("/opt/games/share/mossglen");
  EXPECT_NE(help.find(usageText()), std::string::npos);
  for (const char* option : {"--folder=DIR", "--default-folder", "--record=FILE", "--replay=FILE", "--check=FILE",
                             "--watch=FILE", "--max-recording=BYTES", "--idle-limit=SECONDS", "--take-over", "--help", "--version", "$XDG_DATA_HOME/mossglen",
                             "~/.local/share/mossglen", "\n  /opt/games/share/mossglen\n"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // It ends, as GNU commands do, with where to report bugs and the home page.
  const std::string tail = "\n\nReport bugs to: " MOSSGLEN_BUG_ADDRESS "\nMossglen home page: <" MOSSGLEN_HOMEPAGE ">\n";
  // Has to stop the test, not just record a failure: with a help text shorter than the tail the
  // unsigned subtraction below would wrap round, and substr would throw for a position past the
  // end.
  ASSERT_GT(help.size(), tail.size());
  EXPECT_EQ(help.substr(help.size() - tail.size()), tail);
  // Every line fits an 80-column terminal.
  std::size_t start = 0;
  // The length is counted in bytes without the line feed: a first line whose line feed is at index
  // 79 has 79 and just passes. Text behind the last line feed would not be measured, but the tail
  // checked above ends in one.
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79U) << help.substr(start, end - start);
}

// The version comes in as a macro joined to the literals, so raising it needs no change here; the
// year and the licence lines are spelled out and do.
TEST(CommandLine, TheVersionNamesTheCopyrightAndTheLicence) {
  EXPECT_EQ(versionText(),
            "mossglen " MOSSGLEN_VERSION "\n"
            "Copyright (C) 2026 The Mossglen developers\n"
            "Licence: MIT (Expat) <https://opensource.org/license/mit>\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
}

// The installed layout: PREFIX/games/mossglen and the pair in
// PREFIX/share/games/mossglen, whatever the prefix.
TEST(CommandLine, TheNewGameIsFoundFromWhereTheProgramIsInstalled) {
  support::TemporaryFolder prefix("mossglen-prefix-");
  // Only a path: the program itself is never created, so the search has to work from where it
  // would be, not from an existing file.
  const std::filesystem::path program = prefix.path() / "bin/mossglen";
  // Normalized on the text alone, without asking the disk, because the result is compared as a
  // string further down; a ".." left in it would make equal folders look different.
  const std::filesystem::path beside = (program.parent_path() / MOSSGLEN_DATA_FROM_PROGRAM).lexically_normal();
  // Nothing there, or only half the pair: the configured folder.
  EXPECT_EQ(newGameFolder(program), MOSSGLEN_DATA_PATH);
  // An empty path gives no place to search from and falls back to the configured folder.
  EXPECT_EQ(newGameFolder(""), MOSSGLEN_DATA_PATH);
  std::filesystem::create_directories(beside);
  // The temporary stream is closed at the end of the statement, so the file is complete on disk
  // before the next lookup.
  std::ofstream(beside / "PSAV.DAT") << "0\r\n";
  EXPECT_EQ(newGameFolder(program), MOSSGLEN_DATA_PATH);
  // The name alone is not enough: with a directory called TIME.DAT the pair still counts as
  // incomplete.
  std::filesystem::create_directory(beside / "TIME.DAT");
  EXPECT_EQ(newGameFolder(program), MOSSGLEN_DATA_PATH) << "a folder is not the file";
  // The directory has to go first, or the stream below could not create a file of that name.
  std::filesystem::remove(beside / "TIME.DAT");
  std::ofstream(beside / "TIME.DAT") << "12-24-2026\r\n";
  EXPECT_EQ(newGameFolder(program), beside.string());
  // Searching backwards from position 0 can match only at the start, so this shows that the folder
  // lies under the temporary prefix and that the files above were written there.
  EXPECT_EQ(beside.string().rfind(prefix.path().string(), 0), 0U) << beside;
}

// The options a host passes: plain numbers within their range, and only
// where a game is played.
TEST(CommandLine, TakesTheHostsLimitsAsPlainNumbersWithinTheirRange) {
  // Both ends of the range are accepted, 0 and 86400. Leading zeros do not make a number octal or
  // invalid: "007" is 7. The last row shows that an idle limit not given reads as 0, the same as
  // one given as 0.
  const struct {
    std::vector<const char*> arguments;
    long idleSeconds;
    // Wide enough for the largest size the option takes, 1099511627776, which does not fit in 32
    // bits.
    std::uintmax_t maxRecording;
    bool takeOver;
  } accepted[] = {
      {{"--idle-limit=60"}, 60, 0, false},
      {{"--idle-limit", "0"}, 0, 0, false},
      {{"--idle-limit=86400", "--take-over"}, 86400, 0, true},
      {{"--idle-limit=007"}, 7, 0, false},
      {{"--record=a.rec", "--max-recording=8388608"}, 0, 8388608, false},
  };
  for (const auto& c : accepted) {
    const ParsedCommandLine parsed = parse(c.arguments);
    // Needs a row with at least one argument, as front() of an empty vector is undefined.
    SCOPED_TRACE(c.arguments.front());
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.idleLimitSeconds, c.idleSeconds);
    EXPECT_EQ(parsed.options.maxRecording, c.maxRecording);
    EXPECT_EQ(parsed.options.takeOver, c.takeOver);
  }
  // The whole value must be digits: a sign, a leading space, an empty value and the "e" in "1e6"
  // are each refused and quoted back. The twenty nines exceed even 64 bits, so the parser has to
  // notice the overflow and not wrap into the range. The --max-recording=1e6 row also gives
  // --record, since without it a size is refused for another reason, as in the row before.
  const struct {
    std::vector<const char*> arguments;
    std::string error;
  } refused[] = {
      {{"--idle-limit=86401"}, "--idle-limit needs a number of seconds, 0 to 86400, not '86401'"},
      {{"--idle-limit=99999999999999999999"},
       "--idle-limit needs a number of seconds, 0 to 86400, not '99999999999999999999'"},
      {{"--idle-limit=-1"}, "--idle-limit needs a number of seconds, 0 to 86400, not '-1'"},
      {{"--idle-limit= 5"}, "--idle-limit needs a number of seconds, 0 to 86400, not ' 5'"},
      {{"--idle-limit="}, "--idle-limit needs a number of seconds, 0 to 86400, not ''"},
      {{"--take-over=yes"}, "--take-over takes no value"},
      {{"--max-recording=10"}, "--max-recording goes with --record"},
      {{"--record=a.rec", "--max-recording=1e6"},
       "--max-recording needs a number of bytes, 0 to 1099511627776, not '1e6'"},
      {{"--watch=a.rec", "--idle-limit=5"}, "--idle-limit and --take-over are for a game played, not a recording"},
      {{"--replay=a.rec", "--take-over"}, "--idle-limit and --take-over are for a game played, not a recording"},
  };
  for (const auto& c : refused) {
    // Names the last argument, because in the rows with two the first only sets the scene.
    SCOPED_TRACE(c.arguments.back());
    EXPECT_EQ(parse(c.arguments).error, c.error);
  }
}

}  // namespace
}  // namespace launch
