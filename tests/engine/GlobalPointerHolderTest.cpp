#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/GlobalPointerHolder.h"

using namespace LumoraEngine;

namespace {

std::string g_deleted;

struct Base {
    explicit Base(char n) : name(n) {}
    virtual ~Base() { g_deleted.push_back(name); }
    char name;
};

// Each holder is keyed by its template argument.
struct Held : Base, GlobalPointerHolder<Held> {
    using Base::Base;
};
// One holder per test, so that the tests run in any order.
template <int N>
struct Tagged : Base, GlobalPointerHolder<Tagged<N>> {
    using Base::Base;
};
// Deleted, it records whether its own holder already answers null ('0'; '!' otherwise) and the name
// of the object First's holder answers ('-' for none).
template <class First>
struct Watcher : Base, GlobalPointerHolder<Watcher<First>> {
    explicit Watcher(char n) : Base(n) {}
    ~Watcher() override
    {
        g_deleted.push_back(Watcher::Instance() == nullptr ? '0' : '!');
        g_deleted.push_back(First::Instance() != nullptr ? First::Instance()->name : '-');
    }
};
struct Derived : Held {
    using Held::Held;
    ~Derived() override { g_deleted.push_back('+'); }
};

// Types for the exit-order test only; their destructors report on stderr.
struct ExitBase {
    explicit ExitBase(const char* n) : name(n) {}
    virtual ~ExitBase() { std::fprintf(stderr, "[gone %s]", name); }
    const char* name;
};
struct ExitFirst : ExitBase, GlobalPointerHolder<ExitFirst> {
    using ExitBase::ExitBase;
};
struct ExitSecond : ExitBase, GlobalPointerHolder<ExitSecond> {
    using ExitBase::ExitBase;
};
struct ExitThird : ExitBase, GlobalPointerHolder<ExitThird> {
    using ExitBase::ExitBase;
};

} // namespace

TEST(GlobalPointerHolder, InstallReplaceAndReinstall)
{
    {
        SingletonScope scope;
        scope.Install<Held>(nullptr); // empty for this test, also when it runs again
        g_deleted.clear();
        EXPECT_EQ(Held::Instance(), nullptr);

        Held* a = new Held('A');
        EXPECT_EQ(Held::Instance(a), a);
        EXPECT_EQ(Held::Instance(), a);
        EXPECT_EQ(g_deleted, "");

        // Installing the same object again deletes nothing.
        EXPECT_EQ(Held::Instance(a), a);
        EXPECT_EQ(g_deleted, "");

        // Another object replaces and deletes the held one, through its virtual destructor.
        Held* b = new Derived('B');
        EXPECT_EQ(Held::Instance(b), b);
        EXPECT_EQ(g_deleted, "A");
        EXPECT_EQ(Held::Instance(b), b);
        EXPECT_EQ(g_deleted, "A");
        EXPECT_EQ(Held::Instance(new Held('C'))->name, 'C');
        EXPECT_EQ(g_deleted, "A+B");
    }
    g_deleted.clear();
}

// Identity by generation: every installation gets a number never given before; an object that kept
// an older number learns that its manager is gone, wherever the new one was allocated.
TEST(GlobalPointerHolder, GenerationsAreNeverReused)
{
    using Gen = Tagged<1>;
    SingletonScope scope;
    scope.Install<Gen>(nullptr);
    EXPECT_EQ(Gen::Generation(), 0u);
    EXPECT_FALSE(Gen::IsCurrent(0));
    Gen* a = Gen::Instance(new Gen('A'));
    const auto first = Gen::Generation();
    EXPECT_NE(first, 0u);
    EXPECT_TRUE(Gen::IsCurrent(first));
    Gen::Instance(a); // the same object again keeps its identity
    EXPECT_EQ(Gen::Generation(), first);

    auto previous = first;
    for (int i = 0; i < 4; ++i) {
        Gen::Instance(new Gen('n'));
        EXPECT_GT(Gen::Generation(), previous);
        EXPECT_FALSE(Gen::IsCurrent(previous));
        previous = Gen::Generation();
    }
    g_deleted.clear();
}

// A scope sets aside what the holders held, takes down what it installed in reverse order while each
// holder answers null, and gives back what was there; an object someone installed over the scope's
// stays, and what the scope set aside goes as a replacement would have taken it.
TEST(GlobalPointerHolder, ScopeTakesDownInReverseAndRestores)
{
    using First = Tagged<2>;
    using Second = Watcher<First>;
    SingletonScope clean; // empty holders for this case, also when it runs again
    clean.Install<First>(nullptr);
    clean.Install<Second>(nullptr);
    g_deleted.clear();

    SingletonScope outer;
    First* a = outer.Install<First>(new First('A'));
    const auto generationA = First::Generation();
    {
        SingletonScope inner;
        inner.Install<First>(new First('B'));
        inner.Install<Second>(new Second('W'));
        EXPECT_EQ(g_deleted, ""); // A set aside, not deleted
        EXPECT_EQ(First::Instance()->name, 'B');
        inner.TakeDown();
        EXPECT_EQ(g_deleted, "0BWB"); // W saw its holder empty and B still held; then B went
        EXPECT_TRUE(inner.IsEmpty());
    }
    EXPECT_EQ(First::Instance(), a);
    EXPECT_EQ(First::Generation(), generationA);
    EXPECT_EQ(Second::Instance(), nullptr);
    g_deleted.clear();

    {
        SingletonScope inner;
        inner.Install<First>(new First('C'));
        First::Instance(new First('D')); // replaces (deletes) C
        EXPECT_EQ(g_deleted, "C");
    }
    EXPECT_EQ(g_deleted, "CA"); // D stays; A, set aside, goes
    EXPECT_EQ(First::Instance()->name, 'D');
    outer.TakeDown(); // A's installation was replaced: D is not the outer scope's to delete
    EXPECT_EQ(g_deleted, "CA");
    EXPECT_EQ(First::Instance()->name, 'D');
    g_deleted.clear();
}

// Two scopes taken down in the order they were made (as two engines deleted first one first): the
// first one's objects go while the holders answer its own, the second keeps what it installed, and
// once both are gone the holders are as they were found.
TEST(GlobalPointerHolder, ScopesTakenDownOutOfOrder)
{
    using First = Tagged<3>;
    using Second = Watcher<First>;
    SingletonScope clean;
    clean.Install<First>(nullptr);
    clean.Install<Second>(nullptr);
    g_deleted.clear();

    auto older = std::make_unique<SingletonScope>();
    older->Install<First>(new First('A'));
    older->Install<Second>(new Second('a'));
    auto newer = std::make_unique<SingletonScope>();
    First* b = newer->Install<First>(new First('B'));
    const auto generationB = First::Generation();
    newer->Install<Second>(new Second('b'));

    std::string seen;
    older->TakeDown([&] { seen = {First::Instance()->name, Second::Instance()->name}; });
    EXPECT_EQ(seen, "Aa"); // its last words hear its own objects
    EXPECT_EQ(g_deleted, "0AaA");
    EXPECT_EQ(First::Instance(), b);
    EXPECT_EQ(First::Generation(), generationB);
    EXPECT_EQ(Second::Instance()->name, 'b');
    g_deleted.clear();

    newer.reset();
    EXPECT_EQ(g_deleted, "0BbB");
    EXPECT_EQ(First::Instance(), nullptr);
    EXPECT_EQ(Second::Instance(), nullptr);
    EXPECT_EQ(First::Generation(), 0u);
    g_deleted.clear();
}

// At exit the holders delete their objects in the reverse order of their first use; asking an empty
// holder counts as a use.
TEST(GlobalPointerHolderDeathTest, ExitDeletesInReverseOrderOfFirstUse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ExitThird::Instance(); // empty, but registers its exit deletion first
            ExitFirst::Instance(new ExitFirst("first"));
            ExitSecond::Instance(new ExitSecond("second"));
            ExitThird::Instance(new ExitThird("third"));
            ExitFirst::Instance(new ExitFirst("first-b")); // replacement: "first" goes now
            std::fputs("[exit]", stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^\\[gone first\\]\\[exit\\]\\[gone second\\]\\[gone first-b\\]\\[gone third\\]$");
}
