#pragma once

#include "config/stored_sites.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace quorlin {

class FixtureServer;

// The shape of the boards the document reader is measured on: one Type 2 forum row per board, each
// board a host of its own, listing its threads.
struct BoardShape
{
    int boards = 15;
    int threadsPerBoard = 40;
    int minPageBytes = 50 * 1024;
    int maxPageBytes = 100 * 1024;
};

// What the boards' server answered since the last TakeServed.
struct BoardsServed
{
    int documents = 0; // pages sent whole
    int documentsNotModified = 0;
    int files = 0; // stylesheets and scripts sent whole
    int filesNotModified = 0;
};

// Boards made by the server as it answers, all on one FixtureServer, each under a host name of its
// own (forum1.localhost, ...): a thread list and the threads, of 50 to 100 KB each, with the
// board's stylesheet, Debian's jQuery and a script of the board's that measures the posts (it marks
// them, never touching a link). Every answer carries an ETag and a Last-Modified and is "not
// modified" to a request that names them. A tenth of the threads can be changed: a new post each,
// a few of them naming apples, and the thread lists that show them.
class DocumentBoards final
{
public:
    explicit DocumentBoards(BoardShape shape = {});
    ~DocumentBoards();

    static QString JQueryPath();
    // Reads the jQuery the pages load; false, with why, when it cannot.
    bool LoadScripts(QString &error);

    // Sets up the routes; before the server moves to its thread.
    void Serve(FixtureServer &server);

    SiteTable QuickTable(const FixtureServer &server) const;
    QString DeepStart(const FixtureServer &server) const;
    int Pages() const { return m_shape.boards * (m_shape.threadsPerBoard + 1); }

    // With the threads changed, or as they were first; safe while the server answers on its thread.
    void SetChanged(bool changed);
    int ChangedThreads() const;
    BoardsServed TakeServed();

    QString Description() const;

private:
    struct State;

    BoardShape m_shape;
    std::shared_ptr<State> m_state; // shared with the server's routes
};

} // namespace quorlin
