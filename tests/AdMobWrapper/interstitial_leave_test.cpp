// The player leaving the game from an interstitial: the wrapper passes the event on where the
// SDK raised it, then releases every slot, so no interstitial shows again in this run.
#include <gtest/gtest.h>

#include <thread>

#include "AdMobWrapper/admob_interstitial.hpp"
#include "AdsFixture.hpp"

namespace {
using namespace admob_test;

class InterstitialLeave : public AdsTest {};

TEST_F(InterstitialLeave, LeavingTheGameIsPassedOnAndReleasesEverySlot) {
  Heard heard;
  AdMobInterstitial::onAdLeavingApplication().Add(heard.Listener("left"));
  AdMobInterstitial::onAdClosed().Add(heard.Listener("closed"));
  ASSERT_TRUE(Start(TwoSlotSettings()));
  Settle();
  const auto slot0 = AdMobInterstitial::InterstitialAds().at(0);
  const auto slot1 = AdMobInterstitial::InterstitialAds().at(1);
  ASSERT_TRUE(slot0 && slot0->IsLoaded());
  ASSERT_TRUE(slot1 && slot1->IsLoaded());

  // Raised on a thread of the SDK's, as a phone's SDK would.
  std::thread sdkThread([&] { slot1->OnAdLeavingApplication.Raise(); });
  sdkThread.join();

  EXPECT_EQ(heard.Seen(), std::vector<std::string>{"left"});
  EXPECT_EQ(Count("[Eng] Interstitial Ad is leaving application"), 1);
  EXPECT_EQ(Count("[ENG][UnsubscribeToEvents] AdMobData is enabled"), 1);
  EXPECT_FALSE(AdMobInterstitial::InterstitialAds().at(0));
  EXPECT_FALSE(AdMobInterstitial::InterstitialAds().at(1));
  EXPECT_FALSE(slot0->IsLoaded()) << "slot 0's ad was not released";
  EXPECT_FALSE(slot1->IsLoaded()) << "slot 1's ad was not released";

  // Released ads report nothing more, and no slot shows or loads again.
  slot0->OnAdClosed.Raise();
  slot1->OnAdLeavingApplication.Raise();
  EXPECT_EQ(heard.Seen(), std::vector<std::string>{"left"});
  const std::size_t loads = sdk_->Loads().size();
  AdMobInterstitial::ShowById(0);
  AdMobInterstitial::ShowById(1);
  Settle();
  EXPECT_FALSE(sdk_->ShowingFullScreenAd());
  EXPECT_EQ(sdk_->Loads().size(), loads);
}

}  // namespace
