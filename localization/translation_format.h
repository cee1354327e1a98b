#pragma once
// Formatting of translated texts: numbered placeholders "{0}", "{1}", ... are replaced by the values given,
// in order; everything else, braces included, is literal text. A placeholder whose number has no value is an
// error, so a translation that does not fit the values its caller passes is noticed instead of shown half done.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TranslationFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws TranslationFormatError for a placeholder without a value.
std::string FormatTranslation(std::string_view text, const std::vector<std::string>& values);
