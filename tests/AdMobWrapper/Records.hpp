#pragma once
// Settings records of many shapes, shared by the codec and the interop tests.
#include <string>
#include <vector>

#include "AdMobWrapper/admob_data.hpp"

namespace admob_test {

using AdMobWrapper::AdMobData;
using AdMobWrapper::OptString;

struct NamedRecord {
  std::string name;
  bool share;  ///< the .NET side makes equal strings and arrays one object
  AdMobData data;
};

inline std::string Repeat(std::string_view unit, std::size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += unit;
  s.resize(bytes);
  return s;
}

inline std::vector<NamedRecord> Records() {
  std::vector<NamedRecord> out;
  out.push_back({"defaults", false, AdMobData{}});

  AdMobData typical;
  typical.TestMode = true;
  typical.rating = "G";
  typical.debugMode = true;
  typical.AndroidRewardVideoId = std::vector<OptString>{"ca-app-pub-1/1"};
  typical.iOSRewardVideoId = std::vector<OptString>{"ca-app-pub-1/2"};
  typical.AndroidBannersId = std::vector<OptString>{"ca-app-pub-1/3"};
  typical.iOSBannersId = std::vector<OptString>{"ca-app-pub-1/4"};
  typical.AndroidInterstitialId = std::vector<OptString>{"ca-app-pub-1/5", "ca-app-pub-1/6"};
  typical.iOSInterstitialId = std::vector<OptString>{"ca-app-pub-1/7"};
  typical.androidAppId = "ca-app-pub-1~1";
  typical.iOSAppId = "ca-app-pub-1~2";
  out.push_back({"typical", false, typical});

  AdMobData nulls;
  nulls.Enabled = false;
  nulls.AndroidRewardVideoId = nulls.iOSRewardVideoId = nulls.AndroidBannersId = nulls.iOSBannersId =
      nulls.AndroidInterstitialId = nulls.iOSInterstitialId = std::nullopt;
  out.push_back({"all-null", false, nulls});

  AdMobData empty;
  empty.childContent = true;
  empty.rating = empty.androidAppId = empty.iOSAppId = "";
  empty.AndroidRewardVideoId = empty.iOSRewardVideoId = empty.AndroidBannersId = empty.iOSBannersId =
      empty.AndroidInterstitialId = empty.iOSInterstitialId = std::vector<OptString>{};
  out.push_back({"empty", false, empty});

  // Equal strings and arrays: one object on the .NET side, references in the stream.
  AdMobData shared;
  shared.rating = "same";
  shared.androidAppId = "same";
  shared.iOSAppId = "";
  shared.AndroidBannersId = std::vector<OptString>{"same", "", std::nullopt, "same", ""};
  shared.iOSBannersId = shared.AndroidBannersId;
  shared.AndroidInterstitialId = std::vector<OptString>{"other", "same"};
  shared.iOSInterstitialId = shared.AndroidInterstitialId;
  out.push_back({"shared", true, shared});
  shared.rating = "x";
  out.push_back({"shared-unshared", false, shared});

  // Length prefixes of one, two and three bytes, at their edges.
  AdMobData longs;
  longs.rating = Repeat("r", 127);
  longs.androidAppId = Repeat("a", 128);
  longs.iOSAppId = Repeat("i", 16383);
  longs.AndroidBannersId = std::vector<OptString>{Repeat("b", 16384), Repeat("c", 20000), Repeat("d", 300)};
  out.push_back({"long", false, longs});

  AdMobData text;
  text.rating = "Ünïcödé";
  text.androidAppId = "日本語のアプリ";
  text.iOSAppId = "🎮 игра \"quoted\" \\ tab\there\nline\x01\x7f";
  text.AndroidRewardVideoId = std::vector<OptString>{"Привет", "😀😃", std::string("nul\0inside", 10)};
  text.AndroidBannersId = std::vector<OptString>{Repeat("ж", 200)};  // 2-byte prefix, multi-byte text
  out.push_back({"non-ascii", false, text});

  // Runs of nulls: single, short runs, and runs beyond one byte's count.
  AdMobData runs;
  std::vector<OptString> r(1 + 2 + 255 + 256 + 300 + 3);
  r[1] = "after-one";
  r[1 + 2 + 1] = "after-two";
  r[1 + 2 + 1 + 255 + 1] = "after-255";
  r[1 + 2 + 1 + 255 + 1 + 256 + 1] = "after-256";
  runs.AndroidInterstitialId = r;
  runs.iOSInterstitialId = std::vector<OptString>(255);
  runs.AndroidBannersId = std::vector<OptString>(256);
  runs.iOSBannersId = std::vector<OptString>(2);
  out.push_back({"null-runs", false, runs});

  AdMobData many;
  std::vector<OptString> ids;
  for (int i = 0; i < 1000; ++i) ids.push_back("slot-" + std::to_string(i));
  many.AndroidInterstitialId = ids;
  out.push_back({"many-entries", false, many});

  return out;
}

/// A record with a string past 2 MiB: a four-byte length prefix.
inline AdMobData HugeRecord() {
  AdMobData huge;
  huge.rating = Repeat("0123456789", 2097152 + 5);
  return huge;
}

}  // namespace admob_test
