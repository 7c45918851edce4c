#pragma once

#include <QWidget>

class QLabel;

namespace quorlin {

// A part of the main window in two columns: its caption at the right of the left column, under
// the banner's logo, and its controls in the area beside it. The window gives both parts' left
// columns one width.
class CaptionedPart : public QWidget
{
public:
    struct Names
    {
        QString part;
        QString column;
        QString caption;
        QString area;
    };
    // The caption's top at `designedTop`, in the design unit.
    CaptionedPart(const Names &names, const QString &caption, int designedTop, QWidget *parent);

    // The caption's width, and the 2 pixels it keeps from the column's right edge.
    int LabelWidthNeeded() const;
    void SetLabelColumnWidth(int width);

protected:
    QLabel *Caption() const { return m_caption; }
    QWidget *Area() const { return m_area; }

private:
    QWidget *m_column = nullptr;
    QLabel *m_caption = nullptr;
    QWidget *m_area = nullptr;
};

} // namespace quorlin
