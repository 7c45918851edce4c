#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace quorlin {

// How ReplaceFileAtomically makes the new file. Every field may be left as it is.
struct ReplaceOptions
{
    // The folder the new file is written in before it takes the target's place; empty: the
    // target's own. It must be on the target's file system.
    std::string folder;
    // The new file is ".<target's name>.<mark>-XXXXXX" until it takes the target's place: what a
    // run killed half way leaves behind says whose it is.
    std::string mark = "new";
    // The new file's mode. None: the permission bits of the file it replaces, through a link those
    // of the file it names (never setuid, setgid or sticky), or for a target not there yet what any
    // new file gets, 0666 less the umask.
    std::optional<mode_t> mode;
    // The new file's owner and group. None: whoever makes it. When they cannot be given the
    // replacement fails, unless ownerAsAllowed: then the new file stays its maker's.
    std::optional<uid_t> owner;
    std::optional<gid_t> group;
    bool ownerAsAllowed = false;
    // The caller's last word on the new file, written whole with its mode and on the disk, before
    // it takes the target's place: the sentence saying why it must not, or none.
    std::function<std::optional<std::string>(const std::string &newFile)> check;
};

// Why a replacement did not happen.
struct ReplaceFailure
{
    enum class Step { Create, Write, Owner, Mode, Sync, Check, Rename };
    Step step;
    int error = 0;      // the errno; 0 when the check said no
    std::string reason; // a sentence, "cannot write the new file: File too large", or the check's own
};

// Gives `target` exactly `content`: a new file is written whole and synced to the disk, then
// renamed over the target, and the folder synced. A reader sees the old file or the new one, never
// part of either. On failure the target is as it was and the new file is gone.
// A symbolic link at `target` is replaced by the new file, the file it names kept as it was; a
// caller that means to write through a link resolves it first.
std::optional<ReplaceFailure> ReplaceFileAtomically(const std::string &target, std::string_view content,
                                                    const ReplaceOptions &options = {});

// Makes a file that is not there yet, mode 0600, of exactly `content`, without syncing it: for
// scratch files. 0, or the errno that stopped it.
int WriteNewFile(const std::string &path, std::string_view content);

} // namespace quorlin
