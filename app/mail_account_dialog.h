#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorlin {

class SecretStore;
class SettingsStore;

// The mail account the watches' e-mail channel sends through: the server (smtps:// for TLS from the
// start, smtp:// for STARTTLS; never in the clear), the login, sender and recipients, a CA file of
// the user's. The password goes to the desktop's secret service, never to the settings file; where
// there is none, the dialog says so and keeps no password.
class MailAccountDialog final : public QDialog
{
    Q_OBJECT

public:
    MailAccountDialog(const SettingsStore &store, QWidget *parent = nullptr);

    // Reads the account as stored; runs on every showing.
    void ReadStore();
    // Checks and saves; the password, when one is typed, is kept in the secret service before the
    // dialog closes.
    void Save();

Q_SIGNALS:
    // The password's keeping answered: the dialog closed, or says why not.
    void saved();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Report(const QString &problem);

    const SettingsStore &m_store;
    SecretStore *m_secrets = nullptr;
    QLineEdit *m_serverEdit = nullptr;
    QLineEdit *m_userEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QLineEdit *m_fromEdit = nullptr;
    QLineEdit *m_toEdit = nullptr;
    QLineEdit *m_caFileEdit = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_saveButton = nullptr;
};

} // namespace quorlin
