// The code table's lookups beside what memory allows: each lookup, indexed
// (what the system runs) and as the plain scan it replaced, with memchr and
// memmem over the bytes that scan reads (the section, or all sections), for
// a needle they hold nowhere. Bytes per second count those bytes for every
// case, so the columns compare directly.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "engine/sorvan_tabl.h"
#include "tests/support/linear_lookup.h"

namespace {

namespace linear = svtest::linear_lookup;

// Bytes the program holds through operator new (replaced below): the index
// is built there, the table's sections come from the system's heap.
std::atomic<size_t> bytes_newed{0};

void LoadBuiltTable() {
  std::string error;
  if (!sv::LoadSorvanTable((std::string(SORVAN_DATA_BUILD_DIR) + "/ssorvan.dat").c_str(), &error))
    std::abort();
}

struct Table {
  Table() {
    // The other benchmarks load the same built table; a second load would
    // not fit the heap beside their glyph buffers.
    if (!sv::SorvanTableLoaded()) LoadBuiltTable();
    for (int k = 0; k < 26; ++k) total += sv::table_len[k];
    // The cases the table decides: the last entry of its largest section
    // (an exact lookup), the last character and word group of section z
    // (reverse lookups reading nearly every section), and the leading
    // wildcard with the longest list (the index's worst case).
    int largest = 0;
    for (int k = 0; k < 26; ++k)
      if (sv::table_len[k] > sv::table_len[largest]) largest = k;
    for (int k : {largest, 25}) {
      int pos = 0;
      sv::SorvanEntry e;
      while (sv::NextSorvanEntry(k, &pos, &e)) {
        unsigned char keys[4] = {0, 0, 0, 0};
        sv::AntiChange(e.unit, keys);
        const std::string text(reinterpret_cast<const char*>(e.text), e.text_len);
        if (k == largest) named["last_code"] = std::string(1, static_cast<char>('a' + k)) +
                                               reinterpret_cast<char*>(keys);
        if (k == 25) named[e.text_len == 2 ? "last_char" : "last_group"] = text;
      }
    }
    std::vector<unsigned char> list(sv::kCandidateBufferSize);
    const std::string keys = "/abcdefghijklmnopqrstuvwxyz";
    int most = -1;
    for (char a : keys)
      for (char b : keys)
        for (char c : keys) {
          const std::string code = std::string("/") + a + b + c;
          const int n = sv::fromSORVANtoJNM2(reinterpret_cast<const unsigned char*>(code.c_str()),
                                             list.data());
          if (sv::sort_bm(reinterpret_cast<const unsigned char*>(code.c_str())) != 0 && n > most)
            most = n, named["widest"] = code;
        }
  }
  // A case's code or text: one the table decided, else the name itself.
  std::string Resolve(const std::string& name) {
    auto it = named.find(name);
    return it == named.end() ? name : it->second;
  }
  size_t total = 0;
  std::map<std::string, std::string> named;
};

Table& table() {
  static Table t;
  return t;
}

// The bytes the scan reads: section k, every section (k = 26), or sections
// b..z for a reverse lookup (k = -1).
size_t ScanBytes(int k) {
  if (k >= 0 && k < 26) return sv::table_len[k];
  size_t n = 0;
  for (int s = k == 26 ? 0 : 1; s < 26; ++s) n += sv::table_len[s];
  return n;
}

int SectionOfCode(const std::string& code) { return code[0] == '/' ? 26 : code[0] - 'a'; }

using LookupFn = int (*)(const unsigned char*, unsigned char*, size_t);
using ReverseFn = void (*)(const unsigned char*, int, unsigned char*);

void Lookup(benchmark::State& state, LookupFn fn, const std::string& name) {
  const std::string code = table().Resolve(name);
  std::vector<unsigned char> list(sv::kCandidateBufferSize);
  int n = 0;
  for (auto _ : state) {
    n = fn(reinterpret_cast<const unsigned char*>(code.c_str()), list.data(), list.size());
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScanBytes(SectionOfCode(code))));
  state.SetLabel(code + ": " + std::to_string(n));
}

void Reverse(benchmark::State& state, ReverseFn fn, const std::string& name) {
  const std::string text = table().Resolve(name);
  const auto* word = reinterpret_cast<const unsigned char*>(text.data());
  unsigned char code[5] = {0, 0, 0, 0, 0};
  for (auto _ : state) {
    fn(word, static_cast<int>(text.size()), code);
    benchmark::DoNotOptimize(code[0]);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScanBytes(-1)));
  state.SetLabel(code[0] ? reinterpret_cast<char*>(code) : "no code");
}

// memchr or memmem over the sections a scan reads, for bytes in none of
// them, so both read to the end: memchr a byte no code unit starts with,
// memmem the shape of the shortest entry (a code unit and a character).
void Memory(benchmark::State& state, bool memmem_too, int k) {
  table();
  const int from = k == 26 ? 0 : k < 0 ? 1 : k, to = k == 26 || k < 0 ? 26 : k + 1;
  const unsigned char needle[4] = {0x7F, 0x7F, 0xB0, 0xA1};
  for (int s = from; s < to; ++s)
    if (std::memchr(sv::table[s], 0x7F, sv::table_len[s]) != nullptr) std::abort();
  for (auto _ : state) {
    for (int s = from; s < to; ++s) {
      const void* hit = memmem_too ? memmem(sv::table[s], sv::table_len[s], needle, 4)
                                   : std::memchr(sv::table[s], 0x7F, sv::table_len[s]);
      benchmark::DoNotOptimize(hit);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScanBytes(k)));
}

// The host memory the index takes: what a load of the table keeps through
// operator new, measured over an unload and a load again.
void IndexBytes(benchmark::State& state) {
  table();
  sv::UnloadSorvanTable();
  const size_t before = bytes_newed.load();
  LoadBuiltTable();
  const size_t index_bytes = bytes_newed.load() - before;
  for (auto _ : state) benchmark::DoNotOptimize(index_bytes);
  size_t table_bytes = 0;
  for (int k = 0; k < 26; ++k) table_bytes += sv::table_len[k] + 4u;
  state.counters["index_bytes"] = static_cast<double>(index_bytes);
  state.counters["table_bytes"] = static_cast<double>(table_bytes);
}

// lookup/CASE/{indexed,scan,memchr,memmem}: the section a code's first key
// names; "/..." reads all 26.
const bool registered = [] {
  const struct {
    const char* name;
    LookupFn indexed, scan;
    const char* code;
    int section;  // for the baselines: 0..25, 26 all
  } lookups[] = {
      {"exact_bc", sv::fromSORVANtoJNM3, linear::fromSORVANtoJNM3, "bc", 1},
      {"exact_last", sv::fromSORVANtoJNM3, linear::fromSORVANtoJNM3, "last_code", -2},
      {"wild_section_b", sv::fromSORVANtoJNM4, linear::fromSORVANtoJNM4, "b//", 1},
      {"wild_section_t", sv::fromSORVANtoJNM4, linear::fromSORVANtoJNM4, "t///", 19},
      {"wild_all_b", sv::fromSORVANtoJNM2, linear::fromSORVANtoJNM2, "//b", 26},
      {"wild_all_widest", sv::fromSORVANtoJNM2, linear::fromSORVANtoJNM2, "widest", 26},
  };
  for (const auto& l : lookups) {
    const std::string base = std::string("lookup/") + l.name + "/";
    benchmark::RegisterBenchmark((base + "indexed").c_str(), Lookup, l.indexed, std::string(l.code));
    benchmark::RegisterBenchmark((base + "scan").c_str(), Lookup, l.scan, std::string(l.code));
    const std::string code = l.code;
    const int k = l.section;
    auto section = [code, k] { return k == -2 ? SectionOfCode(table().Resolve(code)) : k; };
    benchmark::RegisterBenchmark((base + "memchr").c_str(),
                                 [section](benchmark::State& st) { Memory(st, false, section()); });
    benchmark::RegisterBenchmark((base + "memmem").c_str(),
                                 [section](benchmark::State& st) { Memory(st, true, section()); });
  }
  // Reverse: a late character, a late word group, a text in no entry.
  for (const char* name : {"last_char", "last_group", "\xA3\xAC" /* a full-width comma */}) {
    const std::string base = std::string("reverse/") +
                             (name[0] == '\xA3' ? "absent" : name) + "/";
    benchmark::RegisterBenchmark((base + "indexed").c_str(), Reverse, sv::fromLMtoSORVAN,
                                 std::string(name));
    benchmark::RegisterBenchmark((base + "scan").c_str(), Reverse, linear::fromLMtoSORVAN,
                                 std::string(name));
  }
  benchmark::RegisterBenchmark("reverse/memchr", Memory, false, -1);
  benchmark::RegisterBenchmark("reverse/memmem", Memory, true, -1);
  benchmark::RegisterBenchmark("lookup/index_bytes", IndexBytes)->Iterations(1);
  return true;
}();

}  // namespace

// Counted by the usable size of each block, so that a delete takes off what
// its new added.
void* operator new(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  bytes_newed.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
  return p;
}

void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  bytes_newed.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}

void operator delete(void* p, size_t) noexcept { operator delete(p); }
