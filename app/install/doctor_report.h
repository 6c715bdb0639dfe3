#pragma once

#include "install/doctor_issue.h"

#include <vector>

namespace quillnest {

// What one doctor run found, in the order found, and the subset it repaired,
// in the same order. An issue that stayed unfixed is in issues but not in fixed.
struct DoctorReport {
    std::vector<DoctorIssue> issues;
    std::vector<DoctorIssue> fixed;

    friend bool operator==(const DoctorReport&, const DoctorReport&) = default;
};

} // namespace quillnest
