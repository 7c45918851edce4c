#pragma once

#include <QDialog>

class LinkLabel;
class QLabel;
class QPushButton;

// The About dialog: product name, copyright and where to get a brandable copy.
class TForm2 final : public QDialog
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

    // Sizes the dialog from its labels' current texts; runs on every showing.
    void FormShow();

Q_SIGNALS:
    // The link was clicked. The main window opens the home link, which a branded copy may have
    // changed, whatever the caption shows.
    void linkClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void Button1Click();

    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    LinkLabel *lblLink1 = nullptr;
    QPushButton *Button1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
};
