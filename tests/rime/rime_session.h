// librime through its C API, as an input method front end drives it: a
// temporary user directory, the schema deployed from the build tree, one
// session on sorvan, keys in, commits and candidates out.
#pragma once

#include <string>
#include <vector>

namespace rimetest {

// A key of a script: a character key ('a'..'z', '/', digits, ' ', ',', '.')
// or one of these.
constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kEsc = 27;

// Keys from the key-script syntax: characters, {Space} {Enter} {Backspace} {Esc}.
std::vector<int> ParseKeys(const std::string& script);
// The other way round, for messages.
std::string KeysText(const std::vector<int>& keys);
// How a key that the input method passes on shows in a typed-out text.
std::string PassedKey(int key);

class RimeSession {
 public:
  // Deploys the schema of `shared_dir` into a fresh user directory under
  // `user_dir` and opens a session on sorvan. ok() tells whether it worked.
  RimeSession(const std::string& shared_dir, const std::string& user_dir);
  ~RimeSession();
  RimeSession(const RimeSession&) = delete;
  RimeSession& operator=(const RimeSession&) = delete;

  bool ok() const { return session_ != 0; }
  const std::string& schema() const { return schema_; }
  // Types the keys; what reaches the program: committed text and the keys
  // passed on (PassedKey), in order.
  std::string Type(const std::vector<int>& keys);
  // The candidates of the page shown, in order.
  std::vector<std::string> Candidates();
  // Every page of the code typed now, paging on with '.' from the page
  // shown until the page stays.
  std::vector<std::vector<std::string>> Pages();
  void Clear();

 private:
  unsigned long session_ = 0;
  std::string schema_;
};

}  // namespace rimetest
