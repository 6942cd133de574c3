// mktext help OUT [options] SOURCE...      sections named by their file's leading number
// mktext articles OUT [options] SOURCE...  articles numbered 0.. in the order given
// Options: --table FILE (repeatable), --roots FILE, --splits FILE, --strokes FILE,
//          --examples FILE (help: the generated examples, for tests), --width N,
//          --program-version V (what {{version}} gives).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>

#include "tools/common/files.h"
#include "tools/mktext/mktext.h"

namespace {

// Returns 2 so that main can end with it directly, and a wrong command line can be told from
// status 1, which main gives for bad data and failed writes.
int Usage() {
  std::cerr << "usage: mktext help|articles OUT [--table FILE]... [--roots FILE] [--splits FILE]\n"
               "              [--strokes FILE] [--examples FILE] [--width N] [--program-version V] SOURCE...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string mode = argv[1];
  const std::string out_path = argv[2];
  if (mode != "help" && mode != "articles") return Usage();
  const bool article = mode == "articles";

  mktext::CodeData data;
  mktext::Diagnostics diags;
  std::string examples_path;
  std::string version;
  std::vector<std::string> sources;
  int width = article ? 74 : 76;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the value after the current option and moves i onto it, so the loop's own ++i then
    // goes on to the next argument. With nothing left it ends the program at once, so no option is
    // ever handled without its value.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "mktext: " << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    // The loaders' results are not tested: a failure leaves a diagnostic, so the errors of all
    // data files come out together after the loop, and a non-empty list keeps every source from
    // being rendered.
    if (a == "--table")
      data.LoadTable(next(), &diags);
    else if (a == "--roots")
      data.LoadRoots(next(), &diags);
    else if (a == "--splits")
      data.LoadSplits(next(), &diags);
    else if (a == "--strokes")
      data.LoadStrokes(next(), &diags);
    else if (a == "--examples")
      examples_path = next();
    else if (a == "--width")
      width = std::atoi(next().c_str());
    else if (a == "--program-version")
      version = next();
    else if (a.rfind("--", 0) == 0)
      return Usage();
    else
      sources.push_back(a);
  }
  // atoi gives 0 for text that is not a number, so "--width abc" is turned away here too.
  if (width < 2 || width > 76) {
    std::cerr << "mktext: --width must be 2..76 (the reader shows 76 bytes)\n";
    return 2;
  }
  if (article && !data.has_table())
    diags.push_back({"mktext", 0, "articles need --table to check what a learner can type"});
  if (sources.empty()) return Usage();

  mktext::Gb2312 gb;
  std::vector<std::pair<int, std::string>> sections;
  std::vector<std::string> articles;
  std::vector<mktext::Example> examples;
  std::set<int> seen;
  // The first source with errors ends the loop, but only after RenderSection has gathered what it
  // finds in that source.
  for (size_t k = 0; k < sources.size() && diags.empty(); ++k) {
    const std::string& path = sources[k];
    mktext::Source src{path, ""};
    if (!tools::ReadFile(path, &src.text)) {
      diags.push_back({path, 0, "cannot open file"});
      continue;
    }
    mktext::RenderOptions opt;
    opt.width = width;
    opt.article = article;
    opt.templates = !article;
    opt.version = version;
    if (!article) {
      std::string why;
      if (!mktext::SectionOfSourceName(path, &opt.section, &why)) {
        diags.push_back({path, 0, why});
        continue;
      }
      // Names such as 7-a.txt and 07-b.txt both give 7; the set catches this before two sections
      // share a number.
      if (!seen.insert(opt.section).second) {
        diags.push_back({path, 0, "section " + std::to_string(opt.section) + " given twice"});
        continue;
      }
    }
    std::string text = mktext::RenderSection(src, opt, data, &gb, &diags, &examples);
    if (article)
      articles.push_back(text);
    else
      sections.emplace_back(opt.section, text);
  }
  // An output file from an earlier run is removed, so that it cannot pass for the result of this
  // one. It is no error if there is none.
  if (!diags.empty()) {
    for (auto& d : diags) std::cerr << d.Format() << "\n";
    std::filesystem::remove(out_path);
    return 1;
  }
  const std::string file = article ? mktext::ArticleFile(articles) : mktext::HelpFile(sections);
  if (!tools::WriteFileReplacing(out_path, file)) {
    std::cerr << out_path << ": cannot write file\n";
    return 1;
  }
  if (!examples_path.empty()) {
    std::string lines;
    // The value of a "split" example holds a tab itself (roots, then full code), so those lines
    // have five columns and the others four.
    for (auto& e : examples)
      lines += std::to_string(e.section) + "\t" + e.kind + "\t" + e.text + "\t" + e.value + "\n";
    if (!tools::WriteFileReplacing(examples_path, lines)) {
      std::cerr << examples_path << ": cannot write file\n";
      return 1;
    }
  }
  return 0;
}
