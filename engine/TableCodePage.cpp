// Finding a table's code page from its language driver byte or its ".cpg" file.
#include "engine/TableCodePage.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "engine/TableLayout.h"
#include "foundation/unitUtils.h"

namespace {

// Only the start of a ".cpg" file is read: the code page names are short.
constexpr int32_t CpgReadLimit = 64;

std::string UpperTrimmed(const std::string& text) {
  std::string s = text;
  if (s.starts_with("\xEF\xBB\xBF")) s.erase(0, 3);  // UTF-8 byte order mark
  const auto blank = [](unsigned char c) { return c <= ' '; };
  while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
  const auto first = std::find_if_not(s.begin(), s.end(), [&](char c) { return blank(static_cast<unsigned char>(c)); });
  s.erase(s.begin(), first);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string ReadCpgFile(const std::string& path) {
  if (!TFileHandle::Exists(path)) return std::string();
  std::unique_ptr<TFileHandle> file = TFileHandle::NewFile();
  if (!file->Open(path, OpenRead)) return std::string();
  std::string text(CpgReadLimit, '\0');
  const int32_t got = file->Read(text.data(), CpgReadLimit);
  file->Close();
  text.resize(static_cast<std::size_t>(std::max<int32_t>(got, 0)));
  return text;
}

}  // namespace

std::optional<TTableCodePage> CodePageOfLanguageDriver(uint8_t languageDriver) {
  switch (languageDriver) {
    case 0x26:
    case 0x65: return TableCodePage866;
    case 0x57:
    case 0xC9: return TableCodePage1251;
    default: return std::nullopt;
  }
}

uint8_t LanguageDriverOf(TTableCodePage codePage) {
  return codePage == TableCodePage1251 ? 0xC9 : 0x65;
}

std::optional<TTableCodePage> CodePageOfCpgText(const std::string& text) {
  const std::string name = UpperTrimmed(text);
  for (const char* n : {"1251", "CP1251", "CP-1251", "WINDOWS-1251", "WIN1251", "ANSI 1251"})
    if (name == n) return TableCodePage1251;
  for (const char* n : {"866", "CP866", "CP-866", "IBM866", "IBM-866", "OEM 866", "DOS866"})
    if (name == n) return TableCodePage866;
  return std::nullopt;
}

TDetectedCodePage DetectTableCodePage(const uint8_t* header, const std::string& basePath) {
  if (const auto named = CodePageOfLanguageDriver(header[LanguageDriverAt]))
    return {*named, TCodePageSource::LanguageDriver};
  if (const auto named = CodePageOfCpgText(ReadCpgFile(basePath + ".cpg")))
    return {*named, TCodePageSource::CpgFile};
  return {};
}
