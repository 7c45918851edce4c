#pragma once

#include <QByteArray>
#include <QList>

// A page both readers read, and whether they agree on its links and its text. The pages live apart
// from the test, as moc does not read raw strings well.
struct HtmlCase
{
    const char *name;
    QByteArray body;
    QByteArray contentType;
    bool sameLinks;
    bool sameText;
};

QList<HtmlCase> HtmlCases();
