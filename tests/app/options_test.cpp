/*
 * Feeds argument lists straight to ParseOptions, without starting the program, and checks both
 * outcomes: a filled options record with an empty error, or a non-empty error.
 */
#include <gtest/gtest.h>

#include "options.hpp"

using app::ParseOptions;

TEST(Options, ReadsEveryOptionWithItsValue) {
  auto r = ParseOptions({"--data-dir", "/tmp/p", "--language", "Russian", "--seed", "42", "--headless",
                         "--run-seconds", "2.5", "--level", "25", "--autoplay", "1-999", "--ads-fill-rate", "0.5"});
  // Stops the test here on a parse error, since the lines below dereference optional values.
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.options.dataDir->string(), "/tmp/p");
  EXPECT_EQ(*r.options.language, "Russian");
  EXPECT_EQ(*r.options.seed, 42u);
  EXPECT_TRUE(r.options.headless);
  EXPECT_DOUBLE_EQ(*r.options.runSeconds, 2.5);
  EXPECT_EQ(*r.options.level, 25);
  EXPECT_EQ(*r.options.autoplay, std::make_pair(1, 999));
  // An ads option is no error like --bogus: it lands in extra, name and value as separate entries
  // in order.
  EXPECT_EQ(r.options.extra, (std::vector<std::string>{"--ads-fill-rate", "0.5"}));
}

TEST(Options, UsageErrors) {
  // Level 0 and 1000 sit just outside the range; 9-3 comes with --headless, so only its reversed
  // order can be refused.
  const std::vector<std::vector<std::string>> bad{
      {"--bogus"},          {"--seed"},           {"--seed", "-1"},          {"--seed", "12x"},
      {"--level", "0"},     {"--level", "1000"},  {"--run-seconds", "soon"}, {"--autoplay", "5"},
      {"--headless", "--autoplay", "9-3"},        {"--autoplay", "1-2"},  // the bot needs --headless
      {"--data-dir"},
  };
  for (const auto& args : bad) {
    auto r = ParseOptions(args);
    EXPECT_FALSE(r.error.empty()) << args[0];
  }
  EXPECT_TRUE(ParseOptions({"--help"}).help);
}
