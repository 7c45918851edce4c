#pragma once

#include <QString>
#include <QUrl>

// What Quorlin may hand to the desktop opener for an address taken from a brand slot or a web
// page: the address itself when it is a web address (http or https with a host), otherwise an
// empty address. Local files, scripts and other programs' protocols are never opened.
QUrl WebLinkTarget(const QString &value);
