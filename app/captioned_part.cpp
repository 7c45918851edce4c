/*
 * Builds a caption column of adjustable width beside an area that takes the remaining width.
 * LabelWidthNeeded reports what the caption requires and SetLabelColumnWidth fixes the column, so
 * the owner can measure several parts before giving them one width.
 */
#include "app/captioned_part.h"

#include "ui/design_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorlin {

CaptionedPart::CaptionedPart(const Names &names, const QString &caption, int designedTop, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(names.part);
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    m_column = new QWidget(this);
    m_column->setObjectName(names.column);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, Scaled(designedTop), 2, 0);
    m_caption = new QLabel(caption, m_column);
    m_caption->setObjectName(names.caption);
    m_caption->setFont(SansSerifFont(15));
    column->addWidget(m_caption, 0, Qt::AlignRight | Qt::AlignTop);
    column->addStretch(1);
    columns->addWidget(m_column);

    m_area = new QWidget(this);
    m_area->setObjectName(names.area);
    columns->addWidget(m_area, 1);
}

int CaptionedPart::LabelWidthNeeded() const
{
    // The 2 is the right margin of the column's layout, unscaled there too, and has to match it: a
    // caption 60 wide needs 62.
    return m_caption->sizeHint().width() + 2;
}

void CaptionedPart::SetLabelColumnWidth(int width)
{
    m_column->setFixedWidth(width);
}

} // namespace quorlin
