// A seed replays the same games whatever the display settings: the highlight start, the tile set
// and the background change how the table looks, never which tables are dealt.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "bot/autoplay.hpp"
#include "engine/sqlite/sqlite_preferences.hpp"
#include "play_support.hpp"

namespace play_test {
namespace {

struct Looks {
  int defaultHight, tileSet, background;
};

std::string Describe(const Looks& l) {
  return "DefaultHight " + std::to_string(l.defaultHight) + ", TileSet " + std::to_string(l.tileSet) +
         ", BgPlayGames " + std::to_string(l.background);
}

// The table the game lays, and how its first shuffle run goes, with the given looks.
TEST(Replay, TheSameSeedDealsTheSameTablesWhateverTheLooks) {
  for (const Looks& looks : {Looks{1, 0, 0}, Looks{0, 1, 2}, Looks{1, 1, 1}}) {
    SCOPED_TRACE(Describe(looks));
    Game plain(3, 5), dressed(3, 5);
    dressed.store.SetInt("DefaultHight", looks.defaultHight);
    dressed.store.SetInt("TileSet", looks.tileSet);
    dressed.store.SetInt("BgPlayGames", looks.background);
    for (Game* g : {&plain, &dressed}) g->play->InitTable();
    ASSERT_EQ(plain.play->table().layers, dressed.play->table().layers);
    for (std::size_t i = 0; i < plain.play->table().cards.size(); ++i) {
      EXPECT_EQ(plain.play->table().cards[i].cell, dressed.play->table().cards[i].cell);
      EXPECT_EQ(plain.play->table().cards[i].picture, dressed.play->table().cards[i].picture);
    }
    const bot::LevelResult a = bot::PlayLevel(plain.eng, 3), b = bot::PlayLevel(dressed.eng, 3);
    EXPECT_EQ(a.shuffles, b.shuffles);
    EXPECT_EQ(a.relays, b.relays);
    EXPECT_EQ(a.gameSeconds, b.gameSeconds);
  }
}

#ifdef TM_TILEMATCH
/// The program playing levels 1 to 60 with one seed, in a data folder whose store holds `looks`.
class BotRun {
 public:
  explicit BotRun(const Looks& looks) {
    {
      auto store = engine::sqlite::SqlitePreferenceStore::OpenInFolder(dir_.path);
      store->SetInt("DefaultHight", looks.defaultHight);
      store->SetInt("TileSet", looks.tileSet);
      store->SetInt("BgPlayGames", looks.background);
    }
    command_ = std::string(TM_TILEMATCH) + " --headless --autoplay 1-60 --seed 4 --data-dir '" +
               dir_.path.string() + "' 2>/dev/null";
    out_ = popen(command_.c_str(), "r");
  }
  /// What it printed (the runs go on side by side until asked).
  std::string Output() {
    if (!out_) return "cannot start " + command_;
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, out_)) > 0;) text.append(buf, n);
    const int rc = pclose(out_);
    out_ = nullptr;
    return rc == 0 ? text : "exit " + std::to_string(rc) + "\n" + text;
  }
  ~BotRun() {
    if (out_) pclose(out_);
  }

 private:
  TempDir dir_;
  std::string command_;
  FILE* out_ = nullptr;
};

// Highlight mode drains the score twice as fast, which is a rule of the game: with it on, the
// score and the stars it earns may differ, and nothing else.
std::string WithoutScore(const std::string& s) {
  return std::regex_replace(s, std::regex(R"(,"score":-?[0-9]+|,"stars":[0-9]+)"), "");
}

// Whole-program runs of the bot: excluded with the other long bot runs from the sanitizer pass.
TEST(Bot, PrintsTheSameGamesForOneSeedWhateverTheLooks) {
  BotRun plainRun({0, 0, 0}), otherSetRun({0, 1, 2}), litRun({1, 0, 0}), litOtherSetRun({1, 1, 1});
  const std::string plain = plainRun.Output();
  ASSERT_NE(plain.find("{\"levels\":60,\"cleared\":60,"), std::string::npos) << plain;
  EXPECT_EQ(otherSetRun.Output(), plain) << "TileSet 1, BgPlayGames 2";
  for (BotRun* run : {&litRun, &litOtherSetRun}) {
    const std::string lit = run->Output();
    EXPECT_NE(lit, plain);  // the faster drain shows in the scores
    EXPECT_EQ(WithoutScore(lit), WithoutScore(plain));
  }
}
#endif

}  // namespace
}  // namespace play_test
