#pragma once

#include "config/site_table.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SettingsStore;

// The Input URLs dialog: edits the fifteen stored site rows. It works on the store directly, never
// on the in-memory table; the main window reloads that after the dialog closes.
class TForm3 final : public QDialog
{
    Q_OBJECT

public:
    TForm3(const SettingsStore &store, QWidget *parent = nullptr);

    // Reads the 45 values into the controls; runs on every showing, so abandoned edits never
    // survive a Cancel.
    void FormShow();
    // Writes the 45 values exactly as shown, then closes; a refused write keeps the dialog open.
    void Button1Click();
    // Closes without writing.
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildRows();
    void WriteAll() const;

    const SettingsStore &m_store;

    // Indexed by row number 1..15; index 0 is unused.
    std::array<QLabel *, SiteRowCount + 1> Label{};
    std::array<QCheckBox *, SiteRowCount + 1> chkMenu{};
    std::array<QLineEdit *, SiteRowCount + 1> Edit{};
    std::array<QCheckBox *, SiteRowCount + 1> CheckBox{};

    QLabel *Label16 = nullptr;
    QLabel *Label17 = nullptr;
    QLabel *Label18 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
};
