#pragma once

#include <QDialog>

// The About dialog: product name, copyright and where to get a brandable copy.
class TForm2 final : public QDialog
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);
};
