// Run: cmake -DSORVAN_BUILD_BENCH=ON ... && build/bench/sorvan_bench
// The lookups must stay single scans fast enough for every key press; the
// read-back must keep a dump of a whole screen well under the key interval.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/sorvan_tabl.h"
#include "frontend/headless/screen_dump.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "tests/support/running_system.h"

namespace {

// A VGA system with the built font and the built code table loaded.
struct World {
  World() {
    std::string error;
    if (!sv::LoadSorvanTable(svtest::BuiltData("ssorvan.dat").c_str(), &error)) std::abort();
  }
  svtest::RunningSystem system{pcm::Adapter::Vga};
};

World& world() {
  static World w;
  return w;
}

void BM_Lookup(benchmark::State& state, const char* code) {
  world();
  std::vector<unsigned char> list(sv::kCandidateBufferSize);
  for (auto _ : state) {
    int n = sv::fromSORVANtoLM(reinterpret_cast<const unsigned char*>(code), list.data());
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK_CAPTURE(BM_Lookup, exact_two_keys, "bc");
BENCHMARK_CAPTURE(BM_Lookup, exact_four_keys, "bcde");
BENCHMARK_CAPTURE(BM_Lookup, wildcard_one_section, "b//");
BENCHMARK_CAPTURE(BM_Lookup, wildcard_all_sections, "//b");

void BM_ReverseLookup(benchmark::State& state) {
  world();
  const unsigned char* word = reinterpret_cast<const unsigned char*>("酢");  // a late section
  unsigned char code[5];
  for (auto _ : state) {
    sv::fromLMtoSORVAN(word, 2, code);
    benchmark::DoNotOptimize(code[0]);
  }
}
BENCHMARK(BM_ReverseLookup);

void BM_PutStringLine(benchmark::State& state) {
  world();
  for (auto _ : state) {
    sv::hanzi.PutString(3, 100, 0, 15, "%s", "汉字点阵字形：取自字库的点阵，Sorvan 1234567890 ABC");
  }
}
BENCHMARK(BM_PutStringLine);

void BM_DumpFullScreen(benchmark::State& state) {
  world();
  for (int row = 0; row < 25; ++row)
    sv::hanzi.PutString(1, 5 + 18 * row, 0, 15, "%s",
                        "练习和测试中遇到不会打的字，可以按 F1 键，提示行会显示这个字的编码 ABC");
  for (auto _ : state) {
    std::string s = frontend::DumpScreen();
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_DumpFullScreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
