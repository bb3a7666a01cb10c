/*
 * Turns app events into report URLs and hands each to the HTTP service, keeping nothing between
 * calls. The Report methods choose a type and an extra query part, ReportUrl joins these to the
 * run's server address, platform, language and bundle id, and Send logs the result and requests
 * it. ReportUrl reads the run that Main::InUse() returns; the Services argument does not reach it.
 */
#include "crosspromo/reports.hpp"

#include <cstdio>

#include "crosspromo/main.hpp"
#include "engine/engine.hpp"
#include "engine/http.hpp"

namespace Crosspromo {
namespace {

void Send(engine::Services& s, std::string_view logStart, const std::string& url) {
  // Logged before the null check, so a run without an HTTP service still shows the URL and then
  // sends nothing.
  Debugger::Log(std::string(logStart) + url);
  if (s.http) s.http->Get(url, engine::http::Http::Want::Nothing, {});
}

}  // namespace

std::string_view ReportTypeName(ReportType t) {
  switch (t) {
    case ReportType::PushShow: return "PushShow";
    case ReportType::PushTransition: return "PushTransition";
    case ReportType::AppStart: return "AppStart";
    case ReportType::CrosspromoTransition: return "CrosspromoTransition";
    case ReportType::AppInstall: return "AppInstall";
    case ReportType::BannerTransition: return "BannerTransition";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new type lacks a name.
  return "";
}

std::string EscapeUriString(std::string_view text) {
  // Unreserved characters and the reserved delimiters of RFC 3986 stay; all else is encoded.
  static constexpr std::string_view kKeep =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=";
  std::string out;
  for (char ch : text) {
    if (kKeep.find(ch) != std::string_view::npos) {
      out += ch;
    } else {
      char buf[4];
      // The cast keeps bytes above 0x7F from being sign-extended where char is signed: 0xC3 gives
      // %C3, and those three characters with the terminator fill buf exactly.
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(ch));
      out += buf;
    }
  }
  return out;
}

std::string Reports::ReportUrl(ReportType type, std::string_view extra) {
  const MainState& run = Main::InUse();
  std::string url = run.ServerURL;
  url += "ReportReceiver.php?platform=";
  url += PlatformName(run.platform);
  url += "&language=";
  url += LanguageName(run.systemLanguage);
  url += "&BundleName=";
  url += run.bundleId;
  url += "&ReportType=";
  url += ReportTypeName(type);
  // Appended as it stands, so a non-empty extra must bring its own leading '&'.
  url += extra;
  return url;
}

void Reports::ReportApplicationStarted(engine::Services& s) {
  Send(s, "Application Start Report URL:", ReportUrl(ReportType::AppStart, ""));
  const MainState& run = Main::Of(s);
  if (run.platform != Platform::Android) return;  // the referral receiver lives on Android only
  // An unset receiver counts as an empty referral: AppStart has gone out by then and no AppInstall
  // follows.
  const std::string referral = run.deployment.referralReceiver ? run.deployment.referralReceiver() : "";
  if (referral.empty()) return;
  Send(s, "Application Start Report URL:", ReportUrl(ReportType::AppInstall, "&RefLink=" + EscapeUriString(referral)));
}

void Reports::ReportCrossLnikTransition(engine::Services& s, std::string_view TargetBundleName) {
  Send(s, "Cross Link Transition Report URL:",
       ReportUrl(ReportType::CrosspromoTransition, "&TargetBundleName=" + std::string(TargetBundleName)));
}

void Reports::ReportBannerTransition(engine::Services& s, std::string_view TargetBundleName) {
  Send(s, "Banner Transition Report URL:",
       ReportUrl(ReportType::BannerTransition, "&TargetBundleName=" + std::string(TargetBundleName)));
}

void Reports::ReportPushMessageShowed(engine::Services& s, std::string_view PushCampaignId) {
  Send(s, "Push Message Show Report URL:",
       ReportUrl(ReportType::PushShow, "&PushCampaignId=" + std::string(PushCampaignId)));
}

void Reports::ReportPushMessageTransition(engine::Services& s, std::string_view PushCampaignId) {
  Send(s, "Push Message Transition Report URL:",
       ReportUrl(ReportType::PushTransition, "&PushCampaignId=" + std::string(PushCampaignId)));
}

}  // namespace Crosspromo
