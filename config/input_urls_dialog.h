#pragma once

#include <QDialog>

class SettingsStore;

// The Input URLs dialog: edits the fifteen stored site rows.
class TForm3 final : public QDialog
{
    Q_OBJECT

public:
    TForm3(const SettingsStore &store, QWidget *parent = nullptr);

private:
    const SettingsStore &m_store;
};
