// mktext's rendering of a tutorial section or an article from UTF-8 source of
// any bytes, with the project's own table, roots and splits. What it renders
// is GB2312 with CR LF line ends, every line within the width, no '#' or '^'
// and no digit first, within the reader's 20000 bytes; an article holds at
// its ASCII places only what a learner can type. Written into its file, the
// text reads back whole through the reader's section loader.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tools/mktext/mktext.h"
#include "ui/section_file.h"

namespace {

using svfuzz::Broken;

const mktext::CodeData& Data() {
  static const mktext::CodeData data = [] {
    mktext::CodeData d;
    mktext::Diagnostics diags;
    const std::filesystem::path root = std::string(SORVAN_SOURCE_DIR) + "/data";
    std::vector<std::filesystem::path> tables;
    for (const auto& e : std::filesystem::directory_iterator(root / "table"))
      if (e.path().extension() == ".tsv") tables.push_back(e.path());
    std::sort(tables.begin(), tables.end());
    for (const auto& t : tables) d.LoadTable(t.string(), &diags);
    d.LoadRoots((root / "roots.tsv").string(), &diags);
    d.LoadSplits((root / "splits.tsv").string(), &diags);
    if (!diags.empty()) Broken("the project's data does not load: " + diags[0].Format());
    return d;
  }();
  return data;
}

void CheckText(const std::string& text, const mktext::RenderOptions& opt) {
  if (text.size() > mktext::kMaxTextBytes) Broken("a text longer than the reader takes");
  if (!text.empty() && text[0] >= '0' && text[0] <= '9') Broken("a text begins with a digit");
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) Broken("a line without its CR LF");
    if (static_cast<int>(end - start) > opt.width) Broken("a line wider than the width");
    for (size_t i = start; i < end; ++i) {
      const unsigned char b = text[i];
      if (b >= 0x80) {
        if (b < 0xA1 || i + 1 >= end || static_cast<unsigned char>(text[i + 1]) < 0xA1)
          Broken("a byte that begins no GB2312 character");
        ++i;
      } else if (b < 0x20 || b == 0x7F || b == '#' || b == '^') {
        Broken("a control byte or a section mark in a text");
      } else if (opt.article && b != ' ' && !mktext::TypeableAscii(b)) {
        Broken("an article holds a byte a learner cannot type");
      }
    }
    start = end + 2;
  }
}

void CheckReadBack(const std::string& text, const mktext::RenderOptions& opt) {
  const std::string file = opt.article ? mktext::ArticleFile({text})
                                       : mktext::HelpFile({{opt.section, text}});
  svfuzz::Scratch().Write("section.txt", file);
  sv::FILE* f = sv::fopen(svfuzz::Scratch().File("section.txt").c_str(), "rb");
  static unsigned char buf[mktext::kMaxTextBytes + 1];
  const int n = sv::LoadSection(f, opt.article ? 0 : opt.section, buf, mktext::kMaxTextBytes);
  sv::fclose(f);
  if (std::string(reinterpret_cast<const char*>(buf), n) != text) Broken("the section reads back otherwise");
}

}  // namespace

// Byte 0: an article (bit 0); byte 1: the width; byte 2: the section number;
// the rest is the source.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  svfuzz::Input in(data, size);
  mktext::RenderOptions opt;
  opt.article = in.Byte() & 1;
  opt.templates = !opt.article;
  opt.width = 2 + in.Byte() % 75;
  opt.section = in.Byte() % 10;
  const mktext::Source src{"source", in.Rest()};
  static mktext::Gb2312 gb;
  mktext::Diagnostics diags;
  std::vector<mktext::Example> examples;
  const std::string text = mktext::RenderSection(src, opt, Data(), &gb, &diags, &examples);
  for (const mktext::Diagnostic& d : diags)
    if (d.message.empty()) Broken("a problem reported without a message");
  if (!diags.empty()) return 0;
  CheckText(text, opt);
  CheckReadBack(text, opt);
  return 0;
}
