/*
 * Lays out the controls of a search and turns clicks into signals. The constructor builds two
 * rows, the Tab order and the connections; Search and Deep search send the same searchRequested,
 * with a flag to tell them apart. The signal carries no keywords or site: those are read through
 * Keywords, Choice and DeepSite. ShowState brings back the state of the run, which decides the
 * buttons that can be clicked, and the site box stays empty until SetDeepSites fills it.
 */
#include "app/search_bar.h"

#include "sentences/run_sentences.h"
#include "ui/design_scale.h"
#include "ui/designed_button.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorlin {

namespace {

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption, QSize designed)
{
    // The size is the design's and is passed on unscaled, unlike the widths set with Scaled below.
    auto *button = new DesignedButton(caption, designed, parent);
    button->setObjectName(name);
    return button;
}

// A row of controls with the designed gaps between them, the rest of the width left free.
QHBoxLayout *Row(std::initializer_list<std::pair<QWidget *, int>> controls)
{
    // The layout has no parent yet: addLayout in the constructor hands it to the column of rows,
    // while the controls are already children of the area.
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    for (const auto &[control, gapBefore] : controls) {
        if (gapBefore > 0)
            row->addSpacing(Scaled(gapBefore));
        row->addWidget(control);
    }
    row->addStretch(1);
    return row;
}

// A screen reader takes a drop-down box's name from a label beside it, not from the box, which
// Qt names by its current item: a hidden sibling label names it without showing.
void NameForScreenReaders(QComboBox *box, const QString &name)
{
    box->setAccessibleName(name);
    // The box needs its parent and object name before this: the label becomes its sibling and is
    // named after it, as combinatorBoxLabel is after combinatorBox.
    auto *label = new QLabel(name, box->parentWidget());
    label->setObjectName(box->objectName() + QStringLiteral("Label"));
    label->setBuddy(box);
    label->hide();
}

} // namespace

// The caption level with the keywords.
SearchBar::SearchBar(QWidget *parent)
    : CaptionedPart({QStringLiteral("searchRows"), QStringLiteral("keywordsLabelColumn"),
                     QStringLiteral("keywordsLabel"), QStringLiteral("searchControls")},
                    tr("Enter keyword(s)"), 11, parent)
{
    QWidget *controls = Area();
    auto *rows = new QVBoxLayout(controls);
    rows->setContentsMargins(0, Scaled(9), 0, Scaled(5));
    rows->setSpacing(Scaled(10));

    m_keywordsEdit = new QLineEdit(controls);
    m_keywordsEdit->setObjectName(QStringLiteral("keywordsEdit"));
    m_keywordsEdit->setAccessibleName(tr("Enter keyword(s)"));
    m_keywordsEdit->setMinimumWidth(Scaled(203));
    m_keywordsEdit->setFixedHeight(DesignedHeight(m_keywordsEdit, 23));
    Caption()->setBuddy(m_keywordsEdit);

    m_combinatorBox = new QComboBox(controls);
    m_combinatorBox->setObjectName(QStringLiteral("combinatorBox"));
    NameForScreenReaders(m_combinatorBox, tr("Match any or all keywords"));
    // Shown in the user's language, kept by their stored names.
    for (const auto choice : {Combinator::Or, Combinator::And})
        m_combinatorBox->addItem(RunSentences::ShownName(choice), QVariant::fromValue(choice));
    // Or was added first, so it is the choice until the user or SetQuery picks another.
    m_combinatorBox->setCurrentIndex(0);
    // As designed, wider for a longer name of the choice.
    const QFontMetrics metrics = m_combinatorBox->fontMetrics();
    // Measured once both items are in. At a scale where Scaled leaves numbers as they are, a
    // longest name of 20 pixels keeps the designed 59, since 20 + 30 is 50, and one of 40 widens
    // the box to 70.
    const int longest = std::max(metrics.horizontalAdvance(m_combinatorBox->itemText(0)),
                                 metrics.horizontalAdvance(m_combinatorBox->itemText(1)));
    m_combinatorBox->setFixedWidth(std::max(Scaled(59), longest + Scaled(30)));
    m_combinatorBox->setFixedHeight(DesignedHeight(m_combinatorBox, 23));

    m_searchButton = MakeButton(controls, QStringLiteral("searchButton"), tr("Search"), {76, 21});
    m_nextButton = MakeButton(controls, QStringLiteral("nextButton"), tr("Next"), {66, 21});
    m_stopButton = MakeButton(controls, QStringLiteral("stopButton"), tr("Stop"), {75, 21});
    m_exitButton = MakeButton(controls, QStringLiteral("exitButton"), tr("Exit"), {75, 21});
    // The number beside a control is the gap before it in the design's units: Search stands 9 from
    // the AND/OR box, and the first control has none.
    rows->addLayout(Row({{m_keywordsEdit, 0},
                         {m_combinatorBox, 3},
                         {m_searchButton, 9},
                         {m_nextButton, 4},
                         {m_stopButton, 2},
                         {m_exitButton, 2}}));

    m_deepSiteBox = new QComboBox(controls);
    m_deepSiteBox->setObjectName(QStringLiteral("deepSiteBox"));
    NameForScreenReaders(m_deepSiteBox, tr("Deep search site"));
    m_deepSiteBox->setMinimumWidth(Scaled(266));
    m_deepSiteBox->setFixedHeight(DesignedHeight(m_deepSiteBox, 23));
    // A long address does not widen the window: the box keeps its width and the list shows it.
    m_deepSiteBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_deepSearchButton = MakeButton(controls, QStringLiteral("deepSearchButton"), tr("Deep search"), {91, 22});
    rows->addLayout(Row({{m_deepSiteBox, 0}, {m_deepSearchButton, 7}}));

    // A call links one pair, so the calls together build the chain, left to right and then down to
    // the second row. A new control has to be linked in at its place here.
    setTabOrder(m_keywordsEdit, m_combinatorBox);
    setTabOrder(m_combinatorBox, m_searchButton);
    setTabOrder(m_searchButton, m_nextButton);
    setTabOrder(m_nextButton, m_stopButton);
    setTabOrder(m_stopButton, m_exitButton);
    setTabOrder(m_exitButton, m_deepSiteBox);
    setTabOrder(m_deepSiteBox, m_deepSearchButton);

    connect(m_searchButton, &QPushButton::clicked, this, [this] { Q_EMIT searchRequested(false); });
    connect(m_deepSearchButton, &QPushButton::clicked, this, [this] { Q_EMIT searchRequested(true); });
    // Enter in the keywords starts a quick search, as a click on Search would.
    connect(m_keywordsEdit, &QLineEdit::returnPressed, this, [this] {
        // During a run ShowState has disabled Search, and Enter then does nothing. Going through
        // click() keeps one place that asks for a quick search.
        if (m_searchButton->isEnabled())
            m_searchButton->click();
    });
    connect(m_stopButton, &QPushButton::clicked, this, &SearchBar::stopRequested);
    connect(m_nextButton, &QPushButton::clicked, this, &SearchBar::nextRequested);
    connect(m_exitButton, &QPushButton::clicked, this, &SearchBar::exitRequested);
}

QString SearchBar::Keywords() const
{
    return m_keywordsEdit->text();
}

Combinator SearchBar::Choice() const
{
    // Read from the item's data, not from its text, which changes with the user's language.
    return m_combinatorBox->currentData().value<Combinator>();
}

void SearchBar::SetQuery(const QString &keywords, Combinator choice)
{
    m_keywordsEdit->setText(keywords);
    // findData gives -1 for a choice the box does not hold; the lower bound of 0 then selects Or
    // instead of leaving nothing chosen.
    m_combinatorBox->setCurrentIndex(std::max(0, m_combinatorBox->findData(QVariant::fromValue(choice))));
}

QString SearchBar::DeepSite() const
{
    return m_deepSiteBox->currentText();
}

void SearchBar::SetDeepSites(const QList<SiteRow> &sites, bool select)
{
    // The whole list is replaced, so an earlier choice is lost even when its site is among the new
    // ones.
    m_deepSiteBox->clear();
    for (const SiteRow &site : sites)
        m_deepSiteBox->addItem(site.address, site.forum);
    // Set in either case: an empty box chooses its first item by itself when one is added, so
    // without the -1 a site would be chosen though `select` is false.
    m_deepSiteBox->setCurrentIndex(select && !sites.isEmpty() ? 0 : -1);
}

void SearchBar::ShowState(SearchController::State state)
{
    // Stop is enabled in every state but Idle, so a run that an error left in its searching state
    // can still be ended. In a deep search it is the one button of these four that can be clicked.
    const bool idle = state == SearchController::State::Idle;
    m_searchButton->setEnabled(idle);
    m_deepSearchButton->setEnabled(idle);
    m_stopButton->setEnabled(!idle);
    m_nextButton->setEnabled(state == SearchController::State::QuickSearching);
}

void SearchBar::FocusKeywords()
{
    m_keywordsEdit->setFocus();
}

QList<std::pair<QWidget *, HelpTopic>> SearchBar::HelpTargets() const
{
    // Next and Stop act on either search; the quick search's page tells of both.
    return {{m_keywordsEdit, HelpTopic::Keywords},       {m_searchButton, HelpTopic::QuickSearch},
            {m_deepSearchButton, HelpTopic::DeepSearch}, {m_stopButton, HelpTopic::QuickSearch},
            {m_nextButton, HelpTopic::QuickSearch},      {m_deepSiteBox, HelpTopic::DeepSearch}};
}

QWidget *SearchBar::LastInTabChain() const
{
    // Must stay the end of the setTabOrder chain in the constructor.
    return m_deepSearchButton;
}

} // namespace quorlin
