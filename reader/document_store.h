#pragma once

#include "pages/browser.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace quorlin {

// What a server said of a document's version, for a conditional request: its entity tag and its
// last modification, as the headers gave them.
struct Validators
{
    QByteArray etag;
    QByteArray lastModified;

    bool IsEmpty() const { return etag.isEmpty() && lastModified.isEmpty(); }
    friend bool operator==(const Validators &, const Validators &) = default;
};

// Where the document reader keeps what it read of a document with its validators, so that a later
// run's conditional request answered "not modified" reuses the read instead of the document.
class DocumentStore
{
public:
    virtual ~DocumentStore() = default;

    // The validators of the kept read, when one is kept: asked before each request, so kept at hand.
    virtual std::optional<Validators> ValidatorsOf(const QString &address) const = 0;
    // The kept read; `answer` is called once, perhaps later, with none when it is no longer kept.
    virtual void Load(const QString &address, std::function<void(std::optional<PageContent>)> answer) = 0;
    virtual void Keep(const QString &address, const Validators &validators, const PageContent &content) = 0;
};

} // namespace quorlin
