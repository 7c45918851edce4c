// quorlin-brand: lists and sets the brand slots of a Quorlin executable, so that a branded copy
// never has to be made by editing the file by hand.

#include "files/atomic_file.h"
#include "files/brand_slot_format.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorlin;

namespace {

constexpr std::array<std::string_view, 10> Tags = {"XLINK1", "XLINK2", "XLINK3", "XLINK4", "XLINK5",
                                                   "XLINK6", "XITEM1", "XITEM2", "XITEM3", "XITEM4"};

// Thrown for anything the tool refuses; main() prints it and exits non-zero.
struct Refusal
{
    std::string message;
};

[[noreturn]] void Refuse(const std::string &message)
{
    throw Refusal{message};
}

void PrintUsage(std::ostream &out)
{
    out << "usage: quorlin-brand list FILE\n"
           "       quorlin-brand set FILE TAG=VALUE... [--output COPY] [--force]\n"
           "\n"
           "TAG is one of XLINK1..XLINK6 (addresses) or XITEM1..XITEM4 (sponsor captions).\n"
           "A VALUE holds at most 80 bytes and no line breaks or other control characters.\n"
           "Without --output the FILE is changed in place.\n"
           "Only regular files are read and written; a symbolic link as the target is followed and the\n"
           "file it names is written. A target owned by another user is refused, and so is a read-only\n"
           "one unless --force is given (it then stays read-only). A target with other hard links is\n"
           "refused unless --force is given (the other names then keep the old file). Setuid and setgid\n"
           "bits are not kept.\n";
}

std::string OctalMode(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Devices, pipes, sockets and folders are refused before they are opened: opening a FIFO waits for a
// writer, and renaming over a device would put a plain file in its place.
void RequireRegular(const std::string &path, const struct stat &info)
{
    if (S_ISREG(info.st_mode))
        return;
    std::string kind = "not a regular file";
    if (S_ISDIR(info.st_mode))
        kind = "a directory";
    else if (S_ISCHR(info.st_mode))
        kind = "a character device";
    else if (S_ISBLK(info.st_mode))
        kind = "a block device";
    else if (S_ISFIFO(info.st_mode))
        kind = "a named pipe (FIFO)";
    else if (S_ISSOCK(info.st_mode))
        kind = "a socket";
    Refuse(path + ": is " + kind + "; only regular files are read or written");
}

std::string ReadRegularFile(const std::string &path, struct stat *opened = nullptr)
{
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) != 0)
        Refuse(path + ": " + std::strerror(errno));
    RequireRegular(path, info);
    // Should the path turn into a FIFO after the check, the open still returns at once.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        Refuse(path + ": cannot open: " + std::strerror(errno));
    auto fail = [&](const std::string &what) {
        const int saved = errno;
        close(fd);
        Refuse(path + ": " + what + ": " + std::strerror(saved));
    };
    if (fstat(fd, &info) != 0)
        fail("cannot read");
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        RequireRegular(path, info);
    }
    std::string data;
    std::array<char, 65536> chunk;
    for (;;) {
        const ssize_t n = read(fd, chunk.data(), chunk.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot read");
        }
        if (n == 0)
            break;
        data.append(chunk.data(), static_cast<std::size_t>(n));
    }
    close(fd);
    if (opened)
        *opened = info;
    return data;
}

std::size_t CountOf(const std::string &data, std::string_view needle)
{
    std::size_t count = 0;
    for (auto at = data.find(needle); at != std::string::npos; at = data.find(needle, at + 1))
        ++count;
    return count;
}

// Where each slot starts; refuses a file in which a marker is missing, repeated or cut short.
std::map<std::string_view, std::size_t> LocateSlots(const std::string &data, const std::string &path)
{
    std::map<std::string_view, std::size_t> slots;
    for (std::string_view tag : Tags) {
        const std::size_t count = CountOf(data, tag);
        if (count == 0)
            Refuse(path + ": slot " + std::string(tag) + " not found; is this a Quorlin executable?");
        if (count > 1)
            Refuse(path + ": slot " + std::string(tag) + " occurs " + std::to_string(count)
                   + " times, so it is not clear which one to use");
        const std::size_t at = data.find(tag);
        if (at + BrandSlotLength > data.size())
            Refuse(path + ": slot " + std::string(tag) + " is cut off by the end of the file");
        slots[tag] = at;
    }
    return slots;
}

bool IsKnownTag(std::string_view tag)
{
    for (std::string_view known : Tags)
        if (tag == known)
            return true;
    return false;
}

void CheckValue(std::string_view tag, std::string_view value)
{
    const std::string where = "value for " + std::string(tag);
    if (value.size() > BrandSlotValueWidth)
        Refuse(where + " is " + std::to_string(value.size()) + " bytes long; a slot holds at most "
               + std::to_string(BrandSlotValueWidth));
    for (char c : value) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127)
            Refuse(where + " contains a line break or another control character");
    }
    for (std::string_view other : Tags)
        if (value.find(other) != std::string_view::npos)
            Refuse(where + " contains the slot marker " + std::string(other)
                   + ", which would make the slots impossible to find again");
}

int List(const std::string &path)
{
    const std::string data = ReadRegularFile(path);
    const auto slots = LocateSlots(data, path);
    for (std::string_view tag : Tags) {
        const std::string_view slot(data.data() + slots.at(tag), BrandSlotLength);
        std::cout << tag << '=' << TrimmedBrandValue(slot) << '\n';
    }
    return 0;
}

// The file a set writes: for a symbolic link the file it names, so the link stays a link.
struct Target
{
    std::string path;
    std::optional<struct stat> existing;
};

// Refuses whatever the rename in WriteReplacing must not put a new file in place of.
Target CheckTarget(const std::string &path, bool force)
{
    struct stat info
    {
    };
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return {path, std::nullopt};
        Refuse(path + ": " + std::strerror(errno));
    }
    Target target{path, std::nullopt};
    std::string named = path;
    if (S_ISLNK(info.st_mode)) {
        char *resolved = realpath(path.c_str(), nullptr);
        if (resolved == nullptr)
            Refuse(path + ": is a symbolic link that does not lead to a file: " + std::strerror(errno));
        target.path = resolved;
        std::free(resolved);
        named = path + " (a link to " + target.path + ")";
        if (stat(target.path.c_str(), &info) != 0)
            Refuse(named + ": " + std::strerror(errno));
    }
    RequireRegular(named, info);
    // The renamed file belongs to whoever runs the tool, so another user's file would change hands.
    if (info.st_uid != geteuid()) {
        const passwd *owner = getpwuid(info.st_uid);
        const std::string who =
            (owner ? std::string(owner->pw_name) + " " : std::string()) + "(uid " + std::to_string(info.st_uid) + ")";
        Refuse(named + ": is owned by " + who + ", not by the user running the tool; replacing it would "
               + "change its owner");
    }
    if ((info.st_mode & S_IWUSR) == 0 && !force)
        Refuse(named + ": is read-only (mode " + OctalMode(info.st_mode) + "); give --force to write it anyway");
    // The new file is renamed over this name only: every other name would keep the old program.
    if (info.st_nlink > 1 && !force)
        Refuse(named + ": has " + std::to_string(info.st_nlink - 1) + " other hard link(s), which would go on "
               + "naming the old file; give --force to write it anyway");
    target.existing = info;
    return target;
}

// The tool's words for what a replacement could not do.
std::string WhatFailed(const ReplaceFailure &failure, std::optional<gid_t> group)
{
    switch (failure.step) {
    case ReplaceFailure::Step::Create:
        return "cannot create a temporary file beside it";
    case ReplaceFailure::Step::Owner:
        return "cannot keep its group " + std::to_string(group.value_or(0));
    case ReplaceFailure::Step::Mode:
        return "cannot set permissions";
    case ReplaceFailure::Step::Sync:
        return "cannot flush";
    case ReplaceFailure::Step::Rename:
        return "cannot replace";
    case ReplaceFailure::Step::Write:
    case ReplaceFailure::Step::Check:
        break;
    }
    return "cannot write";
}

// Writes beside the target and renames over it, so a reader never sees a half-written executable.
// An existing target keeps its group.
void WriteReplacing(const std::string &target, const std::string &data, mode_t mode, std::optional<gid_t> group)
{
    ReplaceOptions options;
    options.mark = "quorlin-brand";
    options.mode = mode;
    options.group = group;
    if (const auto failure = ReplaceFileAtomically(target, data, options))
        Refuse(target + ": " + WhatFailed(*failure, group) + ": " + std::strerror(failure->error));
}

int Set(const std::string &path, const std::vector<std::string> &arguments)
{
    std::optional<std::string> output;
    bool force = false;
    std::map<std::string_view, std::string_view> values;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == "--output") {
            if (output || i + 1 >= arguments.size())
                Refuse("--output takes one file name, once");
            output = arguments[++i];
            continue;
        }
        if (argument == "--force") {
            force = true;
            continue;
        }
        const auto equals = argument.find('=');
        if (equals == std::string::npos)
            Refuse("\"" + argument + "\" is not of the form TAG=VALUE");
        const std::string_view tag = std::string_view(argument).substr(0, equals);
        if (!IsKnownTag(tag))
            Refuse("unknown slot \"" + std::string(tag) + "\"; the slots are XLINK1..XLINK6 and XITEM1..XITEM4");
        if (values.count(tag))
            Refuse("slot " + std::string(tag) + " is given twice");
        const std::string_view value = std::string_view(argument).substr(equals + 1);
        CheckValue(tag, value);
        values[tag] = value;
    }
    if (values.empty())
        Refuse("nothing to set; give at least one TAG=VALUE");

    struct stat source
    {
    };
    std::string data = ReadRegularFile(path, &source);
    const Target target = CheckTarget(output.value_or(path), force);
    const auto slots = LocateSlots(data, path);
    for (const auto &[tag, value] : values) {
        std::string padded(value);
        padded.resize(BrandSlotValueWidth, ' ');
        data.replace(slots.at(tag) + BrandSlotValueOffset, BrandSlotValueWidth, padded);
    }
    // A value may complete a marker together with the bytes beside its slot.
    LocateSlots(data, "the branded result");
    // An existing file keeps its own mode, a new copy takes the source's; never with setuid or setgid,
    // which would hand the branded program another user's or group's rights.
    const mode_t kept = (target.existing ? target.existing->st_mode : source.st_mode) & 07777;
    const mode_t mode = kept & ~static_cast<mode_t>(S_ISUID | S_ISGID);
    WriteReplacing(target.path, data, mode,
                   target.existing ? std::optional<gid_t>(target.existing->st_gid) : std::nullopt);
    if (mode != kept)
        std::cerr << "quorlin-brand: note: " << output.value_or(path) << " was written without the setuid and "
                  << "setgid bits (mode " << OctalMode(mode) << ")\n";
    return 0;
}

int Run(const std::vector<std::string> &args)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        PrintUsage(std::cout);
        return 0;
    }
    if (args.size() == 2 && args[0] == "list")
        return List(args[1]);
    if (args.size() >= 2 && args[0] == "set")
        return Set(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    PrintUsage(std::cerr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const Refusal &refusal) {
        std::cerr << "quorlin-brand: " << refusal.message << "; nothing was written\n";
        return 1;
    } catch (const std::exception &error) {
        std::cerr << "quorlin-brand: " << error.what() << "; nothing was written\n";
        return 1;
    }
}
