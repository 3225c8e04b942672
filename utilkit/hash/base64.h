// Base64 with the standard alphabet and "=" padding, no line breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace uk {

std::string Base64Encode(std::string_view bytes);
// Decodes up to the first "=" or the first character outside the alphabet;
// a trailing group of two or three characters still gives its bytes.
std::string Base64Decode(std::string_view text);

// The pieces the exports build on, so that a text is encoded or decoded in
// one pass without copies: `in` holds `size` bytes (a multiple of three for
// the triples), `out` room for four characters per three bytes begun.
void Base64EncodeTriples(const uint8_t* in, size_t size, char16_t* out);
void Base64EncodeTriples(const uint8_t* in, size_t size, char* out);
// The last one or two bytes, with padding.
void Base64EncodeTail(const uint8_t* in, size_t size, char16_t* out);
void Base64EncodeTail(const uint8_t* in, size_t size, char* out);
// Decodes `text` into `out` (room for three bytes per four characters, plus
// two) up to its first "=" or foreign character (any unit above 0x7F counts
// as foreign); returns the bytes written.
size_t Base64DecodeInto(std::u16string_view text, char* out);
size_t Base64DecodeInto(std::string_view text, char* out);
// Decodes `text` as Base64Decode does and reads the bytes as UTF-8 text up to
// the first zero byte (malformed bytes as U+FFFD) into `out`, in one pass
// for the ASCII text that is the common case.
void Base64DecodeText(std::u16string_view text, std::u16string& out);

}  // namespace uk
