/*
 * Checks how the registry builds values on demand, keeps them, and builds them again after they
 * are invalidated. Most tests hold an asynchronous build open for one event-loop turn and act on
 * the registry in that gap. Results are numbered by run, so a value tells which build it came
 * from. The rest follow errors, dependent entries and disposal, using the changed signal and lists
 * filled by the builds themselves.
 */
#include "providers/Registry.h"

#include "core/WallDelay.h"
#include "support/Await.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// An asynchronous entry whose build waits one event-loop turn and counts its runs.
struct Counted {
    // Raised before the build waits, so each run keeps its own number even if another starts
    // meanwhile: run 1 returns 10, run 2 returns 20.
    int builds = 0;
    AsyncProvider<int> provider{"counted", [this](Ref&) -> QCoro::Task<int> {
                                    const int run = ++builds;
                                    auto turning = wallDelay(std::chrono::milliseconds(0));
                                    co_await turning;
                                    co_return run * 10;
                                }};
};

} // namespace

TEST(Registry, ConcurrentReadersShareOneBuildUntilInvalidated) {
    Registry registry;
    Counted counted;
    // Asking for the state and the two futures must all join one build, which is why the count
    // below is 1.
    EXPECT_TRUE(registry.state(counted.provider).isLoading());
    auto first = registry.future(counted.provider);
    auto second = registry.future(counted.provider);
    EXPECT_EQ(await(std::move(first)), 10);
    EXPECT_EQ(await(std::move(second)), 10);
    EXPECT_EQ(counted.builds, 1);
    EXPECT_EQ(registry.state(counted.provider).value, 10);

    registry.invalidate(counted.provider);
    EXPECT_EQ(await(registry.future(counted.provider)), 20);
    EXPECT_EQ(counted.builds, 2);
}

// The reader starts waiting on run 1, which is invalidated before it finishes. Getting 20 and not
// 10 shows that the outdated result is not handed over.
TEST(Registry, InvalidatingDuringABuildGivesWaitingReadersTheNewValue) {
    Registry registry;
    Counted counted;
    auto waiting = registry.future(counted.provider);
    registry.invalidate(counted.provider);
    EXPECT_EQ(await(std::move(waiting)), 20);
}

// Invalidated as it settles (a screen's save that forgets the settings), before the waiting
// reader ran: the reader gets the value built again, not a failure.
TEST(Registry, AReaderWokenAfterItsEntryWasInvalidatedGetsTheRebuiltValue) {
    Registry registry;
    Counted counted;
    // The rebuilt value is announced through changed as well. Without this flag the handler would
    // invalidate every new result and the reader would never finish.
    bool invalidated = false;
    QObject::connect(&registry, &Registry::changed, [&](const QString& key) {
        if (key == counted.provider.key && !invalidated) {
            invalidated = true;
            registry.invalidate(counted.provider);
        }
    });
    EXPECT_EQ(await(registry.future(counted.provider)), 20);
    EXPECT_EQ(counted.builds, 2);
}

TEST(Registry, ErrorsAreHeldAndDependantsFollowTheirSources) {
    Registry registry;
    bool failing = true;
    // Throws before any suspension, so the error is already held when label reads the state.
    AsyncProvider<QString> source{"source", [&](Ref&) -> QCoro::Task<QString> {
                                      if (failing) {
                                          throw std::runtime_error("no settings");
                                      }
                                      co_return QStringLiteral("es");
                                  }};
    int labelBuilds = 0;
    Provider<QString> label{"label", [&](Ref& ref) {
                                ++labelBuilds;
                                // Watching the state, not the value, lets label fall back to
                                // "system" while its source has failed, and still makes it follow
                                // the source.
                                const auto s = ref.watchState(source);
                                return s.hasValue() ? *s.value : QStringLiteral("system");
                            }};
    QStringList changes;
    QObject::connect(&registry, &Registry::changed, [&](const QString& key) { changes << key; });

    EXPECT_EQ(registry.read(label), "system");
    EXPECT_TRUE(registry.state(source).hasError());
    EXPECT_THROW(await(registry.future(source)), std::runtime_error);

    failing = false;
    // Forgets the signals of the first builds, so the checks below see only what the invalidation
    // caused.
    changes.clear();
    registry.invalidate(source);
    EXPECT_TRUE(changes.contains("source"));
    EXPECT_TRUE(changes.contains("label"));
    EXPECT_EQ(await(registry.future(source)), "es");
    EXPECT_EQ(registry.read(label), "es");
    EXPECT_EQ(registry.read(label), "es");
    // One build with the failed source and one after it recovered; the repeated read uses the kept
    // value.
    EXPECT_EQ(labelBuilds, 2);
}

TEST(Registry, SetOverrideAndDisposal) {
    // Declared outside the block because the registry's destruction still appends to it.
    QStringList disposed;
    {
        Registry registry;
        Provider<int> counter{"counter", [&](Ref& ref) {
                                  ref.onDispose([&] { disposed << "counter"; });
                                  return 0;
                              }};
        Provider<int> doubled{"doubled", [&](Ref& ref) {
                                  ref.onDispose([&] { disposed << "doubled"; });
                                  return ref.watch(counter) * 2;
                              }};
        EXPECT_EQ(registry.read(doubled), 0);
        // Replacing the value disposes the counter's build first, then doubled, which watched it.
        // The next read gives 4 * 2 = 8.
        registry.set(counter, 4);
        EXPECT_EQ(disposed, QStringList({"counter", "doubled"}));
        EXPECT_EQ(registry.read(doubled), 8);

        AsyncProvider<int> remote{"remote", [](Ref&) -> QCoro::Task<int> { co_return 1; }};
        // The replacement build is the one that runs, giving 2 where the entry's own would give 1.
        registry.overrideWith(remote, [](Ref&) -> QCoro::Task<int> { co_return 2; });
        EXPECT_EQ(await(registry.future(remote)), 2);
        // Only doubled is expected at the end: counter now holds a set value, and its build, which
        // registers the callback, has not run again.
        disposed.clear();
    }
    // The registry's end disposes what is still built, newest entry first.
    EXPECT_EQ(disposed, QStringList({"doubled"}));
}
