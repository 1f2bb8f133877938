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
#include <QPen>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <QRectF>
#include <QStaticText>

#include <cmath>
#include <cstdint>
#include <vector>

class QPainter;
class QString;

class TCellLinePainter {
public:
  // No bound: the painter's own clip is the only one.
  static const QRect Unbounded;

  // What drawText with Qt::TextSingleLine and Qt::AlignTop draws of text in area, in
  // the painter's font and pen, against the area's left or right edge (by alignment),
  // clipped by the painter and to bound. The painter is clipped only where the glyphs
  // could reach out of the clip: a clip costs more than the glyphs of a cell. A frame
  // of coveredFrame pixels around bound is painted over after the line (by the grid's
  // lines), so glyphs may reach into it unclipped.
  void Draw(QPainter& painter, const QRect& area, Qt::Alignment alignment, const QString& text,
            const QRect& bound = Unbounded, int coveredFrame = 0);

  // While deferring, lines that need a clip at their left and right only are kept and
  // drawn by DrawDeferred, which ends deferring: one clip for each column of them (a
  // clip costs the raster engine a table the height of the device). Their pixels are
  // the same as long as nothing else paints where they are drawn until then.
  void BeginDeferring();
  void DrawDeferred(QPainter& painter);

private:
  // One character of the table: its glyph and advance, or none when the character
  // needs the full layout (no glyph of its own in the font, zero or several glyphs).
  enum TScript { CommonScript, LatinScript, CyrillicScript, ScriptCount };
  struct TSlot {
    char16_t Char = 0;
    TScript Script = CommonScript;
    quint32 Glyph = 0;
    qreal Advance = 0;
    QRectF Ink;  // the glyph's bounding box from its origin on the baseline; empty for none
  };

  static TScript ScriptOf(char16_t c);  // ScriptCount for a script of its own
  void UseFont(const QFont& font);
  // The slot number of the character: 0 when it needs the full layout. Inline, as the
  // pair advances: they are looked up for every character painted.
  int SlotOf(char16_t c) {
    const uint8_t known = slotOfChar_[c];
    return known != 0 ? known - 1 : MeasureSlot(c);
  }
  int MeasureSlot(char16_t c);  // a character not seen before
  // The advance from the first character of the pair to the second within a text of
  // the script; NeedsLayout when the pair is shaped as something other than its two
  // glyphs.
  float PairAdvance(TScript script, int first, int second) {
    const std::vector<float>& table = pairAdvances_[script];
    if (!table.empty()) {
      const float advance = table[static_cast<std::size_t>((first - 1) * MaxSlots + second - 1)];
      if (!std::isnan(advance)) return advance;  // measured before
    }
    return MeasurePair(script, first, second);
  }
  float MeasurePair(TScript script, int first, int second);  // a pair not measured before
  // A text placed from the tables: its width, the bounding box of its glyphs from the
  // line's origin (null for none) and the number of glyphs with ink.
  struct TPlaced {
    qreal Width = 0;
    QRectF Ink;
    int Glyphs = 0;
  };
  // The glyphs with ink of text and their positions from the tables into glyphs_ and
  // positions_; false when a character or a pair needs the full layout.
  bool Place(const QString& text, TPlaced& placed);
  // Whether the glyphs of the bounding box ink, drawn at the line's origin at, certainly
  // leave no pixel outside allowed.
  bool InkWithin(const QPainter& painter, const QPointF& at, const QRectF& ink,
                 const QRect& allowed) const;
  // Calls draw with the line's origin at, clipped to bound, and to area unless the line
  // fits in it; without a clip where the line's glyphs of the bounding box ink (null
  // when not known) keep within them, or within the covered frame around bound.
  // While deferring, a line that needs the clip at its left and right only is given
  // to defer (when not null) with the strip it is to be clipped to.
  template <typename TDraw, typename TDefer>
  void DrawClipped(QPainter& painter, const QRect& area, const QRect& bound, int coveredFrame,
                   bool fits, const QPointF& at, const QRectF* ink, const TDraw& draw,
                   const TDefer& defer) const;
  // Keeps the first glyphs of glyphs_ and positions_, to be drawn at at in the
  // painter's pen, clipped to strip.
  void Defer(const QPainter& painter, const QPointF& at, int glyphs, const QRect& strip);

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

  struct TDeferred {
    QRect Strip;
    QPointF At;
    QPen Pen;
    QRawFont Font;
    std::size_t First = 0, Count = 0;  // in deferredGlyphs_ and deferredPositions_
  };
  bool deferring_ = false;
  std::vector<TDeferred> deferred_;
  std::vector<quint32> deferredGlyphs_;
  std::vector<QPointF> deferredPositions_;

  // Texts drawn through the full layout.
  static constexpr qsizetype LaidOutCapacity = 8192;
  struct TLaidOut {
    QStaticText Text;
    qreal Advance = 0;
  };
  QHash<QString, TLaidOut> laidOut_;
};
