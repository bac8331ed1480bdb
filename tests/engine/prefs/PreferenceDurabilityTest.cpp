#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"
#include "engine/prefs/PreferenceStore.h"

using engine::PreferenceStore;

namespace {

// Writes values until killed; after each write is back from the store it acknowledges its
// number on the pipe. Never returns.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& file, int ackFd) {
    PreferenceStore store(file);
    for (int i = 0; i < 1000000; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 3) {
        case 0: store.SetInt("int" + n, i * 7); break;
        case 1: store.SetFloat("float" + n, static_cast<float>(i) * 0.5f); break;
        default: store.SetString("string" + n, "value " + n); break;
        }
        store.SetInt("last", i);
        if (write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(2);
    }
    _exit(3);
}

TEST(PreferenceDurabilityTest, EveryAcknowledgedWriteSurvivesAKill) {
    TempDir dir;
    const std::filesystem::path file = dir / "prefs.sqlite";
    constexpr int kAcks = 120;

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        WriteUntilKilled(file, fds[1]);
    }
    close(fds[1]);

    int acked = 0;
    while (acked < kAcks) {
        int n = -1;
        ssize_t got = read(fds[0], &n, sizeof n); // writes of 4 bytes to a pipe are atomic
        if (got != static_cast<ssize_t>(sizeof n)) break;
        ASSERT_EQ(n, acked);
        ++acked;
    }
    kill(child, SIGKILL);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(acked, kAcks) << "the writer stopped early";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed mid-run";

    PreferenceStore store(file);
    for (int i = 0; i < acked; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 3) {
        case 0: EXPECT_EQ(store.GetInt("int" + n, -1), i * 7) << i; break;
        case 1: EXPECT_EQ(store.GetFloat("float" + n, -1.0f), static_cast<float>(i) * 0.5f) << i; break;
        default: EXPECT_EQ(store.GetString("string" + n), "value " + n) << i; break;
        }
    }
    // Writes after the last acknowledgement may or may not have landed, but never fewer.
    EXPECT_GE(store.GetInt("last", -1), acked - 1);
}

} // namespace
