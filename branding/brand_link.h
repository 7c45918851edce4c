#pragma once

#include <QString>
#include <QUrl>

// The address a sponsor link, the logo or the About link opens for a slot value: the value itself
// when it is a web address (http or https with a host), otherwise an empty address. A blank or
// rebranded slot must never hand a local file or a program to the desktop opener.
QUrl BrandLinkTarget(const QString &value);
