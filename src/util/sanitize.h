#pragma once
// Text that came from outside (a server, a file) on its way to the terminal:
// control characters could clear the screen, set the window title or write to
// the clipboard, so none reaches the terminal raw. The program's own colour
// codes never pass through here.
#include <string>
#include <string_view>

namespace vorla::util {

// The one register of the secrets this process holds (the password, the
// session, identity, access and cluster tokens, the tracker and git-host
// tokens, the chat key, the identity provider's client secret). Each is added
// where it is received or read; shownText, shownLine and withSecretsMasked
// write it as "***", as it stands and percent-encoded (as a form body echoes
// it). Secrets shorter than four bytes are not masked: they would hide
// ordinary words.
void maskInShownText(const std::string& secret);
// Forgets every secret (a test's clean start).
void forgetMaskedSecrets();

// The text with every registered secret masked, nothing else changed: for
// error texts that quote a server's reply before anyone prints them.
std::string withSecretsMasked(std::string_view text);

// Masks the secrets, then replaces each control character (C0 other than tab and line feed, ESC, DEL,
// C1, whether UTF-8 encoded or a stray byte) by "?". Everything else, UTF-8
// text included, is kept.
std::string shownText(std::string_view text);

// Like shownText, on one line: line feeds and tabs are replaced too.
std::string shownLine(std::string_view text);

// Whether the text holds a control character: C0 (tab and line feed
// included), DEL, or C1 whether UTF-8 encoded or a stray byte.
bool hasControlCharacter(std::string_view text);

// Every control character written as \xNN (tab and line feed included), for
// texts that are quoted as they were given, such as a host name.
std::string escapedControls(std::string_view text);

}  // namespace vorla::util
