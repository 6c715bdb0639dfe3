#include "state/unsaved_requests.h"

#include "core/diagnostics.h"

#include <algorithm>

namespace quillnest {

bool UnsavedRequests::write(Store& store, CDApprovalRequest& record) {
    if (writeToStore(store, record)) {
        forget(record.requestId);
        return true;
    }
    printDiagnostic(QStringLiteral("History save failed, request kept in memory: ") +
                    QString::fromStdString(store.lastError()));
    keep(record);
    return false;
}

void UnsavedRequests::retry(Store& store) {
    std::erase_if(m_kept, [this, &store](CDApprovalRequest& record) { return writeToStore(store, record); });
}

bool UnsavedRequests::writeToStore(Store& store, CDApprovalRequest& record) const {
    return record.persistentId ? store.save(record) : store.insert(record);
}

std::optional<CDApprovalRequest> UnsavedRequests::find(Store& store, const tandrel::Uuid& requestId) const {
    const auto kept = std::find_if(m_kept.begin(), m_kept.end(), [&requestId](const CDApprovalRequest& record) {
        return record.requestId == requestId;
    });
    return kept != m_kept.end() ? std::optional(*kept) : store.fetchRequest(requestId);
}

std::vector<CDApprovalRequest> UnsavedRequests::pending(Store& store) const {
    auto requests = laidOver(store.fetchPendingRequests());
    std::stable_sort(requests.begin(), requests.end(),
                     [](const CDApprovalRequest& a, const CDApprovalRequest& b) { return a.createdAt > b.createdAt; });
    return requests;
}

std::vector<CDApprovalRequest> UnsavedRequests::pendingBefore(Store& store, tandrel::Timestamp cutoff) const {
    auto requests = laidOver(store.fetchPendingRequests(cutoff));
    std::erase_if(requests, [cutoff](const CDApprovalRequest& record) { return !(record.createdAt < cutoff); });
    return requests;
}

// Stored pending requests that were decided since, but not saved, leave the
// list; kept pending ones join it.
std::vector<CDApprovalRequest> UnsavedRequests::laidOver(std::vector<CDApprovalRequest> stored) const {
    std::erase_if(stored, [this](const CDApprovalRequest& record) { return isKept(record.requestId); });
    std::copy_if(m_kept.begin(), m_kept.end(), std::back_inserter(stored),
                 [](const CDApprovalRequest& record) { return record.hasStatus(tandrel::ApprovalStatus::pending); });
    return stored;
}

void UnsavedRequests::keep(const CDApprovalRequest& record) {
    forget(record.requestId);
    m_kept.push_back(record);
}

void UnsavedRequests::forget(const tandrel::Uuid& requestId) {
    std::erase_if(m_kept, [&requestId](const CDApprovalRequest& record) { return record.requestId == requestId; });
}

bool UnsavedRequests::isKept(const tandrel::Uuid& requestId) const {
    return std::any_of(m_kept.begin(), m_kept.end(),
                       [&requestId](const CDApprovalRequest& record) { return record.requestId == requestId; });
}

} // namespace quillnest
