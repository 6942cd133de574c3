#include "frontend/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

frontend::ParseResult Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "sorvan");
  return frontend::ParseOptions(static_cast<int>(args.size()), args.data());
}

TEST(Options, GivenNothingWhenParsedThenWindowOnVga) {
  const frontend::ParseResult r = Parse({});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.options.adapter, pcm::Adapter::Vga);
  EXPECT_FALSE(r.options.headless);
  EXPECT_EQ(r.options.key_ms, 500u);
  EXPECT_FALSE(r.options.data_dir);
  EXPECT_FALSE(r.options.free_memory);
}

TEST(Options, GivenEveryOptionWhenParsedThenEachIsKept) {
  const frontend::ParseResult r =
      Parse({"--headless", "--adapter=hercules", "--data-dir=/tmp/d", "--keys=-", "--key-ms=0",
             "--shots=s", "--tone-log=t.log", "--free-memory=4294967295"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.adapter, pcm::Adapter::Hercules);
  EXPECT_EQ(*r.options.data_dir, "/tmp/d");
  EXPECT_EQ(*r.options.keys, "-");
  EXPECT_EQ(r.options.key_ms, 0u);
  EXPECT_EQ(*r.options.shots_dir, "s");
  EXPECT_EQ(*r.options.tone_log, "t.log");
  EXPECT_EQ(*r.options.free_memory, 4294967295ul);
}

TEST(Options, GivenBadCommandLinesWhenParsedThenEachIsRefusedWithAReason) {
  const std::vector<std::vector<const char*>> bad = {
      {"--adapter=mda"},        {"--adapter="},           {"--adapter"},
      {"--headless", "--key-ms=-1"}, {"--headless", "--key-ms=12x"},
      {"--headless", "--key-ms=3600001"}, {"--free-memory=4294967296"},
      {"--free-memory=1e6"},    {"--headless=1"},         {"--keys=a.txt"},
      {"--tone-log=t"},         {"--data-dir="},          {"-x"},
      {"adapter=vga"},          {"--help=all"},
  };
  for (const auto& args : bad) {
    const frontend::ParseResult r = Parse(args);
    EXPECT_NE(r.error, "") << args[0] << (args.size() > 1 ? args[1] : "");
  }
}

}  // namespace
