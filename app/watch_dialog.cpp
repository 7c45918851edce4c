/*
 * Shows one watch in a form and hands the edited watch back through a callback. The constructor
 * fills the fields, Edited() reads them over a copy of the original watch, and both OK and the
 * test button work on that result. OK closes the dialog only when the checks and the keep callback
 * report no problem; otherwise the message appears under the form and the fields stay as typed.
 * The webhook secret travels apart from the watch, through WebhookSecret().
 */
#include "app/watch_dialog.h"

#include "sentences/run_sentences.h"
#include "ui/theme_colours.h"
#include "ui/user_folders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

namespace quorlin {

namespace {

// The width a line edit needs to show `text` whole, frame and margins as its style draws them.
int WidthForText(const QLineEdit &edit, const QString &text)
{
    // The style computes the outer size from the content size, so the text, its margins and the
    // inner margin are summed first. A 200 pixel text without text margins makes a content width
    // of 204, to which the style adds its frame.
    QStyleOptionFrame option;
    option.initFrom(&edit);
    // initFrom() sets only the general fields, so the frame width has to be filled in here for the
    // style to count it.
    option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    const QMargins margins = edit.textMargins();
    // QLineEdit keeps a small fixed margin of its own around the text.
    constexpr int innerMargin = 2 * 2;
    // The height is there only to make a complete size; just the width of the result is used.
    const QSize content(edit.fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + innerMargin,
                        edit.sizeHint().height());
    return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, &edit).width();
}

} // namespace

WatchDialog::WatchDialog(Purpose purpose, const Watch &watch, const QList<SiteRow> &deepSites, Keep keep,
                         QWidget *parent)
    : QDialog(parent)
    , m_original(watch)
    , m_keep(std::move(keep))
{
    setObjectName(QStringLiteral("watchDialog"));
    setWindowTitle(purpose == Purpose::Add ? tr("New watch") : tr("Change watch"));

    // Made without a parent: the dialog's column layout takes it over at the end of the
    // constructor.
    auto *form = new QFormLayout;
    m_nameEdit = new QLineEdit(watch.name, this);
    m_nameEdit->setObjectName(QStringLiteral("watchNameEdit"));
    form->addRow(tr("&Name:"), m_nameEdit);

    m_keywordsEdit = new QLineEdit(watch.keywords, this);
    m_keywordsEdit->setObjectName(QStringLiteral("watchKeywordsEdit"));
    m_keywordsEdit->setPlaceholderText(tr("one keyword, or two separated by a comma"));
    m_combinatorBox = new QComboBox(this);
    m_combinatorBox->setObjectName(QStringLiteral("watchCombinatorBox"));
    m_combinatorBox->setAccessibleName(tr("Match any or all keywords"));
    // Each item carries its Combinator as data, so Edited() depends neither on the shown name nor
    // on the position.
    for (const auto choice : {Combinator::Or, Combinator::And})
        m_combinatorBox->addItem(RunSentences::ShownName(choice), QVariant::fromValue(choice));
    // The indices follow the order of the list above, Or at 0 and And at 1; a change of that order
    // must be made here too.
    m_combinatorBox->setCurrentIndex(watch.choice == Combinator::And ? 1 : 0);
    auto *keywordsRow = new QHBoxLayout;
    keywordsRow->addWidget(m_keywordsEdit, 1);
    keywordsRow->addWidget(m_combinatorBox);
    form->addRow(tr("&Keywords:"), keywordsRow);
    // The row's label names the line edit for a screen reader; the box has its own name.
    static_cast<QLabel *>(form->labelForField(keywordsRow))->setBuddy(m_keywordsEdit);

    // The two radio buttons exclude each other because they have the same parent, so watching the
    // deep button alone is enough to follow the choice.
    m_quickButton = new QRadioButton(tr("&Quick search of the sites marked for search"), this);
    m_quickButton->setObjectName(QStringLiteral("watchQuickButton"));
    m_deepButton = new QRadioButton(tr("&Deep search of"), this);
    m_deepButton->setObjectName(QStringLiteral("watchDeepButton"));
    m_siteBox = new QComboBox(this);
    m_siteBox->setObjectName(QStringLiteral("watchSiteBox"));
    m_siteBox->setAccessibleName(tr("Deep search site"));
    // Editable, so a site that is not in the table can be typed, and a watch whose site has left
    // the table still shows it.
    m_siteBox->setEditable(true);
    for (const SiteRow &row : deepSites)
        m_siteBox->addItem(row.address.trimmed());
    if (watch.IsDeep())
        m_siteBox->setCurrentText(watch.deepSite);
    (watch.IsDeep() ? m_deepButton : m_quickButton)->setChecked(true);
    // The button was checked before the connection below exists, so the first state is set by
    // hand.
    m_siteBox->setEnabled(watch.IsDeep());
    connect(m_deepButton, &QRadioButton::toggled, m_siteBox, &QWidget::setEnabled);
    auto *deepRow = new QHBoxLayout;
    deepRow->addWidget(m_deepButton);
    deepRow->addWidget(m_siteBox, 1);
    auto *searchColumn = new QVBoxLayout;
    searchColumn->addWidget(m_quickButton);
    searchColumn->addLayout(deepRow);
    form->addRow(tr("Search:"), searchColumn);

    m_intervalBox = new QSpinBox(this);
    m_intervalBox->setObjectName(QStringLiteral("watchIntervalBox"));
    // The range must come before the value: a spin box clamps to the range it has at that moment,
    // and its default top of 99 would turn 120 minutes into 99.
    m_intervalBox->setRange(int(Watch::MinInterval.count()), int(Watch::MaxInterval.count()));
    // The step applies to the arrows only; minutes in between can still be typed.
    m_intervalBox->setSingleStep(15);
    m_intervalBox->setSuffix(tr(" minutes"));
    m_intervalBox->setValue(int(ClampedInterval(watch.interval).count()));
    form->addRow(tr("Run &every:"), m_intervalBox);

    // Where the news goes: the desktop's notices, the mail account's e-mail, the watch's webhook
    // and its feed file.
    const QList<std::pair<Channel, QString>> channels{{Channel::Desktop, tr("Des&ktop notice")},
                                                      {Channel::Email, tr("E-&mail")},
                                                      {Channel::Webhook, tr("&Webhook")},
                                                      {Channel::Feed, tr("&Feed")}};
    auto *channelRow = new QHBoxLayout;
    for (const auto &[channel, text] : channels) {
        auto *box = new QCheckBox(text, this);
        box->setObjectName(QStringLiteral("watchChannel_") + ChannelName(channel));
        box->setChecked(watch.channels.testFlag(channel));
        // showFields looks up the Feed and Webhook boxes here without a null check, so both must
        // be in the list of channels above.
        m_channelBoxes.insert(channel, box);
        channelRow->addWidget(box);
    }
    channelRow->addStretch(1);
    form->addRow(tr("Tell by:"), channelRow);
    m_feedEdit = new QLineEdit(watch.feedPath, this);
    m_feedEdit->setObjectName(QStringLiteral("watchFeedEdit"));
    m_feedEdit->setPlaceholderText(tr("the Atom file to write"));
    m_feedEdit->setToolTip(tr("Any feed reader can follow this file, e.g. /home/me/feeds/apples.atom"));
    m_feedBrowseButton = new QPushButton(tr("&Browse..."), this);
    m_feedBrowseButton->setObjectName(QStringLiteral("watchFeedBrowseButton"));
    m_feedBrowseButton->setAccessibleName(tr("Choose the feed file"));
    connect(m_feedBrowseButton, &QPushButton::clicked, this, &WatchDialog::ChooseFeedFile);
    auto *feedRow = new QHBoxLayout;
    feedRow->addWidget(m_feedEdit, 1);
    feedRow->addWidget(m_feedBrowseButton);
    form->addRow(tr("Feed &file:"), feedRow);
    static_cast<QLabel *>(form->labelForField(feedRow))->setBuddy(m_feedEdit);
    m_webhookEdit = new QLineEdit(watch.webhook, this);
    m_webhookEdit->setObjectName(QStringLiteral("watchWebhookEdit"));
    m_webhookEdit->setPlaceholderText(tr("https://..."));
    form->addRow(tr("Webhook &address:"), m_webhookEdit);
    // Starts empty, as the watch brings no secret with it, and Edited() does not read this field.
    m_secretEdit = new QLineEdit(this);
    m_secretEdit->setObjectName(QStringLiteral("watchSecretEdit"));
    m_secretEdit->setEchoMode(QLineEdit::Password);
    m_secretEdit->setPlaceholderText(tr("optional, kept in the secret service"));
    m_secretEdit->setToolTip(tr("Sent with each delivery, so that the hook knows the news is Quorlin's. Kept in "
                                "the desktop's secret service, never in the settings; left empty, a secret kept "
                                "before stays."));
    form->addRow(tr("Webhook s&ecret:"), m_secretEdit);
    // A hint is read whole: each field is at least as wide as its own.
    for (QLineEdit *edit : {m_keywordsEdit, m_feedEdit, m_webhookEdit, m_secretEdit})
        edit->setMinimumWidth(WidthForText(*edit, edit->placeholderText()));
    // Disabling a field leaves its text in place, so unticking a channel and ticking it again
    // loses nothing.
    const auto showFields = [this] {
        m_feedEdit->setEnabled(m_channelBoxes.value(Channel::Feed)->isChecked());
        // Follows the line edit, so it has to come after the edit's own state is set.
        m_feedBrowseButton->setEnabled(m_feedEdit->isEnabled());
        m_webhookEdit->setEnabled(m_channelBoxes.value(Channel::Webhook)->isChecked());
        m_secretEdit->setEnabled(m_channelBoxes.value(Channel::Webhook)->isChecked());
    };
    for (QCheckBox *box : std::as_const(m_channelBoxes))
        connect(box, &QCheckBox::toggled, this, showFields);
    // The boxes got their ticks before they were connected, so the first state needs this call.
    showFields();

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("watchProblem"));
    // Keeps a message that contains angle brackets from being read as markup.
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    ShowAsProblem(m_problem);
    m_problem->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("watchButtons"));
    // OK goes to Accept() rather than straight to QDialog::accept(), which would close the dialog
    // unchecked. Cancel closes it without calling the keep callback.
    connect(buttons, &QDialogButtonBox::accepted, this, &WatchDialog::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The action role neither accepts nor rejects, so the dialog stays open after a test.
    m_testButton = buttons->addButton(tr("Send a &test"), QDialogButtonBox::ActionRole);
    m_testButton->setObjectName(QStringLiteral("watchTestButton"));
    m_testButton->setToolTip(tr("Sends a test message on each channel chosen but the desktop's"));
    // Stays hidden until SetTester() supplies something to run.
    m_testButton->hide();
    connect(m_testButton, &QPushButton::clicked, this, [this] {
        // Tests the fields as they stand now, without keeping them.
        const Watch watch = Edited();
        if (const QString problem = WatchProblem(watch); !problem.isEmpty()) {
            m_problem->setText(problem);
            m_problem->show();
            return;
        }
        m_problem->hide();
        if (m_test)
            m_test(watch);
    });

    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(m_problem);
    column->addWidget(buttons);
    m_nameEdit->setFocus();
}

Watch WatchDialog::Edited() const
{
    // Starts from the original so that whatever the form does not show passes through unchanged.
    Watch watch = m_original;
    watch.name = m_nameEdit->text().trimmed();
    watch.keywords = m_keywordsEdit->text().trimmed();
    watch.choice = m_combinatorBox->currentData().value<Combinator>();
    // A quick search is stored as an empty site, even when the disabled box still holds a name.
    watch.deepSite = m_deepButton->isChecked() ? m_siteBox->currentText().trimmed() : QString();
    watch.interval = std::chrono::minutes(m_intervalBox->value());
    // Cleared first because the copy brings the original's channels: with Desktop and Email there
    // and Email now unticked, only Desktop must remain.
    watch.channels = {};
    for (auto it = m_channelBoxes.cbegin(); it != m_channelBoxes.cend(); ++it)
        if (it.value()->isChecked())
            watch.channels |= it.key();
    // Read whether or not the channel is ticked, so the path and the webhook address stay with the
    // watch while their channel is off.
    watch.feedPath = m_feedEdit->text().trimmed();
    watch.webhook = m_webhookEdit->text().trimmed();
    return watch;
}

void WatchDialog::ChooseFeedFile()
{
    // Opened, not run: the watch dialog's own loop carries on, and the chooser goes with it.
    auto *chooser = new QFileDialog(this, tr("Feed file"));
    chooser->setObjectName(QStringLiteral("watchFeedChooser"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one: "apples" becomes "apples.atom".
    chooser->setDefaultSuffix(QStringLiteral("atom"));
    chooser->setNameFilters({tr("Atom feeds (*.atom *.xml)"), tr("All files (*)")});
    const QString typed = m_feedEdit->text().trimmed();
    if (typed.isEmpty())
        chooser->setDirectory(DocumentsFolder());
    else
        chooser->selectFile(typed);
    // Sent only when a file is chosen; cancelling leaves the field as it was.
    connect(chooser, &QFileDialog::fileSelected, this, [this](const QString &path) { m_feedEdit->setText(path); });
    chooser->open();
}

void WatchDialog::SetTester(std::function<void(const Watch &)> test)
{
    m_test = std::move(test);
    // Passing an empty function hides the button again.
    m_testButton->setVisible(bool(m_test));
}

QByteArray WatchDialog::WebhookSecret() const
{
    // Not trimmed, unlike the other text fields, since a space may belong to the secret. Empty
    // when nothing was typed.
    return m_secretEdit->text().toUtf8();
}

void WatchDialog::Accept()
{
    const Watch watch = Edited();
    // Deep search without a site gives the same empty deepSite as a quick search, so only the
    // button can tell them apart, and this check must come before WatchProblem().
    QString problem = m_deepButton->isChecked() && watch.deepSite.isEmpty() ? tr("Choose the site to deep-search.")
                                                                            : WatchProblem(watch);
    // The callback runs only for a watch that passed the checks, and returns an empty text on
    // success or the problem to show. After a problem the user can press OK again, so it may be
    // called several times in one dialog.
    if (problem.isEmpty())
        problem = m_keep(watch);
    if (!problem.isEmpty()) {
        m_problem->setText(problem);
        m_problem->show();
        return;
    }
    accept();
}

} // namespace quorlin
