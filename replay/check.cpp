#include "replay/check.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "console/common/visible_text.h"
#include "replay/player.h"
#include "replay/recording_format.h"

namespace replay {

std::optional<std::string> readTextFile(const std::filesystem::path& file, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    why = "it cannot be read";
    return std::nullopt;
  }
  return text.str();
}

int checkRecording(std::string_view text, const std::string& name, std::ostream& out, std::ostream& errors) {
  const std::string shown = console::visibleText(name);
  try {
    Recording recording = readRecording(text);
    if (!recording.complete) {
      errors << "mossglen: " << shown << ": the recording is cut short: it stops at line " << recording.lines
             << " before the game's end\n";
      return 2;
    }
    Player player(recording.header, recording.events);
    const int status = player.play();
    out << shown << ": the replay matches: " << player.saves() << " saves, " << player.screens() << " screens, "
        << player.keys() << " keys, exit status " << status << "\n";
    return 0;
  } catch (const Unreadable& unreadable) {
    errors << "mossglen: " << shown << ": " << console::visibleText(unreadable.what()) << "\n";
    return 2;
  } catch (const Difference& difference) {
    out << shown << ": " << difference.report;
    return 1;
  } catch (const RecordingCut& cut) {
    errors << "mossglen: " << shown << ": the recording is cut short at line " << cut.lines << "\n";
    return 2;
  }
}

int checkRecordingFile(const std::filesystem::path& file, std::ostream& out, std::ostream& errors) {
  std::string why;
  const std::optional<std::string> text = readTextFile(file, why);
  if (!text) {
    errors << "mossglen: cannot read the recording " << console::visibleText(file.string()) << ": " << why << "\n";
    return 2;
  }
  return checkRecording(*text, file.string(), out, errors);
}

}  // namespace replay
