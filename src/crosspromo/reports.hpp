#pragma once
// Usage reports: one GET to the server's report receiver per event, all data in the query,
// the answer ignored.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
struct Services;
}

namespace Crosspromo {

enum class ReportType : std::int32_t {
  PushShow = 0,
  PushTransition = 1,
  AppStart = 2,
  CrosspromoTransition = 3,
  AppInstall = 4,
  BannerTransition = 5,
};
std::string_view ReportTypeName(ReportType t);

/// A whole-URI escape: characters that may not stand in a URI are percent-encoded from their
/// UTF-8 bytes ("%" too); letters, digits and the URI's own delimiters stay as they are.
std::string EscapeUriString(std::string_view text);

struct Reports {
  /// Main.ServerURL + "ReportReceiver.php?platform=" ... + "&ReportType=" + name + extra.
  static std::string ReportUrl(ReportType type, std::string_view extra);

  static void ReportApplicationStarted(engine::Services& s);
  static void ReportCrossLnikTransition(engine::Services& s, std::string_view TargetBundleName);
  static void ReportBannerTransition(engine::Services& s, std::string_view TargetBundleName);
  static void ReportPushMessageShowed(engine::Services& s, std::string_view PushCampaignId);
  static void ReportPushMessageTransition(engine::Services& s, std::string_view PushCampaignId);
};

}  // namespace Crosspromo
