/*
 * Turns the command line into an Options value, or into one error text that stops the run.
 * ParseOptions walks the arguments once from left to right, checks values as it meets them and
 * returns at the first fault; the rules that tie options to each other are checked after the walk.
 * Nothing here prints or exits: the callers hand the result to AnswerWithoutGame, which answers an
 * error with status 2. The usage text is a list kept by hand beside the parser, so a new option
 * has to be added to both.
 */
#include "options.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>

namespace app {
namespace {

// The whole text has to be the number: from_chars takes no leading space or plus sign, and the
// check on p refuses anything left over, so "12x" fails. An empty text and a value too large for T
// fail through ec. For an unsigned T a minus sign fails too.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

// stod throws on text that is no number or is out of range, and the catch turns both into false.
// It also stops quietly at the first character it can't use, so the count is compared with the
// length: "10s" uses 2 of 3 characters and is refused.
bool ParseDouble(const std::string& s, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

// Options that subsystems read by name, each with one value.
constexpr std::string_view kSubsystemOptions[] = {
    "--ads-fill-rate", "--ads-load-delay", "--ads-fail", "--ads-close-after", "--ads-test-mode",
    "--promo-server", "--referral",
};
bool IsSubsystemOption(std::string_view a) {
  return std::find(std::begin(kSubsystemOptions), std::end(kSubsystemOptions), a) != std::end(kSubsystemOptions);
}

}  // namespace

std::string Usage() {
  return "usage: tilematch [options]\n"
         "       tilematch prefs list|get KEY [--data-dir DIR]\n"
         "       tilematch prefs restore [N] [--data-dir DIR]\n"
         "       tilematch strings FILE   (a language file's texts as JSON)\n"
         "\n"
         "  --data-dir DIR        folder of the preference file (default: the XDG data folder)\n"
         "  --assets DIR          folder of the game's assets\n"
         "  --language NAME       force the device language (e.g. English, Russian, de)\n"
         "  --seed N              seed of the random source, to replay a game\n"
         "  --headless            no window and no audio; fixed 1/60 s frames as fast as possible\n"
         "  --run-seconds S       run S seconds of game time, then exit\n"
         "  --screenshot FILE     save a PNG of the window when the run ends\n"
         "  --fullscreen          start in fullscreen (F11 toggles)\n"
         "  --level N             open the play screen on level N\n"
         "  --autoplay A-B        (with --headless) a bot plays levels A to B and prints JSON lines\n"
         "  --autoplay-keys       (with --autoplay) the bot plays with the arrow keys and Enter\n"
         "  --replay FILE         feed input from FILE (JSON lines at game times; see README)\n"
         "  --record FILE         write the player's input to FILE in the same form\n"
         "  --state FILE          write what the game shows to FILE (JSON) when the run ends\n"
         "  --demo                show the engine's own check scene\n"
         "  --offline             send and fetch nothing (no usage reports, no news of other games)\n"
         "  --accept-privacy-policy  accept the privacy policy (as the first start's Accept does)\n"
         "  --ads-fill-rate R     simulated ads: share of loads that succeed (0 to 1)\n"
         "  --ads-load-delay S    simulated ads: seconds a load takes\n"
         "  --ads-fail KINDS      simulated ads: force failures (banner,interstitial,rewarded)\n"
         "  --ads-close-after S   simulated ads: a shown ad closes itself after S seconds\n"
         "  --ads-test-mode 0|1   use the ads SDK's test identifiers\n"
         "  --promo-server URL    base URL of the cross-promotion server (./play starts one)\n"
         "  --referral TEXT       what the install referral answers (the desktop has none)\n"
         "  --verbose             every log line on stderr (also TILEMATCH_LOG=debug); else warnings\n"
         "  --version             the program's version\n"
         "  --help                this text\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  // Returns a copy of the result with the message set; the options read before the fault stay in
  // it, but a caller has to look at the error first.
  auto fail = [&](std::string msg) {
    r.error = std::move(msg);
    return r;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and moves i onto it, so the loop doesn't read
    // it again as an option. It is taken whatever it looks like, even with leading dashes. The
    // reference a still names the option afterwards, which the messages below rely on.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // The walk goes on after this, so a bad option later on the line still ends in a usage error
      // instead of the help text.
      r.help = true;
    } else if (a == "--version") {
      r.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--offline") {
      o.offline = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--demo") {
      o.demo = true;
    } else if (a == "--accept-privacy-policy") {
      o.acceptPrivacyPolicy = true;
    } else if (a == "--data-dir") {
      if (!value(v)) return fail("--data-dir needs a folder");
      o.dataDir = v;
    } else if (a == "--assets") {
      if (!value(v)) return fail("--assets needs a folder");
      o.assetsDir = v;
    } else if (a == "--language") {
      if (!value(v)) return fail("--language needs a name");
      o.language = v;
    } else if (a == "--seed") {
      std::uint32_t n;
      if (!value(v) || !ParseNumber(v, n)) return fail("--seed needs a whole number from 0 to 4294967295");
      o.seed = n;
    } else if (a == "--screenshot") {
      if (!value(v)) return fail("--screenshot needs a file name");
      o.screenshot = v;
    } else if (a == "--run-seconds") {
      double s;
      // Written as !(s >= 0) rather than s < 0 so that "nan", which stod accepts, is refused as
      // well: every ordered comparison with NaN is false.
      if (!value(v) || !ParseDouble(v, s) || !(s >= 0)) return fail("--run-seconds needs a number of seconds");
      o.runSeconds = s;
    } else if (a == "--level") {
      int n;
      if (!value(v) || !ParseNumber(v, n) || n < 1 || n > 999) return fail("--level needs a level from 1 to 999");
      o.level = n;
    } else if (a == "--replay" || a == "--record" || a == "--state") {
      if (!value(v) || v.empty()) return fail(a + " needs a file name");
      (a == "--replay" ? o.replay : a == "--record" ? o.record : o.state) = v;
    } else if (a == "--autoplay-keys") {
      o.autoplayKeys = true;
    } else if (a == "--autoplay") {
      if (!value(v)) return fail("--autoplay needs levels as FIRST-LAST");
      // Splits at the first dash: "3-7" gives first 3 and last 7, and one level is written "5-5".
      // "-3-7" fails because the text before its first dash is empty. The numbers are compared
      // only once both have been parsed, so neither is read unset.
      const auto dash = v.find('-');
      int first, last;
      if (dash == std::string::npos || !ParseNumber(v.substr(0, dash), first) ||
          !ParseNumber(v.substr(dash + 1), last) || first < 1 || last > 999 || first > last)
        return fail("--autoplay needs levels as FIRST-LAST within 1-999");
      o.autoplay = std::make_pair(first, last);
    } else if (IsSubsystemOption(a)) {
      if (!value(v)) return fail(a + " needs a value");
      // Name and value go in as two neighbouring entries, in command-line order. The value isn't
      // checked here, and an option given twice is added twice, where the options above keep the
      // last value.
      o.extra.push_back(a);
      o.extra.push_back(v);
    } else {
      return fail("unknown option: " + a);
    }
  }
  // These wait until the whole line is read, so the options may come in either order: "--autoplay
  // 1-3 --headless" is as good as the reverse.
  if (o.autoplay && !o.headless) return fail("--autoplay runs only with --headless");
  if (o.autoplayKeys && !o.autoplay) return fail("--autoplay-keys goes with --autoplay");
  if (o.autoplay && (o.replay || o.record)) return fail("the bot plays alone: no --replay or --record with --autoplay");
  return r;
}

}  // namespace app
