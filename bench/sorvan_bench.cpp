// Run: bench/run (everything, with the targets), or
// cmake -DSORVAN_BUILD_BENCH=ON ... && build-bench/bench/sorvan_bench
// The lookups run on every key press, the read-back at every dump and the
// machine's picture at every change the window shows. The
// scan/ cases put each lookup beside memchr and memmem over the very bytes it
// reads, so its bytes per second say how near memory speed it comes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
  svtest::RunningSystem system{emu::Adapter::Vga};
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

// The picture the window takes of the machine at every change it shows.
void BM_Frame(benchmark::State& state) {
  world();
  for (auto _ : state) {
    std::vector<uint8_t> f = sv::machine().Frame();
    benchmark::DoNotOptimize(f.data());
  }
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ beside memchr/memmem

// The sections a lookup reads: one section, or a run of them.
struct Span {
  int first = 0;
  int last = 0;  // inclusive
  long Bytes() const {
    long n = 0;
    for (int k = first; k <= last; ++k) n += sv::table_len[k];
    return n;
  }
};

// What memchr and memmem look for: found nowhere in the table, so that they
// read every byte of a span, as a scan that finds nothing does. memmem looks
// for a one-character entry (code unit and character, 4 bytes), the unit a
// lookup compares; glibc's memmem is far slower for a 2-byte needle.
struct Needles {
  unsigned char byte = 0;
  unsigned char symbol[2] = {0, 0};  // a GB2312 symbol the table does not hold
  unsigned char entry[4] = {0, 0, 0, 0};
};

bool Occurs(const unsigned char* needle, size_t len) {
  for (int k = 0; k < 26; ++k) {
    if (memmem(sv::table[k], sv::table_len[k], needle, len) != nullptr) return true;
  }
  return false;
}

Needles FindNeedles(const std::string& exact) {
  Needles n;
  bool byte = false, symbol = false;
  for (int b = 0xFF; b >= 0 && !byte; --b) {
    n.byte = static_cast<unsigned char>(b);
    byte = !Occurs(&n.byte, 1);
  }
  // From rows 1-9: the reverse lookup of it is a miss through every
  // section, the slowest there is.
  for (int hi = 0xA1; hi <= 0xA9 && !symbol; ++hi) {
    for (int lo = 0xA1; lo <= 0xFE && !symbol; ++lo) {
      n.symbol[0] = static_cast<unsigned char>(hi);
      n.symbol[1] = static_cast<unsigned char>(lo);
      symbol = !Occurs(n.symbol, 2);
    }
  }
  if (!byte || !symbol) {
    std::fprintf(stderr, "sorvan_bench: no byte or symbol missing from the table\n");
    std::abort();
  }
  unsigned char keys[3] = {0, 0, 0};  // keys 2-4 of the code, NUL where absent
  for (size_t i = 1; i < exact.size() && i < 4; ++i) keys[i - 1] = exact[i];
  sv::sorvanchange(keys, n.entry);
  n.entry[2] = n.symbol[0];
  n.entry[3] = n.symbol[1];
  return n;
}

int ListCode(const std::string& code, unsigned char* list) {
  return sv::fromSORVANtoLM(reinterpret_cast<const unsigned char*>(code.c_str()), list);
}

// The exact code with the most entries in the longest section of b..z.
std::string BusiestExactCode(int* section) {
  int best = 1;
  for (int k = 1; k < 26; ++k)
    if (sv::table_len[k] > sv::table_len[best]) best = k;
  std::vector<unsigned char> list(sv::kCandidateBufferSize);
  std::string code;
  int most = -1;
  int pos = 0;
  sv::SorvanEntry e;
  while (sv::NextSorvanEntry(best, &pos, &e)) {
    char bm[5] = {static_cast<char>('a' + best), 0, 0, 0, 0};
    sv::AntiChange(e.unit, reinterpret_cast<unsigned char*>(bm) + 1);
    int n = ListCode(bm, list.data());
    if (n > most) {
      most = n;
      code = bm;
    }
  }
  *section = best;
  return code;
}

// Of the wildcards that read every section ('/' first), the one that lists
// the most candidates: one letter among slashes, at each place of a code of
// two to four keys.
std::string WorstWildcard() {
  std::vector<unsigned char> list(sv::kCandidateBufferSize);
  std::string worst;
  int most = -1;
  for (int len = 2; len <= 4; ++len) {
    for (int at = 1; at < len; ++at) {
      for (char key = 'a'; key <= 'z'; ++key) {
        std::string code(static_cast<size_t>(len), '/');
        code[static_cast<size_t>(at)] = key;
        int n = ListCode(code, list.data());
        if (n > most) {
          most = n;
          worst = code;
        }
      }
    }
  }
  return worst;
}

void SetBytes(benchmark::State& state, const Span& span) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * span.Bytes());
}

// Registers scan/{exact,wildcard,reverse}/{lookup,memchr,memmem}: the codes
// are chosen from the loaded table, so they stay the worst cases of it.
void RegisterScans() {
  world();
  static std::vector<unsigned char> list(sv::kCandidateBufferSize);
  int exact_section = 0;
  static const std::string exact = BusiestExactCode(&exact_section);
  static const std::string wildcard = WorstWildcard();
  static const Needles needles = FindNeedles(exact);
  struct Case {
    const char* name;
    Span span;
    std::string label;
    void (*lookup)();
  };
  const Case cases[] = {
      {"exact", {exact_section, exact_section},
       exact + ", " + std::to_string(ListCode(exact, list.data())) + " candidates",
       [] { benchmark::DoNotOptimize(ListCode(exact, list.data())); }},
      {"wildcard", {0, 25},
       wildcard + ", " + std::to_string(ListCode(wildcard, list.data())) + " candidates",
       [] { benchmark::DoNotOptimize(ListCode(wildcard, list.data())); }},
      {"reverse", {1, 25}, "miss",
       [] {
         unsigned char code[5];
         sv::fromLMtoSORVAN(needles.symbol, 2, code);
         benchmark::DoNotOptimize(code[0]);
       }},
  };
  for (const Case& c : cases) {
    const std::string base = std::string("scan/") + c.name + "/";
    const Span span = c.span;
    const std::string label = c.label + ", " + std::to_string(span.Bytes()) + " bytes";
    void (*lookup)() = c.lookup;
    benchmark::RegisterBenchmark((base + "lookup").c_str(), [=](benchmark::State& state) {
      for (auto _ : state) lookup();
      SetBytes(state, span);
      state.SetLabel(label);
    });
    benchmark::RegisterBenchmark((base + "memchr").c_str(), [=](benchmark::State& state) {
      for (auto _ : state) {
        for (int k = span.first; k <= span.last; ++k)
          benchmark::DoNotOptimize(std::memchr(sv::table[k], needles.byte, sv::table_len[k]));
      }
      SetBytes(state, span);
    });
    benchmark::RegisterBenchmark((base + "memmem").c_str(), [=](benchmark::State& state) {
      for (auto _ : state) {
        for (int k = span.first; k <= span.last; ++k)
          benchmark::DoNotOptimize(memmem(sv::table[k], sv::table_len[k], needles.entry, 4));
      }
      SetBytes(state, span);
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterScans();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
