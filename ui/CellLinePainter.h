// Draws the single-line texts of grid cells. A grid draws hundreds of texts a screen,
// most of them never drawn before; laying each out through the full text engine costs
// several times more than drawing its glyphs. Texts of characters that the font shows
// by themselves are placed from a table of glyphs and of pair advances (kerning
// included) taken once from the text engine's own layout, so they come out with the
// same pixels; other texts take the full layout, kept for the texts drawn last.
// The engine lays a line out in runs of one script each, and kerns only within a run:
// a text of one script (Latin or Cyrillic, with any common characters such as digits,
// blanks and punctuation) is one run, and its pairs are measured in that script.
#pragma once

#include <QFont>
#include <QHash>
#include <QPointF>
#include <QRawFont>
#include <QSizeF>
#include <QStaticText>

#include <cstdint>
#include <vector>

class QPainter;
class QRect;
class QString;

class TCellLinePainter {
public:
  // What drawText with Qt::TextSingleLine and Qt::AlignTop draws of text in area, in
  // the painter's font and pen, against the area's left or right edge (by alignment),
  // clipped by the painter.
  void Draw(QPainter& painter, const QRect& area, Qt::Alignment alignment, const QString& text);

private:
  // One character of the table: its glyph and advance, or none when the character
  // needs the full layout (no glyph of its own in the font, zero or several glyphs).
  enum TScript { CommonScript, LatinScript, CyrillicScript, ScriptCount };
  struct TSlot {
    char16_t Char = 0;
    TScript Script = CommonScript;
    quint32 Glyph = 0;
    qreal Advance = 0;
  };

  static TScript ScriptOf(char16_t c);  // ScriptCount for a script of its own
  void UseFont(const QFont& font);
  // The slot number of the character: 0 when it needs the full layout.
  int SlotOf(char16_t c);
  // The advance from the first character of the pair to the second within a text of
  // the script; NeedsLayout when the pair is shaped as something other than its two
  // glyphs.
  float PairAdvance(TScript script, int first, int second);
  // Glyphs and positions of text from the tables into glyphs_ and positions_, and the
  // text's width; false when a character or a pair needs the full layout.
  bool Place(const QString& text, qreal& width);
  // Calls draw with the line's origin in area, clipped to area where the line of the
  // size given does not fit in it.
  template <typename TDraw>
  static void DrawClipped(QPainter& painter, const QRect& area, const QSizeF& size, bool right,
                          const TDraw& draw);

  static constexpr float NeedsLayout = -1e9f;
  static constexpr int MaxSlots = 254;

  QFont font_;
  bool fontSet_ = false;
  QRawFont rawFont_;
  qreal baseline_ = 0;
  qreal lineHeight_ = 0;
  std::vector<uint8_t> slotOfChar_;  // per UTF-16 unit: 0 unknown, 1 full layout, else slot + 2
  std::vector<TSlot> slots_;
  // Per script, MaxSlots x MaxSlots, NaN until asked (exact: they are 1/64 steps).
  std::vector<float> pairAdvances_[ScriptCount];
  std::vector<quint32> glyphs_;
  std::vector<QPointF> positions_;

  // Texts drawn through the full layout.
  static constexpr qsizetype LaidOutCapacity = 8192;
  struct TLaidOut {
    QStaticText Text;
    qreal Advance = 0;
  };
  QHash<QString, TLaidOut> laidOut_;
};
