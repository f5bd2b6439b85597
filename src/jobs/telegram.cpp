/*
 * Posts a message through the Bot API and reduces the result to an optional reason for failure.
 * The token is checked, then the URL is built, then the request goes out, and each step can end
 * the call with its own reason.
 */
#include "jobs/telegram.h"

#include "console/io.h"
#include "util/sanitize.h"
#include "jobs/replies.h"
#include "net/http_client.h"
#include "net/url.h"
#include "util/settings.h"

namespace vorla::jobs {
namespace {

// Bot tokens are digits, a colon and a key of letters, digits, "_" and "-";
// anything else could change the path of the request.
bool fitsInPath(const std::string& token) {
  for (char c : token) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == ':' || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> TelegramSendMessage(const std::string& botToken,
                                               const std::string& chatId,
                                               const std::string& text) {
  // Must come before the token is joined into the path, where a "/" or "?" would change its
  // structure.
  if (!fitsInPath(botToken)) return "the bot token holds characters not allowed in a URL path";
  // Chat and text travel as query parameters, so the request has no body.
  const auto url = net::urlWithQuery(settings::telegramApiUrl() + "/bot" + botToken + "/sendMessage",
                                     {{"chat_id", chatId}, {"text", text}});
  if (!url.ok()) return "invalid address of the Telegram Bot API";

  net::HttpRequest request;
  request.method = "POST";
  request.url = url.value();
  request.headers = {{"Content-Type", "application/json"}};
  const auto reply = net::send(request);
  if (!reply.ok()) return reply.error();

  const auto parsed = parseTelegramReply(reply.value().body);
  if (parsed.error) io::out() << util::shownText(*parsed.error) << "\n";
  // The reply's ok member decides, not the HTTP status.
  if (parsed.value.Ok) return std::nullopt;
  // Even an empty text is a value here, so the caller still sees a failure.
  return parsed.value.Result.Text;
}

}  // namespace vorla::jobs
