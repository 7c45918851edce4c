#pragma once

#include "config/stored_sites.h"

#include <QDialog>
#include <QSet>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorlin {

class Settings;
struct StoredString;

// The Input URLs dialog: edits the fifteen stored site rows. It works on the stored values, never
// on the in-memory table; the session loads that again when they are saved.
class InputUrlsDialog final : public QDialog
{
    Q_OBJECT

public:
    InputUrlsDialog(Settings &settings, QWidget *parent = nullptr);

    // Reads the 45 values into the controls; runs on every showing, so abandoned edits never
    // survive a Cancel. A value that does not read as text is shown as unread (an empty address
    // with a note, a flag half set), named in one message, and left alone by OK unless changed.
    void ReadStore();
    // Writes the values as shown, in one save, then closes; a refused save keeps the dialog open
    // and the store as it was.
    void OkClicked();
    // Closes without writing.
    void CancelClicked();
    // What "Log in..." does with the address of the row being edited; without it the button is
    // disabled.
    void SetLoginOpener(std::function<void(const QString &address)> open);
    // What a row's tooltip says of its stored address (how its pages are read); none by default.
    void SetAddressNote(std::function<QString(const QString &address)> note);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildRows();
    void BuildLayout();
    void WriteRows() const;
    void ShowAddress(int n, const StoredString &stored);
    static void ShowFlag(QCheckBox *box, const StoredString &stored);
    void ForgetUnread(const QString &name);

    Settings &m_settings;
    // The values that did not read as text at this showing and are not changed since: OK keeps them.
    QSet<QString> m_unread;

    // Indexed by row number 1..15; index 0 is unused.
    std::array<QLabel *, SiteRowCount + 1> m_rowLabels{};
    std::array<QCheckBox *, SiteRowCount + 1> m_searchBoxes{};
    std::array<QLineEdit *, SiteRowCount + 1> m_urlEdits{};
    std::array<QCheckBox *, SiteRowCount + 1> m_forumBoxes{};

    QLabel *m_searchHeading = nullptr;
    QLabel *m_urlHeading = nullptr;
    QLabel *m_forumHeading = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_loginButton = nullptr;
    int m_loginRow = 1;
    std::function<QString(const QString &address)> m_addressNote;
    std::function<void(const QString &)> m_openLogin;
};

} // namespace quorlin
