#include "config/input_urls_dialog.h"

TForm3::TForm3(const SettingsStore &store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Input URLs"));
    setModal(true);
}
