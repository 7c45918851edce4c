#pragma once

#include "config/settings_store.h"
#include "watch/watch.h"

#include <QList>

#include <functional>

namespace quorlin {

// The watches live in the settings store, a row of values each, in the order the user made them.
// Every call reads the store anew: another process may have changed them.
class WatchStore final
{
public:
    static constexpr int MaxWatches = 100;

    explicit WatchStore(const SettingsStore &store)
        : m_store(store)
    {
    }

    // Rows without a name are skipped; values that do not read fall back to their defaults.
    // Throws StoreError when the store cannot be read.
    QList<Watch> Load() const;

    // Replaces every watch, their run states included. Throws StoreError, or StoreError "There
    // can be at most 100 watches." for too many.
    void Save(const QList<Watch> &watches) const;

    // Records what a run of the named watch left, on that watch as stored now; false when it is
    // gone. Throws StoreError.
    bool SaveRun(const Watch &ran) const;
    // Records what the last delivery of the named watch's news did not reach; false when it is
    // gone. Throws StoreError.
    bool SaveDelivery(const QString &name, const QString &failures) const;

    bool Paused() const;
    // Throws StoreError.
    void SetPaused(bool paused) const;

private:
    // Writes the values for the named watch's row as stored now, under the change lock.
    bool SaveOnRow(const QString &name, const std::function<StringValues(int row)> &values) const;

    const SettingsStore &m_store;
};

// The stored names of a run's end, "Done", "Stopped" and "Failed"; Never for anything else.
QString WatchEndName(Watch::End end);
Watch::End WatchEndNamed(const QString &name);

} // namespace quorlin
