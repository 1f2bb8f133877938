// Finding a table's code page from its language driver byte or its ".cpg" file.
#include "engine/TableCodePage.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "engine/TableLayout.h"
#include "foundation/unitUtils.h"

namespace {

// Only the start of a ".cpg" file is read: the code page names are short.
constexpr int32_t CpgReadLimit = 64;

// Brings a .cpg text to the form the name comparisons expect: a byte order mark followed by "
// cp1251" and a line break becomes "CP1251". The mark goes first, since its bytes are above the
// space and trimming would stop at them.
std::string UpperTrimmed(const std::string& text) {
  std::string s = text;
  if (s.starts_with("\xEF\xBB\xBF")) s.erase(0, 3);  // UTF-8 byte order mark
  // Counts control bytes such as tab, CR, LF and zero as blanks too. The comparison is unsigned,
  // as a signed char from 0x80 up would be negative and pass for a blank.
  const auto blank = [](unsigned char c) { return c <= ' '; };
  while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
  const auto first = std::find_if_not(s.begin(), s.end(), [&](char c) { return blank(static_cast<unsigned char>(c)); });
  s.erase(s.begin(), first);
  // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// An absent file, one that does not open and a failed read all give an empty string, which
// CodePageOfCpgText matches to no code page.
std::string ReadCpgFile(const std::string& path) {
  if (!TFileHandle::Exists(path)) return std::string();
  std::unique_ptr<TFileHandle> file = TFileHandle::NewFile();
  if (!file->Open(path, OpenRead)) return std::string();
  std::string text(CpgReadLimit, '\0');
  const int32_t got = file->Read(text.data(), CpgReadLimit);
  file->Close();
  // Cuts the buffer to the bytes read. A negative count is raised to 0 first, because cast to
  // size_t it would ask for an enormous length.
  text.resize(static_cast<std::size_t>(std::max<int32_t>(got, 0)));
  return text;
}

}  // namespace

// Separate from OtherCodePageOfLanguageDriver because DetectTableCodePage asks this one before the
// .cpg file and the other after it.
std::optional<TTableCodePage> CodePageOfLanguageDriver(uint8_t languageDriver) {
  switch (languageDriver) {
    case 0x26:
    case 0x65: return TableCodePage866;
    case 0x57:
    case 0xC9: return TableCodePage1251;
    default: return std::nullopt;
  }
}

// For 866 and 1251 the byte reads back through CodePageOfLanguageDriver as the same code page; any
// other value gets 0x65 as well.
uint8_t LanguageDriverOf(TTableCodePage codePage) {
  return codePage == TableCodePage1251 ? 0xC9 : 0x65;
}

std::optional<TTableCodePage> OtherCodePageOfLanguageDriver(uint8_t languageDriver) {
  switch (languageDriver) {
    case 0x01: return TableCodePage437;
    case 0x02: return TableCodePage850;
    case 0x03: return TableCodePage1252;
    case 0x64: return TableCodePage852;
    case 0x66: return TableCodePage865;
    case 0xC8: return TableCodePage1250;
    case 0xCA: return TableCodePage1254;
    case 0xCB: return TableCodePage1253;
    case 0xCC: return TableCodePage1257;
    default: return std::nullopt;
  }
}

namespace {

// A Windows code page number: "1252", "CP1252", "CP-1252", "WINDOWS-1252", "WIN1252",
// "ANSI 1252"; a DOS one: "437", "CP437", "IBM437", "OEM 437", "DOS437" and the like.
bool NamesNumber(const std::string& name, const std::string& number, bool windows) {
  if (name == number) return true;
  const std::vector<std::string> prefixes = windows ? std::vector<std::string>{"CP", "CP-", "WINDOWS-", "WIN", "ANSI "}
                                                    : std::vector<std::string>{"CP", "CP-", "IBM", "IBM-", "OEM ", "DOS"};
  // The whole name has to equal prefix plus number, so "CP1251" matches 1251 but "CP12510" does
  // not, nor does "IBM1251", whose prefix belongs to the DOS list.
  return std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return name == p + number; });
}

}  // namespace

std::optional<TTableCodePage> CodePageOfCpgText(const std::string& text) {
  const std::string name = UpperTrimmed(text);
  struct TNamed {
    const char* Number;
    bool Windows;
    TTableCodePage CodePage;
  };
  // The flag picks the prefix list that NamesNumber tries for the number.
  static const TNamed numbered[] = {
      {"1251", true, TableCodePage1251}, {"866", false, TableCodePage866},   {"437", false, TableCodePage437},
      {"850", false, TableCodePage850},  {"852", false, TableCodePage852},   {"865", false, TableCodePage865},
      {"1250", true, TableCodePage1250}, {"1252", true, TableCodePage1252},  {"1253", true, TableCodePage1253},
      {"1254", true, TableCodePage1254}, {"1257", true, TableCodePage1257},
  };
  for (const TNamed& n : numbered)
    if (NamesNumber(name, n.Number, n.Windows)) return n.CodePage;
  // These spellings, and those of UTF-8 below, are compared whole without prefixes, so "CP65001"
  // names nothing.
  for (const char* n : {"KOI8-R", "KOI8R", "KOI8_R", "20866"})
    if (name == n) return TableCodePageKoi8R;
  for (const char* n : {"UTF-8", "UTF8", "65001"})
    if (name == n) return TableCodePageUtf8;
  return std::nullopt;
}

TDetectedCodePage DetectTableCodePage(const uint8_t* header, const std::string& basePath) {
  // The order decides conflicts: byte 0xC9 beside a .cpg of "866" gives 1251 and the file is not
  // read, while byte 0x03 beside a .cpg of "1251" gives 1251 from the file.
  if (const auto named = CodePageOfLanguageDriver(header[LanguageDriverAt]))
    return {*named, TCodePageSource::LanguageDriver};
  if (const auto named = CodePageOfCpgText(ReadCpgFile(basePath + ".cpg")))
    return {*named, TCodePageSource::CpgFile};
  if (const auto named = OtherCodePageOfLanguageDriver(header[LanguageDriverAt]))
    return {*named, TCodePageSource::LanguageDriver};
  // The member defaults of TDetectedCodePage supply the answer here: 866, with Default as its
  // source.
  return {};
}

const char* CodePageName(TTableCodePage codePage) {
  switch (codePage) {
    case TableCodePage1251: return "1251";
    case TableCodePage866: return "866";
    case TableCodePage437: return "437";
    case TableCodePage850: return "850";
    case TableCodePage852: return "852";
    case TableCodePage865: return "865";
    case TableCodePage1250: return "1250";
    case TableCodePage1252: return "1252";
    case TableCodePage1253: return "1253";
    case TableCodePage1254: return "1254";
    case TableCodePage1257: return "1257";
    case TableCodePageKoi8R: return "KOI8-R";
    case TableCodePageUtf8: return "UTF-8";
  }
  // Reached only by a value that is none of the enumerators, such as a number cast to the type.
  return "";
}
