#include "install/doctor_issue.h"

namespace quillnest {

DoctorIssue DoctorIssue::eventsNotRegistered(std::vector<std::string> events) {
    return DoctorIssue(Case::eventsNotRegistered, std::move(events));
}

std::string DoctorIssue::id() const {
    switch (m_case) {
    case Case::eventsNotRegistered:
        return "eventsNotRegistered";
    case Case::hookMissing:
        return "hookMissing";
    case Case::hookOutdated:
        return "hookOutdated";
    case Case::directoriesMissing:
        return "directoriesMissing";
    case Case::configMissing:
        return "configMissing";
    }
    return {};
}

} // namespace quillnest
