#pragma once

#include <QFontMetrics>
#include <QList>
#include <QString>

#include <array>

class QAbstractItemView;
class QHeaderView;

// Widths of list and grid columns as the user needs them. The windows' column widths
// were drawn for a small 8-point font: they are minimums, grown in proportion to the
// running font, and a column grows further to its header and its widest text, so no
// price, size or date is cut to "12 601…".
//
// Noting a text is cheap (the sum of cached character advances), so a list notes every
// row; only the widest text of each column is measured exactly.
class ColumnFit
{
public:
    ColumnFit(const QAbstractItemView *view, const QHeaderView *header);

    // The designed width in the running font.
    int minimum(int designed) const;
    // A text shown in a cell of the column.
    void add(int column, const QString &text);
    // The width that shows the column's header and every noted text whole, never below
    // the minimum for the designed width.
    int width(int column, int designed) const;

    // Horizontal room a cell's text needs besides its own advance.
    static int cellPadding(const QAbstractItemView *view);
    // The width with which the header's last column fills the view's `room`: what the
    // other columns leave, never less than `minimum`.
    static int lastColumnWidth(const QHeaderView *header, int room, int minimum);

private:
    int estimate(const QString &text);

    QFontMetrics m_fm;
    const QHeaderView *m_header;
    int m_padding;
    std::array<int, 0x180> m_advance; // Latin-1 and Latin Extended-A; -1 until measured
    QList<int> m_widest;
    QList<QString> m_widestText;
};
