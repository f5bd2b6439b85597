#pragma once
// The notice of a queued job, posted to a chat through the Telegram Bot API.
#include <optional>
#include <string>

namespace vorla::jobs {

// Posts text to the chat. No value when the message was delivered; otherwise
// the reason: the transport's error, or the service's result text (often empty).
// A bot token with characters that could leave its URL path segment is refused
// before anything is sent.
std::optional<std::string> TelegramSendMessage(const std::string& botToken,
                                               const std::string& chatId,
                                               const std::string& text);

}  // namespace vorla::jobs
