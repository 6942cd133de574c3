/*
 * Turns key scripts into key numbers and feeds them to one Rime session, gathering commits and the
 * keys it does not take into one string. The constructor deploys and selects the schema before any
 * key can be typed. Typing, listing and paging share that session, so a half-typed code carries
 * into the next call until Clear.
 */
#include "tests/rime/rime_session.h"

#include <rime_api.h>

#include <cstdio>

namespace rimetest {

namespace {

// The library takes X11 key symbols: printable ASCII keeps its own value, so 'a' stays 0x61, while
// the editing keys need translating.
int Keysym(int key) {
  switch (key) {
    case kBackspace: return 0xff08;
    case kEnter: return 0xff0d;
    case kEsc: return 0xff1b;
    default: return key;
  }
}

struct Token {
  const char* text;
  int key;
};
constexpr Token kTokens[] = {
    {"{Space}", ' '}, {"{Enter}", kEnter}, {"{Backspace}", kBackspace}, {"{Esc}", kEsc}};

}  // namespace

// A token wins over a single byte, so "a{Esc}" gives 'a' and 27; a brace that starts no token is a
// plain character.
std::vector<int> ParseKeys(const std::string& script) {
  std::vector<int> keys;
  for (size_t i = 0; i < script.size();) {
    bool token = false;
    for (const Token& t : kTokens) {
      const std::string name = t.text;
      if (script.compare(i, name.size(), name) == 0) {
        keys.push_back(t.key);
        i += name.size();
        token = true;
        break;
      }
    }
    if (!token) keys.push_back(static_cast<unsigned char>(script[i++]));
  }
  return keys;
}

std::string PassedKey(int key) {
  for (const Token& t : kTokens)
    if (t.key == key && key != ' ') return t.text;
  return std::string(1, static_cast<char>(key));
}

std::string KeysText(const std::vector<int>& keys) {
  std::string s;
  for (int k : keys) s += k == ' ' ? "{Space}" : PassedKey(k);
  return s;
}

RimeSession::RimeSession(const std::string& shared_dir, const std::string& user_dir) {
  // The workspace lists our schema alone; the schema comes from the build.
  if (FILE* f = std::fopen((user_dir + "/default.yaml").c_str(), "w")) {
    std::fputs("schema_list:\n  - schema: sorvan\nmenu:\n  page_size: 10\n", f);
    std::fclose(f);
  }
  RimeTraits traits{};
  RIME_STRUCT_INIT(RimeTraits, traits);
  traits.shared_data_dir = shared_dir.c_str();
  traits.user_data_dir = user_dir.c_str();
  traits.distribution_name = "sorvan-test";
  traits.distribution_code_name = "sorvan-test";
  traits.distribution_version = "1";
  traits.app_name = "rime.sorvan-test";
  traits.min_log_level = 2;  // errors only
  traits.log_dir = "";       // to standard error
  RimeSetup(&traits);
  RimeInitialize(&traits);
  // Deployment runs on its own thread; without the join the session could be asked for before the
  // schema is built.
  if (RimeStartMaintenance(True)) RimeJoinMaintenanceThread();
  session_ = RimeCreateSession();
  char id[64] = {0};
  if (session_ != 0 && RimeSelectSchema(session_, "sorvan") &&
      RimeGetCurrentSchema(session_, id, sizeof id))
    schema_ = id;
  if (schema_ != "sorvan") {
    if (session_ != 0) RimeDestroySession(session_);
    session_ = 0;
  }
}

// Finalizing ends the library for the whole process, so two of these objects must not overlap.
RimeSession::~RimeSession() {
  if (session_ != 0) RimeDestroySession(session_);
  RimeFinalize();
}

std::string RimeSession::Type(const std::vector<int>& keys) {
  std::string out;
  for (int key : keys) {
    const bool taken = RimeProcessKey(session_, Keysym(key), 0);
    RimeCommit commit{};
    RIME_STRUCT_INIT(RimeCommit, commit);
    if (RimeGetCommit(session_, &commit)) {
      if (commit.text != nullptr) out += commit.text;
      RimeFreeCommit(&commit);
    }
    // Added after the commit: one key may commit waiting text and still pass on, and the text
    // comes first.
    if (!taken) out += PassedKey(key);
  }
  return out;
}

std::vector<std::string> RimeSession::Candidates() {
  std::vector<std::string> out;
  RimeCandidateListIterator it = {};
  if (!RimeCandidateListBegin(session_, &it)) return out;
  while (RimeCandidateListNext(&it)) out.push_back(it.candidate.text);
  RimeCandidateListEnd(&it);
  return out;
}

// The last page is known by '.' changing nothing: with pages of 10 and 2, the second '.' shows the
// 2 again and the loop ends, leaving the session there.
std::vector<std::vector<std::string>> RimeSession::Pages() {
  std::vector<std::vector<std::string>> pages;
  for (std::vector<std::string> page = Candidates(); !page.empty();) {
    pages.push_back(page);
    RimeProcessKey(session_, '.', 0);
    page = Candidates();
    if (page == pages.back()) break;
  }
  return pages;
}

void RimeSession::Clear() { RimeClearComposition(session_); }

}  // namespace rimetest
