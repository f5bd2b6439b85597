#pragma once
// Reading the replies of the job endpoint and of the chat service: the
// members a reply needs are read, whatever else it holds; a reply that does
// not fit gives a text that names it next to whatever could be read.
#include <cstdint>
#include <optional>
#include <string>

#include "jobs/pipeline_args.h"

namespace vorla::jobs {

struct telegramChat {
  int64_t ID = 0;
  std::string Title;
  std::string Username;
  std::string Type;
};

struct telegramResult {
  int64_t MessageID = 0;
  telegramChat SenderChat;
  telegramChat Chat;
  int64_t Date = 0;
  std::string Text;
};

// The chat service's reply to sendMessage; only Ok and Result.Text are used.
struct telegramResStruct {
  bool Ok = false;
  telegramResult Result;
};

// No error type: the caller uses whatever could be read even when a member
// did not fit, and shows the text beside it.
template <class T>
struct PartialRead {
  T value;
  std::optional<std::string> error;  // names the reply and what did not fit
};

PartialRead<SetJobRes> parseSetJobRes(const std::string& body);
PartialRead<telegramResStruct> parseTelegramReply(const std::string& body);

}  // namespace vorla::jobs
