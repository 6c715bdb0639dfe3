#include "await_response.h"
#include "temporary_home.h"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace {

using TandrelHook::awaitResponse;
using TandrelHook::DirectoryNotifyCalls;
using TandrelHook::ResponseWatch;

class AwaitResponseTest : public ::testing::Test {
protected:
    AwaitResponseTest() { ipc.ensureDirectories(); }

    // A deadline far beyond the test, so only the answer can end the wait.
    static tandrel::TandrelConfig polling(std::uint32_t intervalMs) {
        tandrel::TandrelConfig config;
        config.pollIntervalMs = intervalMs;
        config.approvalTimeoutSeconds = 30;
        return config;
    }

    tandrel::ApprovalResponse approval() const { return {id, true, std::nullopt, "laptop"}; }

    // Writes the answer while the wait is under way, well after its first look.
    std::jthread answerDuringTheWait(std::function<void()> write) const {
        return std::jthread([write = std::move(write)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            write();
        });
    }

    testing_support::TemporaryHome home;
    tandrel::FileIPC ipc{home.path() / ".claude-tandrel"};
    tandrel::Uuid id = tandrel::Uuid::generate();
};

TEST_F(AwaitResponseTest, AnswerWrittenBeforeTheWatchIsFoundByTheFirstLook) {
    ipc.writeResponse(approval());
    ResponseWatch watch(ipc.responsesDirectory());

    const auto response = awaitResponse(ipc, id, polling(60'000), watch);

    ASSERT_TRUE(response);
    EXPECT_EQ(response->respondedBy, "laptop");
}

struct Writer {
    const char* name;
    std::function<void(const tandrel::FileIPC&, const tandrel::ApprovalResponse&)> write;
};

class AnswerDuringTheWait : public AwaitResponseTest, public ::testing::WithParamInterface<Writer> {};

// A poll interval of a minute: only the watch can end the wait in time.
TEST_P(AnswerDuringTheWait, EndsItWithoutWaitingForThePoll) {
    ResponseWatch watch(ipc.responsesDirectory());
    ASSERT_TRUE(watch.isActive());
    const auto writer = answerDuringTheWait([&] { GetParam().write(ipc, approval()); });

    const auto response = awaitResponse(ipc, id, polling(60'000), watch);

    ASSERT_TRUE(response);
    EXPECT_TRUE(response->approved);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, AnswerDuringTheWait,
    ::testing::Values(Writer{"RenamedIntoPlace",
                             [](const tandrel::FileIPC& ipc, const tandrel::ApprovalResponse& response) {
                                 ipc.writeResponse(response);
                             }},
                      Writer{"WrittenInPlace",
                             [](const tandrel::FileIPC& ipc, const tandrel::ApprovalResponse& response) {
                                 std::ofstream(ipc.responseFile(response.requestId)) << response.toJson().dump(2);
                             }}),
    [](const auto& info) { return info.param.name; });

struct RefusedWatch {
    const char* name;
    DirectoryNotifyCalls calls;
};

class RefusedWatchTest : public AwaitResponseTest, public ::testing::WithParamInterface<RefusedWatch> {};

TEST_P(RefusedWatchTest, RegularLookStillFindsTheAnswer) {
    ResponseWatch watch(ipc.responsesDirectory(), GetParam().calls);
    ASSERT_FALSE(watch.isActive());
    const auto writer = answerDuringTheWait([&] { ipc.writeResponse(approval()); });

    const auto response = awaitResponse(ipc, id, polling(10), watch);

    ASSERT_TRUE(response);
    EXPECT_TRUE(response->approved);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedWatchTest,
                         ::testing::Values(RefusedWatch{"NoDescriptorLeft",
                                                        {.openDirectory =
                                                             [](const char*) {
                                                                 errno = EMFILE;
                                                                 return -1;
                                                             }}},
                                           RefusedWatch{"NoDirectoryNotification",
                                                        {.notify =
                                                             [](int, int) {
                                                                 errno = EINVAL;
                                                                 return -1;
                                                             }}}),
                         [](const auto& info) { return info.param.name; });

} // namespace
