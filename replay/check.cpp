/*
 * Replays a recording without a viewer or a pace and turns the outcome into a message and an exit
 * status. Both entry points end in check(), which hands the Player the reader's event queue and a
 * callback that refills it from the stream. The Player reports trouble by throwing, and the type
 * thrown picks the status.
 */
#include "replay/check.h"

#include <optional>

#include "console/common/visible_text.h"
#include "replay/player.h"
#include "replay/recording_format.h"
#include "replay/recording_stream.h"

namespace replay {

namespace {

// Replays the recording as the stream gives it, a piece at a time.
int check(RecordingStream& stream, const std::string& name, std::ostream& out, std::ostream& errors) {
  const std::string shown = console::visibleText(name);
  // Declared outside the try so that the handler for a cut recording can still ask how many lines
  // were read.
  RecordingReader reader;
  try {
    stream.readHeader(reader);
    Player player(reader.header(), reader.events(), [&] { return stream.readMore(reader); });
    const int status = player.play();
    out << shown << ": the replay matches: " << player.saves() << " saves, " << player.screens() << " screens, "
        << player.keys() << " keys, exit status " << status << "\n";
    // The status printed is the recorded game's own; a matching replay gives 0 here whatever that
    // was.
    return 0;
  } catch (const Unreadable& unreadable) {
    errors << "mossglen: " << shown << ": " << console::visibleText(unreadable.what()) << "\n";
    return 2;
  } catch (const Difference& difference) {
    out << shown << ": " << difference.report;
    return 1;
  } catch (const RecordingCut&) {
    errors << cutShortMessage(shown, reader.lines());
    return 2;
  }
}

}  // namespace

int checkRecording(std::string_view text, const std::string& name, std::ostream& out, std::ostream& errors) {
  RecordingStream stream = RecordingStream::ofText(std::string(text));
  return check(stream, name, out, errors);
}

int checkRecordingFile(const std::filesystem::path& file, std::ostream& out, std::ostream& errors) {
  std::string why;
  std::optional<RecordingStream> stream = RecordingStream::open(file, why);
  if (!stream) {
    errors << "mossglen: cannot read the recording " << console::visibleText(file.string()) << ": " << why << "\n";
    return 2;
  }
  return check(*stream, file.string(), out, errors);
}

}  // namespace replay
