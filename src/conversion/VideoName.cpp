#include "conversion/VideoName.h"

#include "pc1600/Windows1252.h"

namespace morvex {

namespace {

constexpr std::size_t kMaxNameCharacters = 7;

std::u32string CharactersOf(std::string_view text) {
  if (std::optional<std::u32string> decoded = DecodeUtf8(text)) return *decoded;
  // Not UTF-8: take the bytes as characters so the name can still be shown; the check refuses it.
  return std::u32string(text.begin(), text.end());
}

bool IsControlCharacter(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::string PrepareVideoName(std::string_view text) {
  std::u32string name = CharactersOf(text);
  name = name.substr(0, name.find(U'.'));
  if (name.size() > kMaxNameCharacters) name.resize(kMaxNameCharacters);
  for (char32_t& c : name)
    if (c >= U'a' && c <= U'z') c -= 32;
  return EncodeUtf8(name);
}

std::optional<std::string> VideoNameProblem(const std::string& countName, bool needsCharacters) {
  std::optional<std::u32string> characters = DecodeUtf8(countName);
  if (!characters) return "The video name is not valid text.";
  if (needsCharacters && characters->empty())
    return "The video name has no characters before its first \".\", and the start program "
           "needs one.";
  for (char32_t c : *characters) {
    if (c == U'/') return "The video name must not contain \"/\".";
    if (IsControlCharacter(c)) return "The video name must not contain control characters.";
    if (!Windows1252Code(c))
      return "The video name contains \"" + EncodeUtf8(std::u32string(1, c)) +
             "\", which the PC-1600 cannot store.";
  }
  return std::nullopt;
}

}  // namespace morvex
