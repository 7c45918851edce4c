#pragma once

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace quorlin {

// While it lives, no file of this process may grow beyond the given size: a full disk, as far as
// the writer can tell. It binds root too, unlike file permissions.
class FileSizeLimit
{
public:
    static constexpr bool Supported =
#ifdef Q_OS_UNIX
        true;
#else
        false;
#endif

    explicit FileSizeLimit([[maybe_unused]] qint64 bytes)
    {
#ifdef Q_OS_UNIX
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = static_cast<rlim_t>(bytes);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limited);
#endif
    }

    ~FileSizeLimit()
    {
#ifdef Q_OS_UNIX
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
#endif
    }

    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
#ifdef Q_OS_UNIX
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
#endif
};

} // namespace quorlin
