#include "core/file_watcher.h"

#include "core/diagnostics.h"

#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <sys/inotify.h>
#include <unistd.h>

namespace quillnest {
namespace {

// Pending files older than this are left over from earlier runs.
constexpr double leftoverFileAge = 600;

// The extension comparison is exact: ".JSON" and ".json.tmp" are not requests.
bool isRequestFile(const std::filesystem::path& file) {
    return file.extension() == ".json";
}

// A file that is not a request is skipped for good with one line saying why.
std::optional<tandrel::ToolApprovalRequest> readRequest(const std::filesystem::path& file) {
    try {
        return tandrel::FileIPC::readPendingFile(file);
    } catch (const std::exception& error) {
        printDiagnostic(QStringLiteral("Pending file skipped: ") + QString::fromStdString(file.filename().string()) +
                        QStringLiteral(": ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

} // namespace

// Lives on the watcher's thread: wakes on the inotify descriptor, empties it
// and runs one change scan for however many events were waiting.
class FileWatcher::Scanner : public QObject {
public:
    Scanner(int descriptor, FileWatcher* watcher)
        : m_descriptor(descriptor)
        , m_notifier(descriptor, QSocketNotifier::Read, this) {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this, watcher] {
            drainEvents();
            watcher->scan();
        });
    }

    ~Scanner() override { ::close(m_descriptor); }
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

private:
    void drainEvents() {
        alignas(inotify_event) std::array<char, 4096> buffer;
        while (::read(m_descriptor, buffer.data(), buffer.size()) > 0) {
        }
    }

    int m_descriptor;
    QSocketNotifier m_notifier;
};

bool FileWatcher::KnownFiles::insert(const std::string& name) {
    const std::lock_guard lock(mutex);
    return names.insert(name).second;
}

std::vector<std::string> FileWatcher::KnownFiles::forgetAllBut(const std::set<std::string>& listed) {
    const std::lock_guard lock(mutex);
    std::vector<std::string> gone;
    std::set_difference(names.begin(), names.end(), listed.begin(), listed.end(), std::back_inserter(gone));
    for (const auto& name : gone)
        names.erase(name);
    return gone;
}

FileWatcher::FileWatcher(tandrel::FileIPC ipc, QObject* parent)
    : FileWatcher(std::move(ipc), openInotify, parent) {}

FileWatcher::FileWatcher(tandrel::FileIPC ipc, EventSourceOpener openEventSource, QObject* parent)
    : QObject(parent)
    , m_ipc(std::move(ipc))
    , m_openEventSource(std::move(openEventSource)) {
    m_thread.setObjectName(QStringLiteral("org.quillnest.Quillnest.filewatcher"));
}

FileWatcher::~FileWatcher() {
    m_thread.quit();
    m_thread.wait();
}

void FileWatcher::start() {
    try {
        m_ipc.ensureDirectories();
    } catch (const std::exception&) {
        // Watching a directory that could not be created simply finds nothing.
    }
    try {
        m_ipc.cleanupExpired(leftoverFileAge);
    } catch (const std::exception&) {
        // Left-over files stay; they are delivered and expire like any other.
    }
    scan();

    const int descriptor = m_openEventSource(m_ipc.pendingDirectory());
    if (descriptor < 0)
        return;
    auto* scanner = new Scanner(descriptor, this);
    scanner->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, scanner, &QObject::deleteLater);
    m_thread.start();
}

void FileWatcher::forgetAndDelete(const tandrel::Uuid& requestId) {
    const auto name = tandrel::FileIPC::fileName(requestId);
    {
        const std::lock_guard lock(m_known.mutex);
        m_known.names.erase(name);
    }
    std::error_code ignored;
    std::filesystem::remove(m_ipc.pendingDirectory() / name, ignored);
}

std::set<std::string> FileWatcher::knownFiles() const {
    const std::lock_guard lock(m_known.mutex);
    return m_known.names;
}

int FileWatcher::openInotify(const std::filesystem::path& directory) {
    const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0)
        return -1;
    const auto mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
    if (::inotify_add_watch(descriptor, directory.c_str(), mask) < 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Runs on the main thread at start and on the watcher's thread afterwards;
// only the known names are shared, under their lock.
//
// A name the application settled was forgotten before its file was deleted,
// so a known name missing from the listing is a file someone else removed.
// A failed listing says nothing about what is gone.
void FileWatcher::scan() {
    std::vector<tandrel::ToolApprovalRequest> found;
    std::set<std::string> listed;
    std::error_code error;
    std::filesystem::directory_iterator entries(m_ipc.pendingDirectory(), error);
    const bool listable = !error;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const auto& file = entries->path();
        if (!isRequestFile(file))
            continue;
        const auto name = file.filename().string();
        listed.insert(name);
        if (!m_known.insert(name))
            continue;
        if (auto request = readRequest(file))
            found.push_back(std::move(*request));
    }
    std::vector<tandrel::Uuid> withdrawn;
    if (listable && !error) {
        for (const auto& name : m_known.forgetAllBut(listed)) {
            if (const auto id = tandrel::Uuid::parse(std::filesystem::path(name).stem().string()))
                withdrawn.push_back(*id);
        }
    }
    if (!found.empty() || !withdrawn.empty())
        deliver(std::move(found), std::move(withdrawn));
}

// Queued on this object: the calls are dropped if the watcher is gone first.
void FileWatcher::deliver(std::vector<tandrel::ToolApprovalRequest> requests, std::vector<tandrel::Uuid> withdrawn) {
    QMetaObject::invokeMethod(
        this,
        [this, requests = std::move(requests), withdrawn = std::move(withdrawn)] {
            if (!requests.empty() && onNewRequests)
                onNewRequests(requests);
            for (const auto& requestId : withdrawn) {
                if (onRequestWithdrawn)
                    onRequestWithdrawn(requestId);
            }
        },
        Qt::QueuedConnection);
}

} // namespace quillnest
