/*
 * Turns the JSON replies of setJob and sendMessage into structs, keeping what fits and one text
 * about the first thing that does not. Each parse function creates the result first and hands its
 * error slot to a Reader, which fills the slot while the values go straight into the result.
 */
#include "jobs/replies.h"

#include <nlohmann/json.hpp>

#include "util/json_reader.h"

namespace vorla::jobs {
namespace {

using Json = nlohmann::json;

// Reads the members that fit and remembers the first that does not, naming
// the reply (the JSON library's own text is never shown).
class Reader {
 public:
  // Holds a reference to the caller's error, so the result that owns it must outlive the Reader.
  Reader(const char* reply, std::optional<std::string>& error) : reply_(reply), error_(error) {}

  // The body as JSON; on failure the error says the reply could not be read.
  std::optional<Json> parse(const std::string& body) {
    std::string problem;
    auto doc = util::readJson(body, std::string(reply_) + " reply", problem);
    if (!doc) error_ = problem;
    return doc;
  }

  // A missing, null or misfitting member leaves into as it was, so the struct's default stays.
  void text(const Json& obj, const char* key, std::string& into) {
    if (const Json* v = member(obj, key, Json::value_t::string, "a text")) into = v->get<std::string>();
  }
  void flag(const Json& obj, const char* key, bool& into) {
    if (const Json* v = member(obj, key, Json::value_t::boolean, "a boolean")) into = v->get<bool>();
  }
  // Does not go through member(): the library stores a parsed 42 as unsigned and -42 as signed,
  // two different value types, and an exact type match would refuse one of them. is_number_integer
  // accepts both.
  void number(const Json& obj, const char* key, int64_t& into) {
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    if (it->is_number_integer()) into = it->get<int64_t>();
    else fail(key, "an integer");
  }
  const Json* object(const Json& obj, const char* key) {
    return member(obj, key, Json::value_t::object, "an object");
  }
  // A reply that is just null counts as empty: false, but no error.
  bool root(const Json& j) {
    if (j.is_object()) return true;
    if (!j.is_null()) fail("", "an object");
    return false;
  }

 private:
  // The returned pointer points into obj and is valid only while that document lives.
  const Json* member(const Json& obj, const char* key, Json::value_t type, const char* what) {
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    if (it->type() == type) return &*it;
    fail(key, what);
    return nullptr;
  }
  void fail(const std::string& key, const char* what) {
    // The first misfit wins; later ones do not overwrite it.
    if (error_) return;
    // An empty key stands for the whole reply. A numeric "error" gives: the setJob reply member
    // "error" is not a text.
    error_ = key.empty() ? std::string("the ") + reply_ + " reply is not " + what
                         : std::string("the ") + reply_ + " reply member \"" + key + "\" is not " + what;
  }
  const char* reply_;
  std::optional<std::string>& error_;
};

void readChat(Reader& r, const Json* chat, telegramChat& into) {
  if (!chat) return;
  r.number(*chat, "id", into.ID);
  r.text(*chat, "title", into.Title);
  r.text(*chat, "username", into.Username);
  r.text(*chat, "type", into.Type);
}

}  // namespace

PartialRead<SetJobRes> parseSetJobRes(const std::string& body) {
  PartialRead<SetJobRes> out;
  Reader r("setJob", out.error);
  if (auto j = r.parse(body); j && r.root(*j)) r.text(*j, "error", out.value.Error);
  return out;
}

PartialRead<telegramResStruct> parseTelegramReply(const std::string& body) {
  PartialRead<telegramResStruct> out;
  Reader r("sendMessage", out.error);
  // j stays in scope to the end because res and the chats point into it.
  auto j = r.parse(body);
  if (!j || !r.root(*j)) return out;
  r.flag(*j, "ok", out.value.Ok);
  if (const Json* res = r.object(*j, "result")) {
    telegramResult& into = out.value.Result;
    r.number(*res, "message_id", into.MessageID);
    readChat(r, r.object(*res, "sender_chat"), into.SenderChat);
    readChat(r, r.object(*res, "chat"), into.Chat);
    r.number(*res, "date", into.Date);
    r.text(*res, "text", into.Text);
  }
  return out;
}

}  // namespace vorla::jobs
