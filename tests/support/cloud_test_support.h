#pragma once

#include "process_events_until.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace cloud_testing {

using testing_support::processEventsUntil;

// Keeps the value an asynchronous call hands to its callback.
template <typename T>
class Captured {
public:
    std::function<void(const T&)> callback() {
        return [slot = m_slot](const T& value) {
            slot->emplace(value);
        };
    }

    bool arrived() const { return m_slot->has_value(); }

    // Waits for the value; fails the test when it never comes.
    const T& wait() {
        const auto slot = m_slot;
        EXPECT_TRUE(processEventsUntil([slot] { return slot->has_value(); })) << "no result arrived";
        if (!m_slot->has_value()) {
            throw std::runtime_error("no result arrived");
        }
        return **m_slot;
    }

private:
    std::shared_ptr<std::optional<T>> m_slot = std::make_shared<std::optional<T>>();
};

} // namespace cloud_testing
