#include "ui/CellLinePainter.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

const QRect TCellLinePainter::Unbounded(QPoint(INT_MIN / 4, INT_MIN / 4),
                                        QPoint(INT_MAX / 4, INT_MAX / 4));

namespace {

// Pixels a glyph's image may reach past its bounding box rounded out to whole pixels:
// the font engine widens the images of subpixel (LCD) antialiasing by one pixel on
// each side for its colour filter.
constexpr int InkMargin = 1;

bool HasControlCharacters(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// A layout of text on one line, as drawText lays it out.
class TLaidOutLine {
public:
  TLaidOutLine(const QString& text, const QFont& font) : layout_(text, font) {
    layout_.beginLayout();
    QTextLine line = layout_.createLine();
    line.setLineWidth(std::numeric_limits<int>::max() / 2);
    layout_.endLayout();
  }
  QList<QGlyphRun> Runs() const { return layout_.glyphRuns(); }
  qreal Height() const { return layout_.lineAt(0).height(); }

private:
  QTextLayout layout_;
};

QList<QGlyphRun> LineRuns(const QString& text, const QFont& font) {
  return TLaidOutLine(text, font).Runs();
}

}  // namespace

TCellLinePainter::TScript TCellLinePainter::ScriptOf(char16_t c) {
  switch (QChar::script(c)) {
    case QChar::Script_Common: return CommonScript;
    case QChar::Script_Latin: return LatinScript;
    case QChar::Script_Cyrillic: return CyrillicScript;
    default: return ScriptCount;
  }
}

void TCellLinePainter::UseFont(const QFont& font) {
  if (fontSet_ && font == font_) return;
  font_ = font;
  fontSet_ = true;
  rawFont_ = QRawFont::fromFont(font);
  lineHeight_ = TLaidOutLine(QStringLiteral("x"), font).Height();
  baseline_ = std::numeric_limits<qreal>::quiet_NaN();
  slotOfChar_.assign(0x10000, 0);
  slots_.clear();
  for (auto& advances : pairAdvances_) advances.clear();
  laidOut_.clear();
}

int TCellLinePainter::MeasureSlot(char16_t c) {
  int slot = 0;
  // A character stands by itself when the engine lays it out as one glyph of the
  // font itself (not of a fallback font), on the common baseline.
  const TScript script = ScriptOf(c);
  const QList<QGlyphRun> runs = rawFont_.isValid() && script != ScriptCount &&
                                        slots_.size() < MaxSlots
                                    ? LineRuns(QString(QChar(c)), font_)
                                    : QList<QGlyphRun>();
  if (runs.size() == 1 && runs[0].rawFont() == rawFont_ && runs[0].glyphIndexes().size() == 1 &&
      runs[0].positions()[0].x() == 0) {
    const qreal y = runs[0].positions()[0].y();
    if (std::isnan(baseline_)) baseline_ = y;
    const quint32 glyph = runs[0].glyphIndexes()[0];
    if (y == baseline_ && glyph != 0) {
      const QList<QPointF> advances = rawFont_.advancesForGlyphIndexes(QList<quint32>{glyph});
      slots_.push_back({c, script, glyph, advances.isEmpty() ? 0 : advances[0].x(),
                        rawFont_.boundingRect(glyph)});
      slot = static_cast<int>(slots_.size());
    }
  }
  slotOfChar_[c] = static_cast<uint8_t>(slot + 1);
  return slot;
}

float TCellLinePainter::MeasurePair(TScript script, int first, int second) {
  std::vector<float>& table = pairAdvances_[script];
  if (table.empty()) table.assign(MaxSlots * MaxSlots, std::numeric_limits<float>::quiet_NaN());
  float& advance = table[static_cast<std::size_t>((first - 1) * MaxSlots + second - 1)];
  if (!std::isnan(advance)) return advance;
  advance = NeedsLayout;
  // The pair as the engine shapes it in a run of the script (behind a letter of it):
  // the same two glyphs (no ligature), the second placed at the first one's advance
  // with the pair's kerning.
  static constexpr char16_t ScriptLetter[ScriptCount] = {0, u'n', u'\u043D'};
  QString text;
  if (ScriptLetter[script] != 0) text += QChar(ScriptLetter[script]);
  const qsizetype at = text.size();
  text += QChar(slots_[first - 1].Char);
  text += QChar(slots_[second - 1].Char);
  const QList<QGlyphRun> runs = LineRuns(text, font_);
  if (runs.size() != 1 || runs[0].rawFont() != rawFont_) return advance;
  const QList<quint32> glyphs = runs[0].glyphIndexes();
  const QList<QPointF> positions = runs[0].positions();
  if (glyphs.size() != text.size() || glyphs[at] != slots_[first - 1].Glyph ||
      glyphs[at + 1] != slots_[second - 1].Glyph || positions[at].y() != baseline_ ||
      positions[at + 1].y() != baseline_)
    return advance;
  advance = static_cast<float>(positions[at + 1].x() - positions[at].x());
  return advance;
}

bool TCellLinePainter::Place(const QString& text, TPlaced& placed) {
  const qsizetype n = text.size();
  glyphs_.resize(static_cast<std::size_t>(n));
  positions_.resize(static_cast<std::size_t>(n));
  TScript script = CommonScript;
  for (qsizetype i = 0; i < n; ++i) {
    const int slot = SlotOf(text[i].unicode());
    if (slot == 0) return false;
    const TScript own = slots_[slot - 1].Script;
    if (own == CommonScript) continue;
    if (script != CommonScript && own != script) return false;
    script = own;
  }
  qreal x = 0;
  int previous = 0;
  qreal left = std::numeric_limits<qreal>::max(), right = std::numeric_limits<qreal>::lowest();
  qreal top = left, bottom = right;
  std::size_t inked = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const int slot = slotOfChar_[text[i].unicode()] - 1;
    if (previous != 0) {
      const float advance = PairAdvance(script, previous, slot);
      if (advance == NeedsLayout) return false;
      x += advance;
    }
    // Glyphs without ink (blanks, the padding of character fields) take their advance
    // only: the engine would look each up to draw nothing.
    const TSlot& own = slots_[slot - 1];
    if (!own.Ink.isEmpty()) {
      glyphs_[inked] = own.Glyph;
      positions_[inked] = QPointF(x, baseline_);
      ++inked;
      left = std::min(left, x + own.Ink.left());
      right = std::max(right, x + own.Ink.right());
      top = std::min(top, own.Ink.top());
      bottom = std::max(bottom, own.Ink.bottom());
    }
    previous = slot;
  }
  placed.Width = x + slots_[previous - 1].Advance;
  placed.Ink = inked > 0 ? QRectF(QPointF(left, baseline_ + top), QPointF(right, baseline_ + bottom))
                         : QRectF();
  placed.Glyphs = static_cast<int>(inked);
  return true;
}

bool TCellLinePainter::InkWithin(const QPainter& painter, const QPointF& at, const QRectF& ink,
                                 const QRect& allowed) const {
  // The glyph boxes hold for the font's own glyphs at its size, on whole pixels: not
  // for glyphs the engine slants or thickens itself, nor scaled or on fractions.
  if (font_.style() != QFont::StyleNormal || font_.weight() > QFont::Medium) return false;
  const QTransform& device = painter.deviceTransform();
  if (device.type() > QTransform::TxTranslate || device.dx() != std::floor(device.dx()) ||
      device.dy() != std::floor(device.dy()))
    return false;
  // Rounded out: a glyph placed at a fraction of a pixel covers the pixels its box
  // touches there.
  const QRect pixels =
      ink.translated(at).toAlignedRect().adjusted(-InkMargin, -InkMargin, InkMargin, InkMargin);
  return allowed.contains(pixels);
}

void TCellLinePainter::Draw(QPainter& painter, const QRect& area, Qt::Alignment alignment,
                            const QString& text, const QRect& bound, int coveredFrame) {
  if (text.isEmpty()) return;  // the line layout draws nothing
  UseFont(painter.font());
  const bool right = alignment & Qt::AlignRight;
  // Line breaks and tabs need the line layout (shown as blanks), which clips the line
  // to area itself; a right-aligned line hangs its trailing blanks past the edge.
  if (HasControlCharacters(text)) {
    DrawClipped(
        painter, area, bound, coveredFrame, true, QPointF(), nullptr,
        [&](const QPointF&) {
          painter.drawText(area, static_cast<int>(alignment | Qt::AlignTop) | Qt::TextSingleLine,
                           text);
        },
        nullptr);
    return;
  }
  // The line layout clips a line to its area only when the line does not fit in it.
  const auto fits = [&](const QSizeF& size) {
    return size.width() <= area.width() && size.height() <= area.height();
  };
  const auto origin = [&](qreal width) {
    return QPointF(right ? area.left() + area.width() - width : area.left(), area.top());
  };
  const bool trailingBlank = right && (text.back() == QChar(' ') || text.back() == QChar(0xA0));
  TPlaced placed;
  if (!trailingBlank && Place(text, placed)) {
    if (placed.Glyphs == 0) return;  // blanks only
    QGlyphRun run;
    run.setRawFont(rawFont_);
    run.setRawData(glyphs_.data(), positions_.data(), placed.Glyphs);
    DrawClipped(
        painter, area, bound, coveredFrame, fits(QSizeF(placed.Width, lineHeight_)),
        origin(placed.Width), &placed.Ink, [&](const QPointF& at) { painter.drawGlyphRun(at, run); },
        [&](const QPointF& at, const QRect& strip) { Defer(painter, at, placed.Glyphs, strip); });
    return;
  }
  if (laidOut_.size() >= LaidOutCapacity) laidOut_.clear();
  auto it = laidOut_.find(text);
  if (it == laidOut_.end()) {
    TLaidOut line{QStaticText(text), QFontMetricsF(font_).horizontalAdvance(text)};
    line.Text.setTextFormat(Qt::PlainText);
    line.Text.prepare(QTransform(), font_);
    it = laidOut_.insert(text, line);
  }
  // The line is placed by its advance; the laid-out size also counts the overhang of
  // a last glyph that reaches past its advance.
  const TLaidOut& line = *it;
  DrawClipped(painter, area, bound, coveredFrame,
              fits(QSizeF(line.Advance, line.Text.size().height())), origin(line.Advance), nullptr,
              [&](const QPointF& at) { painter.drawStaticText(at, line.Text); }, nullptr);
}

template <typename TDraw, typename TDefer>
void TCellLinePainter::DrawClipped(QPainter& painter, const QRect& area, const QRect& bound,
                                   int coveredFrame, bool fits, const QPointF& at,
                                   const QRectF* ink, const TDraw& draw,
                                   const TDefer& defer) const {
  const bool bounded = bound != Unbounded;
  // Where a clip's edge lies on the bound's, the covered frame beyond it may take ink.
  const auto allowed = [&](const QRect& clip) {
    return clip.adjusted(clip.left() == bound.left() ? -coveredFrame : 0,
                         clip.top() == bound.top() ? -coveredFrame : 0,
                         clip.right() == bound.right() ? coveredFrame : 0,
                         clip.bottom() == bound.bottom() ? coveredFrame : 0);
  };
  const bool inkWithin =
      ink != nullptr && (!bounded || InkWithin(painter, at, *ink, allowed(bound))) &&
      (fits || (area.isValid() && InkWithin(painter, at, *ink, allowed(area))));
  if (inkWithin || (fits && !bounded)) return draw(at);
  // A line whose glyphs keep within the clip's rows needs the clip on its left and
  // right only: deferred, it shares that clip with the other lines of its column (a
  // line without a bound may be drawn under a clip of the painter's that ends first).
  if constexpr (!std::is_null_pointer_v<TDefer>) {
    if (deferring_ && bounded && ink != nullptr && (fits || area.isValid())) {
      const QRect clip = fits ? bound : bound & area;
      const QRect rows = allowed(clip);
      if (InkWithin(painter, at, *ink,
                    QRect(QPoint(Unbounded.left(), rows.top()), QPoint(Unbounded.right(), rows.bottom())))) {
        return defer(at, QRect(QPoint(clip.left(), rows.top()), QPoint(clip.right(), rows.bottom())));
      }
    }
  }
  painter.save();
  if (bounded) painter.setClipRect(bound, Qt::IntersectClip);
  if (!fits) painter.setClipRect(area, Qt::IntersectClip);
  draw(at);
  painter.restore();
}

void TCellLinePainter::BeginDeferring() { deferring_ = true; }

void TCellLinePainter::Defer(const QPainter& painter, const QPointF& at, int glyphs,
                             const QRect& strip) {
  const auto count = static_cast<std::size_t>(glyphs);
  deferred_.push_back({strip, at, painter.pen(), rawFont_, deferredGlyphs_.size(), count});
  deferredGlyphs_.insert(deferredGlyphs_.end(), glyphs_.begin(), glyphs_.begin() + glyphs);
  deferredPositions_.insert(deferredPositions_.end(), positions_.begin(),
                            positions_.begin() + glyphs);
}

void TCellLinePainter::DrawDeferred(QPainter& painter) {
  deferring_ = false;
  // In columns: one clip for the lines of the same left and right.
  std::stable_sort(deferred_.begin(), deferred_.end(), [](const TDeferred& a, const TDeferred& b) {
    return std::pair(a.Strip.left(), a.Strip.right()) < std::pair(b.Strip.left(), b.Strip.right());
  });
  for (auto first = deferred_.begin(); first != deferred_.end();) {
    auto last = first;
    int top = first->Strip.top(), bottom = first->Strip.bottom();
    while (last != deferred_.end() && last->Strip.left() == first->Strip.left() &&
           last->Strip.right() == first->Strip.right()) {
      top = std::min(top, last->Strip.top());
      bottom = std::max(bottom, last->Strip.bottom());
      ++last;
    }
    painter.save();
    painter.setClipRect(QRect(QPoint(first->Strip.left(), top), QPoint(first->Strip.right(), bottom)),
                        Qt::IntersectClip);
    for (; first != last; ++first) {
      if (painter.pen() != first->Pen) painter.setPen(first->Pen);
      QGlyphRun run;
      run.setRawFont(first->Font);
      run.setRawData(deferredGlyphs_.data() + first->First, deferredPositions_.data() + first->First,
                     static_cast<int>(first->Count));
      painter.drawGlyphRun(first->At, run);
    }
    painter.restore();
  }
  deferred_.clear();
  deferredGlyphs_.clear();
  deferredPositions_.clear();
}
