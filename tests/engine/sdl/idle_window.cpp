// A board-sized scene left idle in a real window: a background, 72 cards with pictures and a
// clock that ticks once a second. For measuring what the window costs when nothing happens:
//   sdl_idle_window [--assets DIR] [--quit-after SECONDS] [--no-audio] [--shot FILE] [--size WxH] [--still]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.hpp"
#include "engine/ui.hpp"
#include "engine/sdl/window.hpp"

using namespace engine;

namespace {

// Writes the count as minutes and seconds (75 gives "01 : 15"), then books itself one second later
// with the count plus one. The chain has no end of its own, so `eng` and `clock` must outlive
// every booked call.
void Tick(Engine& eng, Text* clock, int seconds) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d : %02d", seconds / 60, seconds % 60);
  clock->text = buf;
  eng.timeline().DelayedCall(1.0f, [&eng, clock, seconds] { Tick(eng, clock, seconds + 1); });
}

}  // namespace

int main(int argc, char** argv) {
  sdl::WindowOptions opt;
  opt.assetsRoot = TM_SOURCE_DIR "/assets";
  double quitAfter = 0;
  bool still = false;  // no ticking clock: nothing changes at all
  for (int i = 1; i < argc; ++i) {
    // An option that takes a value counts only when another argument follows; `++i` then steps
    // past the value so it isn't read as an option.
    if (!std::strcmp(argv[i], "--assets") && i + 1 < argc) opt.assetsRoot = argv[++i];
    else if (!std::strcmp(argv[i], "--quit-after") && i + 1 < argc) quitAfter = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--no-audio")) opt.audio = false;
    else if (!std::strcmp(argv[i], "--still")) still = true;
    else if (!std::strcmp(argv[i], "--shot") && i + 1 < argc) {
      opt.screenshot = argv[++i];
      // A shot run ends by itself, without `--quit-after`.
      opt.runSeconds = 0.5;
    } else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
      // Fields that don't parse keep their earlier values: "800" alone changes just the width.
      std::sscanf(argv[++i], "%dx%d", &opt.width, &opt.height);
    }
  }
  Engine eng;
  NullAudioDevice silent;
  eng.services.audio = &silent;
  const char* pictures[] = {"\xF0\x9F\x8D\x8E", "\xF0\x9F\x8D\x90", "\xF0\x9F\x8D\x8B", "\xF0\x9F\x8D\x87",
                            "\xF0\x9F\x8D\x93", "\xF0\x9F\x8D\x92"};
  eng.RegisterScene("idle", [&](Scene& s) {
    GameObject* bg = s.root()->AddChild("bg");
    bg->size = {720, 1280};
    bg->AddComponent<Image>()->sprite = MakeSprite("art/bg_play_0.svg");
    for (int i = 0; i < 72; ++i) {
      GameObject* card = s.root()->AddChild("card" + std::to_string(i));
      // Eight columns by nine rows, filled left to right and downwards. The steps exceed the card
      // size by 6, leaving gaps. Card 71 is column 7, row 8: x = -300 + 602 = 302, y = 420 - 832 =
      // -412.
      card->localPosition = {-300.0f + (i % 8) * 86.0f, 420.0f - (i / 8) * 104.0f};
      card->size = {80, 98};
      card->AddComponent<Image>()->sprite = MakeSprite("art/card_face.svg");
      GameObject* pic = card->AddChild("picture");
      pic->size = {60, 60};
      pic->AddComponent<Image>()->sprite = MakeSprite(std::string("emoji:") + pictures[i % 6]);
    }
    GameObject* clock = s.root()->AddChild("clock");
    clock->localPosition = {0, 580};
    clock->size = {300, 70};
    auto* t = clock->AddComponent<Text>();
    t->fontSize = 48;
    t->bold = true;
    t->color = {1, 1, 1, 1};
    // The still text books no call, so the timeline gets no ticks from the clock.
    if (still)
      t->text = "00 : 00";
    else
      Tick(eng, t, 0);
    // `atof` gives 0 for text that is no number, which books no quit, as if the option were
    // absent.
    if (quitAfter > 0) eng.timeline().DelayedCall(static_cast<float>(quitAfter), [&eng] { eng.Quit(); });
  });
  eng.LoadScene(0);
  return sdl::Run(eng, opt);
}
