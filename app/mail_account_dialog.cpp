/*
 * Edits the mail account, which is kept in two places: the settings store holds server, user,
 * addresses and CA file, the secret store holds the password. Each showing reads the settings
 * afresh. Save checks the fields, writes the settings, and then writes the password only if one
 * was typed; that second write finishes later, in a callback. A problem at any of these steps is
 * shown in the dialog, which then stays open.
 */
#include "app/mail_account_dialog.h"

#include "config/settings_store.h"
#include "engine/watch_delivery.h"
#include "secrets/secret_store.h"
#include "ui/theme_colours.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorlin {

MailAccountDialog::MailAccountDialog(const SettingsStore &store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_secrets(new SecretStore(this))
{
    setObjectName(QStringLiteral("mailAccountDialog"));
    setWindowTitle(tr("Mail account"));
    auto *form = new QFormLayout;
    // Rows appear in the order of these calls, and the label's "&" letter moves the focus to the
    // field.
    const auto field = [&](const QString &name, const QString &label, const QString &placeholder) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setPlaceholderText(placeholder);
        form->addRow(label, edit);
        return edit;
    };
    m_serverEdit = field(QStringLiteral("mailServerEdit"), tr("&Server:"),
                         tr("smtps://mail.example.com:465 or smtp://mail.example.com:587"));
    m_userEdit = field(QStringLiteral("mailUserEdit"), tr("&User:"), QString());
    m_passwordEdit = field(QStringLiteral("mailPasswordEdit"), tr("&Password:"),
                           tr("kept in the desktop's secret service; empty keeps the one kept"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_fromEdit = field(QStringLiteral("mailFromEdit"), tr("&From:"), tr("quorlin@example.com"));
    m_toEdit = field(QStringLiteral("mailToEdit"), tr("&To:"), tr("one address, or several separated by commas"));
    m_caFileEdit = field(QStringLiteral("mailCaFileEdit"), tr("&CA file:"),
                         tr("only for a server whose certificate comes from a CA of your own"));

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("mailProblem"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    ShowAsProblem(m_problem);
    m_problem->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    m_saveButton = buttons->button(QDialogButtonBox::Save);
    // Connected to Save and not to accept(), so the dialog closes only when saving has worked.
    connect(buttons, &QDialogButtonBox::accepted, this, &MailAccountDialog::Save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(m_problem);
    column->addWidget(buttons);
}

void MailAccountDialog::showEvent(QShowEvent *event)
{
    ReadStore();
    QDialog::showEvent(event);
}

void MailAccountDialog::ReadStore()
{
    m_problem->hide();
    // The kept password is never shown; the field starts empty, which on Save means "leave it as
    // it is".
    m_passwordEdit->clear();
    try {
        // All settings are read before the first field is set, so a failed read leaves the fields
        // as they were and shows the error.
        const MailSettings mail = ReadMailSettings(m_store);
        m_serverEdit->setText(mail.server);
        m_userEdit->setText(mail.user);
        m_fromEdit->setText(mail.from);
        m_toEdit->setText(mail.to);
        m_caFileEdit->setText(mail.caFile);
    } catch (const StoreError &error) {
        Report(QString::fromUtf8(error.what()));
    }
}

void MailAccountDialog::Save()
{
    // The values are matched by position, so their order must follow the members of MailSettings.
    const MailSettings mail{m_serverEdit->text().trimmed(), m_userEdit->text().trimmed(), m_fromEdit->text().trimmed(),
                            m_toEdit->text().trimmed(), m_caFileEdit->text().trimmed()};
    const QUrl server(mail.server);
    if ((server.scheme() != QLatin1String("smtps") && server.scheme() != QLatin1String("smtp"))
        || server.host().isEmpty())
        return Report(tr("The server needs smtps://host:465 (TLS) or smtp://host:587 (STARTTLS)."));
    if (mail.from.isEmpty() || mail.to.isEmpty())
        return Report(tr("A message needs a sender and a recipient."));
    try {
        // The settings go first; if the store refuses them, the password is not touched.
        WriteMailSettings(m_store, mail);
    } catch (const StoreError &error) {
        return Report(QString::fromUtf8(error.what()));
    }
    // Not trimmed like the other fields, because spaces can be part of a password.
    const QString password = m_passwordEdit->text();
    if (password.isEmpty()) {
        accept();
        Q_EMIT saved();
        return;
    }
    // The write answers later; until then a second Save must not start.
    m_saveButton->setEnabled(false);
    // The key is made from the settings just written, so the password is filed under the account
    // they describe.
    m_secrets->Write(MailSecretKey(mail), password.toUtf8(), this, [this](const QString &error) {
        m_saveButton->setEnabled(true);
        // Cleared on failure too, so the user types the password again before another try.
        m_passwordEdit->clear();
        if (!error.isEmpty())
            Report(error);
        else
            accept();
        // Emitted even when the password could not be kept, since the settings have changed by
        // then.
        Q_EMIT saved();
    });
}

void MailAccountDialog::Report(const QString &problem)
{
    m_problem->setText(problem);
    m_problem->show();
}

} // namespace quorlin
