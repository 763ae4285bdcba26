#include "console/model/idle_limit.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "console/model/scripted_device.h"
#include "game/dispatcher.h"
#include "save/memory_store.h"

namespace console {
namespace {

using std::chrono::milliseconds;

// Keys that come at set times on a fake monotonic clock: a wait takes the
// next key when it comes within the wait, else runs out; the time moves on
// either way. A wait without limit after the last key is the end of input.
class TimedKeys final : public Device {
 public:
  TimedKeys& after(milliseconds gap, KeyText key) {
    script_.push_back({gap, std::move(key)});
    return *this;
  }
  void mirror(const Screen& screen, CursorState) override { last_ = screen; }
  std::optional<KeyText> readKey(std::optional<milliseconds> timeout) override {
    waits_.push_back(timeout);
    if (script_.empty()) {
      if (!timeout) throw InputClosed();
      now_ += *timeout;
      return std::nullopt;
    }
    Entry& next = script_.front();
    if (timeout && next.gap > *timeout) {
      next.gap -= *timeout;
      now_ += *timeout;
      return std::nullopt;
    }
    now_ += next.gap;
    KeyText key = std::move(next.key);
    script_.pop_front();
    return key;
  }
  void bell() override {}
  bool interactive() const override { return true; }

  IdleLimitDevice::TimePoint now() const { return now_; }
  const std::vector<std::optional<milliseconds>>& waits() const { return waits_; }
  const Screen& last() const { return last_; }

 private:
  struct Entry {
    milliseconds gap;
    KeyText key;
  };
  std::deque<Entry> script_;
  IdleLimitDevice::TimePoint now_{};
  std::vector<std::optional<milliseconds>> waits_;
  Screen last_;
};

TEST(IdleLimit, KeysComingInTimePassAndAGapOfTheLimitEndsTheGameAsAHangUp) {
  const struct Case {
    std::vector<int> gaps;  // milliseconds before each key
    std::size_t keysRead;   // keys the game gets before the limit ends it
  } cases[] = {
      {{4999, 4999, 1}, 3},
      {{5000, 5000}, 2},  // a key at the limit itself came in time
      {{5001}, 0},
      {{100, 5001, 1}, 1},
      {{0, 0, 4999, 5001}, 3},
  };
  for (const Case& c : cases) {
    TimedKeys keys;
    for (const int gap : c.gaps) keys.after(milliseconds(gap), "k");
    IdleLimitDevice idle(keys, milliseconds(5000), [&keys] { return keys.now(); });
    std::size_t read = 0;
    try {
      for (; read < c.gaps.size(); ++read) ASSERT_EQ(idle.readKey(std::nullopt), KeyText("k"));
    } catch (const InputClosed&) {
    }
    EXPECT_EQ(read, c.keysRead) << "case with " << c.gaps.size() << " keys";
    EXPECT_EQ(idle.ranOut(), read < c.gaps.size());
    // No wait runs past the limit.
    for (const auto& wait : keys.waits()) EXPECT_LE(wait.value_or(milliseconds::max()), milliseconds(5000));
  }
}

TEST(IdleLimit, PausesRunAsAskedAndOnlyAPlayersKeyStartsTheTimeAgain) {
  TimedKeys keys;
  keys.after(milliseconds(1500), "");  // an empty key text, no key of the player's
  IdleLimitDevice idle(keys, milliseconds(3000), [&keys] { return keys.now(); });
  EXPECT_EQ(idle.readKey(milliseconds(1000)), std::nullopt);
  EXPECT_EQ(idle.readKey(milliseconds(1000)), KeyText(""));
  EXPECT_EQ(idle.readKey(milliseconds(0)), std::nullopt);
  EXPECT_EQ(idle.readKey(milliseconds(1000)), std::nullopt);
  EXPECT_FALSE(idle.ranOut());
  // 2500 ms without a key: a pause of 1000 is cut at the limit, which ends
  // the game.
  EXPECT_THROW(idle.readKey(milliseconds(1000)), InputClosed);
  EXPECT_TRUE(idle.ranOut());
  EXPECT_EQ(keys.waits(), (std::vector<std::optional<milliseconds>>{milliseconds(1000), milliseconds(1000),
                                                                    milliseconds(0), milliseconds(1000),
                                                                    milliseconds(500)}));
}

// A whole game: creation, then the stats screen, which saves; nothing more
// is typed. With the limit the game ends there as when the keys end, with
// the same last screen and the same files.
TEST(IdleLimit, AGameLeftIdleEndsWithItsLastScreenAndSaveAsWhenTheTerminalHangsUp) {
  constexpr std::string_view kKeys = "yBob\ryMY  v";
  auto play = [&](bool limited, Screen& last, save::MemoryStore& store) {
    store.set("PSAV.DAT", save::FileContents{"0\r\n", false});
    store.set("TIME.DAT", save::FileContents{"\"01-01-1980\"\r\n", false});
    FakeClock clock{4'512'345, "12-24-2026"};
    TimedKeys keys;
    for (const char key : kKeys) keys.after(milliseconds(300), KeyText(1, key));
    bool ranOut = false;
    if (limited) {
      IdleLimitDevice idle(keys, milliseconds(60000), [&keys] { return keys.now(); });
      EXPECT_THROW(game::playGame(idle, clock, store), InputClosed);
      ranOut = idle.ranOut();
    } else {
      EXPECT_THROW(game::playGame(keys, clock, store), InputClosed);
    }
    last = keys.last();
    return ranOut;
  };
  Screen idleLast, hungUpLast;
  save::MemoryStore idleStore, hungUpStore;
  EXPECT_TRUE(play(true, idleLast, idleStore));
  EXPECT_FALSE(play(false, hungUpLast, hungUpStore));
  EXPECT_EQ(idleLast, hungUpLast);
  EXPECT_NE(idleLast.rowText(3).find("Bob's Stats"), std::string::npos) << idleLast.rowText(3);
  for (const char* name : {"PLAYER.DAT", "statz.dat", "PSAV.DAT", "TIME.DAT"}) {
    ASSERT_TRUE(idleStore.read(name)) << name;
    EXPECT_EQ(idleStore.read(name)->bytes, hungUpStore.read(name)->bytes) << name;
  }
}

}  // namespace
}  // namespace console
