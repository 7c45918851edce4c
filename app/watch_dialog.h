#pragma once

#include "common/site_table.h"
#include "watch/watch.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace quorlin {

// Makes or changes one watch: its name, keywords, AND/OR, quick or deep search, and how often it
// runs. OK hands the watch to `keep`, which says why it cannot be kept (the dialog then stays
// open with the reason shown) or nothing when it was.
class WatchDialog final : public QDialog
{
    Q_OBJECT

public:
    using Keep = std::function<QString(const Watch &)>;
    // A new watch may come with a name suggested; the title says which it is.
    enum class Purpose { Add, Change };

    WatchDialog(Purpose purpose, const Watch &watch, const QList<SiteRow> &deepSites, Keep keep,
                QWidget *parent = nullptr);

    Watch Edited() const;
    void Accept();
    // What "Send a test" does with the watch as edited; without it the button is hidden.
    void SetTester(std::function<void(const Watch &)> test);
    // The webhook's secret as typed, for the secret service; empty keeps the one kept.
    QByteArray WebhookSecret() const;

private:
    void ChooseFeedFile();

    Watch m_original;
    Keep m_keep;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_keywordsEdit = nullptr;
    QComboBox *m_combinatorBox = nullptr;
    QRadioButton *m_quickButton = nullptr;
    QRadioButton *m_deepButton = nullptr;
    QComboBox *m_siteBox = nullptr;
    QSpinBox *m_intervalBox = nullptr;
    QHash<Channel, QCheckBox *> m_channelBoxes;
    QLineEdit *m_feedEdit = nullptr;
    QPushButton *m_feedBrowseButton = nullptr;
    QLineEdit *m_webhookEdit = nullptr;
    QLineEdit *m_secretEdit = nullptr;
    QPushButton *m_testButton = nullptr;
    std::function<void(const Watch &)> m_test;
    QLabel *m_problem = nullptr;
};

} // namespace quorlin
