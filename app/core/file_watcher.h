#pragma once

#include "tandrel/file_ipc.h"
#include "tandrel/tool_approval_request.h"
#include "tandrel/uuid.h"

#include <QObject>
#include <QThread>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace quillnest {

// Watches the pending directory and hands every new request file, decoded
// once, to onNewRequests on the main thread; reports a request file that
// disappears without the application's doing to onRequestWithdrawn; deletes a
// request's file once the application has settled it.
//
// Every change event of the directory (an entry added, removed or renamed)
// lists it again on the watcher's own thread; there is no polling. A file
// whose name was seen once is never read again, whether it decoded or not,
// until forgetAndDelete drops the name.
class FileWatcher : public QObject {
    Q_OBJECT

public:
    // Opens an inotify descriptor watching the directory, or returns -1.
    using EventSourceOpener = std::function<int(const std::filesystem::path& directory)>;

    explicit FileWatcher(tandrel::FileIPC ipc, QObject* parent = nullptr);
    // The opener is the seam for a directory that cannot be watched.
    FileWatcher(tandrel::FileIPC ipc, EventSourceOpener openEventSource, QObject* parent = nullptr);
    ~FileWatcher() override;

    // Called on the main thread once per scan that found new files, with
    // their requests in listing order: a thousand files left from before
    // start arrive as one batch. Set it before start; nothing is delivered
    // while unset.
    std::function<void(const std::vector<tandrel::ToolApprovalRequest>&)> onNewRequests;
    // Called on the main thread, after the batch of the same scan, for a
    // request file that was seen and is gone although nobody asked
    // forgetAndDelete for it: its hook ended without an answer (the agent gave
    // up on it, or its wait timed out). The name is forgotten.
    std::function<void(const tandrel::Uuid& requestId)> onRequestWithdrawn;

    // Creates the IPC directories, removes files older than 600 seconds,
    // delivers the files already there and starts watching. Call once.
    void start();
    // Forgets the request's file name and deletes its pending file.
    void forgetAndDelete(const tandrel::Uuid& requestId);

    // The file names seen so far.
    std::set<std::string> knownFiles() const;
    bool isWatching() const { return m_thread.isRunning(); }

    // The default opener: inotify for entries created, deleted and moved.
    static int openInotify(const std::filesystem::path& directory);

private:
    class Scanner;
    struct KnownFiles {
        mutable std::mutex mutex;
        std::set<std::string> names;
        bool insert(const std::string& name);
        // Forgets the names not listed and returns them.
        std::vector<std::string> forgetAllBut(const std::set<std::string>& listed);
    };

    void scan();
    void deliver(std::vector<tandrel::ToolApprovalRequest> requests, std::vector<tandrel::Uuid> withdrawn);

    tandrel::FileIPC m_ipc;
    EventSourceOpener m_openEventSource;
    KnownFiles m_known;
    QThread m_thread;
};

} // namespace quillnest
