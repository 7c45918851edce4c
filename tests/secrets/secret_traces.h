#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

// Where a secret might have leaked to: the files under a folder, and what the program logged.
namespace secret_traces {

// The forms a secret can take on the way to a store: as given, and in Base64.
inline QList<QByteArray> FormsOf(const QByteArray &secret)
{
    return {secret, secret.toBase64()};
}

// The files under `root`, outside the folder `except` (which may be empty), that hold any form of
// `secret`.
inline QStringList FilesHolding(const QString &root, const QByteArray &secret, const QString &except = {})
{
    QStringList holding;
    const QString excluded = except.isEmpty() ? QString() : QDir::cleanPath(except) + QLatin1Char('/');
    QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!excluded.isEmpty() && QDir::cleanPath(path).startsWith(excluded)) {
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue; // sockets and the like
        }
        const QByteArray content = file.readAll();
        for (const QByteArray &form : FormsOf(secret)) {
            if (content.contains(form)) {
                holding << path;
                break;
            }
        }
    }
    return holding;
}

// Every message logged while the recorder exists, passed on to the handler before it as well.
class MessageRecorder final
{
public:
    MessageRecorder() { previous = qInstallMessageHandler(&MessageRecorder::Record); }
    ~MessageRecorder() { qInstallMessageHandler(previous); }

    // The messages that hold any form of `secret`.
    static QStringList Holding(const QByteArray &secret)
    {
        QMutexLocker lock(&mutex);
        QStringList found;
        for (const QString &message : std::as_const(messages)) {
            for (const QByteArray &form : FormsOf(secret)) {
                if (message.contains(QString::fromUtf8(form))) {
                    found << message;
                    break;
                }
            }
        }
        return found;
    }

private:
    static void Record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            QMutexLocker lock(&mutex);
            messages << message;
        }
        previous(type, context, message);
    }

    static inline QMutex mutex;
    static inline QStringList messages;
    static inline QtMessageHandler previous = nullptr;
};

} // namespace secret_traces
