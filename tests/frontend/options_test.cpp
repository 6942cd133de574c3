/*
 * Checks how ParseOptions turns a command line into options and an error text, which is empty when
 * the line is accepted. A helper builds the argument list, so the tests name only the words after
 * the program name. Accepted lines are checked for the values kept, refused ones for the message.
 * One test also covers the input method help, whose steps depend on the directory passed in.
 */
#include "frontend/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes the vector by value, so the program name can be put in front without touching the caller's
// list. No null pointer follows the last argument; the count alone marks the end.
frontend::ParseResult Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "sorvan");
  return frontend::ParseOptions(static_cast<int>(args.size()), args.data());
}

TEST(Options, GivenNothingWhenParsedThenWindowOnVga) {
  const frontend::ParseResult r = Parse({});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.options.adapter, emu::Adapter::Vga);
  EXPECT_FALSE(r.options.headless);
  EXPECT_EQ(r.options.key_ms, 500u);
  EXPECT_FALSE(r.options.data_dir);
  EXPECT_FALSE(r.options.free_memory);
  EXPECT_FALSE(r.options.weak);
  EXPECT_FALSE(r.options.accelerated);
}

TEST(Options, GivenARendererWhenParsedThenTheWindowIsDrawnThatWay) {
  EXPECT_TRUE(Parse({"--renderer=accelerated"}).options.accelerated);
  // Given twice, the option is no error and the later value wins.
  const frontend::ParseResult r = Parse({"--renderer=accelerated", "--renderer=surface"});
  EXPECT_EQ(r.error, "");
  EXPECT_FALSE(r.options.accelerated);
}

TEST(Options, GivenEveryOptionWhenParsedThenEachIsKept) {
  // --headless has to be among them, since --keys is refused without it. The 0 for --key-ms and
  // the lone "-" for --keys are accepted values.
  const frontend::ParseResult r =
      Parse({"--headless", "--adapter=hercules", "--data-dir=/tmp/d", "--keys=-", "--key-ms=0",
             "--shots=s", "--tone-log=t.log", "--free-memory=4294967295", "--weak"});
  // Stops here on a refused line, because the checks below dereference optionals.
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.adapter, emu::Adapter::Hercules);
  EXPECT_EQ(*r.options.data_dir, "/tmp/d");
  EXPECT_EQ(*r.options.keys, "-");
  EXPECT_EQ(r.options.key_ms, 0u);
  EXPECT_EQ(*r.options.shots_dir, "s");
  EXPECT_EQ(*r.options.tone_log, "t.log");
  // 2^32 - 1, the largest value accepted; one more is among the refused lines further down.
  EXPECT_EQ(*r.options.free_memory, 4294967295ul);
  EXPECT_TRUE(r.options.weak);
  // In a window too.
  EXPECT_EQ(Parse({"--weak"}).error, "");
}

TEST(Options, GivenImeHelpWhenParsedAndPrintedThenTheStepsNameTheSchemasDirectory) {
  const frontend::ParseResult r = Parse({"--ime-help"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.ime_help);
  EXPECT_EQ(Parse({"--ime-help=x"}).error, "--ime-help takes no value");
  // Installed by the package: the input methods find it, nothing is copied.
  const std::string shared = frontend::ImeHelpText("/usr/share/rime-data");
  EXPECT_NE(shared.find("- schema: sorvan"), std::string::npos);
  EXPECT_EQ(shared.find("cp -r"), std::string::npos);
  // Anywhere else the steps copy it to each input method's Rime directory.
  const std::string local = frontend::ImeHelpText("/opt/s/share/rime-data");
  // The "/." at the end makes cp copy the contents of the directory, not the directory itself,
  // into the target.
  EXPECT_NE(local.find("cp -r /opt/s/share/rime-data/. ~/.local/share/fcitx5/rime"), std::string::npos);
  EXPECT_NE(local.find("cp -r /opt/s/share/rime-data/. ~/.config/ibus/rime"), std::string::npos);
}

TEST(Options, GivenBadCommandLinesWhenParsedThenEachIsRefusedWithAReason) {
  // Where a headless option is tested for its value, --headless stands beside it, so that the
  // value is the only reason to refuse. --keys and --tone-log stand alone because the lack of
  // --headless is their fault.
  const std::vector<std::vector<const char*>> bad = {
      {"--adapter=mda"},        {"--adapter="},           {"--adapter"},
      {"--headless", "--key-ms=-1"}, {"--headless", "--key-ms=12x"},
      {"--headless", "--key-ms=3600001"}, {"--free-memory=4294967296"},
      {"--free-memory=1e6"},    {"--headless=1"},         {"--keys=a.txt"},
      {"--tone-log=t"},         {"--data-dir="},          {"-x"},
      {"adapter=vga"},          {"--help=all"},
      // Every option a word of its own, spelled out, its value after '='.
      {"--vers"},               {"-hh"},                  {"--"},
      {"--adapter", "vga"},     {"--headless", "extra"},
      {"--renderer=gl"},        {"--renderer="},
  };
  for (const auto& args : bad) {
    const frontend::ParseResult r = Parse(args);
    EXPECT_NE(r.error, "") << args[0] << (args.size() > 1 ? args[1] : "");
  }
}

TEST(Options, GivenRefusedCommandLinesWhenParsedThenTheMessageNamesTheWord) {
  // Here the whole message has to match. The row with "--" before "--help" shows that a later
  // --help does not rescue a bad word. For "--adapter" followed by "vga" the message quotes an
  // empty value, because the next word is not taken as the value.
  struct Case {
    std::vector<const char*> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--vers"}, "unknown option '--vers'"},
      {{"-hh"}, "unknown option '-hh'"},
      {{"--headless", "--", "--help"}, "unknown option '--'"},
      {{"--headless", "extra"}, "unknown option 'extra'"},
      {{"--adapter", "vga"}, "--adapter needs one of cga, ega, hercules, vga, not ''"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--weak=1"}, "--weak takes no value"},
      {{"--keys=x.txt"}, "--keys works only with --headless"},
      {{"--headless", "--renderer=surface"},
       "--renderer works only in the window, not with --headless"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.args).error, c.error) << c.args[0];
}

}  // namespace
