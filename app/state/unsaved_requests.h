#pragma once

#include "core/cd_approval_request.h"
#include "core/store.h"
#include "tandrel/timestamp.h"
#include "tandrel/uuid.h"

#include <optional>
#include <vector>

namespace quillnest {

// Requests the history did not take (a full disk, a failing file), kept in
// memory so that they are still shown and decidable. What the user sees is
// always the newest state: a kept record stands over its stored copy until a
// later write gets it into the history. Lives on the main thread.
class UnsavedRequests {
public:
    // Inserts a new record or saves a stored one; keeps it here when the
    // store refuses, with one diagnostic line. Returns whether it was written.
    bool write(Store& store, CDApprovalRequest& record);
    // Writes the kept records the store takes now.
    void retry(Store& store);

    // The record as the user last saw it.
    std::optional<CDApprovalRequest> find(Store& store, const tandrel::Uuid& requestId) const;
    // The stored pending requests with the kept ones laid over them, newest first.
    std::vector<CDApprovalRequest> pending(Store& store) const;
    // The same, only those created before cutoff, in no promised order.
    std::vector<CDApprovalRequest> pendingBefore(Store& store, tandrel::Timestamp cutoff) const;

    bool empty() const { return m_kept.empty(); }

private:
    bool writeToStore(Store& store, CDApprovalRequest& record) const;
    void keep(const CDApprovalRequest& record);
    void forget(const tandrel::Uuid& requestId);
    bool isKept(const tandrel::Uuid& requestId) const;
    std::vector<CDApprovalRequest> laidOver(std::vector<CDApprovalRequest> stored) const;

    std::vector<CDApprovalRequest> m_kept;
};

} // namespace quillnest
