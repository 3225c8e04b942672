// Sealing a short secret (a remembered password) for a settings file:
// AES-256-GCM under a key of the user's own, kept in a file of mode 0600 in
// $XDG_CONFIG_HOME/yaochuan/ and made on first use. A sealed text is
// "aesgcm:" followed by base64 of nonce, cipher text and tag, so it fits on
// one settings line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The key file's path.
std::string SecretKeyPath();

// The sealed text; nullopt when no key can be read or made.
std::optional<std::string> SealSecret(std::string_view plain);

// True when `text` has the form SealSecret writes.
bool IsSealedSecret(std::string_view text);

// The plain text; nullopt when `text` is not sealed, was altered, or was
// sealed under another key.
std::optional<std::string> OpenSecret(std::string_view text);
