#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvex {

// The characters of a UTF-8 text, or nothing when the text is not valid UTF-8.
std::optional<std::u32string> DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view characters);

// The single-byte Windows-1252 code of a character, or nothing when the code page has none.
std::optional<uint8_t> Windows1252Code(char32_t character);

}  // namespace morvex

namespace morvex {

// The Windows-1252 bytes of a UTF-8 text, or nothing when a character has no code there.
std::optional<std::string> Windows1252Bytes(std::string_view utf8);

}  // namespace morvex
