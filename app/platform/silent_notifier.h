#pragma once

#include "platform/notifier.h"

namespace quillnest {

// The notifier of an application that shows no desktop notifications.
class SilentNotifier final : public Notifier {
public:
    void post(const UserNotification&) override {}
    void withdraw(const QString&) override {}
    // Nothing is shown, so no action is ever taken.
    void setActionHandler(ActionHandler) override {}
};

} // namespace quillnest
