#include "sessions/wiki_link.h"
#include "temporary_home.h"

#include <gtest/gtest.h>

namespace quillnest {
namespace {

using testing_support::writeTextFile;

const QUrl base(QStringLiteral("http://wiki.local:8080/"));

class WikiRegistry : public testing::Test {
protected:
    std::vector<WikiLink::Entry> load(const std::string& registry) {
        writeTextFile(home.path() / "workspace/WIKI/content/projects.json", registry);
        return WikiLink::loadEntries(home.path() / "workspace/WIKI/content/projects.json", home.path() / "workspace");
    }
    std::string workspace(const std::string& relative) const { return (home.path() / "workspace" / relative).string(); }

    testing_support::TemporaryHome home;
};

TEST_F(WikiRegistry, RootsBecomeTheDirectoriesAroundThem) {
    const auto entries = load(R"([{"slug": "alpha", "root": "projects/alpha/README.md", "extra": 1},
                                  {"slug": "tools", "root": "/opt/tools/index.md"}])");

    EXPECT_EQ(entries, (std::vector<WikiLink::Entry>{{"alpha", workspace("projects/alpha")}, {"tools", "/opt/tools"}}));
}

struct BrokenRegistry {
    const char* name;
    const char* registry;
};

class UnusableRegistry : public WikiRegistry, public testing::WithParamInterface<BrokenRegistry> {};

TEST_P(UnusableRegistry, GivesNoEntries) {
    EXPECT_TRUE(load(GetParam().registry).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Registries, UnusableRegistry,
    testing::Values(BrokenRegistry{"Object", R"({"slug": "a", "root": "a/b"})"},
                    BrokenRegistry{"MissingRoot", R"([{"slug": "a", "root": "a/b"}, {"slug": "b"}])"},
                    BrokenRegistry{"NumberSlug", R"([{"slug": 1, "root": "a/b"}])"},
                    BrokenRegistry{"ElementNotAnObject", R"(["a/b"])"}, BrokenRegistry{"NotJson", "[{"},
                    BrokenRegistry{"InvalidUtf8", "[{\"slug\": \"\xff\", \"root\": \"a\"}]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WikiRegistry, AMissingRegistryGivesNoEntries) {
    EXPECT_TRUE(WikiLink::loadEntries(home.path() / "missing.json", home.path()).empty());
}

struct Link {
    const char* name;
    std::optional<std::string> directory;
    std::optional<std::string> url;
};

class WikiURL : public testing::TestWithParam<Link> {};

TEST_P(WikiURL, IsTheFirstEntryContainingTheDirectory) {
    const std::vector<WikiLink::Entry> entries{
        {"alpha", "/ws/projects/alpha"}, {"projects", "/ws/projects"}, {"beta page", "/ws/projects/beta"}};
    const auto url = WikiLink::wikiURL(GetParam().directory, entries, base);
    EXPECT_EQ(url ? std::optional(url->toString().toStdString()) : std::nullopt, GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Directories, WikiURL,
    testing::Values(Link{"Exact", "/ws/projects/alpha", "http://wiki.local:8080/alpha"},
                    Link{"Inside", "/ws/projects/alpha/src", "http://wiki.local:8080/alpha"},
                    Link{"TrailingSlash", "/ws/projects/alpha/", "http://wiki.local:8080/alpha"},
                    Link{"SiblingWithSamePrefix", "/ws/projects/alphabet", "http://wiki.local:8080/projects"},
                    Link{"EarlierEntryWinsOverMoreSpecific", "/ws/projects/beta/x", "http://wiki.local:8080/projects"},
                    Link{"Outside", "/elsewhere", std::nullopt}, Link{"Parent", "/ws", std::nullopt},
                    Link{"Empty", "", std::nullopt}, Link{"Absent", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WikiBaseURL, ComesFromTheEnvironmentWhenItIsAWebAddress) {
    qputenv("QUILLNEST_WIKI_URL", "https://wiki.example/start/");
    EXPECT_EQ(WikiLink::baseURL(), QUrl(QStringLiteral("https://wiki.example/start/")));
    qputenv("QUILLNEST_WIKI_URL", "file:///etc/passwd");
    EXPECT_EQ(WikiLink::baseURL(), QUrl(QStringLiteral("http://localhost:8080/")));
    qunsetenv("QUILLNEST_WIKI_URL");
    EXPECT_EQ(WikiLink::baseURL(), QUrl(QStringLiteral("http://localhost:8080/")));
}

TEST(WikiBaseURL, ASlugIsOnePathComponent) {
    const auto url = WikiLink::wikiURL("/p", {{"a b#c", "/p"}}, QUrl(QStringLiteral("http://w/wiki")));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toString(QUrl::FullyEncoded), QStringLiteral("http://w/wiki/a%20b%23c"));
}

} // namespace
} // namespace quillnest
