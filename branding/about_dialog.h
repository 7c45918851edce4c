#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace quorlin {

class LinkLabel;

// The About dialog: product name, copyright and where to get a brandable copy.
class AboutDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);

    // Sizes the dialog from its labels' current texts; runs on every showing.
    void FitToTexts();

Q_SIGNALS:
    // The link was clicked. The main window opens the home link, which a branded copy may have
    // changed, whatever the caption shows.
    void linkClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ShowProductHome();

    QLabel *m_downloadLine1 = nullptr;
    QLabel *m_downloadLine2 = nullptr;
    LinkLabel *m_homeLink = nullptr;
    QPushButton *m_okButton = nullptr;
    QLabel *m_productName = nullptr;
    QLabel *m_trademark = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_copyright = nullptr;
    QLabel *m_company = nullptr;
    QLabel *m_developer = nullptr;
    QLabel *m_website = nullptr;
};

} // namespace quorlin
