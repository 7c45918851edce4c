#pragma once

#include "search/browser.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>

// A browser that serves canned documents. Addresses it has no page for complete as empty
// documents; "hanging" addresses never complete until stopped.
class FakeBrowser final : public Browser
{
    Q_OBJECT

public:
    using Browser::Browser;

    void AddPage(const QString &address, QList<PageLink> links, QString text = {});
    void Hang(const QString &address) { m_hanging.insert(address); }
    void StopHanging(const QString &address) { m_hanging.remove(address); }

    // Runs when a navigation starts, before it completes: lets a test act "during the wait".
    std::function<void(const QString &address)> onNavigate;

    void Navigate(const QString &address) override;
    void Stop() override;
    bool IsComplete() const override { return m_complete; }
    quint64 RequestContent(Read what) override;

    QStringList navigations;
    int stops = 0;

private:
    QHash<QString, PageContent> m_pages;
    QSet<QString> m_hanging;
    QString m_current;
    bool m_complete = true;
    quint64 m_ticket = 0;
    quint64 m_navigation = 0;
};
