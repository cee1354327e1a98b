/*
 * Fills numbered placeholders in a single left-to-right pass. Inserted values go straight to the
 * output and are not scanned again, so a value that itself contains "{0}" stays literal.
 */
#include "localization/translation_format.h"

#include <fmt/format.h>

#include <cstdint>

namespace translation_format {

// Reads "{digits}" at text[pos]; on success returns the index and the length of the placeholder.
bool ReadPlaceholder(std::string_view text, size_t pos, size_t& index, size_t& length) {
  size_t i = pos + 1;
  size_t value = 0;
  bool overflow = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    size_t digit = static_cast<size_t>(text[i] - '0');
    // Tests before multiplying, so the sum cannot wrap. After an overflow the loop still runs on
    // to find the closing brace.
    if (value > (SIZE_MAX - digit) / 10) overflow = true;
    else value = value * 10 + digit;
    ++i;
  }
  // "{}", "{a}" and an unclosed "{1" are refused here, and the caller then copies the brace as
  // plain text.
  if (i == pos + 1 || i >= text.size() || text[i] != '}') return false;
  // SIZE_MAX fails the caller's range check, so a huge number is reported as having no value
  // instead of wrapping onto a real index.
  index = overflow ? SIZE_MAX : value;
  // For "{12}" at position 0, i stops at 3 and the length is 4, both braces included.
  length = i - pos + 1;
  return true;
}

}  // namespace translation_format

std::string FormatTranslation(std::string_view text, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    size_t index = 0;
    size_t length = 0;
    if (text[pos] == '{' && translation_format::ReadPlaceholder(text, pos, index, length)) {
      if (index >= values.size())
        throw TranslationFormatError(fmt::format("placeholder {} has no value ({} given)",
                                                 text.substr(pos, length), values.size()));
      out += values[index];
      pos += length;
      continue;
    }
    out += text[pos];
    ++pos;
  }
  return out;
}
