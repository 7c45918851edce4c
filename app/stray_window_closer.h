#pragma once

#include <QObject>

#include <cstdint>

class QWidget;

// Watches a window and, each time it loses the activation, asks the window that took it to close
// when that window's title contains "Internet Explorer" (exact letter case). The hidden browsers
// of the searches are why such windows turn up. Works on X11 only; elsewhere it does nothing.
class StrayWindowCloser final : public QObject
{
    Q_OBJECT

public:
    explicit StrayWindowCloser(QWidget *watched);

    // The X window that was asked to close, or 0 when nothing was.
    std::uint32_t CloseStrayBrowserWindow();

    static bool TitleMatches(const QString &title);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_watched;
};
