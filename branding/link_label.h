#pragma once

#include <QLabel>

namespace quorlin {

// A label that acts as a link: hand cursor and clicked() on a left click, or on Enter or Space
// when it has the keyboard focus (Tab reaches it). Screen readers hear it as a link they can press.
class LinkLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(QWidget *parent = nullptr);

    // What a click does.
    void Activate() { Q_EMIT clicked(); }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorlin
