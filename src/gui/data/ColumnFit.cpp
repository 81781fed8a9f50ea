/*
 * Works out column widths. The constructor takes the view's font metrics, its cell padding and the
 * header. add() is called for each cell text and keeps, per column, the widest estimated width and
 * the text that gave it. width() then returns the largest of the scaled designed width, that
 * text's exact width plus padding, and the header's size hint.
 */
#include "ColumnFit.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace
{

// Lines of the 8-point font the widths were drawn for.
constexpr int DesignedLineHeight = 13;

} // namespace

ColumnFit::ColumnFit(const QAbstractItemView *view, const QHeaderView *header)
    : m_fm(view->fontMetrics()), m_header(header), m_padding(cellPadding(view))
{
    // -1 marks a character whose advance is not measured yet; estimate fills each entry on first
    // use.
    m_advance.fill(-1);
}

int ColumnFit::cellPadding(const QAbstractItemView *view)
{
    // The styles draw a cell's text inside this margin on either side and elide beyond it.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return 2 * margin;
}

int ColumnFit::minimum(int designed) const
{
    // Designed widths only grow: with a 20-pixel line the scale is 20/13 ≈ 1.54, so a designed 60
    // gives ceil(92.3) = 93; fonts at or under 13 pixels keep 60.
    const double scale = std::max(1.0, double(m_fm.height()) / DesignedLineHeight);
    return int(std::ceil(designed * scale));
}

int ColumnFit::estimate(const QString &text)
{
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Characters below 0x180 use the cache; any other character is measured every time.
        if (u < m_advance.size()) {
            int &advance = m_advance[u];
            if (advance < 0)
                advance = m_fm.horizontalAdvance(c);
            width += advance;
        } else {
            width += m_fm.horizontalAdvance(c);
        }
    }
    return width;
}

void ColumnFit::add(int column, const QString &text)
{
    if (column >= m_widest.size()) {
        // Both lists grow together so their indices stay aligned; new columns start at width 0
        // with an empty text.
        m_widest.resize(column + 1, 0);
        m_widestText.resize(column + 1);
    }
    const int width = estimate(text);
    // On a tie the first text is kept, and a zero-width text never becomes the widest.
    if (width > m_widest[column]) {
        m_widest[column] = width;
        m_widestText[column] = text;
    }
}

int ColumnFit::width(int column, int designed) const
{
    int content = 0;
    if (column < m_widest.size() && m_widest[column] > 0)
        // Kerning may make the whole text a little wider or narrower than its characters.
        content = std::max(m_widest[column], m_fm.horizontalAdvance(m_widestText[column])) + m_padding + 2;
    const int header = m_header ? m_header->sectionSizeHint(column) : 0;
    return std::max({minimum(designed), content, header});
}

int ColumnFit::lastColumnWidth(const QHeaderView *header, int room, int minimum)
{
    int others = 0;
    // Sums every section but the last. Example: room 500 with the others at 380 gives 120; with
    // the others at 470, a minimum of 60 wins.
    for (int c = 0; c + 1 < header->count(); ++c)
        others += header->sectionSize(c);
    return std::max(minimum, room - others);
}
