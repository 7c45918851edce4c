#pragma once

#include "config/stored_sites.h"

#include <QDialog>
#include <QSet>

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorlin {

class Settings;
struct StoredString;

// The Input URLs dialog: edits the fifteen stored site rows. It works on the stored values, never
// on the in-memory table; the session loads that again when they are saved. An address the
// searches could not read as a site is marked and keeps OK from saving; one the same as an earlier
// row's is marked as a warning only.
class InputUrlsDialog final : public QDialog
{
    Q_OBJECT

public:
    InputUrlsDialog(Settings &settings, QWidget *parent = nullptr);

    // Reads the 60 values into the controls; runs on every showing, so abandoned edits never
    // survive a Cancel. A value that does not read as text is shown as unread (an empty address
    // with a note, a flag half set), named in one message, and left alone by OK unless changed.
    void ReadStore();
    // Writes the values as shown, in one save, then closes; a refused save, or an address that is
    // not a web address, keeps the dialog open and the store as it was.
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
    // Marks every row whose address is wrong or repeats an earlier row's, and unmarks the others.
    void MarkRows();
    // The first row whose address keeps OK from saving, or 0.
    int FirstWrongRow() const;

    Settings &m_settings;
    // The values that did not read as text at this showing and are not changed since: OK keeps them.
    QSet<QString> m_unread;

    // Indexed by row number 1..15; index 0 is unused.
    std::array<QLabel *, SiteRowCount + 1> m_rowLabels{};
    std::array<QCheckBox *, SiteRowCount + 1> m_searchBoxes{};
    std::array<QLineEdit *, SiteRowCount + 1> m_urlEdits{};
    std::array<QCheckBox *, SiteRowCount + 1> m_forumBoxes{};
    std::array<QCheckBox *, SiteRowCount + 1> m_followBoxes{};
    // The mark at the end of an address that is wrong or a repeat, with why in its tooltip.
    std::array<QAction *, SiteRowCount + 1> m_marks{};
    // What an address's tooltip says when it is not marked.
    std::array<QString, SiteRowCount + 1> m_addressTips{};
    // Whether the address was blank before the user's edit: the first typing ticks the row's search.
    std::array<bool, SiteRowCount + 1> m_blank{};

    QLabel *m_searchHeading = nullptr;
    QLabel *m_urlHeading = nullptr;
    QLabel *m_forumHeading = nullptr;
    QLabel *m_followHeading = nullptr;
    QLabel *m_forumNote = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_loginButton = nullptr;
    int m_loginRow = 1;
    std::function<QString(const QString &address)> m_addressNote;
    std::function<void(const QString &)> m_openLogin;
};

} // namespace quorlin
