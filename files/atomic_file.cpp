#include "files/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorlin {

namespace {

// Writes all the bytes, however few each write takes; 0, or the error that stopped it.
int WriteAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::string FolderOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The new file, open for writing: removed again unless it took the target's place.
class NewFile
{
public:
    NewFile() = default;
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;
    ~NewFile()
    {
        Close();
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }

    // Made with O_EXCL under a name of its own; the creation mode is what the umask works on.
    int Create(const std::string &prefix, mode_t creationMode)
    {
        static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::random_device random;
        std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string path = prefix;
            for (int i = 0; i < 6; ++i)
                path += Letters[pick(random)];
            m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, creationMode);
            if (m_fd >= 0) {
                m_path = std::move(path);
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    int Fd() const { return m_fd; }
    const std::string &Path() const { return m_path; }

    int Close()
    {
        if (m_fd < 0)
            return 0;
        const int closed = ::close(m_fd);
        m_fd = -1;
        return closed == 0 ? 0 : errno;
    }

    // It is the target now: nothing to remove.
    void Keep() { m_path.clear(); }

private:
    int m_fd = -1;
    std::string m_path;
};

const char *WhatFailed(ReplaceFailure::Step step)
{
    switch (step) {
    case ReplaceFailure::Step::Create:
        return "cannot create the new file beside it";
    case ReplaceFailure::Step::Write:
        return "cannot write the new file";
    case ReplaceFailure::Step::Owner:
        return "cannot give the new file its owner";
    case ReplaceFailure::Step::Mode:
        return "cannot give the new file its mode";
    case ReplaceFailure::Step::Sync:
        return "cannot write the new file to the disk";
    case ReplaceFailure::Step::Check:
        return "the new file did not pass its check";
    case ReplaceFailure::Step::Rename:
        return "cannot put the new file in its place";
    }
    return "cannot replace the file";
}

ReplaceFailure Failed(ReplaceFailure::Step step, int error)
{
    return {step, error, std::string(WhatFailed(step)) + ": " + std::strerror(error)};
}

// Owner and group as asked, where they are not so already.
int GiveOwner(int fd, const ReplaceOptions &options)
{
    if (!options.owner && !options.group)
        return 0;
    struct stat made
    {
    };
    if (::fstat(fd, &made) != 0)
        return errno;
    const uid_t owner = options.owner.value_or(made.st_uid);
    const gid_t group = options.group.value_or(made.st_gid);
    if (owner == made.st_uid && group == made.st_gid)
        return 0;
    if (::fchown(fd, owner, group) != 0 && !options.ownerAsAllowed)
        return errno;
    return 0;
}

} // namespace

std::optional<ReplaceFailure> ReplaceFileAtomically(const std::string &target, std::string_view content,
                                                    const ReplaceOptions &options)
{
    using Step = ReplaceFailure::Step;
    std::optional<mode_t> mode = options.mode;
    struct stat old
    {
    };
    if (!mode && ::stat(target.c_str(), &old) == 0)
        mode = old.st_mode & 0777;

    NewFile file;
    const std::string folder = options.folder.empty() ? FolderOf(target) : options.folder;
    // Without a mode of its own, a new target is made as any new file is, umask and default ACL included.
    if (const int error = file.Create(folder + "/." + NameOf(target) + "." + options.mark + "-", mode ? 0600 : 0666))
        return Failed(Step::Create, error);
    if (const int error = WriteAll(file.Fd(), content))
        return Failed(Step::Write, error);
    // The owner before the mode: a change of owner may clear setuid and setgid bits.
    if (const int error = GiveOwner(file.Fd(), options))
        return Failed(Step::Owner, error);
    if (mode && ::fchmod(file.Fd(), *mode) != 0)
        return Failed(Step::Mode, errno);
    if (::fsync(file.Fd()) != 0)
        return Failed(Step::Sync, errno);
    if (const int error = file.Close())
        return Failed(Step::Write, error);
    if (options.check) {
        if (auto refusal = options.check(file.Path()))
            return ReplaceFailure{Step::Check, 0, std::move(*refusal)};
    }
    if (::rename(file.Path().c_str(), target.c_str()) != 0)
        return Failed(Step::Rename, errno);
    file.Keep();
    // The rename itself to the disk, as far as the folder lets itself be synced.
    const int folderFd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        (void)::fsync(folderFd);
        ::close(folderFd);
    }
    return std::nullopt;
}

int WriteNewFile(const std::string &path, std::string_view content)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = WriteAll(fd, content);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(path.c_str());
    return error;
}

} // namespace quorlin
