/*
 * Builds a five-field table image in memory, writes it to disk, opens it through the table engine
 * and exports it, so a test sees both the returned result and the bytes that reached the file. The
 * code page is detected from the written header, which ties the language driver byte set in the
 * image to the way the export reads its texts.
 */
#include "tests/export/ExportFixture.h"

#include "engine/DBF_File.h"
#include "engine/TableCodePage.h"
#include "tests/support/CyrillicText.h"
#include "tests/support/TempDir.h"

TTableImage SmallExportTable(bool cp1251) {
  const auto text = [cp1251](const std::string& utf8) { return cp1251 ? Utf8To1251(utf8) : Utf8To866(utf8); };
  TTableImage image(TextFormatVersion | MemoFileBit);
  image.Field("NAME", 'C', 12).Field("SUM", 'N', 8, 2).Field("DAY", 'D', 8).Field("OK", 'L', 1).Field("NOTE", 'M', 10);
  // Takes bytes already in the table's code page: "Ёж, \"я\"" is 7 bytes there but 10 in UTF-8, so
  // padding before the conversion would leave the field short of 12.
  auto pad = [](std::string bytes, size_t width) {
    bytes.resize(width, ' ');
    return bytes;
  };
  image.Record(pad(text("Ёж, \"я\""), 12) + "   12.50" + "20240305" + "T" + "         1");
  image.Record(pad("del", 12) + "    -.50" + "        " + "?" + "          ", '*');
  image.Record(pad("x;y", 12) + "*******" + " " + "20241340" + "F" + "          ");
  image.MemoBlocks(text("a\r\nb") + "\x1A\x1A");
  image.SetByte(LanguageDriverAt, cp1251 ? 0xC9 : 0x65);
  return image;
}

TExportRun ExportSmallTable(const std::string& folder, TTableImage image, const TExportOptions& options) {
  const std::string base = folder + "/t";
  image.WriteTo(base);
  TDBF_Data table(base, "r", 0, true, true);
  if (!table.IsOpen()) throw std::runtime_error("the test table does not open");
  uint8_t header[TableHeaderBytes];
  table.GetHeader(header);
  TExportRun run;
  run.Result = ExportTable(table, DetectTableCodePage(header, base).CodePage, options, folder + "/out");
  run.Output = ReadFileBytes(folder + "/out");
  return run;
}
