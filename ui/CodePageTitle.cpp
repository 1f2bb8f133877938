// The titles of the code pages the table window shows.
#include "ui/CodePageTitle.h"

#include <array>

namespace {

// Lists the code pages to offer, in display order, and builds a title for each from its engine
// name and a system suffix. The span handed out views this constant array, so it stays valid for
// the whole run.
constexpr std::array<TTableCodePage, 13> CodePages = {
    TableCodePage866,  TableCodePage1251, TableCodePage437,  TableCodePage850,  TableCodePage852,
    TableCodePage865,  TableCodePage1250, TableCodePage1252, TableCodePage1253, TableCodePage1254,
    TableCodePage1257, TableCodePageKoi8R, TableCodePageUtf8,
};

}  // namespace

QString CodePageTitle(TTableCodePage codePage) {
  const QString name = QString::fromUtf8(CodePageName(codePage));
  switch (codePage) {
    case TableCodePage866:
    case TableCodePage437:
    case TableCodePage850:
    case TableCodePage852:
    case TableCodePage865: return name + QStringLiteral(" (DOS)");
    case TableCodePageKoi8R:
    case TableCodePageUtf8: return name;
    // Any value not named above also gets this suffix, so a new DOS page needs its own case.
    default: return name + QStringLiteral(" (Windows)");
  }
}

std::span<const TTableCodePage> ShownCodePages() { return CodePages; }
