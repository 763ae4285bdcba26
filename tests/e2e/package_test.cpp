// The Debian packages, built as `make package` builds them: their file
// lists and fields, what lintian, appstreamcli, desktop-file-validate and
// systemd-analyze say of them, a second build from a copy of the source in
// another folder that must give the same bytes, and the packaged game run
// from the unpacked tree (dpkg -x) in a home of its own, as a first start
// after installing.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "new_game_folder.h"
#include "support/temporary_folder.h"
#include "tmux_session.h"

namespace e2e {
namespace {

const std::filesystem::path kSource = MOSSGLEN_SOURCE_DIR;
const std::filesystem::path kPackageBuild = MOSSGLEN_PACKAGE_BUILD;
const std::string kVersion = MOSSGLEN_VERSION;

bool toolsInstalled() {
  return runCommand("command -v dpkg-deb && command -v dpkg-buildflags && command -v dpkg-shlibdeps && "
                    "command -v lintian && command -v tmux && command -v git && command -v npm && "
                    "command -v appstreamcli && command -v desktop-file-validate && command -v systemd-analyze")
             .status == 0;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One entry of `dpkg-deb -c`: "-rw-r--r-- root/root 3 2026-12-24 07:10 ./usr/...".
struct Entry {
  std::string mode;
  std::string owner;
};

// The three packages of one build, by their names.
struct Build {
  std::map<std::string, std::string> debs;  // "mossglen" -> its path
  std::string log;
};

// The paths the build script prints last, one a line.
Build builtFrom(const std::string& log) {
  Build build{{}, log};
  const std::regex deb(R"(^(/.*/(mossglen(-dbgsym|-web)?)_[^/_]+_[^/_]+\.deb)$)");
  for (const std::string& line : linesOf(log)) {
    std::smatch match;
    if (std::regex_match(line, match, deb)) build.debs[match[2]] = match[1];
  }
  return build;
}

class Package : public ::testing::Test {
 protected:
  // Both builds at once: the one of `make package` here, and one from a copy
  // of the source (its files as git knows them, uncommitted changes too) in
  // a folder of another name, built later by a few seconds at least.
  static void SetUpTestSuite() {
    if (!toolsInstalled()) return;
    scratch_ = std::make_unique<support::TemporaryFolder>("mossglen-package-");
    const std::filesystem::path copy = scratch_->path() / "another-clone";
    const CommandResult copied =
        runCommand("{ mkdir -p " + shellQuote(copy.string()) + " && cd " + shellQuote(kSource.string()) +
                   " && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t " +
                   shellQuote(copy.string()) + "; }");
    if (copied.status != 0) {
      here_.log = "cannot copy the source: " + copied.output;
      return;
    }
    const std::string script = "packaging/build-package.sh";
    const std::string first = scratch_->path() / "first.log";
    const std::string second = scratch_->path() / "second.log";
    runCommand("sh " + shellQuote((kSource / script).string()) + " " + shellQuote(kPackageBuild.string()) + " 2 >" +
               shellQuote(first) + " 2>&1 & sleep 2; sh " + shellQuote((copy / script).string()) + " " +
               shellQuote((copy / "build-package").string()) + " 2 >" + shellQuote(second) + " 2>&1; wait");
    here_ = builtFrom(fileBytes(first));
    there_ = builtFrom(fileBytes(second));
    if (here_.debs.size() != 3) return;
    tree_ = scratch_->path() / "tree";
    for (const auto& [name, deb] : here_.debs)
      if (runCommand("dpkg -x " + shellQuote(deb) + " " + shellQuote(tree_.string())).status != 0) tree_.clear();
  }
  static void TearDownTestSuite() { scratch_.reset(); }

  void SetUp() override {
    if (!toolsInstalled()) {
      GTEST_SKIP() << "dpkg-dev, lintian, tmux, git, npm, appstream, desktop-file-utils or systemd is not installed";
    }
    ASSERT_EQ(here_.debs.size(), 3U) << "the packages were not built:\n" << here_.log;
    ASSERT_FALSE(tree_.empty()) << "the packages could not be unpacked";
  }

  static std::string deb(const std::string& name) { return shellQuote(here_.debs.at(name)); }
  static std::string field(const std::string& name, const std::string& key) {
    return runCommand("dpkg-deb -f " + deb(name) + " " + key).output;
  }
  // The packaged game, started from the unpacked tree.
  static std::string game() { return shellQuote((tree_ / "usr/games/mossglen").string()); }
  static std::string manual(const std::string& path) {
    return runCommand("gzip -dc " + shellQuote((tree_ / path).string())).output;
  }

  static Build here_;
  static Build there_;
  static std::unique_ptr<support::TemporaryFolder> scratch_;
  static std::filesystem::path tree_;
};

Build Package::here_;
Build Package::there_;
std::unique_ptr<support::TemporaryFolder> Package::scratch_;
std::filesystem::path Package::tree_;

TEST_F(Package, EachPackageHoldsItsFilesOwnedByRootUnderUsr) {
  const struct {
    const char* package;
    const char* path;
    const char* mode;
  } expected[] = {
      {"mossglen", "./usr/games/mossglen", "-rwxr-xr-x"},
      {"mossglen", "./usr/share/games/mossglen/PSAV.DAT", "-rw-r--r--"},
      {"mossglen", "./usr/share/games/mossglen/TIME.DAT", "-rw-r--r--"},
      {"mossglen", "./usr/share/man/man6/mossglen.6.gz", "-rw-r--r--"},
      {"mossglen", "./usr/share/man/man8/mossglen-players.8.gz", "-rw-r--r--"},
      {"mossglen", "./usr/share/applications/mossglen.desktop", "-rw-r--r--"},
      {"mossglen", "./usr/share/metainfo/example.c_seed_22003b36.mossglen.metainfo.xml", "-rw-r--r--"},
      {"mossglen", "./usr/share/icons/hicolor/scalable/apps/mossglen.svg", "-rw-r--r--"},
      {"mossglen", "./usr/share/icons/hicolor/16x16/apps/mossglen.png", "-rw-r--r--"},
      {"mossglen", "./usr/share/icons/hicolor/256x256/apps/mossglen.png", "-rw-r--r--"},
      {"mossglen", "./usr/share/doc/mossglen/copyright", "-rw-r--r--"},
      {"mossglen", "./usr/share/doc/mossglen/changelog.gz", "-rw-r--r--"},
      {"mossglen", "./usr/share/doc/mossglen/hosting.md.gz", "-rw-r--r--"},
      {"mossglen", "./usr/share/lintian/overrides/mossglen", "-rw-r--r--"},
      {"mossglen", "./usr/libexec/mossglen/mossglen-ssh-launch", "-rwxr-xr-x"},
      {"mossglen", "./usr/sbin/mossglen-players", "-rwxr-xr-x"},
      {"mossglen", "./usr/libexec/mossglen/mossglen-check-name", "-rwxr-xr-x"},
      {"mossglen", "./usr/share/mossglen/host/sshd-mossglen.conf", "-rw-r--r--"},
      {"mossglen-dbgsym", "./usr/share/doc/mossglen-dbgsym/copyright", "-rw-r--r--"},
      {"mossglen-web", "./usr/bin/mossglen-web", "-rwxr-xr-x"},
      {"mossglen-web", "./usr/lib/mossglen-web/bin/mossglen-web", "-rwxr-xr-x"},
      {"mossglen-web", "./usr/lib/mossglen-web/lib/mossglen-check-name", "-rwxr-xr-x"},
      {"mossglen-web", "./usr/lib/mossglen-web/node_modules/node-pty/build/Release/pty.node", "-rw-r--r--"},
      {"mossglen-web", "./usr/lib/mossglen-web/node_modules/ws/package.json", "-rw-r--r--"},
      {"mossglen-web", "./usr/lib/mossglen-web/node_modules/@xterm/xterm/lib/xterm.js", "-rw-r--r--"},
      {"mossglen-web", "./usr/lib/systemd/system/mossglen-web.service", "-rw-r--r--"},
      {"mossglen-web", "./usr/lib/sysusers.d/mossglen-web.conf", "-rw-r--r--"},
      {"mossglen-web", "./usr/share/man/man1/mossglen-web.1.gz", "-rw-r--r--"},
      {"mossglen-web", "./usr/share/doc/mossglen-web/copyright", "-rw-r--r--"},
      {"mossglen-web", "./usr/share/doc/mossglen-web/web.md.gz", "-rw-r--r--"},
      {"mossglen-web", "./usr/share/lintian/overrides/mossglen-web", "-rw-r--r--"},
  };
  std::map<std::string, std::map<std::string, Entry>> contents;
  for (const auto& [name, path] : here_.debs) {
    const CommandResult listed = runCommand("dpkg-deb -c " + shellQuote(path));
    ASSERT_EQ(listed.status, 0) << listed.output;
    std::cout << name << ":\n" << listed.output;
    for (const std::string& line : linesOf(listed.output)) {
      std::istringstream fields(line);
      Entry entry;
      std::string size, date, time, file;
      fields >> entry.mode >> entry.owner >> size >> date >> time >> file;
      EXPECT_EQ(entry.owner, "root/root") << line;
      EXPECT_EQ(file.rfind("./usr/", 0), 0U) << "outside /usr: " << line;
      EXPECT_EQ(file.find("/include/"), std::string::npos) << "a header: " << line;
      EXPECT_NE(file.substr(file.size() - 2), ".a") << "a library: " << line;
      if (file.back() == '/') {
        EXPECT_EQ(entry.mode, "drwxr-xr-x") << line;
      }
      contents[name][file] = entry;
    }
  }
  for (const auto& e : expected) {
    ASSERT_TRUE(contents[e.package].count(e.path)) << e.package << ": " << e.path;
    EXPECT_EQ(contents[e.package][e.path].mode, e.mode) << e.path;
  }
  // The gateway's npm packages are the ones it runs, not their tests or
  // sources, nor the prebuilt addons of other systems.
  for (const auto& [file, entry] : contents["mossglen-web"]) {
    for (const char* unwanted : {".test.js", "/src/", "/prebuilds/", ".map", "puppeteer"})
      EXPECT_EQ(file.find(unwanted), std::string::npos) << file;
  }
  // The debug package holds the game's debug file, named by its build id.
  const std::string notes = runCommand("readelf --notes " + game()).output;
  std::smatch buildId;
  ASSERT_TRUE(std::regex_search(notes, buildId, std::regex("Build ID: ([0-9a-f]{2})([0-9a-f]+)"))) << notes;
  EXPECT_TRUE(contents["mossglen-dbgsym"].count("./usr/lib/debug/.build-id/" + buildId[1].str() + "/" +
                                                buildId[2].str() + ".debug"));
}

TEST_F(Package, TheFieldsNameTheDependenciesAndTheSections) {
  // The game's dependencies come from the binary; what a host needs is suggested.
  const std::string depends = field("mossglen", "Depends");
  std::cout << "mossglen Depends: " << depends;
  for (const char* library : {"libc6 (>=", "libstdc++6 (>=", "libtinfo6"})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  EXPECT_EQ(field("mossglen", "Suggests"), "openssh-server, openssh-client\n");
  EXPECT_EQ(field("mossglen", "Section"), "games\n");
  const std::string web = field("mossglen-web", "Depends");
  std::cout << "mossglen-web Depends: " << web;
  EXPECT_EQ(web.rfind("mossglen (= " + kVersion + "), nodejs (>= 18), libc6 (>=", 0), 0U) << web;
  EXPECT_EQ(field("mossglen-web", "Section"), "web\n");
  EXPECT_EQ(field("mossglen-dbgsym", "Depends"), "mossglen (= " + kVersion + ")\n");
  EXPECT_EQ(field("mossglen-dbgsym", "Section"), "debug\n");
  for (const auto& [name, path] : here_.debs) EXPECT_EQ(field(name, "Source"), "mossglen\n") << name;
}

// Every tag lintian knows, down to the pedantic and informational ones; the
// ones meant so are overridden in the packages, each with its reason.
TEST_F(Package, LintianFindsNothingToSay) {
  std::string all;
  // Appended piece by piece: g++ 12's Release build takes " " + string for
  // an overlapping copy (-Wrestrict).
  for (const auto& [name, path] : here_.debs) {
    all += ' ';
    all += shellQuote(path);
  }
  // lintian leaves a temporary file of its own behind in TMPDIR: here that
  // is the suite's scratch folder, which goes at its end.
  const CommandResult checked =
      runCommand("TMPDIR=" + shellQuote(scratch_->path().string()) + " lintian --pedantic -I" + all);
  std::cout << "lintian --pedantic -I:\n" << checked.output;
  EXPECT_EQ(checked.status, 0);
  for (const std::string& line : linesOf(checked.output))
    EXPECT_EQ(line.find(": "), std::string::npos) << line;
}

TEST_F(Package, TwoBuildsInOtherFoldersGiveTheSameBytes) {
  ASSERT_EQ(there_.debs.size(), 3U) << "the second build failed:\n" << there_.log;
  for (const auto& [name, path] : here_.debs) {
    const std::string sums = runCommand("sha256sum " + shellQuote(path) + " " + shellQuote(there_.debs[name])).output;
    std::cout << sums;
    const std::vector<std::string> lines = linesOf(sums);
    ASSERT_EQ(lines.size(), 2U) << sums;
    EXPECT_EQ(lines[0].substr(0, 64), lines[1].substr(0, 64)) << name;
  }
  // Every file is dated by the changelog's newest entry.
  const std::string listed = runCommand("TZ=UTC dpkg-deb -c " + deb("mossglen")).output;
  for (const std::string& line : linesOf(listed))
    EXPECT_NE(line.find(" " MOSSGLEN_RELEASE_DATE " "), std::string::npos) << line;
}

TEST_F(Package, TheFilesAreThoseOfTheSourceWithTheInstalledPaths) {
  EXPECT_EQ(fileBytes(tree_ / "usr/share/games/mossglen/PSAV.DAT"), fileBytes(kSource / "data/PSAV.DAT"));
  EXPECT_EQ(fileBytes(tree_ / "usr/share/games/mossglen/TIME.DAT"), fileBytes(kSource / "data/TIME.DAT"));
  EXPECT_EQ(fileBytes(tree_ / "usr/share/icons/hicolor/scalable/apps/mossglen.svg"),
            fileBytes(kSource / "packaging/icons/mossglen.svg"));

  const CommandResult file = runCommand("file -b " + game());
  EXPECT_NE(file.output.find(", stripped"), std::string::npos) << file.output;
  EXPECT_EQ(runCommand("{ readelf --sections " + game() + " | grep -c -e '\\.comment' -e '\\.gnu_debuglink'; }").output, "1\n")
      << "a link to the debug file and no compiler's comment";

  const std::string changelog = manual("usr/share/doc/mossglen/changelog.gz");
  EXPECT_EQ(changelog.rfind("mossglen (" + kVersion + ") ", 0), 0U) << changelog;

  // The copyright file holds the licence of the source's LICENSE, word for word.
  const std::string copyright = fileBytes(tree_ / "usr/share/doc/mossglen/copyright");
  const std::vector<std::string> licence = linesOf(fileBytes(kSource / "LICENSE"));
  ASSERT_GT(licence.size(), 4U);
  for (std::size_t i = 4; i < licence.size(); ++i)
    EXPECT_NE(copyright.find(licence[i].empty() ? "\n .\n" : "\n " + licence[i] + "\n"), std::string::npos) << licence[i];

  // Each icon is drawn at the size its folder names.
  for (const char* size : {"16", "22", "24", "32", "48", "64", "128", "256"}) {
    const std::string png = (tree_ / "usr/share/icons/hicolor" / (std::string(size) + "x" + size) / "apps/mossglen.png").string();
    EXPECT_EQ(runCommand("file -b " + shellQuote(png)).output.rfind("PNG image data, " + std::string(size) + " x " + size + ",", 0), 0U)
        << png;
  }
}

TEST_F(Package, TheManualPagesAreDatedByTheChangelogAndNameEachOther) {
  const struct {
    const char* path;
    const char* title;
    std::vector<std::string> named;
  } pages[] = {
      {"usr/share/man/man6/mossglen.6.gz", ".TH MOSSGLEN 6 ",
       {".BR mossglen\\-players (8)", ".BR mossglen\\-web (1)", "/usr/share/games/mossglen/PSAV.DAT",
        "\\-\\-default\\-folder", "/usr/games/mossglen"}},
      {"usr/share/man/man8/mossglen-players.8.gz", ".TH MOSSGLEN-PLAYERS 8 ",
       {".BR mossglen (6)", ".BR mossglen\\-web (1)", "/usr/libexec/mossglen/mossglen-ssh-launch",
        "/etc/mossglen/authorized_keys", "/usr/share/doc/mossglen"}},
      {"usr/share/man/man1/mossglen-web.1.gz", ".TH MOSSGLEN-WEB 1 ",
       {".BR mossglen (6)", ".BR mossglen\\-players (8)", "/usr/share/doc/mossglen-web"}},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.path);
    const std::string text = manual(page.path);
    // The title line's fields: the date of the release, the version, the manual's name.
    const std::string title = std::string(page.title) + MOSSGLEN_RELEASE_DATE " \"Mossglen " + kVersion + "\" \"";
    EXPECT_EQ(text.rfind(title, 0), 0U) << text.substr(0, text.find('\n'));
    EXPECT_EQ(text.substr(0, text.find('\n')).find("\"\""), std::string::npos) << "an empty field";
    for (const std::string& named : page.named) EXPECT_NE(text.find(named), std::string::npos) << named;
    EXPECT_NE(text.find("\nReport bugs to " MOSSGLEN_BUG_ADDRESS), std::string::npos);
    EXPECT_NE(text.find("\nThe home page is " MOSSGLEN_HOMEPAGE ".\n"), std::string::npos);
    EXPECT_EQ(text.find("/usr/local"), std::string::npos);
  }
}

TEST_F(Package, TheDesktopEntryAndTheMetainfoPassTheirValidators) {
  const std::filesystem::path entry = tree_ / "usr/share/applications/mossglen.desktop";
  const std::string desktop = fileBytes(entry);
  std::cout << "mossglen.desktop:\n" << desktop;
  for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Mossglen\n", "\nIcon=mossglen\n",
                           "\nTryExec=/usr/games/mossglen\n", "\nExec=/usr/games/mossglen --default-folder\n",
                           "\nTerminal=true\n", "\nCategories=Game;RolePlaying;ConsoleOnly;\n"})
    EXPECT_NE(desktop.find(line), std::string::npos) << line;
  const CommandResult validated = runCommand("desktop-file-validate " + shellQuote(entry.string()));
  std::cout << "desktop-file-validate: " << validated.output << "(status " << validated.status << ")\n";
  EXPECT_EQ(validated.status, 0);
  EXPECT_EQ(validated.output, "");

  const std::filesystem::path metainfo = tree_ / "usr/share/metainfo/example.c_seed_22003b36.mossglen.metainfo.xml";
  const CommandResult checked = runCommand("appstreamcli validate --pedantic --no-net " + shellQuote(metainfo.string()));
  std::cout << "appstreamcli validate --pedantic:\n" << checked.output;
  EXPECT_EQ(checked.status, 0) << checked.output;
  const std::string text = fileBytes(metainfo);
  for (const std::string& part : {std::string("<launchable type=\"desktop-id\">mossglen.desktop</launchable>"),
                                  std::string("<release version=\"") + kVersion + "\" date=\"" MOSSGLEN_RELEASE_DATE "\"/>",
                                  std::string("<binary>mossglen</binary>")})
    EXPECT_NE(text.find(part), std::string::npos) << part;
}

// The gateway's service: its user, its sandbox as systemd rates it, and off
// until an admin enables it (no maintainer script enables or starts it).
TEST_F(Package, TheGatewayServiceRunsUnprivilegedInASandboxAndIsOffUntilEnabled) {
  const std::filesystem::path unit = tree_ / "usr/lib/systemd/system/mossglen-web.service";
  const std::string text = fileBytes(unit);
  std::cout << "mossglen-web.service:\n" << text;
  for (const char* line : {"\nUser=mossglen-web\n", "\nExecStart=/usr/bin/mossglen-web serve --state=/var/lib/mossglen-web",
                           "\nStateDirectory=mossglen-web\n", "\nNoNewPrivileges=yes\n", "\nProtectSystem=strict\n",
                           "\nCapabilityBoundingSet=\n", "\nWantedBy=multi-user.target\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  const CommandResult rated = runCommand("systemd-analyze security --offline=yes --threshold=20 " + shellQuote(unit.string()));
  std::cout << "systemd-analyze security:\n" << rated.output;
  EXPECT_EQ(rated.status, 0) << "an exposure above 2.0";
  const std::string user = fileBytes(tree_ / "usr/lib/sysusers.d/mossglen-web.conf");
  EXPECT_NE(user.find("\nu mossglen-web - "), std::string::npos) << user;
  // The maintainer script only makes the user: no line of it but a comment
  // names what enables or starts a service.
  const CommandResult postinst = runCommand("dpkg-deb -I " + deb("mossglen-web") + " postinst");
  EXPECT_EQ(postinst.status, 0) << postinst.output;
  EXPECT_NE(postinst.output.find("\n  systemd-sysusers mossglen-web.conf\n"), std::string::npos) << postinst.output;
  for (const std::string& line : linesOf(postinst.output)) {
    if (line.rfind("#", 0) == 0) continue;
    for (const char* starts : {"systemctl", "deb-systemd", "invoke-rc.d"})
      EXPECT_EQ(line.find(starts), std::string::npos) << line;
  }
}

TEST_F(Package, TheUnpackedCommandsShowTheirVersionAndTheInstalledNewGame) {
  const CommandResult version = runCommand(game() + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("mossglen " + kVersion + "\nCopyright (C) 2026 The Mossglen developers\n", 0), 0U)
      << version.output;
  // The new game is found beside the program, in the unpacked tree.
  const CommandResult help = runCommand(game() + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("  " + (tree_ / "usr/share/games/mossglen").string() + "\n"), std::string::npos) << help.output;
  EXPECT_EQ(help.output.find("/usr/local"), std::string::npos) << help.output;
  const CommandResult players = runCommand(shellQuote((tree_ / "usr/sbin/mossglen-players").string()) + " --version");
  EXPECT_EQ(players.status, 0);
  EXPECT_EQ(players.output.rfind("mossglen-players (Mossglen) " + kVersion + "\n", 0), 0U) << players.output;
}

// The npm packages built for the package, with the stripped addon, are the
// ones that run: node-pty from the unpacked tree runs a program in a
// pseudo-terminal, and the command finds the gateway beside it.
TEST_F(Package, TheUnpackedGatewayRunsOnItsOwnNpmPackages) {
  const std::string modules = (tree_ / "usr/lib/mossglen-web/node_modules").string();
  const CommandResult pty = runCommand(
      "cd / && timeout 20 node -e \"const pty = require(process.argv[1] + '/node-pty');"
      " const child = pty.spawn('/bin/echo', ['from a pty'], {}); let out = '';"
      " child.onData((d) => { out += d; }); child.onExit(() => { process.stdout.write(out); })\" " +
      shellQuote(modules));
  EXPECT_EQ(pty.status, 0) << pty.output;
  EXPECT_NE(pty.output.find("from a pty"), std::string::npos) << pty.output;
  const CommandResult help = runCommand("env -i PATH=/usr/bin:/bin " + shellQuote((tree_ / "usr/bin/mossglen-web").string()) + " --help");
  EXPECT_EQ(help.status, 0) << help.output;
  EXPECT_EQ(help.output.rfind("usage: mossglen-web serve", 0), 0U) << help.output;
}

TEST_F(Package, AFirstStartOfTheUnpackedGameMakesTheFolderAndGoesToCreation) {
  const std::filesystem::path home = scratch_->path() / "home";
  std::filesystem::create_directories(home);
  // As the desktop entry starts it, with the program from the unpacked tree.
  {
    TmuxSession started(home, "env HOME=" + shellQuote(home.string()) + " XDG_DATA_HOME= " + game() +
                                  " --default-folder");
    ASSERT_TRUE(started.started());
    ASSERT_NO_FATAL_FAILURE(declineCreation(started));
    std::cout << "A first start with --default-folder:\n" << started.pane();
  }
  EXPECT_TRUE(holdsANewGame(home / ".local/share/mossglen"));
  {
    TmuxSession started(home, "env HOME=" + shellQuote(home.string()) + " " + game() + " --folder games/first");
    ASSERT_TRUE(started.started());
    ASSERT_NO_FATAL_FAILURE(declineCreation(started));
  }
  EXPECT_TRUE(holdsANewGame(home / "games/first"));
}

}  // namespace
}  // namespace e2e
